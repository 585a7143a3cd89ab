#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "calc/calc_helicopter.h"
#include "drawing/kinds/cad_helicopter.h"
#include "objmodel/attribute_entry.h"
#include "objmodel/regulations.h"
#include "tests/drawing/drawing_fixtures.h"

namespace {

using D = CQODefDataHelicopter;

std::shared_ptr<CQODefDataHelicopter> MakeHelicopter(double length, double rotor, double x1 = 0.0,
                                                     double x2 = 0.0) {
    auto h = std::make_shared<CQODefDataHelicopter>();
    h->dimensions[D::kOverallLength] = static_cast<float>(length);
    h->dimensions[D::kRotorDiameter] = static_cast<float>(rotor);
    h->dimensions[D::kMainRotorPosition] = static_cast<float>(x1);
    h->dimensions[D::kSecondRotorPosition] = static_cast<float>(x2);
    return h;
}

// One shown area of the kind, with each of its styles set or not.
SQODefHeliAreaItem Area(int kind, bool outline, bool fill, bool label) {
    SQODefHeliAreaItem a;
    a.m_state = 2;
    a.m_kind = kind;
    a.m_label = "areas";
    if (outline) a.m_group.m_style = CCadStyle(0xFF);
    if (fill) a.m_penStyle = CCadStyle(0x808080);
    if (label) a.m_fillStyle = CCadStyle(0xFF00);
    return a;
}

CQODefAttrHelicopter& SetOf(CQODefCalcHelicopter& calc) {
    return dynamic_cast<CQODefAttrHelicopter&>(*calc.GetWrittenSet());
}

CKr2DPoint Extent(const CBlockDescriptor& block, bool max) {
    CKr2DPoint lo, hi;
    EXPECT_TRUE(block.GetExtents(lo, hi));
    return max ? hi : lo;
}

std::size_t CountKind(const CBlockDescriptor& block, int32_t kind) {
    return static_cast<std::size_t>(
        std::count_if(block.m_entities.begin(), block.m_entities.end(),
                      [kind](const CCadEntity& e) { return e.GetKind() == kind; }));
}

// How many plan items and placements the drawing gives; (0, 0) when either fails.
std::pair<std::size_t, std::size_t> PlanCounts(CQODefCadHelicopter& cad) {
    CBlockPtrList items;
    std::vector<CMatrix3D> transforms;
    if (!cad.DrawPlan(items) || !cad.GetWheelTransforms(transforms)) return {0, 0};
    return {items.size(), transforms.size()};
}

TEST(HelicopterLandingAreas, ShapesFollowLengthRotorAndHubs) {
    const struct {
        const char* name;
        double length, rotor, x1, x2;
        int kind;
        double xMin, yMin, xMax, yMax;
    } cases[] = {
        {"SA-VMC", 10, 11, 0, 0, 3, -10, -10, 10, 10},
        {"PZ", 10, 11, 0, 0, 4, -10, -10, 10, 10},
        {"PA", 10, 11, 0, 0, 5, -6, -6, 6, 6},
        {"FATO", 10, 11, 0, 0, 6, -5, -5, 5, 5},
        {"TLOF", 10, 11, 0, 0, 7, -4.15, -4.15, 4.15, 4.15},
        {"SA-IMC", 10, 11, 0, 0, 2, -65, -45, 65, 45},
        {"SA", 10, 11, 0, 0, 21, -13.596, -13.596, 13.596, 13.596},
        {"second FATO", 10, 11, 0, 0, 22, -7.5, -7.5, 7.5, 7.5},
        {"second TLOF", 10, 11, 0, 0, 23, -5.5, -5.5, 5.5, 5.5},
        {"PO", 10, 11, 0, 0, 24, -4.5, -4.5, 4.5, 4.5},
        {"second PA", 10, 11, 0, 0, 25, -5.5, -5.5, 5.5, 5.5},
        {"SA of a large rotor: a third of it each side", 10, 30, 0, 0, 21, -21.25, -21.25, 21.25, 21.25},
        {"two rotors: centred between, TLOF widened", 10, 11, 4, -4, 23, -9.5, -9.5, 9.5, 9.5},
        {"two rotors: circles about the middle", 10, 11, 4, -4, 6, -5, -5, 5, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = MakeHelicopter(c.length, c.rotor, c.x1, c.x2);
        CQODefCalcHelicopter calc(*data, 1);
        SetOf(calc).m_areas = {Area(c.kind, true, false, false)};
        CQODefCadHelicopter cad(calc);
        CBlockDescriptor out;
        EXPECT_TRUE(c.kind < 21 ? cad.DrawLandingAreas(out, 5) : cad.DrawAlternateLandingAreas(out, 5));
        ASSERT_EQ(out.GetCount(), 1u);
        EXPECT_EQ(out.GetEntity(0).GetKind(), kEntityPolyline);
        EXPECT_EQ(out.GetEntity(0).m_layerName, "areas");
        EXPECT_NEAR(Extent(out, false).x, c.xMin, 1e-6);
        EXPECT_NEAR(Extent(out, false).y, c.yMin, 1e-6);
        EXPECT_NEAR(Extent(out, true).x, c.xMax, 1e-6);
        EXPECT_NEAR(Extent(out, true).y, c.yMax, 1e-6);
        // The other set draws nothing of it.
        CBlockDescriptor other;
        EXPECT_TRUE(c.kind < 21 ? cad.DrawAlternateLandingAreas(other, 5) : cad.DrawLandingAreas(other, 5));
        EXPECT_EQ(other.GetCount(), 0u);
    }
}

TEST(HelicopterLandingAreas, EachContentFallsBackOnTheSecondSetByItself) {
    auto data = MakeHelicopter(10, 11);
    CQODefCalcHelicopter calc(*data, 1);
    CQODefAttrHelicopter& set = SetOf(calc);
    set.m_areas.clear();
    for (int kind = 2; kind <= 7; ++kind) set.m_areas.push_back(Area(kind, false, true, false));
    for (int kind = 21; kind <= 25; ++kind) set.m_areas.push_back(Area(kind, true, false, kind == 21));
    set.m_areas.push_back(Area(3, true, true, true));  // a second item of a kind is never read
    set.m_areas[1].m_state = 1;                        // kind 3 not shown
    set.m_showState = 1;
    CQODefCadHelicopter cad(calc);
    CBlockDescriptor view;
    ASSERT_TRUE(cad.DrawPlanView(view, true));
    EXPECT_EQ(CountKind(view, kEntityArea), 5u);      // the first set's fills, kind 3 left out
    EXPECT_EQ(CountKind(view, kEntityPolyline), 5u);  // the second set's outlines
    EXPECT_EQ(CountKind(view, kEntityText), 2u);      // "SA" upright and turned
    EXPECT_EQ(view.GetCount(), 12u);                  // no body: the set is not shown
    CBlockDescriptor selected;
    EXPECT_TRUE(cad.DrawSelectedView(selected, true));
    EXPECT_EQ(selected.GetCount(), 0u);
}

TEST(HelicopterSample, PlanViewSkidsAndTheAreasOfTheCurrentRegulation) {
    const auto sample = std::dynamic_pointer_cast<const CQODefDataHelicopter>(SampleObject(2001));
    ASSERT_TRUE(sample);
    const int32_t regulation = GetCurrentRegulation();
    const struct {
        int32_t regulation;
        std::size_t outlines;
    } cases[] = {{0, 6}, {1, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.regulation);
        ASSERT_TRUE(SetCurrentRegulation(c.regulation));
        CQODefCalcHelicopter calc(*sample, 1);
        // The page shows the areas the set marks (state 1) by state 2, as every drawn item has it.
        for (SQODefHeliAreaItem& a : SetOf(calc).m_areas) a.m_state = 2;
        CQODefCadHelicopter cad(calc);
        CBlockDescriptor areas;
        ASSERT_TRUE(cad.DrawLandingAreas(areas, 5));
        if (areas.GetCount() == 0) {
            ASSERT_TRUE(cad.DrawAlternateLandingAreas(areas, 5));
        }
        EXPECT_EQ(areas.GetCount(), c.outlines);
        // The body alone: the fuselage and the rotor disc about the hub at the origin.
        for (SQODefHeliAreaItem& a : SetOf(calc).m_areas) a.m_state = 0;
        CBlockDescriptor view;
        ASSERT_TRUE(cad.DrawPlanView(view, true));
        const double rotor = sample->Dimension(D::kRotorDiameter);
        EXPECT_NEAR(Extent(view, true).y - Extent(view, false).y, rotor, 1e-5);
        EXPECT_NEAR(Extent(view, false).x, 3.5 - 10.2, 1e-5);  // the tail: fuselage length behind the nose
        EXPECT_NEAR(Extent(view, true).x, rotor / 2.0, 1e-5);
    }
    ASSERT_TRUE(SetCurrentRegulation(regulation));

    // On skids: one item, one placement; the skid shape, not the wheel shape.
    CQODefCalcHelicopter calc(*sample, 1);
    CQODefCadHelicopter cad(calc);
    EXPECT_EQ(PlanCounts(cad), std::make_pair(std::size_t{1}, std::size_t{1}));
    CQODefDwoUserData entry = ShapeEntry(0, 0.5f);
    STrackSet tracks;
    SEnvelopeShape wheels, skids, rotors;
    entry.m_id = 201;
    EXPECT_FALSE(cad.GetEnvelopeShape(16, &entry, tracks, wheels));
    entry.m_id = 202;
    ASSERT_TRUE(cad.GetEnvelopeShape(16, &entry, tracks, skids));
    EXPECT_NEAR(Extent(skids.body, true).x - Extent(skids.body, false).x, 2.7, 1e-6);
    EXPECT_NEAR(Extent(skids.body, true).y, 1.0 + 0.5, 1e-6);
    EXPECT_EQ(skids.tracePoints.size(), 4u);
    EXPECT_EQ(skids.lakeCellSize, 1.0);
    entry.m_id = 200;
    ASSERT_TRUE(cad.GetEnvelopeShape(16, &entry, tracks, rotors));
    // The hub's mark becomes a reference point; the disc grown by the distance closes the shape.
    ASSERT_EQ(rotors.tracePoints.size(), 3u);
    EXPECT_EQ(rotors.tracePoints[0].x, 0.0);
    EXPECT_NEAR(rotors.tracePoints[2].y, 5.1 + 0.5, 1e-6);
    EXPECT_EQ(CountKind(rotors.body, kEntityCircle), 0u);
    EXPECT_NEAR(Extent(rotors.body, true).y, 5.1 + 0.5, 1e-6);
}

// A helicopter on wheels: group 0 the nose (or tail) wheel at x = f, group 1 the main wheels about the
// origin.
std::shared_ptr<CQODefDataHelicopter> MakeWheeled(float f) {
    auto h = MakeHelicopter(12, 11);
    h->dimensions[D::kWheel0Position] = f;
    CQODefGadgetDataWheel nose, main;
    nose.x = f;
    SQODefTyre tyre;
    tyre.flags = 1;
    tyre.length = 0.5f;
    tyre.width = 0.2f;
    nose.tyres = {tyre};
    tyre.length = 1.0f;
    for (float y : {-1.5f, 1.5f}) {
        tyre.y = y;
        main.tyres.push_back(tyre);
    }
    h->wheelGroups.groups = {nose, main};
    for (int sub : {5, 4, 7, 100}) StoreRectangle(*h, 1, sub, -6.0, -1.0, 4.0, 1.0);
    return h;
}

TEST(HelicopterWheels, PlanViewReachesTheWheelsWhereTheyStand) {
    // The body -6 to 4 along, 1 to each side; main tyres 1 long and 0.2 wide at y = +-1.5, the nose or
    // tail wheel 0.5 long at x = f. Areas hidden: the extents are the helicopter's own.
    const struct {
        float f;
        bool tyres;
        double xMin, xMax, yHalf;
    } cases[] = {
        {3.0f, true, -6.0, 4.0, 1.6},
        {-8.0f, true, -8.25, 4.0, 1.6},
        {5.0f, true, -6.0, 5.25, 1.6},
        {-8.0f, false, -6.0, 4.0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.f << " " << c.tyres);
        auto data = MakeWheeled(c.f);
        CQODefCalcHelicopter calc(*data, 1);
        for (SQODefHeliAreaItem& a : SetOf(calc).m_areas) a.m_state = 0;
        if (!c.tyres) SetOf(calc).SetStyle(7, CCadStyle());
        CQODefCadHelicopter cad(calc);
        CBlockDescriptor view;
        ASSERT_TRUE(cad.DrawPlanView(view, true));
        EXPECT_NEAR(Extent(view, false).x, c.xMin, 1e-6);
        EXPECT_NEAR(Extent(view, true).x, c.xMax, 1e-6);
        EXPECT_NEAR(Extent(view, false).y, -c.yHalf, 1e-6);
        EXPECT_NEAR(Extent(view, true).y, c.yHalf, 1e-6);
    }
}

TEST(HelicopterWheels, ItemsStayPairedAndTheWheelShapeLeadsToTheSteeredWheel) {
    for (bool tyres : {true, false}) {
        SCOPED_TRACE(tyres);
        auto data = MakeWheeled(3.0f);
        CQODefCalcHelicopter calc(*data, 1);
        if (!tyres) SetOf(calc).SetStyle(7, CCadStyle());
        CQODefCadHelicopter cad(calc);
        EXPECT_EQ(PlanCounts(cad), std::make_pair(std::size_t{2}, std::size_t{2}));
    }
    // A tail wheel 8 m behind, distance 0.5: the main wheels' front end rounded, lines from its rear corners.
    auto data = MakeWheeled(-8.0f);
    CQODefCalcHelicopter calc(*data, 1);
    CQODefCadHelicopter cad(calc);
    CQODefDwoUserData entry = ShapeEntry(201, 0.5f);
    SEnvelopeShape shape;
    ASSERT_TRUE(cad.GetEnvelopeShape(16, &entry, STrackSet(), shape));
    // Main wheels (narrow extent): x within +-0.3, y within +-1.6; the tail wheel reaches 0.1 + 0.5 across.
    const double r = 0.1 + 0.5;
    const std::vector<std::pair<double, double>> points = {{-8.0, -r},       {-8.0, r},    {-0.3, 1.6 + 0.5},
                                                           {0.3, 1.6 + 0.5}, {-0.3, -2.1}, {0.3, -2.1}};
    ASSERT_EQ(shape.tracePoints.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(shape.tracePoints[i].x, points[i].first, 1e-6) << i;
        EXPECT_NEAR(shape.tracePoints[i].y, points[i].second, 1e-6) << i;
    }
    EXPECT_NEAR(Extent(shape.body, true).x, 0.3 + 0.5, 1e-6);  // the rounded front end
    EXPECT_NEAR(Extent(shape.body, false).x, -8.0 - r, 1e-6);  // the tail wheel's circle
    EXPECT_EQ(CountKind(shape.body, kEntityArc), 4u);
    entry.m_id = 202;
    SEnvelopeShape skids;
    EXPECT_FALSE(cad.GetEnvelopeShape(16, &entry, STrackSet(), skids));
}

}  // namespace
