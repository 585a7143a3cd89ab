#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "calc/swept_path_request.h"
#include "drawing/base/cad_base.h"
#include "tests/calc/calc_test_fakes.h"
#include "tests/support/envelope_shapes.h"

namespace {

// A calculation that traces, for every pose, its location under key 4, a point 1 to its left under key 7,
// and under key 9 only the pose at x = 0.
class CTracingCalc : public CTestCalc {
public:
    using CTestCalc::CTestCalc;
    bool BuildDrawingItem(SSweptPathRequest& request) override {
        ++calls;
        const CKr2DLocation& l = request.location;
        request.points[4] = CKr2DPoint(l.x, l.y);
        request.points[7] = CKr2DPoint(l.x, l.y + 1.0);
        if (l.x == 0.0) request.points[9] = CKr2DPoint(l.x, l.y);
        return true;
    }
    int calls = 0;
};

// A vehicle drawing whose unit is a 2 m x 1 m box about its origin.
class CBoxCad : public CQODefCadVehicle {
public:
    explicit CBoxCad(CQODefCalcVehicle& calc) : CQODefCadVehicle(calc) {}
    explicit CBoxCad(const CQODefCalcVehicle& calc) : CQODefCadVehicle(calc) {}
    int GetClassId() const override { return 997; }
    const char* GetClassName() const override { return "CBoxCad"; }
    bool DrawPlan(CBlockPtrList&) override { return true; }
    bool GetWheelTransforms(std::vector<CMatrix3D>&) override { return true; }
    bool DrawView(CBlockDescriptor&, bool) override { return true; }
    bool DrawSelectedView(CBlockDescriptor&, bool) override { return true; }
    bool DrawEnvelopeOutline(CBlockDescriptor&) override { return true; }
    bool GetEnvelopeShape(const int&, const CQODefDwoUserData*, const STrackSet&,
                          SEnvelopeShape& shape) override {
        shape.envelopeCellSize = 0.05;
        shape.lakeCellSize = 0.25;
        shape.body = MakeRectangleBody(-1.0, -0.5, 1.0, 0.5);
        for (const auto& [x, y] : RectangleCorners(-1.0, -0.5, 1.0, 0.5))
            shape.tracePoints.emplace_back(x, y);
        shape.keepWholeOutline = 1;
        return true;
    }
};

TEST(VehicleOperations, QuarterTurnEnvelopeIsTheAnnulusOfTheBox) {
    CTestData data;
    CTestCalc calc(data, 0);
    CBoxCad cad(calc);
    CAreaItemList areas;
    STrackSet none;
    ASSERT_TRUE(cad.DrawSimulatedItem(none, nullptr, areas));
    EXPECT_TRUE(areas.empty());

    const double radius = 10.0;
    STrackSet tracks;
    for (const SEnvPose& e : TurnPoses(radius, -M_PI / 2, M_PI / 2, 46)) {
        STrackPose p;
        p.x = e.x, p.y = e.y, p.heading = e.heading, p.radius = radius;
        tracks.units[16].push_back(p);
    }
    ASSERT_TRUE(cad.DrawSimulatedItem(tracks, nullptr, areas));
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0]->m_value, 1);
    // Inside the turn the outline runs on the circles of the box's nearest and farthest points.
    const double inner = radius - 0.5, outer = std::hypot(radius + 0.5, 1.0);
    const CCadPolyLine& outline = areas[0]->m_outline;
    int checked = 0;
    for (const SCadVertex& v : outline.m_vertices) {
        const CPoint2D p = outline.m_placement.TransformPoint2D({v.x, v.y});
        const double angle = std::atan2(p.y, p.x);
        if (angle < -M_PI / 2 + 0.2 || angle > -0.2) continue;
        const double r = std::hypot(p.x, p.y);
        EXPECT_LT(std::min(std::fabs(r - inner), std::fabs(r - outer)), 0.05) << p.x << " " << p.y;
        ++checked;
    }
    EXPECT_GE(checked, 2);
}

// A vehicle drawing that has no shape to give the pipeline.
class CNoShapeCad : public CBoxCad {
public:
    using CBoxCad::CBoxCad;
    bool GetEnvelopeShape(const int&, const CQODefDwoUserData*, const STrackSet&, SEnvelopeShape&) override {
        return false;
    }
};

TEST(VehicleOperations, AnEnvelopeThatCannotBeComputedLeavesTheAreasAsTheyWere) {
    CTestData data;
    CTestCalc calc(data, 0);
    CNoShapeCad cad(calc);
    STrackSet tracks;
    for (const SEnvPose& e : TurnPoses(10.0, -M_PI / 2, M_PI / 2, 10)) {
        STrackPose p;
        p.x = e.x, p.y = e.y, p.heading = e.heading, p.radius = 10.0;
        tracks.units[16].push_back(p);
    }
    const auto held = std::make_shared<CCadAreaWithAttr>();
    CAreaItemList areas{held};
    EXPECT_FALSE(cad.DrawSimulatedItem(tracks, nullptr, areas));
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0], held);
}

