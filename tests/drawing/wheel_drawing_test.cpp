#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "drawing/wheels/wheel_drawing.h"
#include "tests/drawing/drawing_fixtures.h"

namespace {

const CCadStyle kTyre(0x0000FF);
const CCadStyle kRim(0x00FF00);

SQODefTyre Tyre(int kind, int side, float x, float y, float length, float width) {
    SQODefTyre t;
    t.flags = static_cast<uint16_t>(kind | (side << 4));
    t.x = x, t.y = y, t.length = length, t.width = width;
    return t;
}

CQODefGadgetDataWheel Group(std::vector<SQODefTyre> tyres) {
    CQODefGadgetDataWheel g;
    g.tyres = std::move(tyres);
    return g;
}

CKr2DPoint Origin(const CCadPolyLine& p) {
    return CKr2DPoint(p.m_placement.At(0, 3), p.m_placement.At(1, 3));
}

TEST(WheelDrawing, TyreOutlineIsARoundedRectangleRunningCounterClockwise) {
    // Length 1.2, width 0.4, corner radius 0.05 (kind 1 takes W / 8).
    CCadPolyLine out;
    BuildTyreOutline(out, Tyre(1, 0, 0, 0, 1.2f, 0.4f), 0.05);
    EXPECT_NEAR(Origin(out).x, -0.55, 1e-7);
    EXPECT_NEAR(Origin(out).y, -0.2, 1e-7);
    const double ends[][2] = {{1.1, 0}, {1.15, 0.05},  {1.15, 0.35},  {1.1, 0.4},
                              {0, 0.4}, {-0.05, 0.35}, {-0.05, 0.05}, {0, 0}};
    ASSERT_EQ(out.m_vertices.size(), std::size(ends));
    for (size_t i = 0; i < std::size(ends); ++i) {
        EXPECT_NEAR(out.m_vertices[i].x, ends[i][0], 1e-6) << i;
        EXPECT_NEAR(out.m_vertices[i].y, ends[i][1], 1e-6) << i;
    }
    // The first corner passes through its middle, 45 degrees round from its start.
    const double h = 0.05 * std::sqrt(0.5);
    EXPECT_NEAR(out.m_vertices[1].throughX, 1.1 + h, 1e-6);
    EXPECT_NEAR(out.m_vertices[1].throughY, 0.05 - h, 1e-6);
    // Round ends of a square tyre (kind 2, W = L): four quarter arcs and no straight step.
    CCadPolyLine round;
    BuildTyreOutline(round, Tyre(2, 0, 0, 0, 1, 1), 0.5);
    ASSERT_EQ(round.m_vertices.size(), 4u);
    for (const SCadVertex& v : round.m_vertices) EXPECT_FALSE(v.throughX == v.x && v.throughY == v.y);
}

TEST(WheelDrawing, TyreKindsInPlanWithTreadsStylesAndLayer) {
    CBlockDescriptor block;
    const CQODefGadgetDataWheel group = Group({Tyre(1, 0, 0, 0, 1.2f, 0.4f), Tyre(3, 0, 5, 0, 1, 0.5f),
                                               Tyre(4, 0, 8, 0, 1, 0.5f), Tyre(6, 0, 9, 0, 1, 1)});
    ASSERT_TRUE(DrawWheelGroup(kRim, "gear", group, block, kTyre, false));
    // Kind 1: outline and three treads at y and y +- W / 4; kinds 3 and 4 one outline each; kind 6 nothing.
    ASSERT_EQ(block.GetCount(), 6u);
    const std::vector<std::string> dump = Dump(block);
    EXPECT_EQ(dump[1], "Line: From[-0.600:0.000] To[0.600:0.000]");
    EXPECT_EQ(dump[2], "Line: From[-0.600:0.100] To[0.600:0.100]");
    EXPECT_EQ(dump[3], "Line: From[-0.600:-0.100] To[0.600:-0.100]");
    const int kinds[] = {kEntityPolyline, kEntityLine,     kEntityLine,
                         kEntityLine,     kEntityPolyline, kEntityPolyline};
    const CCadStyle* pens[] = {&kTyre, &kTyre, &kTyre, &kTyre, &kRim, &kRim};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(block.GetEntity(i).GetKind(), kinds[i]) << i;
        EXPECT_EQ(block.GetEntity(i).m_penStyle, *pens[i]) << i;
        EXPECT_EQ(block.GetEntity(i).m_layerName, "gear") << i;
    }
    EXPECT_EQ(block.GetEntity(0).m_geometry.annotationCode, -2);
    // Kind 3: the rectangle from its lower left corner; kind 4: a circle of radius W from (x + W, y).
    EXPECT_TRUE(Origin(block.GetEntity(4).m_polyline).DistanceTo(CKr2DPoint(4.5, -0.25)) < 1e-9);
    CKr2DPoint min, max;
    CBlockDescriptor circle;
    circle.AddEntity(block.GetEntity(5));
    ASSERT_TRUE(circle.GetExtents(min, max));
    EXPECT_NEAR(min.x, 7.5, 1e-9);
    EXPECT_NEAR(max.x, 8.5, 1e-9);
    EXPECT_NEAR(max.y, 0.5, 1e-9);
}

