#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "calc/calc_combination.h"
#include "calc/calc_trailer.h"
#include "calc/calc_truck.h"
#include "drawing/factories/cad_factories.h"
#include "drawing/kinds/cad_combination.h"
#include "drawing/kinds/cad_trailer.h"
#include "drawing/kinds/cad_truck.h"
#include "objmodel/attribute_entry.h"
#include "tests/drawing/drawing_fixtures.h"
#include "tests/support/vehicle_fixtures.h"

namespace {

constexpr const char* kLayer = "vehicles";
constexpr const char* kStyleName = "body";
constexpr int16_t kCode = 7;

void StoreLine(CQODefDataBase& data, int part, int sub) {
    data.drawingParts.parts[SQODefDrawingKey{part, sub}].elements.elements = {Line(0.0f, 0.0f, 1.0f, 0.0f)};
}

// Top and side body of a vehicle or unit (parts base + 1 and base + 3) reaching from x0 to x1.
void StoreBody(CQODefDataBase& data, int base, double x0, double x1) {
    for (int sub : {5, 100}) StoreRectangle(data, base + 1, sub, x0, -1.25, x1, 1.25);
    StoreLine(data, base + 1, 4);
    StoreRectangle(data, base + 3, 5, x0, 0.5, x1, 3.0);
    StoreLine(data, base + 3, 4);
    data.head.propertyFlags |= CQODefObjectInfo::kFlagSideView;
}

template <class Calc>
CQODefAttrVehicle& NamedSet(Calc& calc) {
    CQODefAttrVehicle& set = *calc.GetWrittenSet();
    set.m_secondText = kLayer;
    set.m_group.m_text = kStyleName;
    set.m_group.m_code = kCode;
    return set;
}

CKr2DPoint Extent(const CBlockDescriptor& block, bool max) {
    CKr2DPoint lo, hi;
    EXPECT_TRUE(block.GetExtents(lo, hi));
    return max ? hi : lo;
}

void ExpectSameMatrix(const CMatrix3D& a, const CMatrix3D& b) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.Values()[i], b.Values()[i], 1e-9) << "value " << i;
}

// --- pieces

TEST(TruckPieces, EachPieceFollowsItsRule) {
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> stored;
        int unsetStyle;  // 0: every style of set 1
        EVehiclePiece piece;
        bool inlineParts;
        bool answer;
        std::size_t entities;
        int pen;  // style key, 1 the set's own pen
        bool layer, styleName;
    } cases[] = {
        {"the overlay stands in for a missing top outline",
         {{11, 5}},
         0,
         EVehiclePiece::kTopOutline,
         true,
         true,
         4,
         1,
         true,
         false},
        {"the top outline carries its overlay",
         {{1, 5}, {11, 5}},
         0,
         EVehiclePiece::kTopOutline,
         true,
         true,
         8,
         1,
         true,
         true},
        {"a referenced top outline", {{1, 5}}, 0, EVehiclePiece::kTopOutline, false, true, 1, 1, true, true},
        {"the side outline and its overlay have no layer",
         {{3, 5}, {12, 5}},
         0,
         EVehiclePiece::kSideOutline,
         true,
         true,
         8,
         1,
         false,
         false},
        {"detail lines without style 2 draw nothing",
         {{1, 4}, {11, 4}},
         2,
         EVehiclePiece::kTopDetailLines,
         true,
         true,
         0,
         2,
         false,
         false},
        {"top detail lines with their overlay",
         {{1, 4}, {11, 4}},
         0,
         EVehiclePiece::kTopDetailLines,
         true,
         true,
         8,
         2,
         true,
         false},
        {"coupling detail lines without style 2 fail",
         {{4, 4}},
         2,
         EVehiclePiece::kCouplingDetailLines,
         true,
         false,
         0,
         2,
         false,
         false},
        {"extra lines are copied when references are asked",
         {{1, 7}},
         0,
         EVehiclePiece::kTopExtraLines,
         false,
         true,
         4,
         4,
         true,
         false},
        {"a missing overlay fails",
         {},
         0,
         EVehiclePiece::kTopOverlayOutline,
         true,
         false,
         0,
         1,
         false,
         false},
        {"a truck has no drawbar", {{4, 5}}, 0, EVehiclePiece::kDrawbar, true, false, 0, 1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = MakeTruck();
        for (const auto& [part, sub] : c.stored) StoreRectangle(*data, part, sub, 0.0, 0.0, 1.0, 1.0);
        CQODefCalcTruck calc(*data, 1);
        CQODefAttrVehicle& set = NamedSet(calc);
        if (c.unsetStyle) set.SetStyle(c.unsetStyle, CCadStyle());
        CQODefCadTruck cad(calc);
        SVehiclePartSource source;
        source.cad = &cad;
        source.set = &set;
        CBlockDescriptor out;
        EXPECT_EQ(DrawVehiclePiece(source, c.piece, c.inlineParts, out), c.answer);
        ASSERT_EQ(out.GetCount(), c.entities);
        for (const CCadEntity& e : out.m_entities) {
            EXPECT_TRUE(e.m_penStyle == set.GetStyle(c.pen));
            EXPECT_EQ(e.m_layerName, c.layer ? kLayer : "");
            EXPECT_EQ(e.m_styleName, c.styleName ? kStyleName : "");
            if (c.styleName) {
                EXPECT_EQ(e.m_geometry.annotationCode, kCode);
            }
            EXPECT_EQ(e.GetKind() == kEntityBlockReference,
                      !c.inlineParts && c.piece != EVehiclePiece::kTopExtraLines);
        }
    }
}

