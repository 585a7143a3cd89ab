// The stand clearance contour (DrawStandClearance: the half outline grown by the side clearance, traced on a
// raster of 0.01 m, cut square at nose and tail, mirrored and closed) of the largest sample airplane (1004),
// against Clipper's polygon offset with round joins (arc tolerance half a cell) of the same half outline,
// closed along the centre line, by the same clearance, in the same run. Counters: time_ratio (contour time
// / offset time, both on the thread's CPU clock), time_aim_met (1 when time_ratio is at most the aim of 2; it
// is not: the raster contour runs some hundreds of times the offset, see docs/drawing.md), faults (the
// contour's page faults, which on a virtual machine cost much of its time), grid_peak_MB (the most storage
// the raster held), estimate_MB (what the contour asked the memory guard for beforehand), max_gap_cells (the
// largest distance between the two contours where the contour follows the grown outline, both ways, in
// cells), gap_goal_met (1 when max_gap_cells is at most the goal of 2) and vertices.
#include <benchmark/benchmark.h>

#include <polyclipping/clipper.hpp>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "calc/calc_airplane.h"
#include "calc/lower_layers.h"
#include "drawing/kinds/cad_airplane.h"
#include "geometry/envelope/env_memory_guard.h"
#include "library/object_caches.h"
#include "library/object_library_reader.h"
#include "objmodel/regulations.h"
#include "tests/support/bench_sample.h"
#include "tools/sample_library.h"

