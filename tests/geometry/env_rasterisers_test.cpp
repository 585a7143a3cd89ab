#include "geometry/envelope/env_rasterisers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <queue>
#include <set>
#include <utility>
#include <vector>

#include "geometry/envelope/env_grid.h"
#include "geometry/envelope/env_lake_grid.h"

namespace {

using Cells = std::set<std::pair<int, int>>;

Cells CellsOf(const CAEnvGrid& grid) {
    Cells cells;
    for (uint32_t i = 0; i < grid.GetWidth(); ++i)
        for (uint32_t j = 0; j < grid.GetHeight(); ++j)
            if (grid.IsCellSet(i, j)) cells.insert({int(i), int(j)});
    return cells;
}

// Whether the empty cells reachable from `from` through side neighbours include the grid's border.
bool LeaksToBorder(const CAEnvGrid& grid, std::pair<int, int> from) {
    const int w = int(grid.GetWidth()), h = int(grid.GetHeight());
    std::vector<char> seen(size_t(w) * h, 0);
    std::queue<std::pair<int, int>> todo;
    todo.push(from);
    seen[size_t(from.first) * h + from.second] = 1;
    while (!todo.empty()) {
        auto [i, j] = todo.front();
        todo.pop();
        if (i == 0 || j == 0 || i == w - 1 || j == h - 1) return true;
        for (auto [di, dj] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int ni = i + di, nj = j + dj;
            if (seen[size_t(ni) * h + nj] || grid.IsCellSetAt(ni, nj)) continue;
            seen[size_t(ni) * h + nj] = 1;
            todo.push({ni, nj});
        }
    }
    return false;
}

// The cells a line rasteriser of the given kind sets on an empty square grid.
template <class Line>
Cells LineCells(int x0, int y0, int x1, int y1, uint32_t size) {
    CAEnvGrid grid;
    grid.SetSize(size, size);
    Line line(&grid);
    line.SetEnds(x0, y0, x1, y1);
    line.Draw();
    return CellsOf(grid);
}

// Records the conic walk instead of drawing it.
struct RecordingConic : CEnvConic {
    std::vector<std::pair<int64_t, int64_t>> plotted;
    void Plot(int64_t x, int64_t y) override { plotted.push_back({x, y}); }
};

// The exact digital circle x^2 + y^2 = r2 about the origin, in integers: where the circle is flatter than
// the diagonal, the cell of each column nearest to it; where it is steeper, the cell of each row.
using Cell = std::pair<int64_t, int64_t>;
using Wide = __int128;

// Whether |y| is the whole number nearest to sqrt(r2 - x^2).
bool NearestInColumn(int64_t r2, int64_t x, int64_t y) {
    const Wide s = 4 * (Wide(r2) - Wide(x) * x), a = y < 0 ? -Wide(y) : Wide(y);
    return s >= (a > 0 ? (2 * a - 1) * (2 * a - 1) : 0) && s < (2 * a + 1) * (2 * a + 1);
}

bool OnRing(int64_t r2, Cell c) {
    const auto [x, y] = c;
    const int64_t ax = std::llabs(x), ay = std::llabs(y);
    return (ay >= ax && NearestInColumn(r2, x, y)) || (ax >= ay && NearestInColumn(r2, y, x));
}

Wide Cross(Cell a, Cell b) { return Wide(a.first) * b.second - Wide(a.second) * b.first; }

// The ring's next cell counter-clockwise from c: of its neighbours on the ring ahead of it, the first.
Cell NextOnRing(int64_t r2, Cell c) {
    Cell best{INT64_MIN, INT64_MIN};
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            const Cell n{c.first + dx, c.second + dy};
            if ((dx || dy) && OnRing(r2, n) && Cross(c, n) > 0 &&
                (best.first == INT64_MIN || Cross(n, best) > 0))
                best = n;
        }
    }
    return best;
}

std::vector<Cell> WalkCircle(int64_t r2, Cell from, Cell to) {
    RecordingConic conic;
    conic.A = 1, conic.C = 1, conic.F = -r2;
    conic.xs = int32_t(from.first), conic.ys = int32_t(from.second);
    conic.xe = int32_t(to.first), conic.ye = int32_t(to.second);
    conic.Walk();
    return conic.plotted;
}

