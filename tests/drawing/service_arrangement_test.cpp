#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calc/calc_airplane.h"
#include "drawing/kinds/service_arrangement.h"
#include "objmodel/attribute_airplane.h"
#include "objmodel/data_airplane.h"
#include "tests/drawing/drawing_fixtures.h"

namespace {

constexpr unsigned kMissingId = 9999;

// The arrangement display of a computed airplane set, switched on.
SQODefPlacedObjectDisplay ShownDisplay() {
    const auto airplane = std::dynamic_pointer_cast<const CQODefDataAirplane>(SampleObject(1001));
    EXPECT_TRUE(airplane);
    CQODefCalcAirplane calc(*airplane, 1);
    SQODefPlacedObjectDisplay display =
        dynamic_cast<const CQODefAttrAirplane&>(*calc.GetAttributes()).m_placedObjects;
    display.m_displayState = 2;
    return display;
}

CBlockDescriptor Draw(const SQODefServiceArrangement& record, const SQODefPlacedObjectDisplay& display) {
    CQODefServicePointList list;
    list.records = {record};
    CBlockDescriptor out;
    EXPECT_TRUE(DrawServiceArrangement(out, list, display, true, false));
    return out;
}

// A point of the drawing in the frame of the service point's location.
CKr2DPoint Local(const CKr2DLocation& at, const CKr2DPoint& p) {
    const double c = std::cos(at.heading), s = std::sin(at.heading);
    const double dx = p.x - at.x, dy = p.y - at.y;
    return {c * dx + s * dy, -s * dx + c * dy};
}

std::vector<std::string> Texts(const CBlockDescriptor& block) {
    std::vector<std::string> texts;
    for (const CCadEntity& e : block.m_entities)
        if (e.GetKind() == kEntityText) texts.push_back(e.GetText());
    return texts;
}

}  // namespace

TEST(ServiceArrangement, EachSampleVehicleStandsAtItsServicePoint) {
    const SQODefPlacedObjectDisplay display = ShownDisplay();
    for (unsigned id : {1001u, 1002u, 1003u, 1004u, 1005u}) {
        const auto airplane = std::dynamic_pointer_cast<const CQODefDataAirplane>(SampleObject(id));
        ASSERT_TRUE(airplane);
        ASSERT_FALSE(airplane->serviceArrangement.records.empty());
        for (const SQODefServiceArrangement& record : airplane->serviceArrangement.records) {
            SCOPED_TRACE(std::to_string(id) + " record " + std::to_string(record.key));
            const CBlockDescriptor drawn = Draw(record, display);
            ASSERT_GT(drawn.GetCount(), 0u);
            EXPECT_TRUE(Texts(drawn).empty());  // no placeholder
            // The end that serves is a drawn edge centred on the place, square to its heading; the whole
            // vehicle stands behind it.
            bool serviceEnd = false;
            double farthest = 0.0;
            for (const CCadEntity& e : drawn.m_entities) {
                if (e.GetKind() != kEntityLine) continue;
                const CKr2DPoint a = Local(record.location, e.GetStartPoint());
                const CKr2DPoint b = Local(record.location, e.GetEndPoint());
                EXPECT_LT(a.x, 1e-3);
                EXPECT_LT(b.x, 1e-3);
                farthest = std::min({farthest, a.x, b.x});
                const bool centred = std::hypot((a.x + b.x) / 2.0, (a.y + b.y) / 2.0) < 1e-3;
                serviceEnd =
                    serviceEnd || (centred && std::fabs(a.x - b.x) < 1e-3 && std::fabs(a.y - b.y) > 1.0);
            }
            EXPECT_TRUE(serviceEnd);
            EXPECT_LT(farthest, -2.0);
        }
    }
}

