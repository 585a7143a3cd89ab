// The lines that points of the airplane trace along a simulated drive: the wing tips, the outline's
// extreme points and the engines kept on a grid, with loops cut out and split where the drive reverses;
// and the lead-in line of one reference point, its turns shaped into turn-in and turn-out construction.

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "drawing/kinds/cad_airplane.h"
#include "drawing/kinds/grid_point_path.h"
#include "drawing/support/support_records.h"
#include "geometry/paths/intersection_list.h"
#include "geometry/simplification/arc_fit.h"
#include "geometry/values/angles.h"

namespace {

constexpr int32_t kLeadIn = 109;
constexpr int32_t kNoseGearSide = 5;  // the lead-in traces the nose gear on the centre line
constexpr int32_t kLeadInPoint = 104;
constexpr int kRunTurn = 2;
constexpr int kRunTurnBothEnds = 3;
constexpr double kProbeLength = 1000.0;
constexpr double kLeadInShare = 1.8;

bool IsGridTraced(int32_t id) { return id == 42 || id == 47 || id == 48 || id == 49 || id == 111; }

CKr2DPoint Along(const CKr2DPoint& p, double heading, double distance) {
    return CKr2DPoint(p.x + distance * std::cos(heading), p.y + distance * std::sin(heading));
}

// The nearest crossing ahead of the location within the probe's length; false for fewer than two.
bool ProbeCircle(const CKr2DLocation& from, const SPathSegment& arc, CKr2DPoint& hit) {
    SIntersectionList list;
    IntersectSegmentWithCircle(list, from, arc.GetCentre(), kProbeLength, arc.GetRadius());
    if (list.KeepOnSegment() < 2) return false;
    const SIntersection* nearest = &list.hits.front();
    for (const SIntersection& h : list.hits)
        if (h.along < nearest->along) nearest = &h;
    hit = nearest->point;
    return true;
}

// The circle's tangent at the point, in the arc's turning sense.
double TangentHeading(const SPathSegment& arc, const CKr2DPoint& p) {
    const double toCentre = std::atan2(arc.centre[1] - p.y, arc.centre[0] - p.x);
    return arc.GetTurnSide() > 0 ? toCentre - kKrPi / 2.0 : toCentre + kKrPi / 2.0;
}

bool CentreIsLeft(const SPathSegment& arc) {
    const CKr2DLocation s = arc.GetStartLocation();
    return std::cos(s.heading) * (arc.centre[1] - s.y) - std::sin(s.heading) * (arc.centre[0] - s.x) > 0.0;
}

SPathSegment ArcAbout(const SPathSegment& turn, const CKr2DPoint& from, double heading,
                      const CKr2DPoint& to) {
    const double side = turn.GetTurnSide() > 0 ? -kKrPi / 2.0 : kKrPi / 2.0;
    const double endHeading = std::atan2(turn.centre[1] - to.y, turn.centre[0] - to.x) + side;
    return SPathSegment(CKr2DLocation(from.x, from.y, heading), CKr2DLocation(to.x, to.y, endHeading),
                        turn.GetCentre());
}

}  // namespace

void CQODefCadAirplane::BuildTurnSegments(std::vector<SPathSegment>& segments,
                                          const std::vector<CKr2DPoint>& points,
                                          const CQODefDwoUserData& entry, bool left, bool bothEnds) {
    std::vector<SPathSegment> run;
    SimplifyPathToSegments(run, points, entry.m_extraValue);
    std::size_t turn = run.size();
    for (std::size_t k = 0; k < run.size(); ++k)
        if (run[k].type == SPathSegment::kArc && CentreIsLeft(run[k]) == left &&
            (turn == run.size() || run[k].GetLength() > run[turn].GetLength()))
            turn = k;
    const auto appendFrom = [&](std::size_t first) {
        for (std::size_t k = first; k < run.size(); ++k) segments.push_back(run[k]);
    };
    if (turn == run.size()) {
        appendFrom(0);
        return;
    }
    const SPathSegment& arc = run[turn];
    const bool extend = run.front().type == SPathSegment::kArc && !segments.empty() &&
                        segments.back().type == SPathSegment::kLine;
    const CKr2DLocation leadStart =
        extend ? segments.back().GetStartLocation() : run.front().GetStartLocation();
    CKr2DPoint t;
    if (!ProbeCircle(leadStart, arc, t)) {
        appendFrom(0);
        return;
    }
    const SPathSegment lead(leadStart.GetPoint(), t);
    if (extend) segments.back() = lead;
    else segments.push_back(lead);
    const double inHeading = TangentHeading(arc, t);
    const CKr2DLocation last = run.back().GetEndLocation();
    CKr2DPoint t2;
    if (!bothEnds || !ProbeCircle(CKr2DLocation(last.x, last.y, last.heading + kKrPi), arc, t2)) {
        // The turn from where the lead-in meets it; without a turn-out point the run goes on as driven.
        segments.push_back(ArcAbout(arc, t, inHeading, arc.GetEndLocation().GetPoint()));
        appendFrom(turn + 1);
        return;
    }
    const double outHeading = TangentHeading(arc, t2);
    const double reach = entry.m_group.m_value / kLeadInShare;
    const CKr2DPoint a = Along(t, inHeading, reach), b = Along(t2, outHeading, -reach);
    segments.emplace_back(t, a);
    segments.push_back(ArcAbout(arc, a, inHeading, b));
    segments.emplace_back(b, t2);
    segments.emplace_back(t2, last.GetPoint());
}

