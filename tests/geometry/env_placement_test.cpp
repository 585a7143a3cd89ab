// Placement of drawing entities and bodies on the envelope grid.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "geometry/entities/block_descriptor.h"
#include "geometry/entities/cad_entity.h"
#include "geometry/envelope/env_lake_grid.h"
#include "geometry/envelope/env_trace.h"

namespace {

const double kPi = std::acos(-1.0);

// Whether two grids of the same size hold the same cells.
bool SameCells(const CAEnvGrid& a, const CAEnvGrid& b) {
    for (uint32_t i = 0; i < a.GetWidth(); ++i)
        for (uint32_t j = 0; j < a.GetHeight(); ++j)
            if (a.IsCellSet(i, j) != b.IsCellSet(i, j)) return false;
    return true;
}

CEnvLakeGrid MakeGrid() {
    return CEnvLakeGrid(nullptr, nullptr, CKr2DPoint(-20.0, -20.0), CKr2DPoint(20.0, 20.0), 0.5);
}

// Cells in a set, taking the rasterisers that a grid's drawing routines hand over.
class CSetStore : public IEnvCellStore {
public:
    explicit CSetStore(CEnvLakeGrid& grid) : m_grid(grid) {}
    void Draw(CAEnvCurve& curve) override {
        if (&curve == &m_grid.m_line) m_grid.m_line.DrawInto(*this);
        else if (&curve == &m_grid.m_lakeLine) m_grid.m_lakeLine.DrawInto(*this);
        else if (&curve == &m_grid.m_circle) m_grid.m_circle.DrawInto(*this);
        else if (&curve == &m_grid.m_lakeCircle) m_grid.m_lakeCircle.DrawInto(*this);
        else if (&curve == &m_grid.m_ellipse) m_grid.m_ellipse.DrawInto(*this);
        else ++strangers;
    }
    void SetCellAt(int64_t i, int64_t j) {
        if (i >= 0 && j >= 0 && i < int64_t(m_grid.GetWidth()) && j < int64_t(m_grid.GetHeight()))
            cells.insert({i, j});
    }
    std::set<std::pair<int64_t, int64_t>> cells;
    int strangers = 0;

private:
    CEnvLakeGrid& m_grid;
};

}  // namespace

TEST(EnvPlacement, EntitiesDrawLikeTheirPlainGeometry) {
    const SEnvPose pose{2.0, -1.5, 0.7};
    CBlockDescriptor body;
    body.AddLineXY(-3.0, 1.0, 4.0, 2.5);
    body.AddArc(CKr2DPoint(5.0, 0.0), CKr2DPoint(0.0, 5.0), CKr2DPoint(-5.0, 0.0));
    body.AddCircle(CKr2DPoint(1.0, 1.0), 3.0);
    body.AddEllipticArc(CKr2DPoint(0.0, -2.0), 6.0, 2.0, 0.3, 0.5, 4.0);

    CEnvLakeGrid byEntity = MakeGrid(), byPlain = MakeGrid();
    byEntity.SetPose(pose);
    byPlain.SetPose(pose);
    byEntity.DrawLineEntity(body.m_entities[0], false);
    byEntity.DrawArcEntity(body.m_entities[1], false);
    byEntity.DrawCircleEntity(body.m_entities[2]);
    byEntity.DrawEllipseEntity(body.m_entities[3]);
    byPlain.DrawBodyLine(-3.0, 1.0, 4.0, 2.5, false);
    byPlain.DrawBodyArc(CKr2DPoint(5.0, 0.0), CKr2DPoint(-5.0, 0.0), CKr2DPoint(0.0, 0.0), false);
    byPlain.DrawBodyCircle(CKr2DPoint(1.0, 1.0), 3.0);
    byPlain.DrawBodyEllipse(CKr2DPoint(0.0, -2.0), 6.0, 2.0, 0.3, 0.5, 4.0);
    EXPECT_GT(byEntity.GetSetCellCount(), 100u);
    EXPECT_TRUE(SameCells(byEntity, byPlain));
}