// Checks a walk against the exact ring: it runs from the caller's start to the caller's end through ring
// cells only, each the ring's next after the one before, and leaves out no ring cell after a start that lies
// on the ring. A start rounded off the ring may be followed by one step across onto it.
void ExpectFollowsRing(int64_t r2, Cell from, Cell to, const std::vector<Cell>& p) {
    ASSERT_GE(p.size(), 1u);
    EXPECT_EQ(p.front(), from);
    EXPECT_EQ(p.back(), to);
    for (size_t k = 1; k < p.size(); ++k) {
        ASSERT_TRUE(std::llabs(p[k].first - p[k - 1].first) <= 1 &&
                    std::llabs(p[k].second - p[k - 1].second) <= 1 && p[k] != p[k - 1])
            << k << ": " << p[k].first << "," << p[k].second;
    }
    for (size_t k = 1; k + 1 < p.size(); ++k) {
        ASSERT_TRUE(OnRing(r2, p[k])) << k << ": " << p[k].first << "," << p[k].second;
        if (k + 2 < p.size()) {
            ASSERT_EQ(p[k + 1], NextOnRing(r2, p[k])) << k << ": " << p[k].first << "," << p[k].second;
        }
    }
    if (p.size() > 2 && OnRing(r2, from)) {
        EXPECT_EQ(p[1], NextOnRing(r2, from));
    }
    std::set<Cell> once(p.begin(), p.end());
    EXPECT_EQ(once.size(), p.size());
}

}  // namespace

