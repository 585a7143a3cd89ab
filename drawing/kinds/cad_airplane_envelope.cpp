// What the turning-envelope pipeline sweeps for the airplane's attributes: a jet-blast contour, the half
// or whole outline (grown by a clearance), or the band that one point of the airplane (nose gear, main
// gear, outer engine, wing tip) traces together with its clearance, pose by pose.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "drawing/contours/contour_offset.h"
#include "drawing/kinds/cad_airplane.h"
#include "drawing/support/support_records.h"
#include "geometry/entities/arc_descriptor.h"
#include "objmodel/attribute_entry.h"

namespace {

constexpr uint32_t kPartHalfOutline = 7;
constexpr uint32_t kPartWingTipZone = 6;
constexpr int32_t kSubOutline = 5;
constexpr int32_t kBothSidesAsOne = 1;
constexpr int32_t kSecondSide = 3;
constexpr double kOutlineLakeCell = 1.0;
constexpr double kContourLakeCell = 1.5;

bool IsEnvelopeId(int32_t id) {
    return (id >= 10 && id <= 99) || (id >= 200 && id <= 249) || (id >= 300 && id <= 324);
}

// Shown, styled and named: an entry the pipeline may draw.
bool IsDrawnEntry(const CQODefDwoUserData& entry) {
    return IsEnvelopeId(entry.m_id) && entry.m_displayState != 0 &&
           (!entry.m_styles.empty() || IsStyleSet(entry.m_group.m_style)) && !entry.m_label.empty();
}

bool HasAreaStyle(const CQODefDwoUserData& entry) { return IsStyleSet(entry.GetStyle(3)); }

CKr2DPoint Placed(const CKr2DLocation& at, const CKr2DPoint& p) {
    const double c = std::cos(at.heading), s = std::sin(at.heading);
    return CKr2DPoint(at.x + p.x * c - p.y * s, at.y + p.x * s + p.y * c);
}

// The outline with every three-point arc replaced by lines through its chord points.
CBlockDescriptor WithArcsAsChords(const CBlockDescriptor& outline, double tolerance) {
    CBlockDescriptor out;
    for (const CCadEntity& e : outline.m_entities) {
        if (e.GetKind() != kEntityArc) {
            out.AddEntity(e);
            continue;
        }
        std::vector<CKr2DPoint> points;
        CBlockDescriptorArc(e.m_geometry.arc).StrikePoints(points, tolerance);
        CKr2DPoint from = e.GetStartPoint();
        points.push_back(e.GetEndPoint());
        for (const CKr2DPoint& to : points) {
            if (to.DistanceTo(from) <= 0.0) continue;
            out.AddLine(from, to, CCadStyle(), std::string(), -1);
            from = to;
        }
    }
    return out;
}

}  // namespace

bool CQODefCadAirplane::ClearanceDistance(const CQODefDwoUserData& entry, double& distance) const {
    // The calculation builds its dimension list on first use, which only a writable one can.
    if (!m_airplane) return false;
    SQODefTypedPoint code;
    code.type = static_cast<uint32_t>(entry.m_id);
    distance = m_airplane->GetClearanceDistance(code);
    return std::isfinite(distance);
}

bool CQODefCadAirplane::GetEnvelopeShape(const int& unitNumber, const CQODefDwoUserData* entry,
                                         const STrackSet& tracks, SEnvelopeShape& shape) {
    if (!entry || !IsDrawnEntry(*entry) || !IsPathResolution(entry->m_extraValue)) return false;
    shape.envelopeCellSize = entry->m_extraValue;
    switch (entry->m_id) {
    case 11:
    case 12:
        return JetBlastShape(*entry, shape);
    case 42:
    case 47:
    case 48:
    case 49:
        return OutlineShape(unitNumber, *entry, tracks, shape);
    case 43:
    case 44:
    case 46:
        return PointBandShape(unitNumber, *entry, tracks, shape, 0.0);
    default:
        return false;
    }
}