TEST(TrailerPieces, AreasFallBackOnTheOutlineAndDrawbarsNeedTheirRecord) {
    auto data = MakeTrailer();
    data->units.push_back(data->units.front());
    data->units[0].frontReference.pitchPivot = 0.0f;  // unit 0 has a drawbar, unit 1 none
    StoreRectangle(*data, 21, 5, -2.0, -1.0, 6.0, 1.0);
    StoreRectangle(*data, 4, 5, 0.0, 0.0, 3.0, 0.2);
    StoreRectangle(*data, 24, 5, 0.0, 0.0, 3.0, 0.2);
    CQODefCalcTrailer calc(*data, 1);
    NamedSet(calc).SetStyle(3, CCadStyle(0xFFFF));
    CQODefCadTrailer cad(calc);

    CBlockDescriptor area;
    ASSERT_TRUE(cad.DrawArea(1, EVehicleArea::kTop, area));
    ASSERT_EQ(area.GetCount(), 1u);
    EXPECT_EQ(area.GetEntity(0).GetKind(), kEntityArea);
    EXPECT_EQ(area.GetEntity(0).m_layerName, kLayer);
    EXPECT_EQ(Extent(area, false).x, -2.0);
    EXPECT_EQ(Extent(area, true).x, 6.0);
    CBlockDescriptor none;
    EXPECT_FALSE(cad.DrawArea(0, EVehicleArea::kTop, none));  // neither (1, 100) nor (1, 5)

    for (bool inlineParts : {true, false}) {
        CBlockDescriptor drawbar, missing;
        EXPECT_TRUE(cad.DrawDrawbar(0, drawbar, inlineParts));
        EXPECT_EQ(drawbar.GetCount(), inlineParts ? 4u : 1u);
        EXPECT_FALSE(cad.DrawDrawbar(1, missing, inlineParts));
        EXPECT_EQ(missing.GetCount(), 0u);
    }
}

// --- plans

TEST(TruckPlan, SteeredGroupsAreItemsOfTheirOwnAndFixedOnesStayInTheBody) {
    auto data = MakeTruck();
    StoreBody(*data, 0, -1.0, 6.5);
    data->axleGroups[0].groups = {WheelGroup(5.0f), WheelGroup(4.0f)};
    data->axleGroups[1].groups = {WheelGroup(0.0f), WheelGroup(-1.3f), WheelGroup(1.3f)};
    data->axleGroups[2].groups = {WheelGroup(-2.5f)};
    for (bool tyres : {true, false}) {
        SCOPED_TRACE(tyres);
        CQODefCalcTruck calc(*data, 1);
        calc.GetWrittenSet()->SetStyle(3, CCadStyle(0xFFFF));  // an area, and filled tyres
        if (!tyres) calc.GetWrittenSet()->SetStyle(7, CCadStyle());
        CQODefCadTruck cad(calc);
        CBlockPtrList items;
        std::vector<CMatrix3D> transforms;
        ASSERT_TRUE(cad.DrawPlan(items));
        ASSERT_TRUE(cad.GetWheelTransforms(transforms));
        ASSERT_EQ(items.size(), tyres ? 4u : 1u);
        ASSERT_EQ(transforms.size(), items.size());
        ExpectSameMatrix(transforms[0], calc.GetBody());
        if (!tyres) continue;
        ExpectSameMatrix(transforms[1], calc.GetFirstSteering()[0]);
        ExpectSameMatrix(transforms[3], calc.GetThirdSteering()[0]);
        // The body holds the three fixed groups: area, two references, then their tyres.
        CBlockDescriptor wheel = *items[1];
        EXPECT_EQ(items[0]->GetCount(), 3u + 3u * wheel.GetCount());
    }
}

