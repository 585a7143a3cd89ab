// The envelope's rasterisers against references measured in the same run, on the thread's CPU clock.
//
// BM_ConicWalk_VsMidpointCircle: the circle walk per cell against the classic integer midpoint circle. Whole
// circles about cells of one grid (CAEnvGrid), drawn by the conic walk as the envelope draws arcs
// (CAEnvCircle::Draw, one walk from a ring cell round to the cell behind it) and by the midpoint circle (one
// decision value per column of the first octant, each cell mirrored into all eight octants, each octant
// through a cursor of its own as the walk writes through one), one after the other into the same grid in
// each iteration. The grid holds the circles before the first timed round, so neither side pays for
// allocating blocks. Radii are drawn at random (log-uniform, fixed seed) in a band: 2 to 32 cells (small
// arcs, where the walk's set-up counts) or 32 to 5,000 cells. Both sides give the exact digital circle,
// except where the walk meets its end cell diagonally past a corner cell of a tiny ring, which it leaves
// out; every circle's cells are compared before timing, and cells more than one apart fail the benchmark.
// Counters: walk_ns and midpoint_ns (per cell of the ring), ratio (walk / midpoint; the goal is at most 3),
// cells (of the rings, per round), equal_circles and within_one_circles.
//
// BM_SPathEnvelope_VsDenseBitmap: the envelope of the largest sample airplane (1004) grown by its taxiway
// wing-tip clearance (item 47 drawn as one, as BM_AirplaneEnvelope draws it) along the S-path of 1,000 poses
// at 3 cm cells. In each iteration: the whole envelope (DrawSimulatedItem: the raster sweep on the sparse
// grid, trace, reduction, arc fitting), then the envelope stage's drawing pass of the same body, poses and
// trace points twice, in turns first and second: into a new sparse grid, and through the same placement and
// walks (CEnvLakeGrid::RedirectCells) into a new dense bitmap of the same frame that answers and counts as
// the grid does; each store is made afresh, as each envelope calculation makes its grid. The two stores'
// cells are compared after an untimed first round. Tracing, reduction and fitting read the grid and cannot
// run on the bitmap; the drawing pass is nearly all of the envelope's time (drawing_share). Counters:
// envelope_ms, sparse_ms and dense_ms (the drawing pass), drawing_ratio (sparse / dense), envelope_ratio
// (the envelope / the envelope with its drawing pass on the bitmap instead: envelope - sparse + dense; the
// goal is at most 1.2), drawing_share (sparse / envelope) and cells.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "calc/calc_airplane.h"
#include "drawing/kinds/cad_airplane.h"
#include "geometry/envelope/env_grid.h"
#include "geometry/envelope/env_lake_grid.h"
#include "geometry/envelope/env_memory_guard.h"
#include "geometry/envelope/env_rasterisers.h"
#include "geometry/envelope/turning_envelope.h"
#include "tests/support/bench_sample.h"
#include "tests/support/envelope_shapes.h"
#include "tests/support/peak_memory.h"
#include "tests/support/thread_time.h"

