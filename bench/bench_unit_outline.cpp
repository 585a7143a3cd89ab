// The outline of a ground-vehicle unit grown by its clearance (PrepareUnitOutline: offset lines, rounded
// corners, sampled as lines) on outlines of 100 to 10,000 lines, against Clipper's polygon offset with round
// joins of the same polygon by the same clearance, in the same run. The time per entity should stay flat
// (the complexity fit reports the total as linear). The area enclosed by each result is reported beside it.
// BM_PrepareUnitOutline_Vs100 grows, in each iteration, the row's outline and the 100-line outline as many
// times as makes the same number of lines (only the calls timed, not the copies of their input); "ratio" is
// the time per entity of the row over that at 100 (flat: near 1). The two answers are compared: the areas
// the grown outlines enclose must agree within 1 %, as they do when every fillet is drawn as the arc it is.
#include <benchmark/benchmark.h>

#include <polyclipping/clipper.hpp>

#include <chrono>
#include <cmath>
#include <vector>

#include "drawing/base/unit_shapes.h"

namespace {

constexpr double kClearance = 0.5;
constexpr double kResolution = 0.05;
constexpr double kClipperScale = 1e6;

// A star-shaped, counter-clockwise outline of n lines about the origin (radius 10 +- 1.5): convex and
// concave corners alike.
std::vector<CKr2DPoint> Outline(int n) {
    std::vector<CKr2DPoint> points;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        const double r = 10.0 + 1.5 * std::sin(7.0 * a);
        points.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    return points;
}

CBlockDescriptor Block(const std::vector<CKr2DPoint>& points) {
    CBlockDescriptor block;
    for (size_t i = 0; i < points.size(); ++i) block.AddLine(points[i], points[(i + 1) % points.size()]);
    return block;
}

double Area(const CBlockDescriptor& lines) {
    double twice = 0.0;
    for (size_t i = 0; i < lines.GetCount(); ++i) {
        const CKr2DPoint a = lines.GetEntity(int(i)).GetStartPoint(),
                         b = lines.GetEntity(int(i)).GetEndPoint();
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2.0;
}

void BM_PrepareUnitOutline(benchmark::State& state) {
    const std::vector<CKr2DPoint> points = Outline(static_cast<int>(state.range(0)));
    const CBlockDescriptor source = Block(points);
    CBlockDescriptor outline;
    for (auto _ : state) {
        outline = source;
        std::vector<CKr2DPoint> references;
        PrepareUnitOutline(outline, references, kClearance, kResolution);
        benchmark::DoNotOptimize(outline.m_entities.data());
    }
    state.SetComplexityN(state.range(0));
    state.counters["area"] = Area(outline);
    state.counters["ns_per_entity"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ClipperOffset(benchmark::State& state) {
    const std::vector<CKr2DPoint> points = Outline(static_cast<int>(state.range(0)));
    ClipperLib::Path path;
    for (const CKr2DPoint& p : points)
        path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.x * kClipperScale)),
                          static_cast<ClipperLib::cInt>(std::llround(p.y * kClipperScale)));
    ClipperLib::Paths result;
    for (auto _ : state) {
        ClipperLib::ClipperOffset offset(2.0, kResolution / 2.0 * kClipperScale);
        offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        result.clear();
        offset.Execute(result, kClearance * kClipperScale);
        benchmark::DoNotOptimize(result.data());
    }
    double area = 0.0;
    for (const ClipperLib::Path& p : result) area += ClipperLib::Area(p);
    state.SetComplexityN(state.range(0));
    state.counters["area"] = std::fabs(area) / (kClipperScale * kClipperScale);
    state.counters["ns_per_entity"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PrepareUnitOutline_Vs100(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const CBlockDescriptor source = Block(Outline(n)), small = Block(Outline(100));
    const int rounds = n / 100;
    using Clock = std::chrono::steady_clock;
    CBlockDescriptor outline, reference;
    double ours = 0.0, bare = 0.0;
    for (auto _ : state) {
        outline = source;
        std::vector<CKr2DPoint> references;
        const Clock::time_point a = Clock::now();
        PrepareUnitOutline(outline, references, kClearance, kResolution);
        const double one = std::chrono::duration<double>(Clock::now() - a).count();
        ours += one;
        for (int r = 0; r < rounds; ++r) {
            reference = small;
            references.clear();
            const Clock::time_point b = Clock::now();
            PrepareUnitOutline(reference, references, kClearance, kResolution);
            bare += std::chrono::duration<double>(Clock::now() - b).count();
        }
        benchmark::DoNotOptimize(outline.m_entities.data());
        benchmark::DoNotOptimize(reference.m_entities.data());
        state.SetIterationTime(one);
    }
    const double area = Area(outline), area100 = Area(reference);
    if (std::fabs(area - area100) > 0.01 * area100)
        state.SkipWithError("the grown outlines enclose other areas");
    const double entities = static_cast<double>(state.iterations()) * n;
    state.counters["per_entity_ns"] = 1e9 * ours / entities;
    state.counters["per_entity_100_ns"] = 1e9 * bare / entities;
    state.counters["ratio"] = ours / bare;
    state.counters["area"] = area;
    state.counters["area_100"] = area100;
}

BENCHMARK(BM_PrepareUnitOutline)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);
BENCHMARK(BM_ClipperOffset)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);
BENCHMARK(BM_PrepareUnitOutline_Vs100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
