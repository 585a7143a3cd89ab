// The stand clearance contour: the airplane's half outline grown by the side clearance of its group, its
// outer boundary traced on a raster, cut square ahead of the nose and behind the tail, mirrored and closed.

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include "drawing/contours/contour_offset.h"
#include "drawing/kinds/cad_airplane.h"
#include "drawing/support/support_records.h"
#include "geometry/envelope/env_envelope_calc.h"
#include "geometry/envelope/env_memory_guard.h"
#include "geometry/simplification/polyline_reduction.h"
#include "geometry/values/angles.h"
#include "objmodel/regulations.h"

namespace {

constexpr int32_t kStandClearanceId = 130;
constexpr int32_t kShown = 2;
constexpr uint32_t kPartHalfOutline = 7;
constexpr int32_t kSubHalfOutline = 5;
constexpr double kCellSize = 0.01;
// Lines shorter than this are left out, and ends this close are joined when the contour is sorted.
constexpr double kShortest = 0.01;
// The far end of the line that becomes the closing line across the tail once the contour is sorted.
constexpr double kFar = 1000.0;

using CTracedOutline = std::vector<CKr2DLocation>;

void AddContourLine(CBlockDescriptor& contour, const CKr2DPoint& from, const CKr2DPoint& to,
                    const CCadStyle& pen) {
    if (from.DistanceTo(to) < kShortest) return;
    contour.AddLine(from, to, pen, std::string(), -1);
}

// The index of the highest point among points 1 on (the first of equal maxima; 0 for fewer than two).
size_t HighestPoint(const CTracedOutline& p) {
    size_t c = 0;
    for (size_t i = 1; i < p.size(); ++i)
        if (c == 0 || p[i].y > p[c].y) c = i;
    return c;
}

// The upper end of the foremost segment that reaches the level.
size_t ForemostCrossing(const CTracedOutline& p, double level) {
    size_t b = 0;
    double bestX = 0.0;
    for (size_t i = 1; i < p.size(); ++i) {
        const double low = std::min(p[i - 1].y, p[i].y), high = std::max(p[i - 1].y, p[i].y);
        if (!(low <= level && level <= high) || (b != 0 && !(p[i].x > bestX))) continue;
        bestX = p[i].x;
        b = p[i].y > p[i - 1].y ? i : i - 1;
    }
    return b;
}

bool IsFarPoint(const CKr2DPoint& p) { return p.x == kFar && p.y == kFar; }

// Moves the end of the block's first or last line that lies at the far point.
void MoveFarEnd(CBlockDescriptor& contour, const CKr2DPoint& to) {
    SCadLine& first = contour.GetEntity(0).m_geometry.line;
    SCadLine& last = contour.GetEntity(-1).m_geometry.line;
    if (IsFarPoint(contour.GetEntity(0).GetStartPoint())) {
        first.fromX = to.x;
        first.fromY = to.y;
    } else if (IsFarPoint(contour.GetEntity(-1).GetEndPoint())) {
        last.toX = to.x;
        last.toY = to.y;
    }
}

// The storage that tracing the shape on the raster may take: each entity drawn along no more than the
// perimeter of its box, a block of 32 x 32 cells for every 16 cells of that and a page for every 1024,
// and the boundary's cells kept three times over (as cells, as locations and as their copy). A single
// pose is drawn whole before the envelope asks its memory guard, so the guard is asked before.
double TraceBytes(const CBlockDescriptor& shape, double cellSize) {
    constexpr double kBlockBytes = 128.0, kPageBytes = 32768.0, kBoundaryBytesPerCell = 8.0 + 40.0 + 24.0;
    double cells = 0.0;
    for (const CCadEntity& e : shape.m_entities) {
        CKr2DPoint min(DBL_MAX, DBL_MAX), max(-DBL_MAX, -DBL_MAX);
        e.GrowExtents(min, max);
        if (CBlockDescriptor::AreExtentsSet(min, max))
            cells += 2.0 * ((max.x - min.x) + (max.y - min.y)) / cellSize + 1.0;
    }
    return cells * (kBlockBytes / 16.0 + kPageBytes / 1024.0 + kBoundaryBytesPerCell);
}

bool FitsMemory(double bytes) {
    if (!(bytes < 1e18)) return false;
    InitMemoryGuard();
    EnvMemoryGuard().gridBytes = static_cast<uint64_t>(bytes);
    const bool fits = MemoryOk();
    EnvMemoryGuard().gridBytes = 0;
    return fits;
}

}  // namespace

