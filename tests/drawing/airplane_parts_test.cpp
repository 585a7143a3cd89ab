#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calc/calc_airplane.h"
#include "drawing/kinds/cad_airplane.h"
#include "tests/drawing/drawing_fixtures.h"

namespace {

const CCadStyle kOwn(0x111111), kDetail(0x222222), kTyre(0x777777);

// A small airplane: a square plan outline, doors, a nose gear and two main gears, and the set's styles.
struct SAirplane {
    CQODefDataAirplane data;
    std::unique_ptr<CQODefCalcAirplane> calc;
    SAirplane() {
        data.head.objectId = 5;
        data.drawingParts.parts[SQODefDrawingKey{1, 5}].elements.elements = {
            Line(0, 0, 4, 0), Line(4, 0, 4, 4), Line(4, 4, 0, 4), Line(0, 4, 0, 0)};
        data.drawingParts.parts[SQODefDrawingKey{2, 4}].elements.elements = {Line(1, 4, 2, 4)};
        data.SetMainFloat(0, 10.0f);
        data.SetMainFloat(1, 1.2f);
        data.SetMainFloat(3, 10.0f);
        CQODefGadgetDataWheel nose, main;
        nose.x = 10.0f;
        SQODefTyre tyre;
        tyre.flags = 3;  // a plain rectangle: easy to follow
        tyre.length = 1.0f;
        tyre.width = 0.4f;
        nose.tyres = {tyre};
        main.tyres = {tyre};
        data.wheelGroups.groups = {nose, main, main};
        calc = std::make_unique<CQODefCalcAirplane>(data, 1);
        Set().m_group.m_style = kOwn;
        Set().m_secondText = "plane";
        Set().m_group.m_code = 3;
        Set().m_group.m_text = "style";
    }
    CQODefAttrAirplane& Set() { return static_cast<CQODefAttrAirplane&>(*calc->GetWrittenSet()); }
};

TEST(AirplaneParts, OutlineByReferenceOrAsAPolylineOfTheLineWidth) {
    SAirplane a;
    CQODefCadAirplane cad(*a.calc);
    a.Set().m_group.m_value = -1.0f;
    CBlockDescriptor byReference;
    ASSERT_TRUE(cad.DrawTopOutline(byReference, false));
    ASSERT_EQ(byReference.GetCount(), 1u);
    const CCadEntity& reference = byReference.GetEntity(0);
    EXPECT_EQ(reference.m_geometry.reference.name, "2.5.1.5");
    EXPECT_EQ(reference.m_penStyle, kOwn);
    EXPECT_EQ(reference.m_layerName, "plane");
    EXPECT_EQ(reference.m_styleName, "style");
    EXPECT_EQ(reference.m_geometry.annotationCode, 3);
    a.Set().m_group.m_value = 0.25f;
    CBlockDescriptor polyline;
    ASSERT_TRUE(cad.DrawTopOutline(polyline, false));
    ASSERT_EQ(polyline.GetCount(), 1u);
    EXPECT_EQ(polyline.GetEntity(0).GetKind(), kEntityPolyline);
    EXPECT_EQ(polyline.GetEntity(0).m_geometry.annotationValue, 0.25);
    EXPECT_EQ(polyline.GetEntity(0).m_polyline.m_vertices.size(), 4u);
}

TEST(AirplaneParts, DoorsNeedRecordsAndTakeTheDetailStyleWhenSet) {
    SAirplane a;
    CQODefCadAirplane cad(*a.calc);
    CBlockDescriptor none;
    ASSERT_TRUE(cad.DrawDoors(none));  // no door records: nothing, although the part is stored
    EXPECT_EQ(none.GetCount(), 0u);
    a.data.doors.resize(1);
    a.Set().SetStyle(2, CCadStyle());
    CBlockDescriptor own;
    ASSERT_TRUE(cad.DrawDoors(own));
    ASSERT_EQ(own.GetCount(), 1u);
    EXPECT_EQ(own.GetEntity(0).m_penStyle, kOwn);
    EXPECT_EQ(own.GetEntity(0).m_geometry.annotationCode, 3);
    a.Set().SetStyle(2, kDetail);
    CBlockDescriptor detail;
    ASSERT_TRUE(cad.DrawDoors(detail));
    EXPECT_EQ(detail.GetEntity(0).m_penStyle, kDetail);
    EXPECT_EQ(detail.GetEntity(0).m_geometry.annotationCode, static_cast<int16_t>(0xFFFE));
    a.data.drawingParts.parts.erase(SQODefDrawingKey{2, 4});
    CQODefCadAirplane fresh(*a.calc);
    CBlockDescriptor missing;
    EXPECT_FALSE(fresh.DrawDoors(missing));
}

TEST(AirplaneParts, NoseGearTurnsWithItsSteeringAboutItsOwnPosition) {
    SAirplane a;
    a.Set().SetStyle(7, kTyre);
    ASSERT_TRUE(a.calc->SetNoseGearAngle(CKrDiffPiAngle(0.3)));
    CQODefCadAirplane cad(*a.calc);
    CBlockDescriptor gears;
    ASSERT_TRUE(cad.DrawGears(gears));
    ASSERT_EQ(gears.GetCount(), 3u);
    // The nose tyre's rectangle starts (the steering angle comes back through a turning radius) at its corner
    // (-0.5, -0.2) turned by 0.3 about (10, 0).
    const CCadPolyLine& nose = gears.GetEntity(0).m_polyline;
    const double c = std::cos(0.3), s = std::sin(0.3);
    EXPECT_NEAR(nose.m_placement.At(0, 3), 10.0 + (-0.5 * c + 0.2 * s), 1e-7);
    EXPECT_NEAR(nose.m_placement.At(1, 3), -0.5 * s - 0.2 * c, 1e-7);
    // Wheel transforms: the placement, the nose gear and one main gear (group 2).
    std::vector<CMatrix3D> transforms;
    ASSERT_TRUE(cad.GetWheelTransforms(transforms));
    EXPECT_EQ(transforms.size(), 3u);
    a.Set().SetStyle(7, CCadStyle());
    ASSERT_TRUE(cad.GetWheelTransforms(transforms));
    EXPECT_EQ(transforms.size(), 1u);
}

TEST(AirplaneParts, ExtraLinesAndTheOptionalDetail) {
    const CCadStyle kExtra(0x444444), kOptional(0x555555);
    enum EStored { kBoth, kNoExtra, kNoOptional };
    const struct {
        bool extraStyle, optionBit, optionalStyle;
        EStored stored;
        bool answer;
        std::vector<std::string> pens;  // per entity: "extra" or "optional"
    } cases[] = {
        {true, true, true, kBoth, true, {"extra", "optional"}},
        {true, false, true, kBoth, true, {"extra"}},
        {true, true, false, kBoth, true, {"extra"}},
        {false, true, true, kBoth, true, {"optional"}},
        {false, false, false, kNoExtra, true, {}},
        {true, false, false, kNoExtra, false, {}},
        {false, true, true, kNoOptional, false, {}},
        {false, false, true, kNoOptional, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.extraStyle << c.optionBit << c.optionalStyle << " stored " << c.stored);
        SAirplane a;
        if (c.stored != kNoExtra)
            a.data.drawingParts.parts[SQODefDrawingKey{1, 7}].elements.elements = {Line(0, 1, 4, 1)};
        if (c.stored != kNoOptional)
            a.data.drawingParts.parts[SQODefDrawingKey{1, 2}].elements.elements = {Line(0, 2, 4, 2)};
        a.data.SetDrawingOptions(c.optionBit ? 1 : 0);
        a.Set().SetStyle(4, c.extraStyle ? kExtra : CCadStyle());
        a.Set().SetStyle(5, c.optionalStyle ? kOptional : CCadStyle());
        CQODefCadAirplane cad(*a.calc);
        CBlockDescriptor out;
        EXPECT_EQ(cad.DrawTopExtraLines(out), c.answer);
        if (!c.answer) continue;
        std::vector<std::string> pens;
        for (const CCadEntity& e : out.m_entities) {
            EXPECT_EQ(e.m_layerName, "plane");
            pens.push_back(e.m_penStyle == kExtra ? "extra" : e.m_penStyle == kOptional ? "optional" : "?");
        }
        EXPECT_EQ(pens, c.pens);
    }
}

TEST(AirplaneParts, DetailLinesAndAreaOnlyWithTheirStyles) {
    SAirplane a;
    a.data.drawingParts.parts[SQODefDrawingKey{1, 4}].elements.elements = {Line(0, 2, 4, 2)};
    StoreRectangle(a.data, 1, 100, 0, 0, 4, 4);
    a.Set().SetStyle(2, CCadStyle());
    a.Set().SetStyle(3, CCadStyle());
    CQODefCadAirplane cad(*a.calc);
    CBlockDescriptor none;
    ASSERT_TRUE(cad.DrawTopDetailLines(none, true));
    ASSERT_TRUE(cad.DrawTopArea(none));
    EXPECT_EQ(none.GetCount(), 0u);
    a.Set().SetStyle(2, kDetail);
    a.Set().SetStyle(3, kTyre);
    CBlockDescriptor details, referenced, area;
    ASSERT_TRUE(cad.DrawTopDetailLines(details, true));
    EXPECT_EQ(Dump(details), std::vector<std::string>{"Line: From[0.000:2.000] To[4.000:2.000]"});
    EXPECT_EQ(details.GetEntity(0).m_penStyle, kDetail);
    ASSERT_TRUE(cad.DrawTopDetailLines(referenced, false));
    EXPECT_EQ(referenced.GetEntity(0).m_geometry.reference.name, "2.5.1.4");
    EXPECT_EQ(referenced.GetEntity(0).m_penStyle, kDetail);
    ASSERT_TRUE(cad.DrawTopArea(area));
    ASSERT_EQ(area.GetCount(), 1u);
    EXPECT_EQ(area.GetEntity(0).m_fillStyle, kTyre);
    EXPECT_EQ(area.GetEntity(0).m_layerName, "plane");
    EXPECT_EQ(area.GetEntity(0).m_area.m_outline.m_vertices.size(), 4u);
    // Missing stored parts fail.
    a.data.drawingParts.parts.erase(SQODefDrawingKey{1, 4});
    a.data.drawingParts.parts.erase(SQODefDrawingKey{1, 100});
    CQODefCadAirplane fresh(*a.calc);
    CBlockDescriptor missing;
    EXPECT_FALSE(fresh.DrawTopDetailLines(missing, true));
    EXPECT_FALSE(fresh.DrawTopArea(missing));
}

TEST(AirplaneParts, TwoWheelGroupsDrawTheNoseAndMainGearAndOneItem) {
    SAirplane a;
    a.data.wheelGroups.groups.resize(2);
    a.calc = std::make_unique<CQODefCalcAirplane>(a.data, 1);
    a.Set().SetStyle(7, kTyre);
    CQODefCadAirplane cad(*a.calc);
    CBlockDescriptor gears;
    ASSERT_TRUE(cad.DrawGears(gears));
    EXPECT_EQ(gears.GetCount(), 2u);
    CBlockPtrList items;
    ASSERT_TRUE(cad.DrawGearItems(items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->GetCount(), 1u);
    CBlockPtrList plan;
    std::vector<CMatrix3D> placements;
    EXPECT_TRUE(cad.DrawPlan(plan));
    ASSERT_TRUE(cad.GetWheelTransforms(placements));
    EXPECT_EQ(plan.size(), placements.size());
    // Without the main gear of group 1, or without any wheel group: the gears, and the plan, whose body
    // item holds that main gear, fail; the nose gear's item stays (empty where the data lacks it) to pair
    // with its transform.
    for (std::size_t count : {1u, 0u}) {
        SCOPED_TRACE(count);
        a.data.wheelGroups.groups.resize(count);
        a.calc = std::make_unique<CQODefCalcAirplane>(a.data, 1);
        a.Set().SetStyle(7, kTyre);
        CQODefCadAirplane bare(*a.calc);
        CBlockDescriptor noGears;
        EXPECT_FALSE(bare.DrawGears(noGears));
        CBlockPtrList noItems;
        EXPECT_EQ(bare.DrawGearItems(noItems), count > 0);
        ASSERT_EQ(noItems.size(), 1u);
        EXPECT_EQ(noItems[0]->GetCount(), count);
        CBlockPtrList items;
        std::vector<CMatrix3D> transforms;
        EXPECT_FALSE(bare.DrawPlan(items));
        ASSERT_TRUE(bare.GetWheelTransforms(transforms));
        EXPECT_EQ(items.size(), transforms.size());
    }
}

TEST(AirplaneParts, SuctionAreasOnBothSidesOfEachEngineAndThePilotEyeMarker) {
    SAirplane a;
    a.data.SetEngines({{4.0f, 6.0f, 8.0f, 2.0f}});
    a.data.SetMainFloat(CQODefDataAirplane::kSuctionRadius, 1.0f);
    a.data.SetMainFloat(CQODefDataAirplane::kSuctionOffset, 3.0f);
    a.data.SetMainFloat(CQODefDataAirplane::kPilotEyeX, 12.0f);
    a.data.SetMainFloat(CQODefDataAirplane::kPilotEyeY, 0.5f);
    a.Set().m_displayStateB = 2;
    a.Set().m_secondStyle = CCadStyle(0x0000FF);
    a.Set().m_airplaneGroup.m_style = CCadStyle(0x00FF00);
    a.Set().m_displayStateA = 2;
    a.Set().m_style = CCadStyle(0xFF0000);
    CQODefCadAirplane cad(*a.calc);
    CBlockDescriptor areas, outlines;
    ASSERT_TRUE(cad.DrawSuctionDangerAreas(areas, outlines));
    ASSERT_EQ(areas.GetCount(), 2u);
    ASSERT_EQ(outlines.GetCount(), 2u);
    const double centres[] = {5.0, -5.0};
    for (int i = 0; i < 2; ++i) {
        CBlockDescriptor one;
        one.AddEntity(areas.GetEntity(i));
        CKr2DPoint min, max;
        ASSERT_TRUE(one.GetExtents(min, max));
        EXPECT_NEAR((min.y + max.y) / 2.0, centres[i], 1e-9) << i;
        EXPECT_NEAR(min.x, 5.0, 1e-9);
        EXPECT_NEAR(max.x, 9.0, 1e-9);  // the band to the engine, the half circle of radius 1 ahead
    }
    CBlockDescriptor eye;
    ASSERT_TRUE(cad.DrawPilotEyeMarker(eye));
    EXPECT_EQ(Dump(eye), (std::vector<std::string>{
                             "Circle: Center[12.000:0.500] Radius[0.600]",
                             "Text: Center[12.000:0.500] Height[0.540] Width[0.000] Rot[4.712] Text[PE]"}));
    a.Set().m_displayStateB = 1;
    CBlockDescriptor hidden;
    ASSERT_TRUE(cad.DrawSuctionDangerAreas(hidden, hidden));
    EXPECT_EQ(hidden.GetCount(), 0u);
}

}  // namespace