TEST(EnvLine, KindOrderAndCellsOfHandDrawnLines) {
    struct Case {
        int x0, y0, x1, y1;
        int kind;
        Cells plain;
    };
    const Case cases[] = {
        {5, 5, 5, 2, 0, {{5, 2}, {5, 3}, {5, 4}, {5, 5}}},
        {7, 3, 4, 3, 1, {{4, 3}, {5, 3}, {6, 3}, {7, 3}}},
        // Ties move the minor coordinate: after x = 0 and after x = 2.
        {0, 0, 4, 2, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {2, 2, 5, 5, 2, {{2, 2}, {3, 3}, {4, 4}, {5, 5}}},
        {1, 0, 2, 3, 3, {{1, 0}, {1, 1}, {2, 2}, {2, 3}}},
        {1, 4, 2, 0, 4, {{2, 0}, {2, 1}, {1, 2}, {1, 3}, {1, 4}}},
        {0, 4, 4, 0, 5, {{0, 4}, {1, 3}, {2, 2}, {3, 1}, {4, 0}}},
        {4, 0, 0, 2, 5, {{0, 2}, {1, 1}, {2, 1}, {3, 0}, {4, 0}}},
        {3, 3, 3, 3, 0, {{3, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
        CAEnvLine line;
        line.SetEnds(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(line.kind, c.kind);
        const bool byRow = c.kind == 0 || c.kind == 3 || c.kind == 4;
        EXPECT_LE(byRow ? line.y0 : line.x0, byRow ? line.y1 : line.x1);
        EXPECT_EQ(LineCells<CAEnvLine>(c.x0, c.y0, c.x1, c.y1, 10), c.plain);

        // The lake form adds the cell one step down the minor axis of each.
        Cells thick = c.plain;
        for (auto [x, y] : c.plain) {
            if (byRow && x > 0) thick.insert({x - 1, y});
            if (!byRow && y > 0) thick.insert({x, y - 1});
        }
        EXPECT_EQ(LineCells<CAEnvLakeLine>(c.x0, c.y0, c.x1, c.y1, 10), thick);
    }
}

TEST(EnvLine, EveryLineIsTheNearestCellPerStepAndTheLakeFormIsFourConnected) {
    for (int x1 = 0; x1 <= 24; x1 += 3) {
        for (int y1 = 0; y1 <= 24; y1 += 4) {
            const int x0 = 12, y0 = 12;
            SCOPED_TRACE(testing::Message() << x1 << "," << y1);
            const Cells cells = LineCells<CAEnvLine>(x0, y0, x1, y1, 30);
            const int dx = x1 - x0, dy = y1 - y0;
            const bool xMajor = std::abs(dx) >= std::abs(dy);
            EXPECT_EQ(cells.size(), size_t(std::max(std::abs(dx), std::abs(dy)) + 1));
            for (auto [x, y] : cells) {
                // Off the true line by at most half a cell along the minor axis.
                if (dx == 0 && dy == 0) continue;
                const double minorOff =
                    xMajor ? y - (y0 + double(dy) * (x - x0) / dx) : x - (x0 + double(dx) * (y - y0) / dy);
                EXPECT_LE(std::fabs(minorOff), 0.5) << x << "," << y;
            }

            // All cells of the thick line reachable from one another through side neighbours.
            const Cells thick = LineCells<CAEnvLakeLine>(x0, y0, x1, y1, 30);
            Cells reached{*thick.begin()};
            std::vector<std::pair<int, int>> todo{*thick.begin()};
            while (!todo.empty()) {
                auto [i, j] = todo.back();
                todo.pop_back();
                for (auto [di, dj] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    std::pair<int, int> n{i + di, j + dj};
                    if (thick.count(n) && reached.insert(n).second) todo.push_back(n);
                }
            }
            EXPECT_EQ(reached, thick);
        }
    }
}

TEST(EnvConic, CircleArcsStayWithinHalfACellWithoutGaps) {
    const double pi = std::acos(-1.0);
    for (int64_t r2 : {1, 2, 4, 5, 9, 10, 25, 50, 99, 100, 400, 1000, 2500, 40000, 1000000}) {
        const double r = std::sqrt(double(r2));
        for (double a0 : {0.0, 0.3, pi / 4, 1.0, pi / 2, 2.0, pi, 4.0, 3 * pi / 2, 5.5}) {
            for (double span : {0.2, 1.0, pi / 2, 2.5, pi, 4.0, 5.0, 6.0}) {
                RecordingConic conic;
                conic.A = 1, conic.C = 1, conic.F = -r2;
                conic.xs = int32_t(std::round(r * std::cos(a0)));
                conic.ys = int32_t(std::round(r * std::sin(a0)));
                conic.xe = int32_t(std::round(r * std::cos(a0 + span)));
                conic.ye = int32_t(std::round(r * std::sin(a0 + span)));
                conic.Walk();
                SCOPED_TRACE(testing::Message() << "r2 " << r2 << " from " << a0 << " over " << span);
                const auto& p = conic.plotted;
                ASSERT_FALSE(p.empty());
                EXPECT_EQ(p.front(), std::make_pair(int64_t(conic.xs), int64_t(conic.ys)));
                EXPECT_EQ(p.back(), std::make_pair(int64_t(conic.xe), int64_t(conic.ye)));
                for (size_t k = 0; k < p.size(); ++k) {
                    // Start and end are the caller's cells, rounded per coordinate and so up to 0.71 cells
                    // off the curve; the walk steps back onto it at once and stays within half a cell.
                    const double off = std::fabs(std::hypot(double(p[k].first), double(p[k].second)) - r);
                    if (k > 0 && k + 1 < p.size()) {
                        ASSERT_LE(off, 0.5 + 1e-9) << k << ": " << p[k].first << "," << p[k].second;
                    }
                    if (k > 0) {
                        ASSERT_LE(std::llabs(p[k].first - p[k - 1].first), 1);
                        ASSERT_LE(std::llabs(p[k].second - p[k - 1].second), 1);
                    }
                }
                // The walk goes the counter-clockwise way: its length matches the span, not the complement.
                if (r >= 20) {
                    const double expectedCells = span * r;  // an 8-connected walk needs between L/sqrt2 and L
                    EXPECT_GE(double(p.size()), expectedCells / std::sqrt(2.0) - 2);
                    EXPECT_LE(double(p.size()), expectedCells + 3);
                }
            }
        }
    }
}

TEST(EnvConic, RadiiOfMillionsOfCellsDoNotOverflow) {
    RecordingConic conic;
    const int64_t r = 500000000;  // 5000 km at 1 cm
    conic.A = 1, conic.C = 1, conic.F = -r * r;
    conic.xs = int32_t(r), conic.ys = 0;
    conic.xe = int32_t(r - 1), conic.ye = 40000;  // about 1.6 cells inward over 40000 rows
    conic.Walk();
    ASSERT_EQ(conic.plotted.size(), 40001u);
    EXPECT_EQ(conic.plotted[20000], std::make_pair(r, int64_t{20000}));
}

TEST(EnvConic, ArcsFollowTheExactRingInEveryOctantBothWays) {
    // Ends at every sixteenth of the turn, so on every octant boundary and half-way between, rounded to
    // cells as the arc set-up rounds them; each arc walked both ways (the two walks are complementary).
    // Tiny rings turn through an octant in a cell or two; the largest radius is near the most the arc set-up
    // hands over (r^2 < 2^60), where its arcs are cut to a few dozen cells on either side of each boundary.
    const double pi = std::acos(-1.0);
    const int64_t nearLargest = (int64_t{1} << 59) + 12345;
    const int64_t radii2[] = {1,          2,  3,  4,   5,    7,    8,      10,        13,
                              25,         50, 99, 264, 1000, 4901, 123457, 100000007, 1000000000003,
                              nearLargest};
    for (int64_t r2 : radii2) {
        const double r = std::sqrt(double(r2));
        std::vector<Cell> ring;
        const int64_t reach = std::llround(r) + 1;
        for (int64_t x = -reach; r2 <= 4901 && x <= reach; ++x) {
            for (int64_t y = -reach; y <= reach; ++y) {
                if (OnRing(r2, {x, y})) ring.push_back({x, y});
            }
        }
        const auto at = [r](double a) {
            return Cell{std::llround(r * std::cos(a)), std::llround(r * std::sin(a))};
        };
        for (int k = 0; k < 16; ++k) {
            const double a0 = k * pi / 8;
            std::vector<std::pair<double, double>> arcs;  // from, to
            if (r2 <= 4901) {
                for (int span = 1; span < 16; ++span) arcs.push_back({a0, a0 + span * pi / 8});
            } else {
                const double d = 40.0 / r;  // about 40 cells
                arcs = {{a0, a0 + d}, {a0 - d, a0}, {a0 - d, a0 + d}};
            }
            for (auto [from, to] : arcs) {
                SCOPED_TRACE(testing::Message() << "r2 " << r2 << " from " << from << " to " << to);
                const Cell s = at(from), e = at(to);
                const std::vector<Cell> ccw = WalkCircle(r2, s, e);
                ExpectFollowsRing(r2, s, e, ccw);
                if (r2 > 4901) {
                    EXPECT_LE(double(ccw.size()), (to - from) * r + 3);
                    continue;
                }
                const std::vector<Cell> back = WalkCircle(r2, e, s);
                ExpectFollowsRing(r2, e, s, back);
                // Between ends on the ring, the two walks together leave out no cell of it, except a corner
                // cell that a walk passes diagonally as it meets its end. (A walk from a cell to itself is
                // that cell; ends rounded off a tiny ring may touch, with a ring cell beside both.)
                if (s == e || !OnRing(r2, s) || !OnRing(r2, e)) continue;
                std::set<Cell> both(ccw.begin(), ccw.end());
                both.insert(back.begin(), back.end());
                const auto touches = [](Cell a, Cell b) {
                    return std::llabs(a.first - b.first) <= 1 && std::llabs(a.second - b.second) <= 1;
                };
                const auto cutCorner = [&](Cell m) {
                    for (const std::vector<Cell>* w : {&ccw, &back}) {
                        const std::vector<Cell>& p = *w;
                        if (p.size() >= 2 && touches(m, p[p.size() - 2]) && touches(m, p.back())) return true;
                    }
                    return false;
                };
                for (const Cell& c : ring) {
                    if (!both.count(c)) {
                        ASSERT_TRUE(cutCorner(c)) << c.first << "," << c.second;
                    }
                }
            }
        }
    }
}

TEST(EnvConic, StartRoundedOffTheRingNearADiagonalStepsOntoIt) {
    // (11, 11) is the rounding of the circle's point at 45 degrees, 0.7 cells inside it; moving left or
    // diagonally it would run parallel to the ring, inside it, for several cells.
    const int64_t r2 = 264;
    ASSERT_FALSE(OnRing(r2, {11, 11}));
    const std::vector<Cell> p = WalkCircle(r2, {11, 11}, {-11, 11});
    ExpectFollowsRing(r2, {11, 11}, {-11, 11}, p);
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ(p[1], Cell(11, 12));
}

TEST(EnvConic, WholeCircleInOneWalkIsTheRing) {
    // From a ring cell to the ring cell just behind it: the walk goes all the way round, every cell once.
    for (int64_t r2 : {1, 2, 5, 8, 50, 264, 1000, 12345}) {
        SCOPED_TRACE(r2);
        const double r = std::sqrt(double(r2));
        std::set<Cell> ring;
        const int64_t reach = std::llround(r) + 1;
        for (int64_t x = -reach; x <= reach; ++x)
            for (int64_t y = -reach; y <= reach; ++y)
                if (OnRing(r2, {x, y})) ring.insert({x, y});
        for (const Cell& start : ring) {
            Cell before{};
            for (const Cell& c : ring)
                if (NextOnRing(r2, c) == start) before = c;
            const std::vector<Cell> p = WalkCircle(r2, start, before);
            ExpectFollowsRing(r2, start, before, p);
            EXPECT_EQ(std::set<Cell>(p.begin(), p.end()), ring) << start.first << "," << start.second;
            if (r2 > 50) break;  // every start on the small rings, one on the large
        }
    }
}

TEST(EnvLakeGrid, CircleEntitiesCloseOnTheExactRing) {
    // A circle entity is drawn as two three-quarter arcs; together they are the ring about the centre cell,
    // and the lake form adds the four side neighbours of each of its cells.
    for (double r : {1.0, 2.0, 3.0, 4.6, 7.0, 10.3, 25.0, 60.4, 140.0}) {
        SCOPED_TRACE(r);
        const int64_t r2 = std::llround(r * r);
        for (bool lake : {false, true}) {
            CEnvLakeGrid grid(nullptr, nullptr, CKr2DPoint(-150.0, -150.0), CKr2DPoint(150.0, 150.0), 1.0);
            grid.SetPose(SEnvPose{});
            grid.DrawBodyCircle(CKr2DPoint(0.0, 0.0), r, lake);
            Cells expected;
            const int64_t reach = std::llround(r) + 1;
            for (int64_t x = -reach; x <= reach; ++x) {
                for (int64_t y = -reach; y <= reach; ++y) {
                    if (!OnRing(r2, {x, y})) continue;
                    const int i = grid.m_originI + int(x), j = grid.m_originJ + int(y);
                    expected.insert({i, j});
                    if (lake) expected.insert({{i - 1, j}, {i + 1, j}, {i, j - 1}, {i, j + 1}});
                }
            }
            EXPECT_EQ(CellsOf(grid), expected) << lake;
        }
    }
}

TEST(EnvCircle, LakeCirclePlotsFiveCellsAroundEachPoint) {
    CAEnvGrid grid;
    ASSERT_TRUE(grid.SetSize(20, 20));
    CAEnvLakeCircle circle(&grid);
    circle.SetArc(10, 10, 0, 0, 0, 0, 0);
    circle.Draw();
    EXPECT_EQ(CellsOf(grid), (Cells{{10, 10}, {9, 10}, {11, 10}, {10, 9}, {10, 11}}));
}

TEST(EnvCircle, OffsetAndSeedRow) {
    CAEnvCircle circle;
    circle.SetArc(100, 200, 25, 5, 0, -3, 4);
    EXPECT_EQ(circle.GetSeedRow(), 202);
    circle.Offset(-7, 9);
    EXPECT_EQ(circle.centreI, 93);
    EXPECT_EQ(circle.GetSeedRow(), 211);
}

TEST(EnvLakeGrid, CircleEntitySetsAClosedRing) {
    CEnvLakeGrid grid(nullptr, nullptr, CKr2DPoint(-10.0, -10.0), CKr2DPoint(10.0, 10.0), 1.0);
    grid.SetPose(SEnvPose{});
    grid.DrawBodyCircle(CKr2DPoint(0.0, 0.0), 10.0);
    const Cells cells = CellsOf(grid);
    for (auto [i, j] : cells) {
        EXPECT_LE(std::fabs(std::hypot(i - grid.m_originI, j - grid.m_originJ) - 10.0), 0.5) << i << "," << j;
    }
    EXPECT_FALSE(LeaksToBorder(grid, {grid.m_originI, grid.m_originJ}));
    // Each point of the circle at every whole degree lies within a cell of the ring.
    for (int deg = 0; deg < 360; ++deg) {
        const double a = deg * std::acos(-1.0) / 180.0;
        const int i = int(std::lround(10 * std::cos(a))) + grid.m_originI;
        const int j = int(std::lround(10 * std::sin(a))) + grid.m_originJ;
        bool near = false;
        for (int di = -1; di <= 1; ++di)
            for (int dj = -1; dj <= 1; ++dj) near = near || cells.count({i + di, j + dj});
        EXPECT_TRUE(near) << deg;
    }
}

TEST(EnvLakeGrid, PlacedArcFollowsThePose) {
    // A quarter arc of radius 5 about the body origin, turned by a quarter turn and moved to (3, 2).
    CEnvLakeGrid grid(nullptr, nullptr, CKr2DPoint(-10.0, -10.0), CKr2DPoint(10.0, 10.0), 1.0);
    grid.SetPose(SEnvPose{3.0, 2.0, std::acos(-1.0) / 2});
    grid.DrawBodyArc(CKr2DPoint(5.0, 0.0), CKr2DPoint(0.0, 5.0), CKr2DPoint(0.0, 0.0), false);
    const int ci = grid.m_originI + 3, cj = grid.m_originJ + 2;
    const Cells cells = CellsOf(grid);
    EXPECT_TRUE(cells.count({ci, cj + 5}));  // placed start
    EXPECT_TRUE(cells.count({ci - 5, cj}));  // placed end
    for (auto [i, j] : cells) {
        EXPECT_LE(i, ci);  // the upper-left quarter only
        EXPECT_GE(j, cj);
        EXPECT_LE(std::fabs(std::hypot(i - ci, j - cj) - 5.0), 0.5);
    }
}

TEST(EnvLakeGrid, NearlyStraightArcIsDrawnAsItsChord) {
    // Centre far beyond any cell number: the arc from (-5, 0) to (5, 0) bulges by far less than a cell.
    CEnvLakeGrid grid(nullptr, nullptr, CKr2DPoint(-10.0, -10.0), CKr2DPoint(10.0, 10.0), 1.0);
    grid.SetPose(SEnvPose{});
    grid.DrawBodyArc(CKr2DPoint(-5.0, 0.0), CKr2DPoint(5.0, 0.0), CKr2DPoint(0.0, 1e12), false);
    Cells expected;
    for (int i = -5; i <= 5; ++i) expected.insert({grid.m_originI + i, grid.m_originJ});
    EXPECT_EQ(CellsOf(grid), expected);
}

TEST(EnvEllipse, ArcsStayOnTheCurveAndWrapThroughTwoPi) {
    const double pi = std::acos(-1.0);
    struct Case {
        double a, b, rotation, t1, t2;
        bool rightSideOnly;
    };
    const Case cases[] = {
        {20.0, 8.0, 0.0, 0.0, 2 * pi - 1e-9, false},
        {20.0, 8.0, 0.6, 0.0, 2 * pi - 1e-9, false},
        // Start angle beyond the end angle: the arc wraps through 0 and covers the right side only.
        {15.0, 10.0, 0.0, 3 * pi / 2 + 0.2, pi / 2 - 0.2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        CAEnvGrid grid;
        ASSERT_TRUE(grid.SetSize(60, 60));
        CAEnvEllipse ellipse(&grid);
        ellipse.centreX = 30, ellipse.centreY = 30;
        ellipse.a = c.a, ellipse.b = c.b, ellipse.rotation = c.rotation;
        ASSERT_TRUE(ellipse.SetArc(c.t1, c.t2));
        ellipse.Draw();
        const Cells cells = CellsOf(grid);
        ASSERT_FALSE(cells.empty());
        for (auto [i, j] : cells) {
            // Back into the ellipse's own frame: the cell is within a cell of the curve.
            const double x = i - 30.0, y = j - 30.0;
            const double u = x * std::cos(c.rotation) + y * std::sin(c.rotation);
            const double v = -x * std::sin(c.rotation) + y * std::cos(c.rotation);
            const double radial = std::hypot(u / c.a, v / c.b);
            EXPECT_NEAR(radial, 1.0, 1.0 / c.b) << i << "," << j;
            if (c.rightSideOnly) {
                EXPECT_GT(u, 0.0) << i << "," << j;
            }
        }
        if (c.rightSideOnly) {
            EXPECT_TRUE(cells.count({30 + int(c.a), 30}));
            EXPECT_FALSE(cells.count({30 - int(c.a), 30}));
        }
    }
}

TEST(EnvEllipse, DegenerateAxesDrawNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (auto [a, b] : {std::pair{0.0, 5.0}, {5.0, 0.0}, {-1.0, 5.0}, {nan, 5.0}}) {
        CAEnvGrid grid;
        ASSERT_TRUE(grid.SetSize(20, 20));
        CAEnvEllipse ellipse(&grid);
        ellipse.centreX = 10, ellipse.centreY = 10, ellipse.a = a, ellipse.b = b;
        EXPECT_FALSE(ellipse.SetArc(0.0, 1.0));
        ellipse.Draw();
        EXPECT_EQ(grid.GetSetCellCount(), 0u);
    }
}

TEST(EnvLakeGrid, ThreePointArcsAreDrawnCounterClockwiseWhicheverWayTheyRun) {
    // The upper half of a circle of radius 6, given both ways; both stages draw the arc itself.
    const SThreePointArc ccw{6.0, 0.0, 0.0, 6.0, -6.0, 0.0};
    const SThreePointArc cw{-6.0, 0.0, 0.0, 6.0, 6.0, 0.0};
    for (bool lake : {false, true}) {
        SCOPED_TRACE(lake);
        CEnvLakeGrid a(nullptr, nullptr, CKr2DPoint(-10.0, -10.0), CKr2DPoint(10.0, 10.0), 1.0);
        CEnvLakeGrid b(nullptr, nullptr, CKr2DPoint(-10.0, -10.0), CKr2DPoint(10.0, 10.0), 1.0);
        a.SetPose(SEnvPose{});
        b.SetPose(SEnvPose{});
        a.DrawThreePointArc(ccw, lake);
        b.DrawThreePointArc(cw, lake);
        const Cells cells = CellsOf(a);
        EXPECT_EQ(CellsOf(b), cells);
        for (auto [i, j] : cells) EXPECT_GE(j, a.m_originJ - (lake ? 1 : 0)) << i << "," << j;
        EXPECT_TRUE(cells.count({a.m_originI, a.m_originJ + 6}));
    }
}

TEST(EnvLakeGrid, FullCircleAndUnsolvableThreePointArcs) {
    CEnvLakeGrid grid(nullptr, nullptr, CKr2DPoint(-10.0, -10.0), CKr2DPoint(10.0, 10.0), 1.0);
    grid.SetPose(SEnvPose{});
    grid.DrawThreePointArc({-1.0, 0.0, 0.0, 0.0, 1.0, 0.0}, false);  // collinear: no centre
    EXPECT_EQ(grid.GetSetCellCount(), 0u);
    // Start on end: the through point lies opposite, and the whole circle is drawn.
    grid.DrawThreePointArc({5.0, 0.0, -5.0, 0.0, 5.0, 0.0}, false);
    EXPECT_GT(grid.GetSetCellCount(), 20u);
    EXPECT_FALSE(LeaksToBorder(grid, {grid.m_originI, grid.m_originJ}));
}

TEST(EnvLakeGrid, SeedRowsOfPlacedGeometry) {
    CEnvLakeGrid grid(nullptr, nullptr, CKr2DPoint(-20.0, -20.0), CKr2DPoint(20.0, 20.0), 1.0);
    const int32_t oj = grid.m_originJ;
    grid.SetPose(SEnvPose{0.0, 3.0, 0.0});
    EXPECT_EQ(grid.SeedRowOfLine(0.0, 1.0, 4.0, 6.0), (4 + 9) / 2 + oj);
    // Quarter arc from (5, 0) to (0, 5) about the origin: rows 0 and 5 relative to the centre row 3.
    EXPECT_EQ(grid.SeedRowOfThreePointArc({5.0, 0.0, 3.5355, 3.5355, 0.0, 5.0}), 5 / 2 + 3 + oj);
    // Ellipse starting at polar angle pi / 2: the top of a 4 x 2 ellipse centred at (0, 3).
    EXPECT_EQ(grid.SeedRowOfEllipse(CKr2DPoint(0.0, 0.0), 4.0, 2.0, 0.0, std::acos(-1.0) / 2, 0.0), 5 + oj);
    EXPECT_EQ(grid.SeedRowOfThreePointArc({-1.0, 0.0, 0.0, 0.0, 1.0, 0.0}), -1);
    EXPECT_EQ(grid.GetSetCellCount(), 0u);  // set up, never drawn
}