bool CQODefCadAirplane::JetBlastShape(const CQODefDwoUserData& entry, SEnvelopeShape& shape) {
    const int index = entry.m_id == 12 ? 0 : 1;
    const SQODefPaletteDisplay& settings = GetLeafCalcAttributes().m_palette;
    int setting = FindIntByKey(settings.m_selections, index);
    if (setting == 0) setting = settings.m_number;
    const SQODefJetBlastContour& contour = GetLeafCalcData().jetBlast.FindContour(setting, index);
    // A record without its list of near-end widths cannot be closed.
    if (contour.Setting() == 0 || contour.values1.empty()) return false;
    const uint32_t part = static_cast<uint32_t>((setting == 3 ? 30 : setting == 2 ? 20 : 10) + index);
    bool found = false;
    const CBlockDescriptor& stored = GetPartBlock(part, kSubOutline, found);
    if (!found) return false;
    shape.body = WithArcsAsChords(stored, std::max(0.01, shape.envelopeCellSize / 3.0));
    const double nearX = contour.NearEndX(), farX = contour.FarEndX();
    shape.body.AddLineXY(nearX, contour.values1.front(), nearX, contour.values1.back());
    for (const float v : contour.values1) shape.tracePoints.emplace_back(nearX, v);
    for (const float v : contour.values2) shape.tracePoints.emplace_back(farX, v);
    shape.lakeCellSize = kContourLakeCell;
    shape.keepWholeOutline = 1;
    return true;
}

bool CQODefCadAirplane::OutlineShape(const int& unitNumber, const CQODefDwoUserData& entry,
                                     const STrackSet& tracks, SEnvelopeShape& shape) {
    double d = 0.0;
    if (!ClearanceDistance(entry, d)) return false;
    const int32_t id = entry.m_id, side = entry.m_flag;
    if (id != 42 && side != kBothSidesAsOne && HasAreaStyle(entry)) {
        if (d == 0.0) return false;
        return PointBandShape(unitNumber, entry, tracks, shape, d);
    }

    bool found = false;
    const CBlockDescriptor& half = GetPartBlock(kPartHalfOutline, kSubOutline, found);
    if (!found || half.GetCount() == 0) return false;
    CBlockDescriptor outline;
    if (id == 42 || !(d > 0.0)) outline = half;
    else if (!OffsetChain(half, false, outline, d) || outline.GetCount() == 0) return false;

    CKr2DPoint extreme;
    int extremeIndex = -1;
    outline.GetVerticalExtreme(extreme, extremeIndex);
    const CKr2DPoint start = outline.GetEntity(0).GetStartPoint(), end = outline.GetEntity(-1).GetEndPoint();
    CKr2DPoint q1 = extreme.y >= 0.0 ? start : end, q2 = extreme.y >= 0.0 ? end : start;
    CKr2DPoint third((q1.x + q2.x) / 2.0, q1.y);
    const double reach = 2.0 * d + 2.0, away = q1.y >= 0.0 ? 0.5 : -0.5;
    q1.x += reach;
    q2.x -= reach;
    q1.y += away;
    q2.y += away;
    third.y += away;
    shape.startReference = q2;
    shape.endReference = q1;
    shape.thirdPoint = third;
    const CKr2DPoint wingTip(GetLeafCalcData().WingTipPosition(), GetLeafCalcData().HalfWingspan() + d);

    if (side == kBothSidesAsOne) {
        CBlockDescriptor mirrored = outline;
        for (CCadEntity& e : mirrored.m_entities) e.Scale(1.0, -1.0);
        outline.AppendBlock(mirrored, CCadStyle());
        for (const CKr2DPoint& p : {start, end})
            outline.AddLine(p, CKr2DPoint(p.x, -p.y), CCadStyle(), std::string(), -1);
        shape.tracePoints.emplace_back(wingTip.x, -wingTip.y);
        shape.tracePoints.push_back(wingTip);
        shape.keepWholeOutline = 1;
    } else if (side == 2) {
        outline.AddClosingLine();
        shape.tracePoints.push_back(wingTip);
    } else {
        outline.Mirror(0);
        outline.AddClosingLine();
        shape.tracePoints.emplace_back(wingTip.x, -wingTip.y);
    }

    if (side == kBothSidesAsOne && entry.FirstUInt16OrNone() != 0) {
        const CBlockDescriptor& zone = GetPartBlock(kPartWingTipZone, kSubOutline, found);
        if (!found || zone.GetCount() == 0) return false;
        CBlockDescriptor added = zone;
        if (d > 0.0 && (!OffsetChain(zone, true, added, d) || added.GetCount() == 0)) return false;
        CKr2DPoint t;
        int index = -1;
        added.GetVerticalExtreme(t, index);
        outline.AppendBlock(added, CCadStyle());
        const double y = std::fabs(t.y), x = GetLeafCalcData().WingTipPosition();
        outline.AddLineXY(t.x, y, x, y);
        outline.AddLineXY(t.x, -y, x, -y);
    }
    shape.body = std::move(outline);
    shape.lakeCellSize = kOutlineLakeCell;
    return true;
}