TEST(TruckPlan, CouplingPartStandsAtTheReferencePointUnlessTheRecordSaysNone) {
    for (float last : {0.0f, -1.0f}) {
        SCOPED_TRACE(last);
        auto data = MakeTruck();
        StoreBody(*data, 0, -1.0, 6.5);
        StoreRectangle(*data, 4, 5, -0.5, 1.0, 0.5, 1.2);
        data->rearReference.driveValue = last;
        CQODefCalcTruck calc(*data, 1);
        calc.GetWrittenSet()->SetMode(3);
        CQODefCadTruck cad(calc);
        CBlockPtrList items;
        std::vector<CMatrix3D> transforms;
        ASSERT_TRUE(cad.DrawPlan(items));
        ASSERT_TRUE(cad.GetWheelTransforms(transforms));
        // Body, coupling, the two wheel groups.
        ASSERT_EQ(items.size(), last >= 0.0f ? 4u : 3u);
        ASSERT_EQ(transforms.size(), items.size());
        if (last < 0.0f) continue;
        // Alone, the part is not tilted: the reference point (-1, 0, 1) of the fixture.
        ExpectSameMatrix(transforms[1], calc.GetBody().Multiply(CMatrix3D(-1.0, 0.0, 1.0)));
    }
}

TEST(TruckSideView, MirroredOnlyWhenHeadingBackwards) {
    const struct {
        double heading;
        bool mirrored;
    } cases[] = {{0.0, false}, {kKrPi, true}, {kKrPi / 2.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        auto data = MakeTruck();
        StoreBody(*data, 0, -1.0, 6.5);
        CQODefCalcTruck calc(*data, 1);
        calc.GetWrittenSet()->SetMode(3);
        ASSERT_TRUE(
            calc.SetPose(CMatrix3D(CKr2DLocation(0.0, 0.0, c.heading)), CPoint3D(), calc.GetTurningCentre()));
        CQODefCadTruck cad(calc);
        CBlockDescriptor view;
        ASSERT_TRUE(cad.DrawView(view, true));
        // The wheels stand on the ground; the body reaches from -1 to 6.5.
        EXPECT_NEAR(Extent(view, false).x, c.mirrored ? -6.5 : -1.0, 1e-9);
        EXPECT_NEAR(Extent(view, true).x, c.mirrored ? 1.0 : 6.5, 1e-9);
        EXPECT_NEAR(Extent(view, false).y, 0.0, 1e-9);
        EXPECT_NEAR(Extent(view, true).y, 3.0, 1e-9);
    }
    // Without the header's side-view bit the view is refused; the plan still has its items.
    auto data = MakeTruck();
    StoreBody(*data, 0, -1.0, 6.5);
    data->head.propertyFlags = 0;
    CQODefCalcTruck calc(*data, 1);
    calc.GetWrittenSet()->SetMode(3);
    CQODefCadTruck cad(calc);
    CBlockDescriptor view;
    CBlockPtrList items;
    EXPECT_FALSE(cad.DrawView(view, true));
    EXPECT_TRUE(cad.DrawPlan(items));
    EXPECT_EQ(items.size(), 3u);
}

TEST(TruckPlan, WheelModelsTurnWhenBorrowedFromTheOtherSide) {
    auto data = MakeTruck();
    StoreBody(*data, 0, -1.0, 6.5);
    data->axleGroups[0].groups = {WheelGroup(5.0f), WheelGroup(5.0f)};
    data->axleGroups[0].groups[0].y = -1.0f;
    data->axleGroups[0].groups[1].y = 1.0f;
    data->axleGroups[2].groups = {WheelGroup(-2.0f)};
    data->axleGroups[2].groups[0].y = -1.2f;
    StoreLine(*data, 61, 201);
    CQODefCalcTruck calc(*data, 1);
    calc.GetWrittenSet()->m_level = 1;  // the 3-D view
    CQODefCadTruck cad(calc);
    CBlockPtrList items;
    std::vector<CMatrix3D> transforms;
    ASSERT_TRUE(cad.DrawPlan(items));
    ASSERT_TRUE(cad.GetWheelTransforms(transforms));
    ASSERT_EQ(items.size(), 4u);  // the body models, three wheel models
    ASSERT_EQ(transforms.size(), items.size());
    const struct {
        std::string key;
        bool turned;
    } expected[] = {{"2.0.60.201", true}, {"2.0.61.201", false}, {"2.0.61.201", true}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(items[i + 1]->GetCount(), 1u);
        const SCadBlockReference& reference = items[i + 1]->GetEntity(0).m_geometry.reference;
        EXPECT_EQ(reference.name, expected[i].key);
        EXPECT_NEAR(reference.transform.At(0, 0), expected[i].turned ? -1.0 : 1.0, 1e-12);
    }
    EXPECT_EQ(items[0]->GetEntity(0).m_geometry.reference.name, "2.0.50.201");
}

TEST(TrailerPlan, EveryUnitsItemsKeepTheirOwnPlacements) {
    auto data = MakeTrailer(3.0f);
    data->units.push_back(MakeTrailer(7.0f)->units.front());
    data->units[0].frontReference.pitchPivot = 0.0f;  // the dolly has a drawbar
    StoreBody(*data, 0, -1.0, 1.0);
    StoreBody(*data, 20, -4.0, 9.0);
    StoreRectangle(*data, 4, 5, 0.0, 0.0, 3.0, 0.2);
    CQODefCalcTrailer calc(*data, 1);
    calc.GetWrittenSet()->SetMode(3);
    calc.GetWrittenSet()->SetStyle(7, CCadStyle());
    CQODefCadTrailer cad(calc);
    CBlockPtrList items;
    std::vector<CMatrix3D> transforms;
    ASSERT_TRUE(cad.DrawPlan(items));
    ASSERT_TRUE(cad.GetWheelTransforms(transforms));
    ASSERT_EQ(items.size(), 3u);  // the drawbar and the body of unit 0, the body of unit 1
    ASSERT_EQ(transforms.size(), 3u);
    const std::vector<SCalcMatrixSet>& poses = calc.GetUnitPoses();
    ASSERT_FALSE(poses[0].side.IsNull());  // the side view pitches the dolly about its drawbar pivot
    ExpectSameMatrix(transforms[0], poses[0].side);
    ExpectSameMatrix(transforms[1], poses[0].body);
    ExpectSameMatrix(transforms[2], poses[1].body);
    EXPECT_EQ(items[0]->GetEntity(0).m_geometry.reference.name, "2.0.4.5");
    EXPECT_EQ(items[2]->GetEntity(0).m_geometry.reference.name, "2.0.23.5");
}

TEST(TrailerPlan, EachUnitsCouplingStandsAtItsOwnRearPoint) {
    auto data = MakeTrailer(3.0f);
    data->units.push_back(MakeTrailer(7.0f)->units.front());
    data->units[0].rearReference.x = -1.5f;
    data->units[1].rearReference.x = -6.0f;
    for (int u = 0; u < 2; ++u) {
        StoreBody(*data, 20 * u, -1.0, 1.0);
        StoreRectangle(*data, 20 * u + 5, 5, -0.2, 0.8, 0.2, 1.0);
        data->units[static_cast<std::size_t>(u)].rearReference.driveValue = 0.0f;
    }
    CQODefCalcTrailer calc(*data, 1);
    calc.GetWrittenSet()->SetMode(3);
    CQODefCadTrailer cad(calc);
    std::vector<CMatrix3D> transforms;
    ASSERT_TRUE(cad.GetWheelTransforms(transforms));
    CBlockPtrList items;
    ASSERT_TRUE(cad.DrawPlan(items));
    ASSERT_EQ(items.size(), transforms.size());
    const std::vector<SCalcMatrixSet>& poses = calc.GetUnitPoses();
    const double rear[2] = {-1.5, -6.0};
    std::size_t found = 0;
    for (int u = 0; u < 2; ++u)
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i]->GetCount() > 0 && items[i]->GetEntity(0).m_geometry.reference.name ==
                                                "2.0." + std::to_string(20 * u + 5) + ".5") {
                ++found;
                ExpectSameMatrix(transforms[i], poses[static_cast<std::size_t>(u)].body.Multiply(
                                                    CMatrix3D(rear[u], 0.0, 1.0)));
            }
    EXPECT_EQ(found, 2u);
}