bool CQODefCadAirplane::DrawStandClearance(CBlockDescriptor& out) {
    const CQODefAttrAirplane& set = GetLeafCalcAttributes();
    const CQODefDwoUserData& entry = set.m_entries.Find(kStandClearanceId);
    if (entry.m_displayState != kShown) return true;
    const CQODefDataAirplane& data = GetLeafCalcData();
    const uint8_t group = GetCurrentRegulation() == kRegulationFaa ? data.head.byte2 : data.head.byte1;
    const SQODefValueRange& range = FindValueRange(group, set.m_ranges);
    if (!IsRangeComplete(range)) return false;
    // Ahead of the nose, beside the outline, the level of the square front, behind the tail.
    const double ahead = range.m_values[0], beside = range.m_values[1], level = range.m_values[2],
                 behind = range.m_values[3];
    const CCadStyle& pen = entry.m_group.m_style;
    const CCadStyle& fill = entry.GetStyle(3);
    const CCadStyle& labels = entry.GetStyle(4);
    if (!pen.IsSet() && !fill.IsSet()) return true;

    bool found = false;
    const CBlockDescriptor& half = GetPartBlock(kPartHalfOutline, kSubHalfOutline, found);
    if (!found) return false;
    const double y0 = half.GetEntity(0).GetStartPoint().y;
    CBlockDescriptor grown;
    if (!OffsetChain(half, false, grown, beside) || grown.GetCount() == 0) return false;

    // Closed along the centre line (or below it, where the grown outline ends below it), reaching the
    // front and rear clearances so that the traced boundary spans them.
    const CKr2DPoint s = grown.GetEntity(0).GetStartPoint(), q = grown.GetEntity(-1).GetEndPoint();
    const double m = std::min(q.y, 0.0);
    grown.MoveToXY(q.x, q.y);
    for (const CKr2DPoint& p :
         {CKr2DPoint(q.x, m), CKr2DPoint(q.x - behind, m), CKr2DPoint(s.x + ahead, m), CKr2DPoint(s.x, m), s})
        grown.LineToXY(p.x, p.y);

    if (!FitsMemory(TraceBytes(grown, kCellSize))) return false;
    CEnvEnvelopeCalc calc;
    const std::vector<SEnvPose> poses(1);
    calc.m_envelopeEntries.push_back({&poses, &grown, nullptr});
    if (calc.Calculate(kCellSize, 0.0) < 1) return false;  // memory ran short, or nothing could be traced
    // The outer outline is the first; read in place rather than copied, as the trace can be long.
    const CTracedOutline& p = calc.m_outlines.front();

    // The traced boundary from its highest point (the wing tip) to where it reaches the front's level.
    const double frontLevel = level + y0;
    const size_t c = HighestPoint(p), b = ForemostCrossing(p, frontLevel);
    std::vector<CKr2DLocation> side;
    for (size_t i = c;; i = c < b ? i + 1 : i - 1) {
        side.push_back(p[i]);
        if (i == b) break;
    }
    std::vector<CKr2DLocation> reduced;
    ReduceLocations(side, kCellSize, reduced);
    if (reduced.empty()) return false;
    const CKr2DPoint first = reduced.front().GetPoint(), last = reduced.back().GetPoint();

    const double nose = data.NosePosition();
    const CKr2DPoint a(last.x, frontLevel), front(nose + ahead, frontLevel);
    const CKr2DPoint tail(nose - data.OverallLength() - behind, first.y);
    CBlockDescriptor contour;
    for (size_t i = 1; i < reduced.size(); ++i)
        AddContourLine(contour, reduced[i - 1].GetPoint(), reduced[i].GetPoint(), pen);
    AddContourLine(contour, last, a, pen);
    AddContourLine(contour, a, front, pen);
    AddContourLine(contour, front, CKr2DPoint(front.x, 0.0), pen);
    AddContourLine(contour, first, tail, pen);
    CBlockDescriptor mirrored = contour;
    for (CCadEntity& e : mirrored.m_entities) e.Scale(1.0, -1.0);
    contour.AppendBlock(mirrored, CCadStyle());
    contour.AddLine(tail, CKr2DPoint(kFar, kFar), pen, std::string(), -1);

    std::string message;
    CBlockDescriptor sorted;
    if (contour.SortContour(message, sorted, false, kShortest) != 0) return false;
    MoveFarEnd(sorted, CKr2DPoint(tail.x, -first.y));
    CCadPolyLine outline;
    if (!outline.BuildFromBlock(sorted)) return false;

    CBlockDescriptor drawn;
    if (fill.IsSet()) drawn.AddArea(fill, std::string(), -1) = outline;
    else
        drawn.AddPolyline(static_cast<int16_t>(0xFFFE), std::string(), -1.0, CCadStyle(), std::string()) =
            outline;
    if (pen.IsSet()) drawn.SetPenStyle(pen);
    drawn.SetStyleName(entry.m_secondText);
    drawn.SetLineWeight(entry.m_group.m_code);
    drawn.SetPolylineValue(entry.m_group.m_value);
    if (labels.IsSet()) {
        const std::string& name = GetObjectHead().text1;
        drawn.AddTextRight(CKr2DPoint(tail.x + 0.5, first.y - 0.9), name, 1.0, CKrAngle(kKrPi).GetValue(),
                           labels);
        drawn.AddTextLeft(CKr2DPoint(tail.x + 0.5, 0.9 - first.y), name, 1.0, CKrAngle(0.0).GetValue(),
                          labels);
    }
    drawn.SetLayerName(entry.m_label);
    out.AppendBlock(drawn, CCadStyle());
    return true;
}