bool CQODefCadAirplane::PointBandShape(const int& unitNumber, const CQODefDwoUserData& entry,
                                       const STrackSet& tracks, SEnvelopeShape& shape, double d) {
    const int32_t id = entry.m_id;
    const CQODefDataAirplane& data = GetLeafCalcData();
    if (id == 43 || id == 44) {
        if (!HasAreaStyle(entry) || !ClearanceDistance(entry, d) || d == 0.0) return false;
    } else if (id == 46) {
        d = entry.GetDistanceValue();
        if (!(d > 0.0) || !HasAreaStyle(entry)) return false;
    }
    const double s = entry.m_flag == kSecondSide ? -1.0 : 1.0;
    double px = 0.0, py = 0.0;
    switch (id) {
    case 43:
        py = data.MainFloat(4);  // the nose gear's lateral offset; x is the nose gear's own frame
        break;
    case 44:
        px = data.MainGearPosition(), py = data.HalfMainGearSpan();
        break;
    case 46:
        px = data.OuterEnginePosition(), py = data.HalfOuterEngineSpan();
        break;
    default:
        px = data.WingTipPosition(), py = data.HalfWingspan();
        break;
    }
    const CKr2DPoint p1(px, s * py), p2(px, s * (py + d));
    const auto unit = tracks.units.find(unitNumber);
    if (unit != tracks.units.end()) {
        const double noseX = data.NoseGearPosition();
        const std::vector<STrackPose>& poses = unit->second;
        for (std::size_t k = 0; k < poses.size(); ++k) {
            const STrackPose& pose = poses[k];
            CKr2DPoint g1 = p1, g2 = p2;
            if (id == 43) {
                // The nose gear steered for the pose's turning centre.
                const double a = std::atan2(noseX, std::fabs(pose.radius));
                const CKr2DLocation gear(noseX, 0.0, pose.radius < 0.0 ? -a : a);
                g1 = Placed(gear, g1);
                g2 = Placed(gear, g2);
            }
            const CKr2DLocation at(pose.x, pose.y, pose.heading);
            g1 = Placed(at, g1);
            g2 = Placed(at, g2);
            SEnvEdgeSegment segment;
            segment.x0 = g1.x, segment.y0 = g1.y, segment.x1 = g2.x, segment.y1 = g2.y;
            if (k > 0 && pose.run != poses[k - 1].run) segment.flags = SEnvEdgeSegment::kDrawInEnvelope;
            shape.edgeSegments.push_back(segment);
        }
    }
    shape.lakeCellSize = kOutlineLakeCell;
    shape.keepWholeOutline = 1;
    return true;
}

bool CQODefCadAirplane::DrawSimulatedItem(const STrackSet& tracks, const CQODefDwoUserData* entry,
                                          CAreaItemList& areas) {
    if (!entry) return false;
    const int32_t id = entry->m_id;
    switch (id) {
    case 11:
    case 12:
        return CQODefCadVehicle::DrawSimulatedItem(tracks, entry, areas);
    case 42:
    case 47:
    case 48:
    case 49:
        return entry->m_flag == kBothSidesAsOne && CQODefCadVehicle::DrawSimulatedItem(tracks, entry, areas);
    case 45:
        return true;
    case 43:
    case 44:
    case 46:
        break;
    default:
        return false;
    }
    const int32_t selector = entry->m_flag;
    for (const int32_t side : {2, 3}) {
        if (!(selector == side || selector == 4) || !HasAreaStyle(*entry)) continue;
        if (tracks.units.empty()) return id != 46 || entry->GetDistanceValue() > 0.0f;
        CQODefDwoUserData sided(*entry);
        sided.m_flag = side;
        if (AppendEnvelopeArea(tracks, &sided, side, areas) || id == 43) continue;
        return false;
    }
    return true;
}