TEST(EnvPlacement, RedirectedCellsAreTheCellsTheGridWouldHold) {
    // Every kind of entity and the trace paths, in both stages' forms, through the same placement: a store
    // that takes the rasterisers gets the grid's cells, and the grid itself gets none.
    CBlockDescriptor body;
    body.AddLineXY(-3.0, 1.0, 4.0, 2.5);
    body.AddArc(CKr2DPoint(5.0, 0.0), CKr2DPoint(0.0, 5.0), CKr2DPoint(-5.0, 0.0));
    body.AddArc(CKr2DPoint(2.0, 0.0), CKr2DPoint(-2.0, 0.0), CKr2DPoint(2.0, 0.0));  // a whole circle
    body.AddCircle(CKr2DPoint(1.0, 1.0), 3.0);
    body.AddEllipticArc(CKr2DPoint(0.0, -2.0), 6.0, 2.0, 0.3, 0.5, 4.0);
    const std::vector<SEnvPose> poses{{2.0, -1.5, 0.7}, {2.6, -1.0, 0.9}};
    const std::vector<std::pair<double, double>> tracePoints{{4.0, 2.5}, {-5.0, 0.0}};
    const SEnvStageEntry entry{&poses, &body, &tracePoints};
    for (bool lake : {false, true}) {
        SCOPED_TRACE(lake);
        CEnvLakeGrid drawn = MakeGrid(), redirected = MakeGrid();
        CSetStore store(redirected);
        redirected.RedirectCells(&store);
        for (CEnvLakeGrid* grid : {&drawn, &redirected}) {
            grid->SetPose(poses[0]);
            grid->DrawBodyEntities(body, lake);
            EXPECT_EQ(grid->DrawTracePaths(entry, 0, lake), 2);
        }
        std::set<std::pair<int64_t, int64_t>> expected;
        for (uint32_t i = 0; i < drawn.GetWidth(); ++i)
            for (uint32_t j = 0; j < drawn.GetHeight(); ++j)
                if (drawn.IsCellSet(i, j)) expected.insert({i, j});
        EXPECT_GT(expected.size(), 100u);
        EXPECT_EQ(store.cells, expected);
        EXPECT_EQ(store.strangers, 0);
        EXPECT_EQ(redirected.GetSetCellCount(), 0u);
    }
}