TEST(ServiceArrangement, UnitsThatCannotBeDrawnGivePlaceholders) {
    const SQODefPlacedObjectDisplay display = ShownDisplay();
    const struct {
        const char* name;
        std::vector<unsigned> ids;
        std::vector<std::uint8_t> copies;
        std::vector<std::string> labels;
    } cases[] = {
        {"a unit not in the library", {kMissingId}, {}, {"5/9999 >>"}},
        {"no unit at all", {}, {}, {"5/0 >>"}},
        {"the second of three units missing",
         {3002, kMissingId, 3103},
         {1, 1, 2},
         {"5/3002 >>", "9999", "3103", "3103"}},
        {"a vehicle without a link point", {3101}, {}, {"5/3101 >>"}},
        {"link bytes shorter than the units", {3002, 3103, kMissingId}, {1}, {"5/3002 >>", "3103", "9999"}},
    };
    for (const auto& c : cases) {
        for (const bool front : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (front ? " (front)" : " (rear)"));
            SQODefServiceArrangement record;
            record.key = 3;
            record.vehicleType = 5;
            record.location = CKr2DLocation(12.0, -7.0, 0.6);
            record.flag = front;
            record.objectIds = c.ids;
            record.byteList = c.copies;
            const CBlockDescriptor drawn = Draw(record, display);
            EXPECT_EQ(Texts(drawn), c.labels);
            ASSERT_EQ(drawn.GetCount(), 5 * c.labels.size());  // four edges and a label per box
            for (const CCadEntity& e : drawn.m_entities) {
                EXPECT_EQ(e.m_penStyle.GetRGB(), 0x0000FFu);
                EXPECT_EQ(e.m_penStyle.m_mode, 1);
                EXPECT_EQ(e.m_lineWeight, 20);
            }
            // The boxes run away from the place: with the front serving from the place along the heading's
            // reverse, with the rear turned about, ahead of it.
            const double n = static_cast<double>(c.labels.size());
            std::vector<double> anchors;
            for (const CCadEntity& e : drawn.m_entities) {
                if (e.GetKind() != kEntityText) continue;
                const CKr2DPoint p = Local(record.location, {e.m_geometry.text.x, e.m_geometry.text.y});
                EXPECT_NEAR(p.y, 0.0, 1e-9);
                anchors.push_back(p.x);
            }
            for (std::size_t i = 0; i < anchors.size(); ++i) {
                const double k = static_cast<double>(i);
                EXPECT_NEAR(anchors[i], front ? 4.0 - 9.0 * k : 9.0 * n - 3.0 + 9.0 * k, 1e-9) << i;
            }
        }
    }
}

TEST(ServiceArrangement, NothingIsDrawnUnlessShownWithStyles) {
    SQODefServiceArrangement record;
    record.objectIds = {kMissingId};
    CQODefServicePointList list;
    list.records = {record};
    SQODefPlacedObjectDisplay display = ShownDisplay();
    CBlockDescriptor out;
    ASSERT_TRUE(DrawServiceArrangement(out, list, display, true, false));
    EXPECT_GT(out.GetCount(), 0u);
    // Drawn twice over, the walk starts at the first record again.
    CBlockDescriptor twice;
    ASSERT_TRUE(DrawServiceArrangement(twice, list, display, true, false));
    ASSERT_TRUE(DrawServiceArrangement(twice, list, display, true, false));
    EXPECT_EQ(twice.GetCount(), 2 * out.GetCount());

    SQODefPlacedObjectDisplay hidden = display;
    hidden.m_displayState = 1;
    SQODefPlacedObjectDisplay unstyled = display;
    unstyled.m_styles.clear();
    unstyled.m_items.clear();
    for (const SQODefPlacedObjectDisplay* d : {&hidden, &unstyled}) {
        CBlockDescriptor none;
        EXPECT_TRUE(DrawServiceArrangement(none, list, *d, true, false));
        EXPECT_EQ(none.GetCount(), 0u);
    }
}

TEST(ServiceArrangement, VehiclesWearTheArrangementStyles) {
    const auto airplane = std::dynamic_pointer_cast<const CQODefDataAirplane>(SampleObject(1001));
    ASSERT_TRUE(airplane);
    SQODefServiceArrangement record = airplane->serviceArrangement.records.back();  // a single truck
    ASSERT_EQ(record.objectIds.size(), 1u);
    SQODefPlacedObjectDisplay display = ShownDisplay();
    display.m_label = "service vehicles";
    display.m_styles[1] = CCadStyle(0x123456);
    // The record's own item overrides the base style.
    SQODefPlacedObjectItem item;
    item.m_key = record.key;
    item.m_styles[1] = CCadStyle(0x654321);
    display.m_items = {item};
    const CBlockDescriptor drawn = Draw(record, display);
    bool ownPen = false;
    for (const CCadEntity& e : drawn.m_entities) {
        EXPECT_NE(e.m_penStyle.GetRGB(), 0x123456u);
        ownPen = ownPen || e.m_penStyle.GetRGB() == 0x654321u;
        if (!e.m_layerName.empty()) {
            EXPECT_EQ(e.m_layerName, "service vehicles");
        }
    }
    EXPECT_TRUE(ownPen);
}