bool CQODefCadAirplane::DrawLeadInItem(const CSweptPathRecordContainer& container,
                                       const CQODefDwoUserData& entry, uint32_t path,
                                       CPolylineItemList& out) {
    if (path != 0 || !m_airplane) return false;
    const double resolution = entry.m_extraValue;
    CKr2DPoint reference(GetLeafCalcData().SteeringWheelbase(), 0.0);
    if (entry.m_flag != kNoseGearSide) {
        reference = CKr2DPoint(0.0, 0.0);
        for (const SQODefTypedPoint& p : m_airplane->GetReferencePointList().Points())
            if (static_cast<int64_t>(p.type) == kLeadInPoint) {
                reference = CKr2DPoint(p.x, p.y);
                break;
            }
    }
    std::vector<CKr2DPoint> run;
    std::vector<SPathSegment> segments;
    const auto reduceRun = [&] {
        std::vector<SPathSegment> reduced;
        SimplifyOutlineToSegments(reduced, run, resolution);
        segments.insert(segments.end(), reduced.begin(), reduced.end());
        run.clear();
    };
    int type = 0;
    bool turnsLeft = false;
    SSweptPathPose pose;
    SSweptPathCursor cursor;
    for (bool restart = true;
         NextSweptPathRecord(restart, GetVehicleCalc().GetTrackKey(), pose, container, cursor);
         restart = false) {
        if (pose.code != 0 || pose.last) {
            if (type == kRunTurn || type == kRunTurnBothEnds) {
                BuildTurnSegments(segments, run, entry, turnsLeft, type == kRunTurnBothEnds);
                run.clear();
            } else if ((pose.code == kRunTurn || pose.code == kRunTurnBothEnds) && !run.empty()) {
                reduceRun();
            }
            type = pose.code;
            turnsLeft = pose.flags[2];
        }
        const CKr2DLocation& at = pose.location;
        run.push_back(LocalToGlobalPoint(at.heading, at.GetPoint(), reference));
    }
    if (!run.empty()) reduceRun();
    if (segments.empty()) return false;
    out.push_back(MakeSegmentPolyline(segments, entry.m_flag));
    return true;
}

bool CQODefCadAirplane::DrawSweptPathItem(const CSweptPathRecordContainer& container,
                                          const CQODefDwoUserData& entry, uint32_t path,
                                          CPolylineItemList& out) {
    if (entry.m_id != kLeadIn && !IsGridTraced(entry.m_id))
        return CQODefCadVehicle::DrawSweptPathItem(container, entry, path, out);
    // The resolution becomes the grid's scale and the reduction's tolerance.
    if (!IsPathResolution(entry.m_extraValue)) return false;
    if (entry.m_id == kLeadIn) return DrawLeadInItem(container, entry, path, out);
    std::map<int32_t, SGridPointPath> paths;
    bool previousReversing = false;
    const float resolution = entry.m_extraValue;
    const bool traced = TracePathPoints(
        container, entry, path,
        [&](const SSweptPathPose& pose, bool first, const std::map<int32_t, CKr2DPoint>& points) {
            const bool reversing = pose.flags[0];
            int32_t flags = 0;
            if (!first && reversing != previousReversing)
                flags = SGridPointPath::kReversal | SGridPointPath::kCorner;
            if (reversing) flags |= SGridPointPath::kReversing;
            previousReversing = reversing;
            for (const auto& [key, point] : points)
                if (!paths.try_emplace(key, resolution).first->second.AddPoint(flags, point.x, point.y))
                    return false;
            return true;
        });
    if (!traced) return false;

    for (auto& [key, grid] : paths) {
        grid.Flush();
        grid.RemoveLoops();
        std::shared_ptr<CCadPolyLineWithAttr> line;
        CKr2DPoint origin;
        double x = 0.0, y = 0.0;
        int32_t flags = 0;
        for (std::size_t i = 0; grid.GetPoint(i, x, y, flags); ++i) {
            if (line) {
                line->AddVertex(x - origin.x, y - origin.y);
                line->m_flags.push_back(((flags >> 13) & 1) != 0);
                if (!(flags & SGridPointPath::kReversal)) continue;
                out.push_back(line);
            }
            line = std::make_shared<CCadPolyLineWithAttr>();
            line->m_number = key;
            origin = CKr2DPoint(x, y);
            line->m_placement = CMatrix3D(x, y, 0.0);
        }
        if (line) out.push_back(line);
    }
    return true;
}
