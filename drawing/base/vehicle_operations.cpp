// The turning-envelope, swept-path and styling operations that every vehicle drawing shares.

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "calc/swept_path_request.h"
#include "drawing/base/cad_base.h"
#include "drawing/support/support_records.h"
#include "geometry/entities/arc_descriptor.h"
#include "geometry/simplification/arc_fit.h"
#include "objmodel/attribute_entry.h"

std::shared_ptr<CCadPolyLineWithAttr> MakeSegmentPolyline(const std::vector<SPathSegment>& segments,
                                                          int32_t marker) {
    auto item = std::make_shared<CCadPolyLineWithAttr>();
    item->m_number = marker;
    if (segments.empty()) return item;
    const CKr2DLocation origin = segments.front().GetStartLocation();
    item->m_placement = CMatrix3D(origin);
    const double c = std::cos(origin.heading), s = std::sin(origin.heading);
    const auto local = [&](const CKr2DPoint& p) {
        const double dx = p.x - origin.x, dy = p.y - origin.y;
        return CKr2DPoint(dx * c + dy * s, -dx * s + dy * c);
    };
    for (const SPathSegment& segment : segments) {
        const CKr2DLocation endLocation = segment.GetEndLocation();
        const CKr2DPoint end = local(CKr2DPoint(endLocation.x, endLocation.y));
        CKr2DPoint through = end;
        if (segment.type == SPathSegment::kArc)
            through =
                local(CBlockDescriptorArc_S_E_C(segment.GetStartLocation(),
                                                CKr2DPoint(endLocation.x, endLocation.y), segment.GetCentre())
                          .GetThroughPoint());
        item->m_vertices.push_back({end.x, end.y, through.x, through.y});
    }
    return item;
}

bool CQODefCadVehicle::AppendEnvelopeArea(const STrackSet& tracks, const CQODefDwoUserData* entry,
                                          int32_t marker, CAreaItemList& areas) {
    CCadPolyLine outline;
    std::vector<std::shared_ptr<CCadPolyLine>> rings;
    if (!BuildTurningEnvelope(entry, outline, tracks, *this, &rings)) return false;
    auto area = std::make_shared<CCadAreaWithAttr>();
    area->m_value = marker;
    area->m_outline = std::move(outline);
    for (const std::shared_ptr<CCadPolyLine>& ring : rings)
        if (ring) area->m_rings.push_back(*ring);
    areas.push_back(area);
    return true;
}

bool CQODefCadVehicle::DrawSimulatedItem(const STrackSet& tracks, const CQODefDwoUserData* entry,
                                         CAreaItemList& areas) {
    if (tracks.units.empty()) return true;
    return AppendEnvelopeArea(tracks, entry, 1, areas);  // 1: a turning envelope
}

bool CQODefCadVehicle::TracePathPoints(const CSweptPathRecordContainer& container,
                                       const CQODefDwoUserData& entry, uint32_t path,
                                       const SweptPointVisitor& visit) {
    // The calculation fills the points pose by pose; only a drawing over a writable calculation can ask.
    CQODefCalcVehicle* calc = GetWritableVehicleCalc();
    if (!calc) return false;
    SSweptPathPose pose;
    SSweptPathCursor cursor;
    bool first = true;
    for (bool restart = true;
         NextSweptPathRecord(restart, GetVehicleCalc().GetTrackKey(), pose, container, cursor);
         restart = false, first = false) {
        const uint32_t number = static_cast<uint32_t>(pose.pathNumber);
        if (number < path) continue;
        if (number > path) break;
        SSweptPathRequest request;
        request.entry = &entry;
        request.location = pose.location;
        request.turningCentre = pose.auxiliary;
        if (!calc->BuildDrawingItem(request)) continue;
        if (!visit(pose, first, request.points)) return false;
    }
    return true;
}

bool CQODefCadVehicle::DrawSweptPathItem(const CSweptPathRecordContainer& container,
                                         const CQODefDwoUserData& entry, uint32_t path,
                                         CPolylineItemList& out) {
    std::map<int32_t, std::vector<CKr2DPoint>> points;
    const bool traced =
        TracePathPoints(container, entry, path,
                        [&points](const SSweptPathPose&, bool, const std::map<int32_t, CKr2DPoint>& at) {
                            for (const auto& [key, point] : at) points[key].push_back(point);
                            return true;
                        });
    if (!traced) return false;
    bool any = false;
    for (const auto& [key, list] : points) {
        if (list.size() < 2) continue;
        std::vector<SPathSegment> segments;
        SimplifyOutlineToSegments(segments, list, entry.m_extraValue);
        if (segments.empty()) continue;
        const std::shared_ptr<CCadPolyLineWithAttr> item = MakeSegmentPolyline(segments, key);
        out.push_back(item);
        any = true;
    }
    return any;
}

bool CQODefCadVehicle::ApplyAttributeStyle(const CQODefDwoUserData& entry, CAreaItemList& areas,
                                           CPolylineItemList& polylines) {
    const SQODefDisplayGroup& group = entry.m_group;
    const bool hasValue = HasMainValue(entry);
    for (const std::shared_ptr<CCadAreaWithAttr>& area : areas) {
        area->m_fillStyle = group.m_style;
        area->m_penStyle = entry.GetStyle(3);
        area->m_text1 = entry.m_secondText;
        area->m_flag = 0;
        area->m_code = group.m_code;
        if (hasValue) area->m_lineWidth = group.m_value;
        area->m_text2 = entry.m_label;
    }
    for (const std::shared_ptr<CCadPolyLineWithAttr>& line : polylines) {
        line->m_penStyle = group.m_style;
        line->m_text1 = entry.m_secondText;
        line->m_code = group.m_code;
        if (hasValue) line->m_value2 = group.m_value;
        line->m_text2 = entry.m_label;
    }
    return true;
}
