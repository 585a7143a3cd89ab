#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calc/calc_airplane.h"
#include "drawing/factories/cad_factories.h"
#include "drawing/kinds/cad_airplane.h"
#include "tests/drawing/drawing_fixtures.h"

namespace {

struct SDrawn {
    std::unique_ptr<CQODefCalcBase> calc;
    std::unique_ptr<CQODefCadBase> cad;
    CQODefCadVehicle& Vehicle() { return dynamic_cast<CQODefCadVehicle&>(*cad); }
    CQODefAttrVehicle& Set() { return *dynamic_cast<CQODefCalcVehicle&>(*calc).GetWrittenSet(); }
};

SDrawn Draw(unsigned id) {
    SDrawn d;
    const auto data = SampleObject(id);
    if (!data) return d;
    d.calc = MakeCalc(*data);
    if (d.calc) d.cad = CreateCadByCalc(*d.calc);
    return d;
}

TEST(SamplePlans, EveryObjectDrawsItsPlanOutline) {
    const std::vector<unsigned> ids = SampleObjectIds();
    ASSERT_GE(ids.size(), 9u);
    for (unsigned id : ids) {
        SDrawn d = Draw(id);
        ASSERT_TRUE(d.cad) << id;
        CBlockDescriptor view;
        ASSERT_TRUE(d.Vehicle().DrawView(view, true)) << id;
        CKr2DPoint min, max;
        ASSERT_TRUE(view.GetExtents(min, max)) << id;
        EXPECT_GT(max.x - min.x, 1.0) << id;
        CBlockDescriptor envelope;
        EXPECT_TRUE(d.Vehicle().DrawEnvelopeOutline(envelope)) << id;
        EXPECT_GT(envelope.GetCount(), 0u) << id;
    }
}

TEST(SamplePlans, ItemsAndPlacementsArePairedForEveryKindAndView) {
    for (unsigned id : SampleObjectIds()) {
        for (int view = 0; view <= 5; ++view) {
            for (int flag3D : {0, 1}) {
                for (bool tyres : {true, false}) {
                    SDrawn d = Draw(id);
                    ASSERT_TRUE(d.cad) << id;
                    d.Set().SetMode(view);
                    d.Set().m_level = static_cast<int8_t>(flag3D);
                    if (!tyres) d.Set().SetStyle(7, CCadStyle());
                    CBlockPtrList items;
                    std::vector<CMatrix3D> transforms;
                    // Every view answers, also the ones without items, so the rule is never dodged by a
                    // failure.
                    EXPECT_TRUE(d.Vehicle().DrawPlan(items));
                    ASSERT_TRUE(d.Vehicle().GetWheelTransforms(transforms));
                    EXPECT_EQ(items.size(), transforms.size())
                        << id << " view " << view << " 3-D " << flag3D << " tyres " << tyres;
                }
            }
        }
    }
}

TEST(SamplePlans, AirplaneOutlinesMeasureTheirPublicFigures) {
    const struct {
        unsigned id;
        double span, length, wheelbase;
    } cases[] = {{1001, 35.79, 39.47, 15.60},
                 {1002, 34.10, 37.57, 12.64},
                 {1003, 47.57, 54.94, 22.76},
                 {1004, 60.93, 63.73, 25.88},
                 {1005, 34.10, 44.51, 16.90}};
    // Every sample airplane has its figures here.
    std::vector<unsigned> airplanes, measured;
    for (unsigned id : SampleObjectIds())
        if (std::dynamic_pointer_cast<const CQODefDataAirplane>(SampleObject(id))) airplanes.push_back(id);
    for (const auto& c : cases) measured.push_back(c.id);
    EXPECT_EQ(airplanes, measured);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        SDrawn d = Draw(c.id);
        ASSERT_TRUE(d.cad);
        auto& airplane = dynamic_cast<CQODefCadAirplane&>(*d.cad);
        const auto expectFigures = [&c](const CBlockDescriptor& block) {
            CKr2DPoint min, max;
            ASSERT_TRUE(block.GetExtents(min, max));
            EXPECT_NEAR(max.y - min.y, c.span, 1e-3);
            EXPECT_NEAR(max.x - min.x, c.length, 1e-3);
        };
        CBlockDescriptor outline;
        ASSERT_TRUE(airplane.DrawTopOutline(outline, true));
        expectFigures(outline);
        // The whole top view (area, gears, doors, engines) stays inside the outline.
        CBlockDescriptor view;
        ASSERT_TRUE(airplane.DrawTopView(view, true));
        expectFigures(view);
        // The nose gear item, placed by its transform, stands a wheelbase ahead of the main gear (which the
        // 777 has behind the frame's origin, on the line of its aft-axle steering).
        CBlockPtrList items;
        std::vector<CMatrix3D> transforms;
        ASSERT_TRUE(airplane.DrawPlan(items));
        ASSERT_TRUE(airplane.GetWheelTransforms(transforms));
        ASSERT_GE(items.size(), 2u);  // body, nose gear, main gears of their own
        CBlockDescriptor nose = *items[1];
        nose.Transform(transforms[1]);
        CKr2DPoint min, max;
        ASSERT_TRUE(nose.GetExtents(min, max));
        const auto data = std::dynamic_pointer_cast<const CQODefDataAirplane>(SampleObject(c.id));
        EXPECT_NEAR((min.x + max.x) / 2.0 - data->wheelGroups.groups[1].x, c.wheelbase, 1e-3);
        EXPECT_NEAR((min.y + max.y) / 2.0, 0.0, 1e-3);
    }
}

TEST(SamplePlans, AirplaneValuesReadBackFromTheLibrary) {
    const auto data = std::dynamic_pointer_cast<const CQODefDataAirplane>(SampleObject(1001));
    ASSERT_TRUE(data);
    EXPECT_FLOAT_EQ(data->OverallLength(), 39.47f);
    EXPECT_FLOAT_EQ(data->MaxTailHeight(), 12.62f);
    EXPECT_FLOAT_EQ(data->NosePosition() - data->TailPosition(), 39.47f);
    EXPECT_EQ(data->Weight(CQODefDataAirplane::kMaxTakeOffWeight), 79015);
    EXPECT_EQ(data->Weight(CQODefDataAirplane::kOperatingEmptyWeight), 41412);
    EXPECT_EQ(data->IcaoDesignator(), "B738");
    EXPECT_EQ(data->IataTypeCode(), "738");
    EXPECT_EQ(data->WakeCategory(), "M");
    ASSERT_EQ(data->EngineCount(), 1u);
    EXPECT_FLOAT_EQ((data->Engine(0)[0] + data->Engine(0)[1]) / 2.0f, 4.9f);
    ASSERT_EQ(data->doors.size(), 1u);
    EXPECT_FLOAT_EQ(data->doors[0].MaxSillHeight(), 2.74f);
    EXPECT_FLOAT_EQ(data->doors[0].MinSillHeight(), 2.59f);
    EXPECT_GT(data->SuctionRadius(), 0.0f);
}

}  // namespace
