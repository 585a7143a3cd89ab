#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "calc/calc_airplane.h"
#include "drawing/kinds/cad_airplane.h"
#include "geometry/envelope/env_memory_guard.h"
#include "objmodel/regulations.h"
#include "tests/drawing/drawing_fixtures.h"

namespace {

const unsigned kAirplanes[] = {1001, 1002, 1003, 1004};

struct SSize {
    double width = 0.0, height = 0.0;
};

SSize SizeOf(const CBlockDescriptor& block) {
    CKr2DPoint min, max;
    if (!block.GetExtents(min, max)) return {-1.0, -1.0};
    return {max.x - min.x, max.y - min.y};
}

std::vector<std::string> ReferenceNames(const CBlockDescriptor& block) {
    std::vector<std::string> names;
    for (const CCadEntity& e : block.m_entities)
        names.push_back(e.GetKind() == kEntityBlockReference ? e.m_geometry.reference.name : "?");
    return names;
}

TEST(AirplaneViews, EachViewMeasuresTheStoredFigures) {
    for (unsigned id : kAirplanes) {
        SPlane p(id);
        ASSERT_TRUE(p.calc) << id;
        CQODefCadAirplane cad(*p.calc);
        const double length = p.data->OverallLength(), span = 2.0 * p.data->HalfWingspan(),
                     tail = p.data->MaxTailHeight();
        const struct {
            int view;
            double width, height;
        } cases[] = {{1, length, span}, {2, span, tail}, {3, length, tail}};
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << id << " view " << c.view);
            p.Set().SetMode(c.view);
            CBlockDescriptor copied;
            ASSERT_TRUE(cad.DrawView(copied, true));
            const SSize size = SizeOf(copied);
            EXPECT_NEAR(size.width, c.width, 1e-3);
            EXPECT_NEAR(size.height, c.height, 1e-3);
            // By reference the stored parts are named, not copied.
            CBlockDescriptor referenced;
            ASSERT_TRUE(cad.DrawView(referenced, false));
            EXPECT_LT(referenced.GetCount(), copied.GetCount());
        }
    }
}

TEST(AirplaneViews, TheSetSelectsTheView) {
    SPlane p(1001);
    ASSERT_TRUE(p.calc);
    const SSize plan{p.data->OverallLength(), 2.0 * p.data->HalfWingspan()};
    enum EShape { kNothing, kPlan, kModels };
    const struct {
        int8_t flag3D;
        int view;
        bool inlineParts;
        int showState;
        bool drawn;
        EShape shape;
    } cases[] = {
        {-1, 1, true, 2, true, kPlan},      {1, 2, false, 2, true, kModels},
        {1, 2, true, 2, true, kPlan},       {-1, 4, false, 2, true, kModels},
        {-1, 4, true, 2, true, kPlan},      {-1, 0, true, 2, false, kNothing},
        {-1, 5, false, 2, false, kNothing}, {-1, 1, true, 1, true, kNothing},
        {1, 1, false, 0, true, kNothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "3-D " << int(c.flag3D) << " view " << c.view << " inline "
                                        << c.inlineParts << " shown " << c.showState);
        p.Set().m_level = c.flag3D;
        p.Set().SetMode(c.view);
        p.Set().m_showState = c.showState;
        CQODefCadAirplane cad(*p.calc);
        CBlockDescriptor out;
        out.AddLine(CKr2DPoint(0, 0), CKr2DPoint(1, 1));  // what the caller held stays
        EXPECT_EQ(cad.DrawView(out, c.inlineParts), c.drawn);
        ASSERT_GE(out.GetCount(), 1u);
        EXPECT_EQ(out.GetEntity(0).GetKind(), kEntityLine);
        out.m_entities.erase(out.m_entities.begin());
        if (c.shape == kNothing) {
            EXPECT_EQ(out.GetCount(), 0u);
        }
        if (c.shape == kPlan) {
            EXPECT_NEAR(SizeOf(out).width, plan.width, 1e-3);
            EXPECT_NEAR(SizeOf(out).height, plan.height, 1e-3);
        }
        if (c.shape == kModels) {
            // Airframe, standard model, nose gear and the one main gear with its own transform.
            EXPECT_EQ(ReferenceNames(out), (std::vector<std::string>{"2.1001.90.201", "2.1001.100.201",
                                                                     "2.1001.80.201", "2.1001.0.201"}));
        }
    }
}

