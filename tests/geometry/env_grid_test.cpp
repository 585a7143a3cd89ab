#include "geometry/envelope/env_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "geometry/envelope/env_lake_grid.h"

TEST(EnvGrid, BlockColumnsAndTheCellsThatExist) {
    struct Case {
        uint32_t width;
        uint32_t blockColumns;
    };
    // A width that is a multiple of 32 gets a spare block column whose cells do not exist.
    for (const Case& c : {Case{1, 1}, Case{31, 1}, Case{32, 2}, Case{63, 2}, Case{64, 3}, Case{65, 3}}) {
        SCOPED_TRACE(c.width);
        CAEnvGrid grid;
        ASSERT_TRUE(grid.SetSize(c.width, 40));
        EXPECT_EQ(grid.GetBlockColumns(), c.blockColumns);
        EXPECT_EQ(grid.GetBlockRows(), 2u);
        EXPECT_TRUE(grid.SetCell(c.width - 1, 39));
        EXPECT_FALSE(grid.SetCell(c.width, 0));
        EXPECT_FALSE(grid.SetCell(0, 40));
        EXPECT_FALSE(grid.IsCellSet(c.width, 0u));
        EXPECT_EQ(grid.GetBlockCount(), 1u);
    }
}

TEST(EnvGrid, SettingACellTwiceAllocatesOneBlock) {
    CAEnvGrid grid;
    ASSERT_TRUE(grid.SetSize(100, 100));
    EXPECT_FALSE(grid.IsCellSet(40u, 70u));
    EXPECT_TRUE(grid.SetCell(40, 70));
    EXPECT_FALSE(grid.SetCell(40, 70));
    EXPECT_TRUE(grid.IsCellSet(40u, 70u));
    EXPECT_FALSE(grid.IsCellSet(40u, 71u));
    EXPECT_FALSE(grid.IsCellSet(41u, 70u));
    EXPECT_EQ(grid.GetBlockCount(), 1u);
    EXPECT_EQ(grid.GetSetCellCount(), 1u);
}

TEST(EnvGrid, TheThousandAndFirstBlockStartsASecondPool) {
    CAEnvGrid grid;
    ASSERT_TRUE(grid.SetSize(32 * 1001, 32));
    for (uint32_t b = 0; b < 1000; ++b) ASSERT_TRUE(grid.SetCell(b * 32 + b % 32, b % 32));
    EXPECT_EQ(grid.GetPoolCount(), 1u);
    ASSERT_TRUE(grid.SetCell(1000 * 32, 0));
    EXPECT_EQ(grid.GetPoolCount(), 2u);
    EXPECT_EQ(grid.GetBlockCount(), 1001u);
    // Earlier blocks kept their contents (and, the table holding plain pointers, their addresses).
    for (uint32_t b = 0; b < 1000; ++b) ASSERT_TRUE(grid.IsCellSet(b * 32 + b % 32, b % 32));
    EXPECT_EQ(grid.GetSetCellCount(), 1001u);
}

TEST(EnvGrid, SignedCellsOffTheGridAreIgnored) {
    CAEnvGrid grid;
    ASSERT_TRUE(grid.SetSize(10, 10));
    for (auto [i, j] : {std::pair<int64_t, int64_t>{-1, 0},
                        {0, -1},
                        {10, 0},
                        {0, 10},
                        {-(int64_t{1} << 32), 0},
                        {(int64_t{1} << 32) + 3, 3}}) {
        EXPECT_FALSE(grid.SetCellAt(i, j));
        EXPECT_FALSE(grid.IsCellSetAt(i, j));
    }
    EXPECT_EQ(grid.GetBlockCount(), 0u);
}

TEST(EnvGrid, ClearReturnsAllStorageAndKeepsTheSize) {
    CAEnvGrid grid;
    ASSERT_TRUE(grid.SetSize(3000, 3000));
    for (uint32_t k = 0; k < 3000; k += 7) grid.SetCell(k, 2999 - k);
    ASSERT_GT(grid.GetBlockCount(), 0u);
    grid.Clear();
    EXPECT_EQ(grid.GetBlockCount(), 0u);
    EXPECT_EQ(grid.GetPoolCount(), 0u);
    EXPECT_EQ(grid.GetSetCellCount(), 0u);
    EXPECT_FALSE(grid.IsCellSet(0u, 2999u));
    EXPECT_EQ(grid.GetWidth(), 3000u);
    EXPECT_TRUE(grid.SetCell(0, 2999));
}