// A dolly and a trailer whose bodies do not overlap along x, wheels shown: in the side view and in the side
// plan each unit's tyres stand under its own body, the second unit's too (its shift behind the dolly counted
// once).
TEST(TrailerSideView, EachUnitsWheelsStandUnderItsOwnBody) {
    auto data = MakeTrailer(3.0f);
    data->units.push_back(MakeTrailer(7.0f)->units.front());
    const double bodies[2][2] = {{-1.0, 2.0}, {-2.0, 6.0}};  // along each unit, its axle at 0
    for (int u = 0; u < 2; ++u) StoreBody(*data, 20 * u, bodies[u][0], bodies[u][1]);
    CQODefCalcTrailer calc(*data, 1);
    calc.GetWrittenSet()->SetMode(3);
    calc.GetWrittenSet()->SetStyle(7, CCadStyle(0x404040));
    CQODefCadTrailer cad(calc);
    // Where each unit's placement puts its body (the trailer stands straight and level).
    std::pair<double, double> under[2];
    for (std::size_t u = 0; u < 2; ++u) {
        const double x = calc.GetUnitPoses()[u].body.At(0, 3);
        under[u] = {x + bodies[u][0], x + bodies[u][1]};
    }
    ASSERT_LT(under[1].second, under[0].first);

    CBlockDescriptor view, plan;
    ASSERT_TRUE(cad.DrawView(view, true));
    CBlockPtrList items;
    std::vector<CMatrix3D> transforms;
    ASSERT_TRUE(cad.DrawPlan(items));
    ASSERT_TRUE(cad.GetWheelTransforms(transforms));
    ASSERT_EQ(items.size(), transforms.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        CBlockDescriptor placed = *items[i];
        placed.Transform(transforms[i]);
        plan.AppendBlock(placed, CCadStyle());
    }
    for (const auto& [name, drawn] :
         {std::pair<const char*, const CBlockDescriptor*>{"view", &view}, {"plan", &plan}}) {
        std::size_t tyres[2] = {0, 0};
        for (const CCadEntity& e : drawn->m_entities) {
            if (e.GetKind() != kEntityPolyline) continue;  // the tyres; bodies are lines or references
            CKr2DPoint lo(DBL_MAX, DBL_MAX), hi(-DBL_MAX, -DBL_MAX);
            e.GrowExtents(lo, hi);
            bool found = false;
            for (std::size_t u = 0; u < 2; ++u) {
                if (lo.x < under[u].first - 1e-9 || hi.x > under[u].second + 1e-9) continue;
                ++tyres[u];
                found = true;
            }
            EXPECT_TRUE(found) << name << ": a tyre from x " << lo.x << " to " << hi.x << " under no body";
        }
        EXPECT_GT(tyres[0], 0u) << name;
        EXPECT_GT(tyres[1], 0u) << name;
    }
}

