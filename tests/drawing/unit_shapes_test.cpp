#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "drawing/base/unit_shapes.h"

namespace {

// A counter-clockwise square of side 4 from (0, 0).
CBlockDescriptor Square() {
    CBlockDescriptor b;
    b.AddLineXY(0, 0, 4, 0);
    b.AddLineXY(4, 0, 4, 4);
    b.AddLineXY(4, 4, 0, 4);
    b.AddLineXY(0, 4, 0, 0);
    return b;
}

TEST(UnitShapes, OutlineGrownByTheClearanceRoundsItsCorners) {
    CBlockDescriptor outline = Square();
    std::vector<CKr2DPoint> references;
    ASSERT_TRUE(PrepareUnitOutline(outline, references, 0.5, 0.2));
    // One fillet per corner; its middle lies 0.5 out along the corner's diagonal.
    const double h = 0.5 * std::sqrt(0.5);
    const CKr2DPoint corners[] = {{4 + h, -h}, {4 + h, 4 + h}, {-h, 4 + h}, {-h, -h}};
    ASSERT_EQ(references.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_LT(references[i].DistanceTo(corners[i]), 1e-9) << i;
    // Straight lines only, every point between the square grown by 0.5 with round corners.
    ASSERT_GT(outline.GetCount(), 8u);
    for (size_t i = 0; i < outline.GetCount(); ++i) {
        const CCadEntity& e = outline.GetEntity(static_cast<int>(i));
        ASSERT_EQ(e.GetKind(), kEntityLine);
        const CKr2DPoint p = e.GetStartPoint();
        const double dx = std::max({0.0, -p.x, p.x - 4}), dy = std::max({0.0, -p.y, p.y - 4});
        EXPECT_NEAR(std::hypot(dx, dy), 0.5, 0.1 + 1e-9) << i;
    }
    CKr2DPoint min, max;
    ASSERT_TRUE(outline.GetExtents(min, max));
    EXPECT_NEAR(min.x, -0.5, 1e-9);
    EXPECT_NEAR(max.y, 4.5, 1e-9);
}

TEST(UnitShapes, TurnsTooSlightForAnArcAreJoinedByTheirChord) {
    // A regular polygon of radius 10 whose corners turn by 0.0024: each fillet of radius 0.5 spans about
    // 0.0012, less than 0.001 in x and in y where it runs diagonally, where a three-point arc is a circle.
    const int n = 2618;
    CBlockDescriptor outline;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n, b = 2.0 * M_PI * (i + 1) / n;
        outline.AddLineXY(10 * std::cos(a), 10 * std::sin(a), 10 * std::cos(b), 10 * std::sin(b));
    }
    std::vector<CKr2DPoint> references;
    ASSERT_TRUE(PrepareUnitOutline(outline, references, 0.5, 0.05));
    EXPECT_EQ(references.size(), static_cast<size_t>(n));
    double nearest = 1e9, farthest = 0.0;
    for (const CCadEntity& e : outline.m_entities) {
        const double r = std::hypot(e.GetStartPoint().x, e.GetStartPoint().y);
        nearest = std::min(nearest, r);
        farthest = std::max(farthest, r);
    }
    EXPECT_GT(nearest, 10.5 - 1e-4);
    EXPECT_LT(farthest, 10.5 + 1e-4);
    EXPECT_LE(outline.GetCount(), 2u * n + 1u);
}

TEST(UnitShapes, StoredArcsWithoutACentreGrowAsTheirStraightRun) {
    // The square with its top side stored as three points in a row, or with an arc of three equal points at
    // a corner: grown or only copied, it measures as the square does, and every point is finite.
    CBlockDescriptor inRow;
    inRow.AddLineXY(0, 0, 4, 0);
    inRow.AddLineXY(4, 0, 4, 4);
    inRow.AddArc({4, 4}, {2, 4}, {0, 4});
    inRow.AddLineXY(0, 4, 0, 0);
    CBlockDescriptor onePoint = Square();
    onePoint.m_entities.insert(onePoint.m_entities.begin() + 2, CCadEntity());
    onePoint.m_entities[2] = inRow.GetEntity(2);
    onePoint.m_entities[2].m_geometry.arc = {4, 4, 4, 4, 4, 4};
    for (const double resolution : {0.2, 2.0}) {
        const double grown = resolution < 1.0 ? 0.5 : 0.0;
        for (const CBlockDescriptor& source : {inRow, onePoint}) {
            SCOPED_TRACE(testing::Message()
                         << "resolution " << resolution << ", " << source.GetCount() << " entities");
            CBlockDescriptor outline = source;
            std::vector<CKr2DPoint> references;
            ASSERT_TRUE(PrepareUnitOutline(outline, references, 0.5, resolution));
            for (const CCadEntity& e : outline.m_entities) {
                EXPECT_TRUE(std::isfinite(e.GetStartPoint().x) && std::isfinite(e.GetStartPoint().y));
                EXPECT_TRUE(std::isfinite(e.GetEndPoint().x) && std::isfinite(e.GetEndPoint().y));
            }
            CKr2DPoint min, max;
            ASSERT_TRUE(outline.GetExtents(min, max));
            EXPECT_NEAR(min.x, -grown, 1e-9);
            EXPECT_NEAR(min.y, -grown, 1e-9);
            EXPECT_NEAR(max.x, 4 + grown, 1e-9);
            EXPECT_NEAR(max.y, 4 + grown, 1e-9);
        }
    }
}

TEST(UnitShapes, ClearanceWithinTheResolutionOnlyCopiesAndMarksSharpLeftTurns) {
    CBlockDescriptor outline = Square();
    outline.AddCircle({2, 2}, 0.3);
    std::vector<CKr2DPoint> references;
    ASSERT_TRUE(PrepareUnitOutline(outline, references, 0.5, 2.0));
    const CKr2DPoint expected[] = {{4, 0}, {4, 4}, {0, 4}, {2, 2}};
    ASSERT_EQ(references.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_LT(references[i].DistanceTo(expected[i]), 1e-12);
    for (size_t i = 0; i < outline.GetCount(); ++i)
        EXPECT_EQ(outline.GetEntity(static_cast<int>(i)).GetKind(), kEntityLine);
    CKr2DPoint min, max;
    ASSERT_TRUE(outline.GetExtents(min, max));
    EXPECT_EQ(min.x, 0.0);
    EXPECT_EQ(max.x, 4.0);
}

CQODefGadgetDataWheel Group(float x, float y) {
    CQODefGadgetDataWheel g;
    g.x = x;
    g.y = y;
    SQODefTyre t;
    t.flags = 1;
    t.length = 1.0f;
    t.width = 0.4f;
    g.tyres = {t};
    return g;
}

TEST(UnitShapes, WheelGroupsOnOneAxleLineShareABar) {
    CQODefWheelGroupList groups;
    groups.groups = {Group(3.0004f, 1.0f), Group(3.0006f, -1.0f), Group(0.0f, 1.0f)};
    SEnvelopeShape shape;
    AddWheelGroupShapes(groups, shape, 0.0);
    // Two half circles per group, then one bar (four lines) for the groups at x 3.000.
    ASSERT_EQ(shape.body.GetCount(), 3u * 2u + 4u);
    CBlockDescriptor bar;
    for (size_t i = 6; i < 10; ++i) bar.AddEntity(shape.body.GetEntity(static_cast<int>(i)));
    CKr2DPoint min, max;
    ASSERT_TRUE(bar.GetExtents(min, max));
    EXPECT_NEAR(min.x, 2.98, 1e-9);
    EXPECT_NEAR(max.x, 3.02, 1e-9);
    EXPECT_NEAR(min.y, -1.0, 1e-6);
    EXPECT_NEAR(max.y, 1.0, 1e-6);
    // Three points per group on its circle (radius 0.2: half the tyre width).
    ASSERT_EQ(shape.tracePoints.size(), 9u);
    EXPECT_NEAR(shape.tracePoints[6].DistanceTo(CKr2DPoint(0.0, 1.0)), 0.2, 1e-6);
}

TEST(UnitShapes, AxleBarStandsOnTheAxleLineToTheMillimetre) {
    const struct {
        float x1, x2;
        double bar;  // the bar's centre line
    } cases[] = {{3.45f, 3.4504f, 3.45}, {-2.5f, -2.5f, -2.5}, {0.0f, 0.0009f, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bar);
        CQODefWheelGroupList groups;
        CQODefGadgetDataWheel bare = Group(c.x1, 3.0f);
        bare.tyres.clear();  // a group without tyres adds nothing and joins no bar
        groups.groups = {Group(c.x1, 1.0f), bare, Group(c.x2, -1.0f)};
        SEnvelopeShape shape;
        AddWheelGroupShapes(groups, shape, 0.0);
        ASSERT_EQ(shape.body.GetCount(), 2u * 2u + 4u);
        ASSERT_EQ(shape.tracePoints.size(), 6u);
        CBlockDescriptor bar;
        for (size_t i = 4; i < 8; ++i) bar.AddEntity(shape.body.GetEntity(static_cast<int>(i)));
        CKr2DPoint min, max;
        ASSERT_TRUE(bar.GetExtents(min, max));
        EXPECT_NEAR(min.x, c.bar - 0.02, 1e-9);
        EXPECT_NEAR(max.x, c.bar + 0.02, 1e-9);
        EXPECT_NEAR(max.y - min.y, 2.0, 1e-6);
    }
}

// Damaged tyre positions, two groups on each so that they would share an axle bar: left out, the sound
// group alone gives its shape.
TEST(UnitShapes, WheelGroupsBeyondAnyVehicleAreLeftOut) {
    for (float x : {FLT_MAX, -FLT_MAX, INFINITY, NAN, 1.0e7f}) {
        SCOPED_TRACE(x);
        CQODefWheelGroupList groups;
        groups.groups = {Group(x, 1.0f), Group(2.0f, 1.0f), Group(x, -1.0f)};
        SEnvelopeShape shape;
        AddWheelGroupShapes(groups, shape, 0.5);
        // The sound group's two half circles and their two joins; no bar.
        ASSERT_EQ(shape.body.GetCount(), 4u);
        ASSERT_EQ(shape.tracePoints.size(), 3u);
        CKr2DPoint min, max;
        ASSERT_TRUE(shape.body.GetExtents(min, max));
        EXPECT_NEAR(min.x, 1.8, 1e-6);
        EXPECT_NEAR(max.x, 2.2, 1e-6);
    }
}

TEST(UnitShapes, WheelExtentWidenedAcrossByTheMargin) {
    CQODefWheelGroupList groups;
    groups.groups = {Group(0.0f, 1.0f), Group(4.0f, -1.0f)};
    SEnvelopeShape shape;
    AddWheelExtentToShape(groups, shape, 0.5);
    CKr2DPoint min, max;
    ASSERT_TRUE(shape.body.GetExtents(min, max));
    // Tyres reach 0.3 of their length fore and aft of their centre and half their width across.
    EXPECT_NEAR(min.x, -0.3, 1e-6);
    EXPECT_NEAR(max.x, 4.3, 1e-6);
    EXPECT_NEAR(min.y, -1.7, 1e-6);
    EXPECT_NEAR(max.y, 1.7, 1e-6);
    ASSERT_EQ(shape.tracePoints.size(), 4u);
    EXPECT_LT(shape.tracePoints[0].DistanceTo(min), 1e-6);
    EXPECT_LT(shape.tracePoints[1].DistanceTo(max), 1e-6);
    SEnvelopeShape none;
    AddWheelExtentToShape(CQODefWheelGroupList(), none, 0.5);
    EXPECT_EQ(none.body.GetCount(), 0u);
}

}  // namespace