namespace {

constexpr unsigned kLargest = 1004;
constexpr double kCell = 0.01;
constexpr double kScale = 1e6;  // Clipper's integer units per metre
constexpr double kFrontLevel = 4.0;
constexpr double kTimeAim = 2.0;  // contour time over offset time
constexpr double kGapGoal = 2.0;  // cells

// The largest grid storage reported to the memory guard, per calculation started.
class CPeakMemory : public IEnvMemoryStatus {
public:
    void Start() override { peaks.push_back(0); }
    uint64_t FreePhysical(uint64_t gridBytes) override { return Note(gridBytes); }
    uint64_t FreeAddressSpace(uint64_t gridBytes) override { return Note(gridBytes); }
    std::vector<uint64_t> peaks;

private:
    uint64_t Note(uint64_t gridBytes) {
        if (!peaks.empty()) peaks.back() = std::max(peaks.back(), gridBytes);
        return uint64_t{1} << 40;
    }
};

std::shared_ptr<const CQODefDataAirplane> LargestSample() {
    static const std::shared_ptr<const CQODefDataAirplane> data = [] {
        return OpenSampleAirplane(HANGREL_SAMPLE_DESCRIPTION, "hangrel_bench_stand_clearance.hgr3obj",
                                  kLargest);
    }();
    return data;
}

using CSegments = std::vector<std::pair<CKr2DPoint, CKr2DPoint>>;

double DistanceToSegments(const CKr2DPoint& p, const CSegments& segments) {
    double best = std::numeric_limits<double>::max();
    for (const auto& [a, b] : segments) {
        const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
        const double t =
            length2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
    }
    return best;
}

CSegments Ring(const std::vector<CKr2DPoint>& points) {
    CSegments segments;
    for (size_t i = 0; i < points.size(); ++i)
        segments.emplace_back(points[i], points[(i + 1) % points.size()]);
    return segments;
}

// The half outline closed along the centre line, in Clipper's units.
ClipperLib::Path HalfOutlinePath(CQODefCadAirplane& cad) {
    bool found = false;
    CBlockDescriptor lines;
    cad.GetPartBlock(7, 5, found).CopyAsLinesTo(lines, kCell / 10.0);
    ClipperLib::Path path;
    const auto add = [&path](const CKr2DPoint& p) {
        path.emplace_back(ClipperLib::cInt(std::llround(p.x * kScale)),
                          ClipperLib::cInt(std::llround(p.y * kScale)));
    };
    for (const CCadEntity& e : lines.m_entities) add(e.GetStartPoint());
    if (lines.GetCount() > 0) add(lines.GetEntity(-1).GetEndPoint());
    return path;
}

ClipperLib::Paths ClipperGrown(const ClipperLib::Path& half, double clearance) {
    ClipperLib::ClipperOffset offset(2.0, kCell / 2.0 * kScale);
    offset.AddPath(half, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths grown;
    offset.Execute(grown, clearance * kScale);
    return grown;
}

void BM_StandClearanceVsClipperOffset(benchmark::State& state) {
    const std::shared_ptr<const CQODefDataAirplane> data = LargestSample();
    CQODefCalcAirplane calc(*data, 1);
    CQODefAttrAirplane& set = static_cast<CQODefAttrAirplane&>(*calc.GetWrittenSet());
    const uint8_t group = data->head.byte1;
    const double clearance = GetWingtipClearanceApron(kRegulationIcao, group);
    SQODefValueRange& range = set.m_ranges[group];
    range.m_values[0] = float(clearance + 1.0);
    range.m_values[1] = float(clearance);
    range.m_values[2] = float(kFrontLevel);
    range.m_values[3] = float(clearance + 2.0);
    set.m_entries.FindOrAdd(130)->m_displayState = 2;
    CQODefCadAirplane cad(calc);
    CPeakMemory memory;
    SetEnvMemoryStatus(&memory);

    CBlockDescriptor contour;
    double seconds = 0.0;
    long faults = 0;
    for (auto _ : state) {
        contour = CBlockDescriptor();
        rusage before{}, after{};
        getrusage(RUSAGE_THREAD, &before);
        const double begin = ThreadSeconds();
        if (!cad.DrawStandClearance(contour) || contour.GetCount() == 0) state.SkipWithError("no contour");
        seconds += ThreadSeconds() - begin;
        getrusage(RUSAGE_THREAD, &after);
        faults += after.ru_minflt - before.ru_minflt;
        benchmark::DoNotOptimize(contour.m_entities.data());
    }
    SetEnvMemoryStatus(nullptr);
    // Each contour asks the guard twice: with its estimate, then from within the envelope calculation.
    if (contour.GetCount() == 0 || memory.peaks.size() < 2) return;
    const uint64_t estimate = memory.peaks[0], gridPeak = memory.peaks[1];

    // The reference, timed the same way in the same run.
    const ClipperLib::Path half = HalfOutlinePath(cad);
    ClipperLib::Paths grown;
    const int clipperRuns = 200;
    const double clipperBegin = ThreadSeconds();
    for (int i = 0; i < clipperRuns; ++i) {
        grown = ClipperGrown(half, double(range.m_values[1]));
        benchmark::DoNotOptimize(grown.data());
    }
    const double clipperSeconds = (ThreadSeconds() - clipperBegin) / clipperRuns;

    // Where the contour follows the grown outline: its points off the square front, the straight sides and
    // the tail line, on the left; Clipper's points over the same stretch.
    std::vector<CKr2DPoint> points;
    CPoint2D q;
    const CCadPolyLine& line = contour.GetEntity(0).m_polyline;
    for (unsigned i = 0; line.GetPoint(i, q); ++i) points.emplace_back(q.x, q.y);
    const double tail = data->NosePosition() - data->OverallLength() - double(range.m_values[3]);
    const double side =
        std::max_element(points.begin(), points.end(), [](auto& a, auto& b) { return a.y < b.y; })->y;
    std::vector<CKr2DPoint> traced;
    for (const CKr2DPoint& p : points)
        if (p.y > kFrontLevel + 2.0 * kCell && p.x > tail + 1e-6) traced.push_back(p);
    double fromX = std::numeric_limits<double>::max(), toX = -fromX;
    for (const CKr2DPoint& p : traced) fromX = std::min(fromX, p.x), toX = std::max(toX, p.x);
    std::vector<CKr2DPoint> reference;
    CSegments referenceSegments;
    for (const ClipperLib::Path& path : grown) {
        std::vector<CKr2DPoint> ring;
        for (const ClipperLib::IntPoint& p : path)
            ring.emplace_back(double(p.X) / kScale, double(p.Y) / kScale);
        for (const auto& s : Ring(ring)) referenceSegments.push_back(s);
        for (const CKr2DPoint& p : ring)
            if (p.y > kFrontLevel + 2.0 * kCell && p.y < side - 2.0 * kCell && p.x >= fromX && p.x <= toX)
                reference.push_back(p);
    }
    CSegments contourSegments;
    for (size_t i = 1; i < points.size(); ++i) contourSegments.emplace_back(points[i - 1], points[i]);
    double gap = 0.0;
    for (const CKr2DPoint& p : traced) gap = std::max(gap, DistanceToSegments(p, referenceSegments));
    for (const CKr2DPoint& p : reference) gap = std::max(gap, DistanceToSegments(p, contourSegments));

    const double contourSeconds =
        seconds / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["time_ratio"] = contourSeconds / clipperSeconds;
    state.counters["time_aim_met"] = contourSeconds / clipperSeconds <= kTimeAim ? 1.0 : 0.0;
    state.counters["contour_ms"] = contourSeconds * 1e3;
    state.counters["clipper_ms"] = clipperSeconds * 1e3;
    state.counters["grid_peak_MB"] = double(gridPeak) / 1e6;
    state.counters["estimate_MB"] = double(estimate) / 1e6;
    state.counters["max_gap_cells"] = gap / kCell;
    state.counters["gap_goal_met"] = gap / kCell <= kGapGoal ? 1.0 : 0.0;
    state.counters["compared_points"] = double(traced.size() + reference.size());
    state.counters["vertices"] = double(points.size());
    state.counters["faults"] =
        double(faults) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

BENCHMARK(BM_StandClearanceVsClipperOffset)->Unit(benchmark::kMillisecond);

}  // namespace