namespace {

constexpr uint32_t kSide = 65536;
constexpr int kCircles = 400;

using Cell = std::pair<int64_t, int64_t>;

struct SCircle {
    int64_t ci = 0, cj = 0;  // centre cell
    int64_t r2 = 0;
};

// The whole number nearest to sqrt(v): the ring's cell on an axis.
int64_t NearestRoot(int64_t v) {
    int64_t n = std::llround(std::sqrt(double(v)));
    // (n - 1/2)^2 <= v < (n + 1/2)^2, in integers.
    while (n > 0 && (2 * n - 1) * (2 * n - 1) > 4 * v) --n;
    while ((2 * n + 1) * (2 * n + 1) <= 4 * v) ++n;
    return n;
}

// The integer midpoint circle x^2 + y^2 = r2: from the top down to the diagonal, the cell of each column
// nearest to the circle (decision value four times the circle at the midpoint below the next column's cell),
// mirrored into the other seven octants.
template <class PlotFn>
void MidpointCircle(int64_t r2, PlotFn&& plot) {
    int64_t x = 0, y = NearestRoot(r2);
    int64_t d = 4 * (x + 1) * (x + 1) + (2 * y - 1) * (2 * y - 1) - 4 * r2;
    while (x <= y) {
        plot(x, y);
        if (d < 0) {
            d += 8 * x + 12;
        } else {
            d += 8 * (x - y) + 20;
            --y;
        }
        ++x;
    }
}

// Each cell of the first octant mirrored into all eight, each octant's cells through a cursor of its own (a
// run of neighbours, as the walk's cells are).
template <class Cells>
void MirrorIntoOctants(Cells* octants, int64_t ci, int64_t cj, int64_t x, int64_t y) {
    octants[0].SetCellAt(ci + x, cj + y), octants[1].SetCellAt(ci - x, cj + y);
    octants[2].SetCellAt(ci + x, cj - y), octants[3].SetCellAt(ci - x, cj - y);
    octants[4].SetCellAt(ci + y, cj + x), octants[5].SetCellAt(ci - y, cj + x);
    octants[6].SetCellAt(ci + y, cj - x), octants[7].SetCellAt(ci - y, cj - x);
}

struct SCellSet {
    std::set<Cell> cells;
    void SetCellAt(int64_t x, int64_t y) { cells.insert({x, y}); }
};

// The walk of the whole ring: from its cell on the positive x axis round to the cell just below it.
void SetUpWholeCircle(CAEnvCircle& circle, const SCircle& c) {
    circle.SetArc(int32_t(c.ci), int32_t(c.cj), c.r2, int32_t(NearestRoot(c.r2)), 0,
                  int32_t(NearestRoot(c.r2 - 1)), -1);
}

// Whether every cell of `a` lies within one column and one row of a cell of `b`.
bool WithinOne(const std::set<Cell>& a, const std::set<Cell>& b) {
    return std::all_of(a.begin(), a.end(), [&b](const Cell& c) {
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                if (b.count({c.first + dx, c.second + dy})) return true;
        return false;
    });
}

struct RecordingCircle : CAEnvCircle {
    std::vector<Cell> cells;
    void Plot(int64_t x, int64_t y) override { cells.push_back({x, y}); }
};

std::vector<SCircle> Circles(double minRadius, double maxRadius) {
    std::mt19937_64 rng(20261214);
    std::uniform_real_distribution<double> logRadius(std::log(minRadius), std::log(maxRadius));
    std::uniform_int_distribution<int64_t> centre(6000, kSide - 6000);
    std::vector<SCircle> circles(kCircles);
    for (SCircle& c : circles) {
        const double r = std::exp(logRadius(rng));
        c.r2 = std::llround(r * r);
        c.ci = centre(rng);
        c.cj = centre(rng);
    }
    return circles;
}

// Each side's round in a function of its own, so that an instruction profile tells them apart.
[[gnu::noinline]] void WalkAll(CAEnvCircle& circle, const std::vector<SCircle>& circles) {
    for (const SCircle& c : circles) {
        SetUpWholeCircle(circle, c);
        circle.Draw();
    }
}

[[gnu::noinline]] void MidpointAll(CAEnvGrid& grid, const std::vector<SCircle>& circles) {
    for (const SCircle& c : circles) {
        CAEnvGrid::CCursor octants[8] = {CAEnvGrid::CCursor(grid), CAEnvGrid::CCursor(grid),
                                         CAEnvGrid::CCursor(grid), CAEnvGrid::CCursor(grid),
                                         CAEnvGrid::CCursor(grid), CAEnvGrid::CCursor(grid),
                                         CAEnvGrid::CCursor(grid), CAEnvGrid::CCursor(grid)};
        const int64_t ci = c.ci, cj = c.cj;
        MidpointCircle(
            c.r2, [&octants, ci, cj](int64_t x, int64_t y) { MirrorIntoOctants(octants, ci, cj, x, y); });
    }
}

// 0: radii of 2 to 32 cells, 1: 32 to 5,000 cells.
void BM_ConicWalk_VsMidpointCircle(benchmark::State& state) {
    const std::vector<SCircle> circles = state.range(0) == 0 ? Circles(2.0, 32.0) : Circles(32.0, 5000.0);
    CAEnvGrid grid;
    if (!grid.SetSize(kSide, kSide)) {
        state.SkipWithError("no grid");
        return;
    }

    // Both sides' cells, circle by circle, compared as sets; and the ring's cell count.
    uint64_t ringCells = 0;
    int equalCircles = 0, nearCircles = 0;
    for (const SCircle& c : circles) {
        RecordingCircle walk;
        SetUpWholeCircle(walk, c);
        walk.Walk();
        const std::set<Cell> walked(walk.cells.begin(), walk.cells.end());
        SCellSet octants[8];
        MidpointCircle(c.r2, [&octants](int64_t x, int64_t y) { MirrorIntoOctants(octants, 0, 0, x, y); });
        std::set<Cell> midpoint;
        for (const SCellSet& o : octants) midpoint.insert(o.cells.begin(), o.cells.end());
        ringCells += midpoint.size();
        if (walked == midpoint) {
            ++equalCircles;
        } else if (WithinOne(walked, midpoint) && WithinOne(midpoint, walked)) {
            ++nearCircles;
        } else {
            state.SkipWithError("the walk and the midpoint circle gave cells more than one apart");
            return;
        }
    }

    CAEnvCircle circle(&grid);
    const auto walkAll = [&] { WalkAll(circle, circles); };
    const auto midpointAll = [&] { MidpointAll(grid, circles); };
    walkAll();  // untimed: the grid's blocks are allocated here
    midpointAll();
    const uint64_t drawn = grid.GetSetCellCount();

    double walkSeconds = 0.0, midpointSeconds = 0.0;
    for (auto _ : state) {
        const double a = ThreadSeconds();
        walkAll();
        const double b = ThreadSeconds();
        midpointAll();
        const double c = ThreadSeconds();
        walkSeconds += b - a;
        midpointSeconds += c - b;
    }
    if (grid.GetSetCellCount() != drawn) state.SkipWithError("a timed round set cells the first had not");
    const double n = double(state.iterations()) * double(ringCells);
    state.counters["walk_ns"] = 1e9 * walkSeconds / n;
    state.counters["midpoint_ns"] = 1e9 * midpointSeconds / n;
    state.counters["ratio"] = walkSeconds / midpointSeconds;
    state.counters["cells"] = double(ringCells);
    state.counters["equal_circles"] = equalCircles;
    state.counters["within_one_circles"] = nearCircles;
}

// The same cells as a plain bitmap over the grid's frame, one bit per cell, row by row. It answers and counts
// as the grid does (true for a cell that was clear), without a branch on the old bit, as the grid's cursor.
class CDenseBitmap {
public:
    CDenseBitmap(uint32_t width, uint32_t height)
        : m_width(width), m_height(height), m_bits((uint64_t(width) * height + 63) / 64, 0) {}
    bool SetCellAt(int64_t i, int64_t j) {
        if (uint64_t(i) >= m_width || uint64_t(j) >= m_height) return false;
        const uint64_t bit = uint64_t(j) * m_width + uint64_t(i);
        uint64_t& word = m_bits[bit >> 6];
        const uint64_t mask = uint64_t{1} << (bit & 63);
        const bool fresh = (word & mask) == 0;
        word |= mask;
        m_setCells += fresh;
        return fresh;
    }
    bool IsCellSet(uint32_t i, uint32_t j) const {
        const uint64_t bit = uint64_t(j) * m_width + i;
        return (m_bits[bit >> 6] >> (bit & 63)) & 1u;
    }
    uint64_t GetSetCellCount() const { return m_setCells; }

private:
    uint64_t m_width, m_height;
    std::vector<uint64_t> m_bits;
    uint64_t m_setCells = 0;
};

// Takes the rasterisers of a grid's drawing routines and walks them into the bitmap instead. The routines set
// up only the grid's own rasterisers, so the address tells the kind.
class CBitmapStore : public IEnvCellStore {
public:
    CBitmapStore(CEnvLakeGrid& grid, CDenseBitmap& bitmap) : m_grid(grid), m_bitmap(bitmap) {}
    void Draw(CAEnvCurve& curve) override {
        if (&curve == &m_grid.m_line) {
            m_grid.m_line.DrawInto(m_bitmap);
        } else if (&curve == &m_grid.m_circle) {
            m_grid.m_circle.DrawInto(m_bitmap);
        } else if (&curve == &m_grid.m_ellipse) {
            m_grid.m_ellipse.DrawInto(m_bitmap);
        } else if (&curve == &m_grid.m_lakeLine) {
            m_grid.m_lakeLine.DrawInto(m_bitmap);
        } else if (&curve == &m_grid.m_lakeCircle) {
            m_grid.m_lakeCircle.DrawInto(m_bitmap);
        } else {
            unknown = true;
        }
    }
    bool unknown = false;

private:
    CEnvLakeGrid& m_grid;
    CDenseBitmap& m_bitmap;
};

constexpr unsigned kLargest = 1004;

std::shared_ptr<const CQODefDataAirplane> LargestSample() {
    static const std::shared_ptr<const CQODefDataAirplane> data = [] {
        return OpenSampleAirplane(HANGREL_SAMPLE_DESCRIPTION, "hangrel_bench_rasterisers.hgr3obj", kLargest);
    }();
    return data;
}

// The envelope stage's drawing pass over one entry: every pose's body and the trace paths to the next pose.
void DrawPass(CEnvLakeGrid& grid, const SEnvStageEntry& entry) {
    for (size_t k = 0; k < entry.poses->size(); ++k) {
        grid.SetPose((*entry.poses)[k]);
        grid.DrawBodyEntities(*entry.body, false);
        grid.DrawTracePaths(entry, k, false);
    }
}

[[gnu::noinline]] std::unique_ptr<CEnvLakeGrid> SparsePass(const std::vector<SEnvStageEntry>& entries,
                                                           const CKr2DPoint& min, const CKr2DPoint& max,
                                                           double cell) {
    auto grid = std::make_unique<CEnvLakeGrid>(&entries, nullptr, min, max, cell);
    DrawPass(*grid, entries[0]);
    return grid;
}

[[gnu::noinline]] std::unique_ptr<CDenseBitmap> DensePass(const std::vector<SEnvStageEntry>& entries,
                                                          CEnvLakeGrid& frame, bool& unknown) {
    auto bitmap = std::make_unique<CDenseBitmap>(frame.GetWidth(), frame.GetHeight());
    CBitmapStore store(frame, *bitmap);
    frame.RedirectCells(&store);
    DrawPass(frame, entries[0]);
    frame.RedirectCells(nullptr);
    unknown = unknown || store.unknown;
    return bitmap;
}

void BM_SPathEnvelope_VsDenseBitmap(benchmark::State& state) {
    constexpr int kPoses = 1000;
    constexpr double kCell = 0.03, kRadius = 30.0;
    const std::shared_ptr<const CQODefDataAirplane> data = LargestSample();
    if (!data) {
        state.SkipWithError("the sample airplane did not open");
        return;
    }
    CQODefCalcAirplane calc(*data, 1);
    CQODefCadAirplane cad(calc);
    const CQODefDwoUserData entry = WingTipEnvelopeEntry(calc, kCell);
    const STrackSet tracks = HalfCircleOrSPath(true, kPoses, kRadius);

    // The unit's body, poses and trace points as the envelope collects them.
    SEnvelopeShape shape;
    IVek5EnvelopeCallb& vehicle = cad;
    if (!vehicle.GetUnitShape(0, &entry, tracks, shape) || shape.body.m_entities.empty()) {
        state.SkipWithError("no envelope shape");
        return;
    }
    std::vector<SEnvPose> poses;
    for (const STrackPose& p : tracks.units.at(0)) poses.push_back({p.x, p.y, p.heading});
    std::vector<std::pair<double, double>> tracePoints;
    for (const CKr2DPoint& p : shape.tracePoints) tracePoints.emplace_back(p.x, p.y);
    const std::vector<SEnvStageEntry> entries{{&poses, &shape.body, &tracePoints}};
    CKr2DPoint min, max;
    ComputeSweptExtents(entries, {}, min, max);
    const double cell = shape.envelopeCellSize;
    // The frame of both sides; the dense side's cells go through it to a bitmap of the same size.
    CEnvLakeGrid frame(&entries, nullptr, min, max, cell);
    if (!frame.HasFrame()) {
        state.SkipWithError("no frame for the swept extents");
        return;
    }
    // Each pass starts from a store of its own, as each envelope calculation makes its grid.
    bool unknown = false;
    const auto sparsePass = [&] { return SparsePass(entries, min, max, cell); };
    const auto densePass = [&] { return DensePass(entries, frame, unknown); };

    CPeakEnvMemory memory;
    SetEnvMemoryStatus(&memory);
    const auto envelope = [&] {
        CAreaItemList areas;
        return cad.DrawSimulatedItem(tracks, &entry, areas) && areas.size() == 1;
    };
    // One untimed round of each, whose cells are compared: the sparse grid's set cells are the bitmap's.
    bool drawn = envelope();
    const std::unique_ptr<CEnvLakeGrid> sparse = sparsePass();
    const std::unique_ptr<CDenseBitmap> bitmap = densePass();
    const uint64_t cells = bitmap->GetSetCellCount();
    bool same = !unknown && cells == sparse->GetSetCellCount() && frame.GetSetCellCount() == 0;
    for (uint32_t i = 0; same && i < sparse->GetWidth(); ++i) {
        for (uint32_t j = 0; same && j < sparse->GetHeight(); ++j)
            same = sparse->IsCellSet(i, j) == bitmap->IsCellSet(i, j);
    }
    if (!drawn || !same) {
        SetEnvMemoryStatus(nullptr);
        state.SkipWithError(!drawn ? "no envelope" : "the grid and the bitmap hold different cells");
        return;
    }

    double envelopeSeconds = 0.0, sparseSeconds = 0.0, denseSeconds = 0.0;
    bool sameCounts = true;
    bool sparseFirst = true;
    for (auto _ : state) {
        const double a = ThreadSeconds();
        drawn = envelope() && drawn;
        const double b = ThreadSeconds();
        std::unique_ptr<CEnvLakeGrid> s;
        std::unique_ptr<CDenseBitmap> d;
        if (sparseFirst) s = sparsePass();
        const double c = ThreadSeconds();
        d = densePass();
        const double e = ThreadSeconds();
        if (!sparseFirst) s = sparsePass();
        const double f = ThreadSeconds();
        envelopeSeconds += b - a;
        sparseSeconds += sparseFirst ? c - b : f - e;
        denseSeconds += e - c;
        sparseFirst = !sparseFirst;
        sameCounts = sameCounts && s->GetSetCellCount() == cells && d->GetSetCellCount() == cells;
    }
    SetEnvMemoryStatus(nullptr);
    if (!drawn || !sameCounts || unknown) state.SkipWithError("a timed round drew differently");
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["envelope_ms"] = 1e3 * envelopeSeconds / n;
    state.counters["sparse_ms"] = 1e3 * sparseSeconds / n;
    state.counters["dense_ms"] = 1e3 * denseSeconds / n;
    state.counters["drawing_ratio"] = sparseSeconds / denseSeconds;
    state.counters["envelope_ratio"] = envelopeSeconds / (envelopeSeconds - sparseSeconds + denseSeconds);
    state.counters["drawing_share"] = sparseSeconds / envelopeSeconds;
    state.counters["cells"] = double(cells);
}

}  // namespace

BENCHMARK(BM_ConicWalk_VsMidpointCircle)->ArgName("large")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SPathEnvelope_VsDenseBitmap)->Unit(benchmark::kMillisecond);