// --- sample vehicles

TEST(SampleVehicles, ViewsMeasureTheirStoredFigures) {
    const struct {
        unsigned id;
        int view;
        double length, width;  // along x; across (top view) or height (side view)
    } cases[] = {
        {3001, 1, 0.95 + 3.6 + 1.45, 2.55},
        {3001, 3, 0.95 + 3.6 + 1.45, 3.9},  // tractor
        {3101, 1, 4.3 + 7.7 + 1.6, 2.55},
        {3101, 3, 4.3 + 7.7 + 1.6, 4.0},  // semi-trailer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " view " + std::to_string(c.view));
        const auto data = SampleObject(c.id);
        ASSERT_TRUE(data);
        auto calc = MakeCalc(*data);
        ASSERT_TRUE(calc);
        dynamic_cast<CQODefCalcVehicle&>(*calc).GetWrittenSet()->SetMode(c.view);
        auto cad = CreateCadByCalc(*calc);
        auto& vehicle = dynamic_cast<CQODefCadVehicle&>(*cad);
        CBlockDescriptor view;
        ASSERT_TRUE(vehicle.DrawView(view, true));
        const CKr2DPoint lo = Extent(view, false), hi = Extent(view, true);
        EXPECT_NEAR(hi.x - lo.x, c.length, 1e-5);
        EXPECT_NEAR(hi.y - lo.y, c.width, 1e-5);
        // The side view stands on the ground: the wheels' lowest point.
        if (c.view == 3) {
            EXPECT_NEAR(lo.y, 0.0, 1e-5);
        }
    }
}