TEST(EnvGrid, SizesBeyondTheCapAreRefusedCleanly) {
    struct Case {
        uint32_t width, height;
    };
    for (const Case& c : {Case{CAEnvGrid::kMaxSide + 1, 1}, Case{1, CAEnvGrid::kMaxSide + 1},
                          Case{uint32_t{1} << 22, (uint32_t{1} << 20) + 1}, Case{UINT32_MAX, UINT32_MAX}}) {
        CAEnvGrid grid;
        EXPECT_FALSE(grid.SetSize(c.width, c.height));
        EXPECT_EQ(grid.GetWidth(), 0u);
        EXPECT_EQ(grid.GetHeight(), 0u);
        EXPECT_FALSE(grid.SetCell(0, 0));
    }
}

// Storage follows the drawn blocks, not the frame: a frame of 2^40 cells with a few cells drawn in its far
// corners holds a few blocks, their pages and a directory of 8 bytes per 2048 x 2048 cells.
TEST(EnvGrid, AHugeFrameCostsOnlyItsDrawnBlocks) {
    CAEnvGrid grid;
    const uint32_t side = uint32_t{1} << 20;
    ASSERT_TRUE(grid.SetSize(side, side));
    const SEnvCell cells[] = {{0, 0},
                              {int32_t(side - 1), int32_t(side - 1)},
                              {int32_t(side - 1), 0},
                              {123457, 987653},
                              {123458, 987653}};
    for (const SEnvCell& c : cells) EXPECT_TRUE(grid.SetCell(uint32_t(c.i), uint32_t(c.j)));
    for (const SEnvCell& c : cells) EXPECT_TRUE(grid.IsCellSet(c));
    EXPECT_FALSE(grid.IsCellSetAt(123459, 987653));
    EXPECT_EQ(grid.GetBlockCount(), 4u);
    EXPECT_EQ(grid.GetPageCount(), 4u);
    EXPECT_LT(grid.GetMemoryBytes(), size_t{3} << 20);  // a block table over the frame: 8 GB
    EXPECT_EQ(grid.FindFirstSetInRow({0, 987653}), (SEnvCell{123457, 987653}));
    // Thousands of blocks along a diagonal, across hundreds of pages: every cell stays found.
    for (uint32_t k = 0; k < 5000; ++k) grid.SetCell(k * 200, k * 199);
    for (uint32_t k = 0; k < 5000; ++k) ASSERT_TRUE(grid.IsCellSet(k * 200, k * 199)) << k;
    EXPECT_FALSE(grid.IsCellSet(201, 199));
    EXPECT_EQ(grid.GetSetCellCount(), 5000u + 4u);  // (0, 0) was set already
}

