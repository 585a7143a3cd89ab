#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "calc/calc_airplane.h"
#include "drawing/gadgets/gadget_drawings.h"
#include "drawing/kinds/cad_airplane.h"
#include "tests/drawing/drawing_fixtures.h"

// The top-view parts, service points and jet-blast contours of the sample airplanes, each measured against
// the figures stored with the airplane.

namespace {

const unsigned kAirplanes[] = {1001, 1002, 1003, 1004};

struct SBox {
    CKr2DPoint min, max;
};

SBox BoxOf(const CBlockDescriptor& block) {
    SBox box;
    EXPECT_TRUE(block.GetExtents(box.min, box.max));
    return box;
}

void ExpectBox(const CBlockDescriptor& block, double minX, double minY, double maxX, double maxY,
               double tolerance = 1e-3) {
    const SBox box = BoxOf(block);
    EXPECT_NEAR(box.min.x, minX, tolerance);
    EXPECT_NEAR(box.min.y, minY, tolerance);
    EXPECT_NEAR(box.max.x, maxX, tolerance);
    EXPECT_NEAR(box.max.y, maxY, tolerance);
}

TEST(SampleTopParts, EachPartMeasuresTheStoredFigures) {
    for (unsigned id : kAirplanes) {
        SCOPED_TRACE(id);
        SPlane p(id);
        ASSERT_TRUE(p.calc);
        const CQODefDataAirplane& data = *p.data;
        const double nose = data.NosePosition(), tail = nose - data.OverallLength(),
                     halfSpan = data.HalfWingspan();
        p.Set().m_secondText = "plan";
        p.Set().SetStyle(3, CCadStyle(0xFFFF));  // set 1 leaves the area unfilled
        CQODefCadAirplane cad(*p.calc);

        // Detail lines: the centre line from nose to tail and the engine nacelles out to their outer edge.
        double outerEngine = 0.0;
        for (std::size_t i = 0; i < data.EngineCount(); ++i)
            outerEngine = std::max(outerEngine, static_cast<double>(data.Engine(i)[1]));
        CBlockDescriptor details;
        ASSERT_TRUE(cad.DrawTopDetailLines(details, true));
        ExpectBox(details, tail, -outerEngine, nose, outerEngine);
        for (const CCadEntity& e : details.m_entities) {
            EXPECT_EQ(e.m_penStyle, p.Set().GetStyle(2));
            EXPECT_EQ(e.m_layerName, "plan");
        }
        CBlockDescriptor detailReference;
        ASSERT_TRUE(cad.DrawTopDetailLines(detailReference, false));
        ASSERT_EQ(detailReference.GetCount(), 1u);
        EXPECT_EQ(detailReference.GetEntity(0).m_geometry.reference.name, "2." + std::to_string(id) + ".1.4");

        // The area: the plan outline filled.
        CBlockDescriptor area;
        ASSERT_TRUE(cad.DrawTopArea(area));
        ASSERT_EQ(area.GetCount(), 1u);
        EXPECT_EQ(area.GetEntity(0).GetKind(), kEntityArea);
        EXPECT_EQ(area.GetEntity(0).m_fillStyle, p.Set().GetStyle(3));
        ExpectBox(area, tail, -halfSpan, nose, halfSpan);

        // Doors: a line at the fuselage side across each door's width.
        ASSERT_FALSE(data.doors.empty());
        double doorMin = 1e9, doorMax = -1e9;
        for (const SQODefDoorRecord& door : data.doors) {
            doorMin = std::min(doorMin, static_cast<double>(door.x - door.x2 / 2.0f));
            doorMax = std::max(doorMax, static_cast<double>(door.x + door.x2 / 2.0f));
        }
        CBlockDescriptor doors;
        ASSERT_TRUE(cad.DrawDoors(doors));
        EXPECT_EQ(doors.GetCount(), data.doors.size());
        ExpectBox(doors, doorMin, data.doors[0].y, doorMax, data.doors[0].y);

        // Gears: every tyre of every group at its stored place (the nose gear straight ahead here).
        CKr2DPoint gearMin(1e9, 1e9), gearMax(-1e9, -1e9);
        for (const CQODefGadgetDataWheel& group : data.wheelGroups.groups) {
            CKr2DPoint min, max;
            ASSERT_TRUE(group.GetExtent(min, max, false));
            min.UpdateExtent(gearMin, gearMax);
            max.UpdateExtent(gearMin, gearMax);
        }
        CBlockDescriptor gears;
        ASSERT_TRUE(cad.DrawGears(gears));
        ExpectBox(gears, gearMin.x, gearMin.y, gearMax.x, gearMax.y);
        CBlockPtrList gearItems;
        ASSERT_TRUE(cad.DrawGearItems(gearItems));
        EXPECT_EQ(gearItems.size(), std::max<std::size_t>(data.wheelGroups.groups.size(), 2) - 1);

        // Engine suction areas: from the suction offset ahead of each engine's front back to a half circle
        // of the suction radius, centred on the engine on both sides.
        p.Set().m_displayStateB = 2;
        p.Set().m_secondStyle = CCadStyle(0xC0C0C0);
        p.Set().m_airplaneGroup.m_style = CCadStyle(0xFF);
        const double r = data.SuctionRadius(), b = data.SuctionOffset();
        ASSERT_GT(data.EngineCount(), 0u);
        for (std::size_t i = 0; i < data.EngineCount(); ++i) {
            const std::array<float, 4> engine = data.Engine(i);
            const double m = (static_cast<double>(engine[0]) + engine[1]) / 2.0;
            CBlockDescriptor areas, outlines;
            ASSERT_TRUE(cad.DrawSuctionDangerAreas(areas, outlines));
            ASSERT_EQ(areas.GetCount(), 2 * data.EngineCount());
            ASSERT_EQ(outlines.GetCount(), 2 * data.EngineCount());
            for (int side = 0; side < 2; ++side) {
                CBlockDescriptor one;
                one.AddEntity(areas.GetEntity(static_cast<int>(2 * i) + side));
                const double y = side == 0 ? m : -m;
                ExpectBox(one, engine[2] - b, y - r, engine[2] + r, y + r, 1e-5);
            }
        }

        // The pilot's eye: a circle at the stored point.
        p.Set().m_displayStateA = 2;
        CBlockDescriptor eye;
        ASSERT_TRUE(cad.DrawPilotEyeMarker(eye));
        ASSERT_EQ(eye.GetCount(), 2u);
        EXPECT_EQ(eye.GetEntity(0).GetKind(), kEntityCircle);
        ExpectBox(eye, data.PilotEyePoint().x - 0.6, data.PilotEyePoint().y - 0.6,
                  data.PilotEyePoint().x + 0.6, data.PilotEyePoint().y + 0.6, 1e-6);
    }
}

TEST(SampleTopParts, ServicePointSymbolsStandAtTheirStoredPositions) {
    for (unsigned id : kAirplanes) {
        SPlane p(id);
        ASSERT_TRUE(p.calc);
        const std::vector<SQODefServicePointPosition>& positions = p.data->servicePointPositions;
        ASSERT_FALSE(positions.empty());
        CQODefCadAirplane cad(*p.calc);
        // The stored points have no direction: with or without a pointer style, the symbol's circle and its
        // label stand on the service point itself (size 1.0: r 0.5, and R 1.25 with a pointer style).
        for (const bool pointer : {false, true}) {
            SCOPED_TRACE(testing::Message() << id << (pointer ? " with" : " without") << " a pointer style");
            for (const SQODefServicePointPosition& position : positions) {
                CQODefAttrShowStateEntry& entry = p.Set().m_servicePoints.FindOrAdd(position.kind);
                entry.m_displayState = 2;
                entry.m_styles[2] = pointer ? CCadStyle(0xFF) : CCadStyle();
            }
            CBlockDescriptor out;
            ASSERT_TRUE(CQODefGadgetCadServicePoint(cad, positions, 1.0).Draw(p.Set().m_servicePoints, out));
            std::vector<std::string> drawn, expected;
            for (const CCadEntity& e : out.m_entities)
                if (e.GetKind() == kEntityCircle || e.GetKind() == kEntityText)
                    drawn.push_back(e.GetDumpText());
            for (const SQODefServicePointPosition& position : positions) {
                const CKr2DPoint at(position.x, position.y);
                const std::string label = ServicePointLabel(position);
                CBlockDescriptor symbol;
                if (pointer) {
                    symbol.AddCircle(at, 1.25);
                    symbol.AddTextWithWidth(at, label, 1.25, 1.25, 1.5 * kKrPi);
                } else {
                    symbol.AddCircle(at, 0.5);
                    symbol.AddText(at, label, label.size() == 1 ? 0.5 : 0.475, 1.5 * kKrPi);
                }
                for (const CCadEntity& e : symbol.m_entities) expected.push_back(e.GetDumpText());
            }
            EXPECT_EQ(drawn, expected);
        }
    }
}

TEST(SampleTopParts, JetBlastContoursOfEachEngineSetting) {
    for (unsigned id : kAirplanes) {
        SPlane p(id);
        ASSERT_TRUE(p.calc);
        CQODefCadAirplane cad(*p.calc);
        const CQODefJetBlastList& blast = p.data->jetBlast;
        ASSERT_FALSE(blast.contours.empty());
        for (const SQODefJetBlastContour& contour : blast.contours) {
            SCOPED_TRACE(testing::Message() << id << " setting " << contour.Setting());
            SQODefPaletteDisplay settings = p.Set().m_palette;
            settings.m_displayState = 2;
            settings.m_number = contour.Setting();
            settings.m_label = "blast";
            // Outlines: the stored contour from the engines' end to its far end, symmetric about the centre
            // line; filled: the same reach as one area under the contour's lines.
            for (const uint16_t fill : {uint16_t{300}, uint16_t{100}}) {
                settings.m_level = fill;
                CBlockDescriptor out;
                ASSERT_TRUE(CQODefGadgetCadJetblast(cad, blast).Draw(out, settings, true));
                const SBox box = BoxOf(out);
                EXPECT_NEAR(box.min.x, contour.FarEndX(), 1e-3);
                EXPECT_NEAR(box.max.x, contour.NearEndX(), 1e-3);
                EXPECT_NEAR(box.min.y, -box.max.y, 1e-3);
                EXPECT_GT(box.max.y, 0.0);
                const auto areas =
                    std::count_if(out.m_entities.begin(), out.m_entities.end(),
                                  [](const CCadEntity& e) { return e.GetKind() == kEntityArea; });
                EXPECT_EQ(areas, fill < 255 ? 1 : 0);
                for (const CCadEntity& e : out.m_entities) EXPECT_EQ(e.m_layerName, "blast");
            }
        }
    }
}

}  // namespace