TEST(WheelDrawing, EachTyreKindInPlanAndSideView) {
    const struct {
        int kind;
        size_t planEntities;  // filled
        const CCadStyle* planFill;
        size_t sideEntities;  // outlines
        double rimRadius;     // side view; 0: nothing drawn
    } cases[] = {
        {1, 4, &kTyre, 2, 0.4},  // outline and three treads; rim at a third of the diameter
        {2, 1, &kTyre, 2, 0.3},  // round ends, no treads; rim at a quarter
        {3, 1, &kRim, 0, 0.0},
        {4, 1, &kRim, 0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const CQODefGadgetDataWheel group = Group({Tyre(c.kind, 0, 0, 0.5f, 1.2f, 0.4f)});
        CBlockDescriptor plan;
        ASSERT_TRUE(DrawWheelGroup(kRim, "", group, plan, kTyre, true));
        ASSERT_EQ(plan.GetCount(), c.planEntities);
        EXPECT_EQ(plan.GetEntity(0).GetKind(), kEntityArea);
        EXPECT_EQ(plan.GetEntity(0).m_fillStyle, *c.planFill);
        CBlockDescriptor side;
        ASSERT_TRUE(DrawWheelSideView(side, kRim, group, CMatrix3D(), kTyre, false, ""));
        ASSERT_EQ(side.GetCount(), c.sideEntities);
        if (c.sideEntities == 0) continue;
        EXPECT_NEAR(Origin(side.GetEntity(0).m_polyline).x, 0.6, 1e-6);  // the outer circle: L / 2
        EXPECT_NEAR(Origin(side.GetEntity(1).m_polyline).x, c.rimRadius, 1e-6);
    }
}

TEST(WheelDrawing, SideCodesRepeatTheTyreAcrossAndFore) {
    const struct {
        int side;
        std::vector<CKr2DPoint> corners;  // lower left corner of each instance
    } cases[] = {
        {0, {{1.5, 0.75}}},
        {1, {{1.5, 0.75}, {1.5, -1.25}}},
        {2, {{1.5, 0.75}, {-2.5, 0.75}}},
        {3, {{1.5, 0.75}, {1.5, -1.25}, {-2.5, 0.75}, {-2.5, -1.25}}},
    };
    for (const auto& c : cases) {
        CBlockDescriptor block;
        DrawWheelGroup(kRim, "", Group({Tyre(3, c.side, 2, 1, 1, 0.5f)}), block, kTyre, true);
        ASSERT_EQ(block.GetCount(), c.corners.size()) << c.side;
        for (size_t i = 0; i < c.corners.size(); ++i) {
            EXPECT_EQ(block.GetEntity(int(i)).GetKind(), kEntityArea);
            EXPECT_EQ(block.GetEntity(int(i)).m_fillStyle, kRim);
            EXPECT_TRUE(Origin(block.GetEntity(int(i)).m_area.m_outline).DistanceTo(c.corners[i]) < 1e-9)
                << c.side << " " << i;
        }
    }
}

TEST(WheelDrawing, SideViewDrawsOneSideOncePerPositionAndDiameterAtTheGroupsPlace) {
    const CQODefGadgetDataWheel group = Group({
        Tyre(1, 0, 1, 0.5f, 1, 0.3f),   // drawn
        Tyre(1, 0, 1, 0.8f, 1, 0.3f),   // same x and diameter: once
        Tyre(1, 0, 2, -0.5f, 1, 0.3f),  // right side: never
        Tyre(5, 0, 3, 0.5f, 1, 0.3f),   // no drawing, but it takes the place
        Tyre(1, 0, 3, 0.6f, 1, 0.3f),
    });
    const CMatrix3D placement(10, 5, 0.4);
    for (bool filled : {false, true}) {
        CBlockDescriptor block;
        ASSERT_TRUE(DrawWheelSideView(block, kRim, group, placement, kTyre, filled, "side"));
        // Outline and rim, or the ring area, the rim disc and the rim outline.
        ASSERT_EQ(block.GetCount(), filled ? 3u : 2u);
        CKr2DPoint min, max;
        ASSERT_TRUE(block.GetExtents(min, max));
        EXPECT_NEAR(min.x, 10.5, 1e-9);
        EXPECT_NEAR(max.x, 11.5, 1e-9);
        EXPECT_NEAR(min.y, -0.1, 1e-9);
        EXPECT_NEAR(max.y, 0.9, 1e-9);
        const CCadEntity& rim = block.GetEntity(-1);
        EXPECT_EQ(rim.GetKind(), kEntityPolyline);
        EXPECT_EQ(rim.m_layerName, "side");
        // Kind 1 has its rim at a third of the diameter: it starts at x + L / 3.
        EXPECT_NEAR(Origin(rim.m_polyline).x, 11 + 1.0 / 3.0, 1e-9);
        if (filled) {
            EXPECT_EQ(block.GetEntity(0).m_area.m_rings.size(), 1u);
            EXPECT_EQ(block.GetEntity(0).m_fillStyle, kTyre);
            EXPECT_EQ(block.GetEntity(1).m_fillStyle, kRim);
        }
    }
}

}  // namespace