// A frame whose block table fits kFlatTableBytes keeps one flat table; one block more and the blocks are
// found through the directory of pages. Both answer every cell alike: the same cells set along the far
// edges and a diagonal, found again, counted, searched along their rows, cleared.
TEST(EnvGrid, TheFlatTableAndThePagesAnswerAlike) {
    const uint32_t flatBlocks = uint32_t(CAEnvGrid::kFlatTableBytes / sizeof(void*));
    struct Case {
        uint32_t width, height;
        bool flat;
    };
    // One block row: the block columns alone fill the table (width / 32 + 1 of them).
    for (const Case& c : {Case{(flatBlocks - 1) * 32 + 31, 31, true}, Case{flatBlocks * 32, 31, false},
                          Case{8192, 8192, true}, Case{16384, 16384, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        CAEnvGrid grid;
        ASSERT_TRUE(grid.SetSize(c.width, c.height));
        EXPECT_EQ(grid.HasFlatTable(), c.flat);
        std::vector<std::pair<uint32_t, uint32_t>> cells{
            {0, 0}, {c.width - 1, c.height - 1}, {c.width - 1, 0}, {0, c.height - 1}};
        for (uint32_t k = 1; k < 300; ++k) cells.emplace_back(k * 97 % c.width, k * 31 % c.height);
        std::sort(cells.begin(), cells.end());
        cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
        for (const auto& [i, j] : cells) ASSERT_TRUE(grid.SetCell(i, j)) << i << "," << j;
        for (const auto& [i, j] : cells) EXPECT_FALSE(grid.SetCell(i, j)) << i << "," << j;
        for (const auto& [i, j] : cells) EXPECT_TRUE(grid.IsCellSet(i, j)) << i << "," << j;
        EXPECT_FALSE(grid.IsCellSet(1u, 1u));
        EXPECT_FALSE(grid.SetCell(c.width, 0));
        EXPECT_EQ(grid.GetSetCellCount(), cells.size());
        EXPECT_EQ(grid.GetPageCount() == 0, c.flat);
        // Each row's cells in turn, from left to right.
        for (const auto& [i, j] : cells) {
            const auto next = std::find_if(cells.begin(), cells.end(), [&, i = i, j = j](const auto& o) {
                return o.second == j && o.first > i;
            });
            const SEnvCell expected =
                next == cells.end() ? SEnvCell{} : SEnvCell{int32_t(next->first), int32_t(j)};
            EXPECT_EQ(grid.FindFirstSetInRow({int32_t(i) + 1, int32_t(j)}), expected) << i << "," << j;
        }
        grid.Clear();
        EXPECT_EQ(grid.GetBlockCount(), 0u);
        for (const auto& [i, j] : cells) EXPECT_FALSE(grid.IsCellSet(i, j)) << i << "," << j;
        EXPECT_TRUE(grid.SetCell(c.width - 1, c.height - 1));
    }
}

TEST(EnvGrid, ACursorSetsAndAnswersAsSetCell) {
    // A walk of neighbours with jumps, across blocks and pages, off the sides and back, and over cells set
    // before: the cursor's grid and SetCellAt's end up alike, call by call, with the flat table and with the
    // directory of pages (a frame too wide for the table).
    const uint32_t flatBlocks = uint32_t(CAEnvGrid::kFlatTableBytes / sizeof(void*));
    for (const uint32_t width : {2100u, flatBlocks * 32}) {
        SCOPED_TRACE(width);
        CAEnvGrid byCursor, byCell;
        ASSERT_TRUE(byCursor.SetSize(width, 70));
        ASSERT_TRUE(byCell.SetSize(width, 70));
        EXPECT_EQ(byCursor.HasFlatTable(), width == 2100u);
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> step(-1, 1), jump(0, 40);
        std::vector<std::pair<int64_t, int64_t>> cells{{0, 0}, {1, 0}};  // a fresh cursor starts at block 0
        int64_t i = 2030, j = 35;
        for (int k = 0; k < 20000; ++k) {
            if (jump(rng) == 0) i = int64_t(rng() % 2140) - 20, j = int64_t(rng() % 110) - 20;
            i += step(rng), j += step(rng);
            cells.push_back({i, j});
        }
        for (size_t k = 0; k < cells.size(); k += 3) {
            byCursor.SetCellAt(cells[k].first, cells[k].second);
            byCell.SetCellAt(cells[k].first, cells[k].second);
        }
        {
            CAEnvGrid::CCursor cursor(byCursor);
            for (const auto& [ci, cj] : cells) {
                ASSERT_EQ(cursor.SetCellAt(ci, cj), byCell.SetCellAt(ci, cj)) << ci << "," << cj;
            }
        }
        EXPECT_EQ(byCursor.GetSetCellCount(), byCell.GetSetCellCount());
        EXPECT_EQ(byCursor.GetBlockCount(), byCell.GetBlockCount());
        for (uint32_t ci = 0; ci < 2140; ++ci)
            for (uint32_t cj = 0; cj < 70; ++cj)
                ASSERT_EQ(byCursor.IsCellSet(ci, cj), byCell.IsCellSet(ci, cj));
    }
}

TEST(EnvGrid, FindFirstSetInRow) {
    CAEnvGrid grid;
    ASSERT_TRUE(grid.SetSize(200, 50));
    grid.SetCell(5, 3);
    grid.SetCell(150, 3);  // beyond two absent blocks
    grid.SetCell(199, 49);
    struct Case {
        SEnvCell from, expected;
    };
    for (const Case& c :
         {Case{{0, 3}, {5, 3}}, Case{{5, 3}, {5, 3}}, Case{{6, 3}, {150, 3}}, Case{{151, 3}, {-1, -1}},
          Case{{0, 4}, {-1, -1}}, Case{{0, 49}, {199, 49}}, Case{{200, 3}, {-1, -1}}, Case{{-5, 3}, {5, 3}},
          Case{{0, 50}, {-1, -1}}, Case{{0, -1}, {-1, -1}}}) {
        const SEnvCell found = grid.FindFirstSetInRow(c.from);
        EXPECT_EQ(found, c.expected) << c.from.i << "," << c.from.j << " -> " << found.i << "," << found.j;
    }
}

TEST(EnvLakeGrid, FrameRoundsHalfAwayFromZeroAndKeepsAMarginOfTen) {
    struct Case {
        double minX, minY, maxX, maxY, cell;
        int32_t originI, originJ;
        uint32_t width, height;
    };
    const Case cases[] = {
        {0.0, 0.0, 1.0, 2.0, 0.1, 10, 10, 30, 40},
        // -0.5 cells rounds to -1, +0.5 to +1.
        {-0.05, -0.05, 0.05, 0.05, 0.1, 11, 11, 22, 22},
        // -2.4 cells rounds to -2, 2.5 to 3, -2.5 to -3.
        {-2.4, -2.5, 2.5, 2.4, 1.0, 12, 13, 25, 25},
        {-3.0, -7.0, 5.0, 5.0, 1.0, 13, 17, 28, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minX);
        CEnvLakeGrid grid(nullptr, nullptr, CKr2DPoint(c.minX, c.minY), CKr2DPoint(c.maxX, c.maxY), c.cell);
        ASSERT_TRUE(grid.HasFrame());
        EXPECT_EQ(grid.m_originI, c.originI);
        EXPECT_EQ(grid.m_originJ, c.originJ);
        EXPECT_EQ(grid.GetWidth(), c.width);
        EXPECT_EQ(grid.GetHeight(), c.height);
        int32_t i = 0, j = 0;
        ASSERT_TRUE(grid.CellOf(c.minX, c.minY, i, j));
        EXPECT_EQ(i, 10);
        EXPECT_EQ(j, 10);
        EXPECT_EQ(grid.CellX(i), RoundHalfAway(c.minX / c.cell) * c.cell);
    }
}

TEST(EnvLakeGrid, ExtentsThatCannotBeCellsGiveAGridWithoutFrame) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double minX, minY, maxX, maxY, cell;
    };
    const Case cases[] = {
        {"nothing measured", DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, 0.01},
        {"NaN", nan, 0.0, 1.0, 1.0, 0.01},
        {"infinite", 0.0, 0.0, inf, 1.0, 0.01},
        {"huge coordinates", -1e300, 0.0, 1e300, 1.0, 0.01},
        {"beyond a side", 0.0, 0.0, 1.2e7, 0.0, 0.01},
        {"inverted", 1.0, 1.0, 0.0, 0.0, 0.01},
        {"zero cell", 0.0, 0.0, 1.0, 1.0, 0.0},
        {"negative cell", 0.0, 0.0, 1.0, 1.0, -0.1},
        {"NaN cell", 0.0, 0.0, 1.0, 1.0, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEnvLakeGrid grid(nullptr, nullptr, CKr2DPoint(c.minX, c.minY), CKr2DPoint(c.maxX, c.maxY), c.cell);
        EXPECT_FALSE(grid.HasFrame());
        EXPECT_EQ(grid.GetWidth(), 0u);
        EXPECT_FALSE(grid.DrawWorldLine(0.0, 0.0, 1.0, 1.0, true));
        grid.DrawBodyCircle(CKr2DPoint(0.0, 0.0), 0.5);
        EXPECT_EQ(grid.GetSetCellCount(), 0u);
    }
}

TEST(EnvEnvelopeGrid, LakeSeedCellsAreComputedInItsFrame) {
    SEnvLakeRecord atOrigin, offset, farAway;
    atOrigin.seed = CKr2DPoint(0.0, 0.0);
    offset.seed = CKr2DPoint(2.5, -1.4);
    farAway.seed = CKr2DPoint(1e300, 0.0);
    CEnvEnvelopeGrid grid(nullptr, nullptr, CKr2DPoint(-3.0, -7.0), CKr2DPoint(5.0, 5.0),
                          {&atOrigin, &offset, &farAway}, 1.0);
    ASSERT_EQ(grid.m_originI, 13);
    ASSERT_EQ(grid.m_originJ, 17);
    EXPECT_EQ(atOrigin.seedI, 13);
    EXPECT_EQ(atOrigin.seedJ, 17);
    EXPECT_EQ(offset.seedI, 16);
    EXPECT_EQ(offset.seedJ, 16);
    EXPECT_EQ(farAway.seedI, -1);
    EXPECT_EQ(farAway.seedJ, -1);
    EXPECT_EQ(grid.m_lakes.size(), 3u);
}