// Steers the combination along the track up to the given distance, calling `each` after every step.
template <class Each>
bool SteerAlong(CQODefCalcCombination& train, const STrack& track, double lookAhead, double upTo, Each each) {
    const std::vector<CKr2DPoint> history(track.points.rbegin(), track.points.rend());
    const std::size_t n = track.points.size();
    for (std::size_t k = 0; k < n && k * 0.25 <= upTo; ++k) {
        if (k * 0.25 < 30.0) continue;  // path enough behind the train
        SSteerRequest request;
        request.polyline = &history;
        request.segmentIndex = static_cast<uint32_t>(n - 1 - k);
        request.lookAhead = CKr2DPoint(lookAhead, 0.0);
        request.location = CKr2DLocation(track.points[k].x, track.points[k].y, track.headings[k]);
        if (!train.SteerTowards(request)) return false;
        each();
    }
    return true;
}

const CMatrix3D& UnitBody(const CQODefCalcBase& unit) {
    if (const auto* truck = dynamic_cast<const CQODefCalcTruck*>(&unit)) return truck->GetBody();
    return dynamic_cast<const CQODefCalcTrailer&>(unit).GetUnitPoses().front().body;
}

TEST(SampleVehicles, ARoadTrainIsDrawnWithEveryUnitAtItsPose) {
    auto data = std::make_shared<CQODefDataCombination>();
    auto truck = MakeTruck();
    StoreBody(*truck, 0, -1.5, 6.0);
    data->units.push_back({0, "truck", truck, 0});
    for (int i = 0; i < 2; ++i) {
        auto trailer = MakeTrailer();
        StoreBody(*trailer, 0, -2.0, 8.5);
        data->units.push_back({0, "trailer", trailer, 0});
    }
    CQODefCalcCombination train(*data, 1);
    ASSERT_TRUE(train.IsBuilt());
    CQODefCadCombination cad(train);
    int drawn = 0;
    ASSERT_TRUE(SteerAlong(train, MakeTrack(40.0, 20.0, kKrPi, 0.25), 5.0, 80.0, [&] {
        CBlockDescriptor view;
        ASSERT_TRUE(cad.DrawView(view, true));
        // Every unit's body corners are ends of drawn lines, where its pose puts them.
        for (std::size_t u = 0; u < 3; ++u) {
            const CMatrix3D& body = UnitBody(*train.GetUnits()[u]);
            const double x0 = u == 0 ? -1.5 : -2.0, x1 = u == 0 ? 6.0 : 8.5;
            for (const auto& [x, y] : {std::pair{x0, -1.25}, {x1, -1.25}, {x1, 1.25}, {x0, 1.25}}) {
                const CPoint3D p = body.TransformPoint(CPoint3D(x, y, 0.0));
                bool found = false;
                for (const CCadEntity& e : view.m_entities)
                    found = found ||
                            (e.GetKind() == kEntityLine && e.GetStartPoint().DistanceTo({p.x, p.y}) < 1e-6);
                EXPECT_TRUE(found) << "unit " << u << " corner " << x << ", " << y;
            }
        }
        ++drawn;
    }));
    EXPECT_GT(drawn, 100);
}

// The vehicle of the turning envelope: each unit's shape from the drawing of its calculation.
class CUnitShapes : public IVek5EnvelopeCallb {
public:
    bool GetUnitShape(const int& unit, const void* item, const STrackSet& tracks,
                      SEnvelopeShape& out) override {
        const auto found = units.find(unit);
        return found != units.end() && found->second->GetEnvelopeShape(
                                           unit, static_cast<const CQODefDwoUserData*>(item), tracks, out);
    }
    std::map<int, CQODefCadVehicle*> units;
};