TEST(EnvPlacement, SweptExtentsAreTheBoxOfThePlacedBodyBoxesTracePointsAndBands) {
    CBlockDescriptor body;
    body.AddLineXY(-1.0, -0.5, 3.0, 0.5);  // box (-1, -0.5) - (3, 0.5)
    CBlockDescriptor empty;
    const std::vector<SEnvPose> poses{{0.0, 0.0, 0.0}, {10.0, 5.0, kPi / 2}};
    const std::vector<std::pair<double, double>> tracePoints{{0.0, 2.0}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<SEnvPose> broken{{nan, 0.0, 0.0}};

    struct Case {
        const char* what;
        std::vector<SEnvStageEntry> entries;
        std::vector<SEnvEdgeList> bands;
        CKr2DPoint min, max;
    };
    const Case cases[] = {
        {"nothing", {}, {}, {DBL_MAX, DBL_MAX}, {-DBL_MAX, -DBL_MAX}},
        // At the second pose the box turns a quarter: x in 10 + (-0.5 .. 0.5), y in 5 + (-1 .. 3).
        {"body at two poses", {{&poses, &body, nullptr}}, {}, {-1.0, -0.5}, {10.5, 8.0}},
        // (0, 2) lands at (0, 2) and at (10 - 2, 5).
        {"trace points only", {{&poses, &empty, &tracePoints}}, {}, {0.0, 2.0}, {8.0, 5.0}},
        {"bands", {}, {{{-4.0, 1.0, 2.0, 7.0, 0}}, {{3.0, -2.0, 3.0, -1.0, 1}}}, {-4.0, -2.0}, {3.0, 7.0}},
        {"poses that are not finite",
         {{&broken, &body, &tracePoints}},
         {},
         {DBL_MAX, DBL_MAX},
         {-DBL_MAX, -DBL_MAX}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKr2DPoint min, max;
        ComputeSweptExtents(c.entries, c.bands, min, max);
        EXPECT_NEAR(min.x, c.min.x, 1e-12);
        EXPECT_NEAR(min.y, c.min.y, 1e-12);
        EXPECT_NEAR(max.x, c.max.x, 1e-12);
        EXPECT_NEAR(max.y, c.max.y, 1e-12);
    }
}

TEST(EnvPlacement, SeedRowFromTheFirstBodyAtItsFirstPose) {
    const std::vector<SEnvPose> poses{{0.0, 4.0, 0.0}, {3.0, 4.0, 0.0}};
    CBlockDescriptor circleThenLine, textFirst, circlesOnly;
    circleThenLine.AddCircle(CKr2DPoint(0.0, 0.0), 1.0);
    circleThenLine.AddLineXY(0.0, -2.0, 0.0, 3.0);
    textFirst.AddText(CKr2DPoint(0.0, 0.0), "A", 1.0, 0.0);
    textFirst.AddLineXY(0.0, -2.0, 0.0, 3.0);
    circlesOnly.AddCircle(CKr2DPoint(0.0, 0.0), 1.0);
    const std::vector<SEnvEdgeList> bands{{{0.0, -6.0, 1.0, -6.0, 0}, {0.0, -7.0, 1.0, -7.0, 0}}};

    struct Case {
        const char* what;
        const CBlockDescriptor* body;
        int rowFromOrigin;  // world row
    };
    const Case cases[] = {
        {"circle passed over, then the line", &circleThenLine,
         (2 + 7) / 2},  // rows 2 and 7 of the placed line
        {"a text is passed over too", &textFirst, (2 + 7) / 2},
        {"no line or arc: the band", &circlesOnly, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<SEnvStageEntry> entries{{&poses, c.body, nullptr}};
        CEnvLakeGrid grid(&entries, &bands, CKr2DPoint(-10.0, -10.0), CKr2DPoint(10.0, 10.0), 1.0);
        const int row = FindSeedRow(grid);
        EXPECT_EQ(row, c.rowFromOrigin + grid.m_originJ);
    }
}

TEST(EnvPlacement, ASweptBodyTracesToItsOutline) {
    // A 2 x 1 box moved 6 m along x in 0.5 m steps: the outline is the box from x = 0 to 8.
    CBlockDescriptor body;
    body.AddRectangle(CKr2DPoint(0.0, 0.0), CKr2DPoint(2.0, 1.0));
    std::vector<SEnvPose> poses;
    for (int k = 0; k <= 12; ++k) poses.push_back({0.5 * k, 0.0, 0.0});
    const std::vector<SEnvStageEntry> entries{{&poses, &body, nullptr}};
    const std::vector<SEnvEdgeList> bands;
    CKr2DPoint min, max;
    ComputeSweptExtents(entries, bands, min, max);
    CEnvLakeGrid grid(&entries, &bands, min, max, 0.1);
    for (const SEnvPose& pose : poses) {
        grid.SetPose(pose);
        for (const CCadEntity& entity : body.m_entities) grid.DrawLineEntity(entity, false);
    }
    const int row = FindSeedRow(grid);
    ASSERT_GE(row, 0);
    std::vector<SEnvCell> cells;
    ASSERT_TRUE(TraceOutline(grid.FindFirstSetInRow({0, row}), cells, grid));
    const std::vector<CKr2DLocation> outline = CellsToLocations(grid, cells);
    ASSERT_EQ(outline.size(), size_t(2 * (80 + 10) + 1));
    for (const CKr2DLocation& l : outline) {
        const bool onX = std::fabs(l.x) < 1e-9 || std::fabs(l.x - 8.0) < 1e-9;
        const bool onY = std::fabs(l.y) < 1e-9 || std::fabs(l.y - 1.0) < 1e-9;
        EXPECT_TRUE(onX || onY) << l.x << "," << l.y;
    }
}