TEST(AirplaneViews, SideViewFacesTheHeading) {
    SPlane p(1002);
    ASSERT_TRUE(p.calc);
    p.Set().SetMode(3);
    const double nose = p.data->NosePosition(), tail = nose - p.data->OverallLength();
    const struct {
        double heading, x, y;
        bool mirrored;
    } cases[] = {{0.0, 0.0, 0.0, true},
                 {kKrPi, 0.0, 0.0, false},
                 {kKrPi / 2.0, 0.0, 0.0, false},
                 {-kKrPi / 4.0, 100.0, 50.0, true},
                 {3.0, -20.0, 5.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        ASSERT_TRUE(p.calc->ResetPose(CMatrix3D(CKr2DLocation(c.x, c.y, c.heading))));
        CQODefCadAirplane cad(*p.calc);
        CBlockDescriptor view;
        ASSERT_TRUE(cad.DrawView(view, true));
        CKr2DPoint min, max;
        ASSERT_TRUE(view.GetExtents(min, max));
        // Only moved, never turned: the ground stays level.
        EXPECT_NEAR(min.y, c.y, 1e-3);
        EXPECT_NEAR(max.y - min.y, p.data->MaxTailHeight(), 1e-3);
        // Stored as seen from the left (nose towards -x); mirrored, the nose points along the heading.
        EXPECT_NEAR(min.x, c.x + (c.mirrored ? tail : -nose), 1e-3);
        EXPECT_NEAR(max.x, c.x + (c.mirrored ? nose : -tail), 1e-3);
    }
}

// An airplane of hand-made parts with three main gears of their own (wheel groups 2 to 4).
struct SModelPlane {
    CQODefDataAirplane data;
    std::unique_ptr<CQODefCalcAirplane> calc;
    explicit SModelPlane(const std::vector<int>& modelParts) {
        data.head.objectId = 5;
        data.drawingParts.parts[SQODefDrawingKey{1, 5}].elements.elements = {Line(0, 0, 4, 0),
                                                                             Line(4, 0, 0, 0)};
        for (int part : modelParts)
            data.drawingParts.parts[SQODefDrawingKey{part, 201}].elements.elements = {Line(0, 0, 1, 0)};
        data.SetMainFloat(0, 10.0f);
        data.SetMainFloat(3, 10.0f);
        CQODefGadgetDataWheel gear;
        data.wheelGroups.groups = {gear, gear, gear, gear, gear};
        for (int k = 0; k < 5; ++k) data.wheelGroups.groups[k].x = k == 0 ? 10.0f : -float(k);
        calc = std::make_unique<CQODefCalcAirplane>(data, 1);
    }
    CQODefAttrAirplane& Set() { return static_cast<CQODefAttrAirplane&>(*calc->GetWrittenSet()); }
};

TEST(AirplaneViews, ModelsOfTheVariantAndOfEachGear) {
    const CCadStyle kModelPen(0x888888);
    const struct {
        uint16_t variant;
        std::vector<int> parts;
        std::vector<int> expected;  // airframe, model, nose gear, main gears
    } cases[] = {
        {3, {103, 81, 83}, {90, 103, 80, 81, 81, 83}},
        {3, {81, 83}, {90, 100, 80, 81, 81, 83}},
        {0, {103, 82}, {90, 100, 80, 0, 82, 82}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        SModelPlane p(c.parts);
        p.Set().m_selection = static_cast<uint16_t>(c.variant << 1);
        p.Set().SetStyle(8, kModelPen);
        p.Set().m_level = 1;
        CQODefCadAirplane cad(*p.calc);
        std::vector<std::string> expected;
        for (int part : c.expected) expected.push_back("2.5." + std::to_string(part) + ".201");

        CBlockDescriptor view;
        ASSERT_TRUE(cad.Draw3DView(view));
        EXPECT_EQ(ReferenceNames(view), expected);
        const CCalcPlacement& placement = p.calc->GetPlacement();
        ASSERT_EQ(placement.wheels.size(), 3u);
        const CMatrix3D* transforms[] = {&placement.body,      &placement.body,      &placement.noseGear,
                                         &placement.wheels[0], &placement.wheels[1], &placement.wheels[2]};
        for (size_t i = 0; i < view.GetCount() && i < 6; ++i) {
            EXPECT_EQ(view.GetEntity(int(i)).m_penStyle, kModelPen) << i;
            EXPECT_EQ(view.GetEntity(int(i)).m_geometry.reference.transform.At(0, 3),
                      transforms[i]->At(0, 3));
        }

        // The 3-D plan: the same models as items, each paired with its placement.
        CBlockPtrList items;
        std::vector<CMatrix3D> placements;
        ASSERT_TRUE(cad.DrawPlan(items));
        ASSERT_TRUE(cad.GetWheelTransforms(placements));
        ASSERT_EQ(items.size(), placements.size());
        ASSERT_EQ(items.size(), 5u);
        std::vector<std::string> itemNames;
        for (const CBlockPtr& item : items)
            for (const std::string& name : ReferenceNames(*item)) itemNames.push_back(name);
        EXPECT_EQ(itemNames, expected);
        EXPECT_EQ(placements[1].At(0, 3), placement.noseGear.At(0, 3));
        EXPECT_EQ(placements[4].At(0, 3), placement.wheels[2].At(0, 3));
    }
}

// Sets the stand clearance ranges of the group; the side clearance is the regulation's apron clearance.
double ShowStandClearance(SPlane& p, int32_t regulation, uint8_t group) {
    const double beside = GetWingtipClearanceApron(regulation, group);
    SQODefValueRange& range = p.Set().m_ranges[group];
    range.m_values[0] = float(beside + 1.0);
    range.m_values[1] = float(beside);
    range.m_values[2] = 4.0f;
    range.m_values[3] = float(beside + 2.0);
    p.Set().m_entries.FindOrAdd(130)->m_displayState = 2;
    return static_cast<double>(range.m_values[1]);
}

TEST(AirplaneViews, TopViewWithGadgetsJoinsEveryPartFromTheClearanceUp) {
    SPlane p(1001);
    ASSERT_TRUE(p.calc);
    ShowStandClearance(p, kRegulationIcao, p.data->head.byte1);
    p.Set().m_palette.m_displayState = 2;
    p.Set().m_palette.m_label = "blast";
    p.Set().m_entries.FindOrAdd(130)->m_label = "stand";
    {
        CQODefCadAirplane cad(*p.calc);
        CBlockDescriptor out;
        out.AddLine(CKr2DPoint(0, 0), CKr2DPoint(1, 1));
        ASSERT_TRUE(cad.DrawSelectedView(out, true));
        ASSERT_GT(out.GetCount(), 2u);
        EXPECT_EQ(out.GetEntity(0).m_layerName, "stand");  // the line held before is gone
        EXPECT_EQ(out.GetEntity(-1).m_layerName, "blast");
    }
    // A jet-blast contour whose stored part is missing fails the whole, but everything else is drawn.
    const std::shared_ptr<CQODefDataAirplane> broken = SampleCopy(1001);
    ASSERT_TRUE(broken);
    SQODefJetBlastContour missing;
    missing.header[0] = 5;
    missing.header[2] = 250;
    broken->jetBlast.contours.push_back(missing);
    SPlane q(broken);
    ShowStandClearance(q, kRegulationIcao, q.data->head.byte1);
    q.Set().m_palette.m_displayState = 2;
    q.Set().m_palette.m_number = 5;
    q.Set().m_displayStateA = 2;  // the pilot-eye marker joins the service points
    q.Set().m_style = CCadStyle(0x00FFFF);
    CQODefCadAirplane cad(*q.calc);
    CBlockDescriptor out;
    EXPECT_FALSE(cad.DrawTopViewWithGadgets(out, true));
    ASSERT_GT(out.GetCount(), 3u);
    CBlockDescriptor contour;
    contour.AddEntity(out.GetEntity(0));
    EXPECT_NEAR(SizeOf(contour).width, p.data->OverallLength() + 2.0 * 4.5 + 3.0, 1e-5);
    CBlockDescriptor top;
    ASSERT_TRUE(cad.DrawTopView(top, true));
    // The contour with its two labels, the top view, and the pilot-eye marker's circle and text.
    EXPECT_EQ(out.GetCount(), 3u + top.GetCount() + 2u);
    EXPECT_EQ(out.GetEntity(-1).GetText(), "PE");
}

// The plan's body item carries the jet-blast contours shown, outlined or filled; a contour whose stored part
// is missing cannot be filled and fails the plan.
TEST(AirplaneViews, PlanBodyCarriesTheJetBlastShown) {
    const auto areas = [](const CBlockDescriptor& block) {
        return std::count_if(block.m_entities.begin(), block.m_entities.end(),
                             [](const CCadEntity& e) { return e.GetKind() == kEntityArea; });
    };
    SPlane p(1001);
    ASSERT_TRUE(p.calc);
    ASSERT_FALSE(p.data->jetBlast.contours.empty());
    const int setting = p.data->jetBlast.contours.front().Setting();
    std::vector<std::string> contours;  // the reference names of the setting's stored contours
    for (const SQODefJetBlastContour& c : p.data->jetBlast.contours)
        if (c.Setting() == setting) contours.push_back("2.1001." + std::to_string(c.PartNumber()) + ".5");
    p.Set().m_level = -1;
    p.Set().SetMode(1);
    p.Set().m_palette.m_number = setting;
    CBlockPtrList hidden;
    ASSERT_TRUE(CQODefCadAirplane(*p.calc).DrawPlan(hidden));
    ASSERT_FALSE(hidden.empty());
    p.Set().m_palette.m_displayState = 2;
    for (uint16_t level : {uint16_t(255), uint16_t(100)}) {  // outlines only; filled
        SCOPED_TRACE(level);
        p.Set().m_palette.m_level = level;
        CBlockPtrList items;
        ASSERT_TRUE(CQODefCadAirplane(*p.calc).DrawPlan(items));
        ASSERT_EQ(items.size(), hidden.size());
        const std::vector<std::string> names = ReferenceNames(*items[0]);
        for (const std::string& contour : contours)
            EXPECT_EQ(std::count(names.begin(), names.end(), contour), 1) << contour;
        if (level < 255) {
            EXPECT_GT(areas(*items[0]), areas(*hidden[0]));
        }
    }

    const std::shared_ptr<CQODefDataAirplane> broken = SampleCopy(1001);
    ASSERT_TRUE(broken);
    SQODefJetBlastContour missing;
    missing.header[0] = 5;    // setting 5, level 0
    missing.header[2] = 250;  // part 250, not stored
    broken->jetBlast.contours.push_back(missing);
    SPlane q(broken);
    q.Set().m_level = -1;
    q.Set().SetMode(1);
    q.Set().m_palette.m_displayState = 2;
    q.Set().m_palette.m_number = 5;
    q.Set().m_palette.m_level = 100;
    CBlockPtrList items;
    EXPECT_FALSE(CQODefCadAirplane(*q.calc).DrawPlan(items));
}

TEST(AirplaneViews, MaxSteeringTurnsTheNoseGearInAWritableCalculationOnly) {
    for (unsigned id : kAirplanes) {
        SCOPED_TRACE(id);
        SPlane p(id);
        ASSERT_TRUE(p.calc);
        const CQODefCalcAirplane& readOnly = *p.calc;
        CQODefCadAirplane fixed(readOnly);
        CBlockDescriptor none;
        EXPECT_FALSE(fixed.DrawTopViewAtMaxSteering(none));
        EXPECT_EQ(none.GetCount(), 0u);

        CQODefCadAirplane cad(*p.calc);
        CBlockDescriptor view;
        ASSERT_TRUE(cad.DrawTopViewAtMaxSteering(view));
        // The first entity is a tyre of the nose gear (no area is filled in set 1).
        ASSERT_GT(view.GetCount(), 0u);
        const CMatrix3D& tyre = view.GetEntity(0).m_polyline.m_placement;
        EXPECT_NEAR(std::fabs(std::atan2(tyre.At(1, 0), tyre.At(0, 0))), p.data->MainFloat(1), 1e-6);
        EXPECT_NEAR(SizeOf(view).width, p.data->OverallLength(), 1e-3);
    }
}

// ------------------------------------------------------------------ stand clearance

double DistanceToSegment(const CKr2DPoint& p, const CKr2DPoint& a, const CKr2DPoint& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    const double t =
        length2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

using CPoints = std::vector<CKr2DPoint>;

double DistanceToChain(const CKr2DPoint& p, const std::vector<std::pair<CKr2DPoint, CKr2DPoint>>& segments) {
    double d = std::numeric_limits<double>::max();
    for (const auto& [a, b] : segments) d = std::min(d, DistanceToSegment(p, a, b));
    return d;
}

TEST(StandClearance, LiesAtTheRegulationsClearanceFromTheOutline) {
    // A traced point lies within a cell's diagonal of the boundary it traces.
    const double kCell = 0.01 * std::sqrt(2.0);
    for (int32_t regulation : {kRegulationIcao, kRegulationFaa, kRegulationEasa}) {
        ASSERT_TRUE(SetCurrentRegulation(regulation));
        for (unsigned id : kAirplanes) {
            SCOPED_TRACE(testing::Message() << "regulation " << regulation << " airplane " << id);
            SPlane p(id);
            ASSERT_TRUE(p.calc);
            const uint8_t group = regulation == kRegulationFaa ? p.data->head.byte2 : p.data->head.byte1;
            const double beside = ShowStandClearance(p, regulation, group);
            CQODefCadAirplane cad(*p.calc);
            CBlockDescriptor contour;
            ASSERT_TRUE(cad.DrawStandClearance(contour));
            ASSERT_EQ(contour.GetCount(), 3u);  // the contour and its two labels
            ASSERT_EQ(contour.GetEntity(0).GetKind(), kEntityPolyline);
            const CCadPolyLine& line = contour.GetEntity(0).m_polyline;
            CPoints points;
            CPoint2D q;
            for (unsigned i = 0; line.GetPoint(i, q); ++i) points.emplace_back(q.x, q.y);
            ASSERT_GT(points.size(), 10u);
            EXPECT_NEAR(points.front().DistanceTo(points.back()), 0.0, 1e-9);  // closed

            // The whole plan outline as short lines.
            bool found = false;
            CBlockDescriptor lines;
            cad.GetPartBlock(1, 5, found).CopyAsLinesTo(lines, 0.001);
            ASSERT_TRUE(found);
            std::vector<std::pair<CKr2DPoint, CKr2DPoint>> outline, sides;
            for (const CCadEntity& e : lines.m_entities)
                outline.emplace_back(e.GetStartPoint(), e.GetEndPoint());
            for (size_t i = 1; i < points.size(); ++i) sides.emplace_back(points[i - 1], points[i]);

            // No outline point comes closer than the clearance.
            for (const auto& [a, b] : outline)
                EXPECT_GT(DistanceToChain(a, sides), beside - kCell) << a.x << " " << a.y;
            // Every traced point lies at the clearance, within a cell; the square front, the straight
            // sides behind the wing tips and the tail line lie farther out.
            const double front = 4.0,
                         tail = p.data->NosePosition() - p.data->OverallLength() - (beside + 2.0);
            int traced = 0;
            for (const CKr2DPoint& v : points) {
                const double d = DistanceToChain(v, outline);
                EXPECT_GT(d, beside - kCell) << v.x << " " << v.y;
                if (std::fabs(v.y) > front + 2.0 * kCell && v.x > tail + 1e-6) {
                    EXPECT_LT(d, beside + kCell) << v.x << " " << v.y;
                    ++traced;
                }
            }
            EXPECT_GT(traced, 4);
            // Symmetric about the centre line (a corner closer than the shortest line to the traced end
            // is passed over on one side, so within that).
            for (const CKr2DPoint& v : points)
                EXPECT_LT(DistanceToChain(CKr2DPoint(v.x, -v.y), sides), 0.01) << v.x << " " << v.y;
            CBlockDescriptor shape;
            shape.AddEntity(contour.GetEntity(0));
            const SSize size = SizeOf(shape);
            EXPECT_NEAR(size.width, p.data->OverallLength() + 2.0 * beside + 3.0, 1e-5);
            EXPECT_NEAR(size.height, 2.0 * (p.data->HalfWingspan() + beside), kCell);
        }
    }
    ASSERT_TRUE(SetCurrentRegulation(kRegulationIcao));
}

// Free memory as fixed figures less what the grids hold.
class CFixedMemory : public IEnvMemoryStatus {
public:
    explicit CFixedMemory(uint64_t free) : m_free(free) {}
    uint64_t FreePhysical(uint64_t gridBytes) override { return gridBytes < m_free ? m_free - gridBytes : 0; }
    uint64_t FreeAddressSpace(uint64_t gridBytes) override { return FreePhysical(gridBytes); }

private:
    uint64_t m_free;
};

TEST(StandClearance, GroupStylesAndFailures) {
    const CCadStyle kFillStyle(0x00FF00), kLabel(0x808080), kPen(0x0000FF);
    enum EChange { kNone, kHidden, kNoPen, kFill, kNoLabels, kUnsetBehind, kNoHalfOutline, kHuge };
    const struct {
        int32_t regulation;
        uint8_t rangeGroup;
        EChange change;
        bool drawn;
        std::vector<int> kinds;
    } cases[] = {
        // The classification: the aircraft group (code letter C) under ICAO and EASA, the FAA design group
        // (V here) under the FAA.
        {kRegulationIcao, 2, kNone, true, {kEntityPolyline, kEntityText, kEntityText}},
        {kRegulationEasa, 2, kNone, true, {kEntityPolyline, kEntityText, kEntityText}},
        {kRegulationFaa, 4, kNone, true, {kEntityPolyline, kEntityText, kEntityText}},
        {kRegulationFaa, 2, kNone, false, {}},
        {kRegulationIcao, 4, kNone, false, {}},
        {kRegulationIcao, 2, kHidden, true, {}},
        {kRegulationIcao, 2, kNoPen, true, {}},
        {kRegulationIcao, 2, kFill, true, {kEntityArea}},
        {kRegulationIcao, 2, kNoLabels, true, {kEntityPolyline}},
        {kRegulationIcao, 2, kUnsetBehind, false, {}},
        {kRegulationIcao, 2, kNoHalfOutline, false, {}},
        {kRegulationIcao, 2, kHuge, false, {}},
    };
    CFixedMemory memory(uint64_t{1} << 30);
    SetEnvMemoryStatus(&memory);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "regulation " << c.regulation << " group " << int(c.rangeGroup)
                                        << " change " << c.change);
        const std::shared_ptr<CQODefDataAirplane> data = SampleCopy(1001);
        ASSERT_TRUE(data);
        data->head.byte1 = 2;
        data->head.byte2 = 4;
        data->head.text1 = "B738";
        if (c.change == kNoHalfOutline) data->drawingParts.parts.erase(SQODefDrawingKey{7, 5});
        SPlane p(data);
        ASSERT_TRUE(SetCurrentRegulation(c.regulation));
        const double beside = ShowStandClearance(p, c.regulation, c.rangeGroup);
        CQODefDwoUserData& entry = *p.Set().m_entries.FindOrAdd(130);
        entry.m_group.m_style = kPen;
        entry.m_group.m_code = 7;
        entry.m_group.m_value = 0.25f;
        entry.m_secondText = "dashed";
        entry.m_label = "stands";
        entry.m_styles[3] = CCadStyle();
        entry.m_styles[4] = kLabel;
        SQODefValueRange& range = p.Set().m_ranges[c.rangeGroup];
        switch (c.change) {
        case kHidden:
            entry.m_displayState = 1;
            break;
        case kNoPen:
            entry.m_group.m_style = CCadStyle();
            break;
        case kFill:
            entry.m_styles[3] = kFillStyle;
            entry.m_styles.erase(4);
            break;
        case kNoLabels:
            entry.m_styles.erase(4);
            break;
        case kUnsetBehind:
            range.m_values[3] = std::numeric_limits<float>::max();
            break;
        case kHuge:                    // a damaged range: far more raster than the memory at hand
            range.m_values[1] = 1e4f;  // a raster the grid accepts, but traced in about a gigabyte
            break;
        default:
            break;
        }
        CQODefCadAirplane cad(*p.calc);
        CBlockDescriptor out;
        EXPECT_EQ(cad.DrawStandClearance(out), c.drawn);
        std::vector<int> kinds;
        for (const CCadEntity& e : out.m_entities) kinds.push_back(e.GetKind());
        EXPECT_EQ(kinds, c.kinds);
        if (kinds.empty()) continue;
        const CCadEntity& shape = out.GetEntity(0);
        EXPECT_EQ(shape.m_penStyle, kPen);
        EXPECT_EQ(shape.m_layerName, "stands");
        EXPECT_EQ(shape.m_styleName, "dashed");
        EXPECT_EQ(shape.m_lineWeight, 7);
        EXPECT_EQ(shape.m_geometry.annotationValue, 0.25f);
        if (c.change == kFill) {
            EXPECT_EQ(shape.m_fillStyle, kFillStyle);
            continue;
        }
        EXPECT_EQ(shape.m_geometry.annotationCode, static_cast<int16_t>(0xFFFE));
        if (kinds.size() < 3) continue;
        // Just behind the tail line, one on each side; the one on the left upside down.
        const double tail = data->NosePosition() - data->OverallLength() - (beside + 2.0);
        const double side = data->HalfWingspan() + beside;
        for (int i : {1, 2}) {
            const SCadText& text = out.GetEntity(i).m_geometry.text;
            EXPECT_EQ(text.value, "B738");
            EXPECT_EQ(text.height, 1.0);
            EXPECT_EQ(out.GetEntity(i).m_penStyle, kLabel);
            EXPECT_EQ(out.GetEntity(i).m_layerName, "stands");
            EXPECT_NEAR(text.x, tail + 0.5, 1e-9);
            EXPECT_NEAR(text.y, i == 1 ? side - 0.9 : 0.9 - side, 2 * 0.01);
            EXPECT_NEAR(text.rotation, i == 1 ? kKrPi : 0.0, 1e-12);
            EXPECT_EQ(text.width, i == 1 ? kTextEndsAtAnchor : kTextStartsAtAnchor);
        }
    }
    SetEnvMemoryStatus(nullptr);
    ASSERT_TRUE(SetCurrentRegulation(kRegulationIcao));
}

}  // namespace
