// Turning envelopes and swept-path grids of the airplane drawing.
//
// BM_AirplaneEnvelope: the envelope of the largest sample airplane (1004) grown by its taxiway wing-tip
// clearance (attribute 47 drawn as one: the whole outline swept pose by pose), through a 180-degree turn
// and an S-path (a quarter turn to the left, then one to the right) of 30 m radius, with 100, 1,000 and
// 5,000 poses at cell sizes 0.03, 0.05 and 0.1 m. Counters: grid_peak_MB (the most storage the raster grid
// held), us_per_pose (time / poses: it stays flat while the time grows linearly with the poses) and
// vertices. No library offers the same sweep to compare with; the figures stand on their own.
//
// BM_GridPointPath: SGridPointPath taking 10^3 and 10^4 points (AddPoint, Flush, RemoveLoops) of a wavy
// line without loops and of a curled line that loops every 25 points. Counters: result_points and
// ns_per_point.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "calc/calc_airplane.h"
#include "calc/lower_layers.h"
#include "drawing/kinds/cad_airplane.h"
#include "drawing/kinds/grid_point_path.h"
#include "geometry/envelope/env_memory_guard.h"
#include "library/object_caches.h"
#include "library/object_library_reader.h"
#include "tests/support/bench_sample.h"
#include "tests/support/envelope_shapes.h"
#include "tests/support/peak_memory.h"
#include "tools/sample_library.h"

namespace {

constexpr unsigned kLargest = 1004;
constexpr double kRadius = 30.0;

std::shared_ptr<const CQODefDataAirplane> LargestSample() {
    static const std::shared_ptr<const CQODefDataAirplane> data = [] {
        return OpenSampleAirplane(HANGREL_SAMPLE_DESCRIPTION, "hangrel_bench_airplane_envelope.hgr3obj",
                                  kLargest);
    }();
    return data;
}

void BM_AirplaneEnvelope(benchmark::State& state) {
    const bool sPath = state.range(0) != 0;
    const int poses = int(state.range(1));
    const double cell = double(state.range(2)) / 100.0;
    const std::shared_ptr<const CQODefDataAirplane> data = LargestSample();
    CQODefCalcAirplane calc(*data, 1);
    CQODefCadAirplane cad(calc);
    const CQODefDwoUserData entry = WingTipEnvelopeEntry(calc, cell);
    const STrackSet tracks = HalfCircleOrSPath(sPath, poses, kRadius);
    CPeakEnvMemory memory;
    SetEnvMemoryStatus(&memory);
    std::size_t vertices = 0;
    bool drawn = true;
    for (auto _ : state) {
        CAreaItemList areas;
        drawn = cad.DrawSimulatedItem(tracks, &entry, areas) && areas.size() == 1;
        vertices = drawn ? areas.front()->m_outline.m_vertices.size() : 0;
        benchmark::DoNotOptimize(areas);
    }
    SetEnvMemoryStatus(nullptr);
    if (!drawn) state.SkipWithError("no envelope");
    state.counters["grid_peak_MB"] = double(memory.peak) / 1e6;
    state.counters["us_per_pose"] = benchmark::Counter(
        double(poses) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_AirplaneEnvelope)
    ->ArgNames({"s_path", "poses", "cell_cm"})
    ->ArgsProduct({{0, 1}, {100, 1000, 5000}, {3, 5, 10}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A wavy line (no loops) or a curled one (a loop every 25 points), 0.2 m between points.
std::vector<CKr2DPoint> TracedPoints(int count, bool loops) {
    std::vector<CKr2DPoint> points;
    for (int k = 0; k < count; ++k) {
        const double t = 2.0 * M_PI * k / 25.0;
        if (loops) points.emplace_back(0.8 * t - 2.0 * std::sin(t), -2.0 * std::cos(t));
        else points.emplace_back(0.2 * k, 0.5 * std::sin(t / 8.0));
    }
    return points;
}

void BM_GridPointPath(benchmark::State& state) {
    const int count = int(state.range(0));
    const bool loops = state.range(1) != 0;
    const std::vector<CKr2DPoint> points = TracedPoints(count, loops);
    std::size_t kept = 0;
    for (auto _ : state) {
        SGridPointPath path(0.05);
        for (const CKr2DPoint& p : points)
            if (!path.AddPoint(0, p.x, p.y)) state.SkipWithError("point refused");
        path.Flush();
        path.RemoveLoops();
        kept = path.result.size();
        benchmark::DoNotOptimize(path.result);
    }
    state.counters["result_points"] = double(kept);
    state.counters["ns_per_point"] = benchmark::Counter(
        double(count) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GridPointPath)->ArgNames({"points", "loops"})->ArgsProduct({{1000, 10000}, {0, 1}});

}  // namespace
