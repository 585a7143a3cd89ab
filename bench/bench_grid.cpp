// The sparse envelope grid against the one flat table of 32 x 32 blocks over the whole frame (one division
// by 32 per axis, one table lookup and one bit operation; blocks from pools of 1000) and against a dense
// bitmap (std::vector<uint64_t>, one bit per cell, row-major) of the same frame: SetCell per call
// (sequential along a row, scattered, repeated on set cells), storage per covered cell of a swept outline,
// storage per drawn cell as an S-shaped track grows from 50 m to 1.5 km, and the outline trace per boundary
// cell. BM_SetCell_VsFlatBlockTable and BM_SetCell_VsDenseBitmap run both sides in each iteration, one after
// the other on the same cells, compare every answer, and give "ratio" = sparse / reference (goal for the
// scattered cells against the flat block table: within 1.3); both sides start each iteration empty, as a new
// envelope round does. The stand's grid keeps one flat table itself; a frame beyond kFlatTableBytes goes
// through the directory of pages, shown against the flat table of its own frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

#include "geometry/envelope/env_grid.h"
#include "geometry/envelope/env_lake_grid.h"
#include "geometry/envelope/env_trace.h"
#include "tests/support/envelope_shapes.h"
#include "tests/support/thread_time.h"

namespace {

// A wide-body aircraft's stand at 1 cm cells: 82 m x 82 m.
constexpr uint32_t kSide = 8192;

// The reference: the same test-and-set on a plain bitmap.
class DenseBitmap {
public:
    DenseBitmap(uint32_t width, uint32_t height)
        : m_width(width), m_height(height), m_bits((uint64_t(width) * height + 63) / 64, 0) {}
    bool SetCell(uint32_t i, uint32_t j) {
        if (i >= m_width || j >= m_height) return false;
        const uint64_t bit = uint64_t(j) * m_width + i;
        uint64_t& word = m_bits[bit >> 6];
        const uint64_t mask = uint64_t{1} << (bit & 63);
        if (word & mask) return false;
        word |= mask;
        return true;
    }
    void Clear() { std::fill(m_bits.begin(), m_bits.end(), 0); }
    size_t Bytes() const { return m_bits.size() * sizeof(uint64_t); }

private:
    uint32_t m_width, m_height;
    std::vector<uint64_t> m_bits;
};

// The reference: the flat block table, a pointer per 32 x 32 block of the frame, entry (i / 32) x block rows
// + (j / 32), blocks zeroed as they are handed out of pools of 1000 that never move.
class FlatBlockTable {
public:
    FlatBlockTable(uint32_t width, uint32_t height)
        : m_width(width), m_height(height), m_blockRows(height / 32 + 1),
          m_table(size_t(width / 32 + 1) * m_blockRows, nullptr) {
        m_pools.reserve(100);
    }
    bool SetCell(uint32_t i, uint32_t j) {
        if (i >= m_width || j >= m_height) return false;
        Block*& block = m_table[size_t(i >> 5) * m_blockRows + (j >> 5)];
        if (!block) block = NewBlock();
        uint32_t& word = (*block)[i & 31];
        const uint32_t mask = uint32_t{1} << (j & 31);
        if (word & mask) return false;
        word |= mask;
        return true;
    }
    void Clear() {
        std::fill(m_table.begin(), m_table.end(), nullptr);
        m_pools.clear();
        m_lastPoolUsed = 0;
    }

private:
    using Block = std::array<uint32_t, 32>;
    static constexpr uint32_t kBlocksPerPool = 1000;
    Block* NewBlock() {
        if (m_pools.empty() || m_lastPoolUsed == kBlocksPerPool) {
            m_pools.push_back(std::make_unique_for_overwrite<Block[]>(kBlocksPerPool));
            m_lastPoolUsed = 0;
        }
        Block* block = &m_pools.back()[m_lastPoolUsed++];
        block->fill(0);
        return block;
    }
    uint32_t m_width, m_height, m_blockRows;
    std::vector<Block*> m_table;
    std::vector<std::unique_ptr<Block[]>> m_pools;
    uint32_t m_lastPoolUsed = 0;
};

struct Cell {
    uint32_t i, j;
};

std::vector<Cell> SequentialCells() {  // 256 whole rows, left to right
    std::vector<Cell> cells;
    for (uint32_t j = 4000; j < 4256; ++j)
        for (uint32_t i = 0; i < kSide; ++i) cells.push_back({i, j});
    return cells;
}

std::vector<Cell> ScatteredCells(uint32_t side = kSide) {
    std::mt19937 rng(12345);
    std::uniform_int_distribution<uint32_t> pick(0, side - 1);
    std::vector<Cell> cells(1 << 21);
    for (Cell& c : cells) c = {pick(rng), pick(rng)};
    return cells;
}

std::vector<Cell> RepeatedCells() {  // one small patch, set again and again
    std::vector<Cell> cells;
    for (int pass = 0; pass < 32; ++pass)
        for (uint32_t j = 100; j < 356; ++j)
            for (uint32_t i = 100; i < 356; ++i) cells.push_back({i, j});
    return cells;
}

template <class Grid>
void Run(benchmark::State& state, Grid& grid, const std::vector<Cell>& cells, bool clearEachTime) {
    for (auto _ : state) {
        if (clearEachTime) {
            state.PauseTiming();
            grid.Clear();
            state.ResumeTiming();
        }
        uint64_t fresh = 0;
        for (const Cell& c : cells) fresh += grid.SetCell(c.i, c.j);
        benchmark::DoNotOptimize(fresh);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(cells.size()));
}

void BM_SetCell_Sequential_Sparse(benchmark::State& state) {
    CAEnvGrid grid;
    grid.SetSize(kSide, kSide);
    Run(state, grid, SequentialCells(), true);
}
void BM_SetCell_Sequential_DenseBitmap(benchmark::State& state) {
    DenseBitmap grid(kSide, kSide);
    Run(state, grid, SequentialCells(), true);
}
void BM_SetCell_Scattered_Sparse(benchmark::State& state) {
    CAEnvGrid grid;
    grid.SetSize(kSide, kSide);
    Run(state, grid, ScatteredCells(), true);
}
void BM_SetCell_Scattered_DenseBitmap(benchmark::State& state) {
    DenseBitmap grid(kSide, kSide);
    Run(state, grid, ScatteredCells(), true);
}
void BM_SetCell_Repeated_Sparse(benchmark::State& state) {
    CAEnvGrid grid;
    grid.SetSize(kSide, kSide);
    Run(state, grid, RepeatedCells(), false);
}
void BM_SetCell_Repeated_DenseBitmap(benchmark::State& state) {
    DenseBitmap grid(kSide, kSide);
    Run(state, grid, RepeatedCells(), false);
}

// This thread's processor time (page faults included): the machine is shared, and wall time would count
// the other programs' turns.
// 0: sequential, 1: scattered, 2: repeated cells on the stand; 3: scattered cells on a frame twice as wide
// and high (164 m at 1 cm), whose block table exceeds the grid's flat table, so the grid finds its blocks
// through its directory of pages. Answers are compared call by call through a hash of the positions
// answered true.
template <class Reference>
void SetCellAgainst(benchmark::State& state) {
    const uint32_t side = state.range(0) == 3 ? 2 * kSide : kSide;
    const std::vector<Cell> cells = state.range(0) == 0   ? SequentialCells()
                                    : state.range(0) == 1 ? ScatteredCells()
                                    : state.range(0) == 2 ? RepeatedCells()
                                                          : ScatteredCells(side);
    CAEnvGrid sparse;
    sparse.SetSize(side, side);
    if (sparse.HasFlatTable() != (state.range(0) != 3)) return state.SkipWithError("not the table asked for");
    Reference reference(side, side);
    // One untimed round of each: the bitmap's memory was touched when it was zeroed, the grids' is on their
    // first drawing, and neither side should pay the system's first-touch page faults in the figures.
    for (const Cell& c : cells) {
        sparse.SetCell(c.i, c.j);
        reference.SetCell(c.i, c.j);
    }
    double sparseSeconds = 0.0, referenceSeconds = 0.0;
    for (auto _ : state) {
        sparse.Clear();
        reference.Clear();
        uint64_t sparseHash = 0, referenceHash = 0;
        const double a = ThreadSeconds();
        for (size_t k = 0; k < cells.size(); ++k)
            sparseHash += sparse.SetCell(cells[k].i, cells[k].j) ? k : 0;
        const double b = ThreadSeconds();
        for (size_t k = 0; k < cells.size(); ++k)
            referenceHash += reference.SetCell(cells[k].i, cells[k].j) ? k : 0;
        const double c = ThreadSeconds();
        if (sparseHash != referenceHash) return state.SkipWithError("the grids answered differently");
        sparseSeconds += b - a;
        referenceSeconds += c - b;
        state.SetIterationTime(b - a);
    }
    const double n = double(state.iterations()) * double(cells.size());
    state.counters["sparse_ns"] = 1e9 * sparseSeconds / n;
    state.counters["reference_ns"] = 1e9 * referenceSeconds / n;
    state.counters["ratio"] = sparseSeconds / referenceSeconds;
}

void BM_SetCell_VsFlatBlockTable(benchmark::State& state) { SetCellAgainst<FlatBlockTable>(state); }
void BM_SetCell_VsDenseBitmap(benchmark::State& state) { SetCellAgainst<DenseBitmap>(state); }

// Storage of a swept outline: a 60 m x 8 m box with a nose arc, drawn at 400 poses along a turn of 35 m
// radius, as the envelope stage draws it. The dense bitmap's size is fixed by the frame.
void BM_StoragePerCoveredCell_SweptOutline(benchmark::State& state) {
    double sparseBytesPerCell = 0.0, denseBytesPerCell = 0.0;
    for (auto _ : state) {
        CEnvLakeGrid grid(nullptr, nullptr, CKr2DPoint(-41.0, -41.0), CKr2DPoint(41.0, 41.0), 0.01);
        for (int k = 0; k < 400; ++k) {
            const double a = 1.5 * std::acos(-1.0) * k / 400.0;
            grid.SetPose(SEnvPose{35.0 * std::cos(a), 35.0 * std::sin(a), a + std::acos(-1.0) / 2});
            grid.DrawBodyLine(-30.0, -4.0, 26.0, -4.0, false);
            grid.DrawBodyLine(-30.0, 4.0, 26.0, 4.0, false);
            grid.DrawBodyLine(-30.0, -4.0, -30.0, 4.0, false);
            grid.DrawBodyArc(CKr2DPoint(26.0, -4.0), CKr2DPoint(26.0, 4.0), CKr2DPoint(26.0, 0.0), false);
        }
        const double covered = double(grid.GetSetCellCount());
        sparseBytesPerCell = double(grid.GetMemoryBytes()) / covered;
        denseBytesPerCell = double(DenseBitmap(grid.GetWidth(), grid.GetHeight()).Bytes()) / covered;
        state.counters["covered_cells"] = covered;
    }
    state.counters["bytes_per_cell_sparse"] = sparseBytesPerCell;
    state.counters["bytes_per_cell_dense"] = denseBytesPerCell;
    state.counters["dense_over_sparse"] = denseBytesPerCell / sparseBytesPerCell;
}

// Storage per drawn cell of a 6 m x 2.5 m body drawn along an S-shaped track of the given length at 1 cm
// cells, poses 0.05 m apart. The frame grows with the square of the length, the drawn cells with the length:
// the figure stays flat when storage follows the drawn cells. The reference, block_table_bytes_per_cell, is
// what a block table over the whole frame (8 bytes per 32 x 32 cells) costs per drawn cell on its own.
void BM_StoragePerDrawnCell_SPath(benchmark::State& state) {
    const double length = double(state.range(0));
    const std::vector<SEnvPose> poses = SPathPoses(length, 0.05);
    CBlockDescriptor body = MakeRectangleBody(-1.5, -1.25, 4.5, 1.25);
    const std::vector<SEnvStageEntry> entries{{&poses, &body, nullptr}};
    double bytesPerCell = 0.0, tablePerCell = 0.0, drawn = 0.0;
    for (auto _ : state) {
        CKr2DPoint min, max;
        ComputeSweptExtents(entries, {}, min, max);
        CEnvLakeGrid grid(&entries, nullptr, min, max, 0.01);
        if (!grid.HasFrame()) {
            state.SkipWithError("no frame");
            return;
        }
        for (const SEnvPose& pose : poses) {
            grid.SetPose(pose);
            for (const CCadEntity& entity : body.m_entities) grid.DrawLineEntity(entity, false);
        }
        drawn = double(grid.GetSetCellCount());
        bytesPerCell = double(grid.GetMemoryBytes()) / drawn;
        tablePerCell = 8.0 * double(grid.GetBlockColumns()) * double(grid.GetBlockRows()) / drawn;
    }
    state.counters["drawn_cells"] = drawn;
    state.counters["bytes_per_cell"] = bytesPerCell;
    state.counters["block_table_bytes_per_cell"] = tablePerCell;
}

// Trace of a filled disc's outline; items are boundary cells, so the rate shows whether time grows with the
// boundary's length alone.
void BM_TraceOutline_Disc(benchmark::State& state) {
    const int r = int(state.range(0));
    CAEnvGrid grid;
    grid.SetSize(uint32_t(2 * r + 40), uint32_t(2 * r + 40));
    const int c = r + 20;
    for (int j = -r; j <= r; ++j) {
        const int half = int(std::sqrt(double(r) * r - double(j) * j));
        for (int i = -half; i <= half; ++i) grid.SetCell(uint32_t(c + i), uint32_t(c + j));
    }
    const SEnvCell start = grid.FindFirstSetInRow({0, c});
    std::vector<SEnvCell> cells;
    for (auto _ : state) {
        cells.clear();
        TraceOutline(start, cells, grid);
        benchmark::DoNotOptimize(cells.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(cells.size()));
    state.counters["boundary_cells"] = double(cells.size());
}

}  // namespace

BENCHMARK(BM_SetCell_Sequential_Sparse);
BENCHMARK(BM_SetCell_Sequential_DenseBitmap);
BENCHMARK(BM_SetCell_Scattered_Sparse);
BENCHMARK(BM_SetCell_Scattered_DenseBitmap);
BENCHMARK(BM_SetCell_Repeated_Sparse);
BENCHMARK(BM_SetCell_Repeated_DenseBitmap);
BENCHMARK(BM_SetCell_VsFlatBlockTable)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetCell_VsDenseBitmap)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoragePerCoveredCell_SweptOutline)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StoragePerDrawnCell_SPath)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Arg(800)
    ->Arg(1500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_TraceOutline_Disc)->Arg(64)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);