// Crossings of a ray from the point with the outline's edges (ends and through points, a fine polygon).
bool Inside(const CCadPolyLine& outline, const CKr2DPoint& p) {
    std::vector<CKr2DPoint> ring;
    for (const SCadVertex& v : outline.m_vertices) {
        const CPoint2D through = outline.m_placement.TransformPoint2D({v.throughX, v.throughY});
        const CPoint2D end = outline.m_placement.TransformPoint2D({v.x, v.y});
        ring.emplace_back(through.x, through.y);
        ring.emplace_back(end.x, end.y);
    }
    bool inside = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        if ((ring[i].y > p.y) != (ring[j].y > p.y) &&
            p.x < (ring[j].x - ring[i].x) * (p.y - ring[i].y) / (ring[j].y - ring[i].y) + ring[i].x)
            inside = !inside;
    return inside;
}

TEST(SampleVehicles, TractorAndSemiTrailerEnvelopesHoldTheirRearAxlesThroughAQuarterTurn) {
    const auto data = SampleObject(4001);
    ASSERT_TRUE(data);
    auto made = MakeCalc(*data);
    auto& train = dynamic_cast<CQODefCalcCombination&>(*made);
    ASSERT_EQ(train.GetUnits().size(), 2u);
    auto tractor = CreateCadByCalc(*train.GetUnits()[0]);
    auto trailer = CreateCadByCalc(*train.GetUnits()[1]);
    CUnitShapes shapes;
    shapes.units[16] = dynamic_cast<CQODefCadVehicle*>(tractor.get());
    shapes.units[32] = dynamic_cast<CQODefCadVehicle*>(trailer.get());

    STrackSet tracks;
    std::vector<CKr2DPoint> axles;
    ASSERT_TRUE(
        SteerAlong(train, MakeTrack(40.0, 15.0, kKrPi / 2.0, 0.25), 3.6, 40.0 + 15.0 * kKrPi / 2.0, [&] {
            for (int u = 0; u < 2; ++u) {
                const CMatrix3D& body = UnitBody(*train.GetUnits()[static_cast<std::size_t>(u)]);
                STrackPose pose;
                pose.x = body.At(0, 3);
                pose.y = body.At(1, 3);
                pose.heading = std::atan2(body.At(1, 0), body.At(0, 0));
                tracks.units[16 * (u + 1)].push_back(pose);
                axles.emplace_back(pose.x, pose.y);  // the rear axle (group) centre is each unit's origin
            }
        }));
    ASSERT_GT(axles.size(), 100u);
    for (int id : {301, 302}) {
        SCOPED_TRACE(id);
        const CQODefDwoUserData entry = ShapeEntry(id, 0.3f);  // a clearance of 0.3
        CCadPolyLine outline;
        ASSERT_TRUE(BuildTurningEnvelope(&entry, outline, tracks, shapes, nullptr));
        for (const CKr2DPoint& axle : axles) EXPECT_TRUE(Inside(outline, axle)) << axle.x << ", " << axle.y;
    }
}

TEST(TrailerEnvelope, UnitShapesOfTheRightUnitOnly) {
    auto data = MakeTrailer(3.0f);
    data->units.push_back(MakeTrailer(7.0f)->units.front());
    data->units[0].firstAxleGroups.groups.clear();
    StoreBody(*data, 0, -1.0, 1.0);
    StoreBody(*data, 20, -4.0, 9.0);
    CQODefCalcTrailer calc(*data, 1);
    CQODefCadTrailer cad(calc);
    CQODefDwoUserData entry = ShapeEntry(0, -1.0f);
    const struct {
        int id, unit;
        bool answer;
    } cases[] = {{301, 32, false}, {301, 33, true},  {302, 32, false}, {302, 33, true},
                 {303, 33, true},  {150, 33, false}, {250, 33, false}};
    STrackSet tracks;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " unit " + std::to_string(c.unit));
        entry.m_id = c.id;
        SEnvelopeShape shape;
        EXPECT_EQ(cad.GetEnvelopeShape(c.unit, &entry, tracks, shape), c.answer);
        if (c.answer) {
            EXPECT_GT(shape.body.GetCount(), 0u);
        }
        if (c.id == 302 && c.answer) {
            EXPECT_NEAR(Extent(shape.body, true).x, 9.0, 1e-6);  // unit 1's (21, 5)
        }
    }
    entry.m_label.clear();
    entry.m_id = 302;
    SEnvelopeShape shape;
    EXPECT_FALSE(cad.GetEnvelopeShape(33, &entry, tracks, shape));
}

}  // namespace