TEST(VehicleOperations, SweptPathsOfOnePathNumberOnePolylinePerKey) {
    CTestData data;
    CTracingCalc calc(data, 0);
    calc.SetTrackKey(5);
    CSweptPathRecordContainer container;
    const auto record = [](double x, uint16_t path) {
        SSweptPathRecord r;
        r.x = x;
        r.word = path;
        return r;
    };
    container.records[5] = {record(-2, 1), record(-1, 1)};
    for (int i = 0; i < 5; ++i) container.records[5].push_back(record(i, 2));
    container.records[5].push_back(record(9, 3));
    container.records[6] = {record(50, 2), record(51, 2)};
    CQODefDwoUserData entry;
    entry.m_extraValue = 0.01f;  // the resolution
    CBoxCad cad(calc);
    CPolylineItemList lines;
    ASSERT_TRUE(cad.DrawSweptPathItem(container, entry, 2, lines));
    EXPECT_EQ(calc.calls, 5);  // only the records of path 2, and none of another track key
    ASSERT_EQ(lines.size(), 2u);
    const double startY[] = {0.0, 1.0};
    const int keys[] = {4, 7};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(lines[i]->m_number, keys[i]);
        EXPECT_NEAR(lines[i]->m_placement.At(0, 3), 0.0, 1e-9);
        EXPECT_NEAR(lines[i]->m_placement.At(1, 3), startY[i], 1e-9);
        ASSERT_EQ(lines[i]->m_vertices.size(), 1u);
        EXPECT_NEAR(lines[i]->m_vertices[0].x, 4.0, 1e-9);
        EXPECT_NEAR(lines[i]->m_vertices[0].y, 0.0, 1e-9);
    }
    CPolylineItemList nothing;
    EXPECT_FALSE(cad.DrawSweptPathItem(container, entry, 7, nothing));
    // A drawing over a read-only calculation cannot have the points traced.
    CBoxCad readOnly(static_cast<const CQODefCalcVehicle&>(calc));
    EXPECT_FALSE(readOnly.DrawSweptPathItem(container, entry, 2, nothing));
}

TEST(VehicleOperations, SweptPathWalksKeepTheirOwnCursors) {
    CSweptPathRecordContainer container;
    SSweptPathRecord r;
    r.word = static_cast<uint16_t>(3 | (5 << 9) | (1 << 14));
    container.records[1] = {r, r};
    container.records[2] = {r};
    SSweptPathCursor a, b;
    SSweptPathPose pose;
    int outer = 0, inner = 0;
    for (bool ra = true; NextSweptPathRecord(ra, 1, pose, container, a); ra = false) {
        ++outer;
        for (bool rb = true; NextSweptPathRecord(rb, 2, pose, container, b); rb = false) ++inner;
    }
    EXPECT_EQ(outer, 2);
    EXPECT_EQ(inner, 2);
    EXPECT_EQ(pose.pathNumber, 3);
    EXPECT_EQ(pose.code, 5);
    EXPECT_FALSE(pose.flags[0]);
    EXPECT_TRUE(pose.flags[1]);
    EXPECT_TRUE(pose.last);
    EXPECT_FALSE(NextSweptPathRecord(true, 9, pose, container, a));
}

TEST(VehicleOperations, AttributeStyleSetsWidthsOnlyFromAValueOfZeroOrMore) {
    CTestData data;
    CTestCalc calc(data, 0);
    CBoxCad cad(calc);
    CQODefDwoUserData entry;
    entry.m_label = "name";
    entry.m_secondText = "text";
    entry.m_group.m_style = CCadStyle(0x123456);
    entry.m_group.m_code = 7;
    entry.m_styles[3] = CCadStyle(0x654321);
    for (float value : {-1.0f, 0.0f, 0.5f}) {
        entry.m_group.m_value = value;
        auto area = std::make_shared<CCadAreaWithAttr>();
        area->m_lineWidth = 9.0;
        area->m_flag = 1;
        auto line = std::make_shared<CCadPolyLineWithAttr>();
        line->m_value2 = 9.0;
        CAreaItemList areas{area};
        CPolylineItemList lines{line};
        ASSERT_TRUE(cad.ApplyAttributeStyle(entry, areas, lines));
        const double expected = value < 0.0f ? 9.0 : value;
        EXPECT_EQ(area->m_lineWidth, expected);
        EXPECT_EQ(line->m_value2, expected);
        EXPECT_EQ(area->m_fillStyle, CCadStyle(0x123456));
        EXPECT_EQ(area->m_penStyle, CCadStyle(0x654321));
        EXPECT_EQ(area->m_flag, 0);
        EXPECT_EQ(area->m_code, 7);
        EXPECT_EQ(area->m_text1, "text");
        EXPECT_EQ(area->m_text2, "name");
        EXPECT_EQ(line->m_penStyle, CCadStyle(0x123456));
        EXPECT_EQ(line->m_code, 7);
        EXPECT_EQ(line->m_text2, "name");
    }
}

}  // namespace
