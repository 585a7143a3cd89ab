#include "drawing/kinds/cad_helicopter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "drawing/kinds/part_drawing.h"
#include "drawing/kinds/truck_trailer_parts.h"
#include "drawing/support/support_records.h"
#include "drawing/wheels/wheel_drawing.h"
#include "objmodel/name_tables.h"

namespace {

constexpr int kShown = 2;
constexpr int kOutlines = 5, kAreas = 100, kLabels = 7;
constexpr int kFirstSet[] = {2, 3, 4, 5, 6, 7};
constexpr int kSecondSet[] = {21, 22, 23, 24, 25};
constexpr double kLabelHeight = 0.5;
constexpr double kMinimumSafetyMargin = 6.096;  // 20 ft

// The shape of one area kind about (c, 0) and its "radius": half the side of a square, 45 for the
// rectangle of kind 2.
struct SAreaShape {
    CCadPolyLine outline;
    double centre = 0.0;
    double radius = 0.0;
};

SAreaShape Circle(double c, double r) {
    SAreaShape s;
    s.centre = c;
    s.radius = r;
    s.outline.m_placement.SetTranslation(c - r, 0.0);
    s.outline.m_vertices.push_back({2.0 * r, 0.0, r, -r});
    s.outline.m_vertices.push_back({0.0, 0.0, r, r});
    return s;
}

SAreaShape Rectangle(double c, double length, double width) {
    SAreaShape s;
    s.centre = c;
    s.radius = width / 2.0;
    s.outline.m_placement.SetTranslation(c - length / 2.0, -width / 2.0);
    s.outline.AddVertex(length, 0.0);
    s.outline.AddVertex(length, width);
    s.outline.AddVertex(0.0, width);
    s.outline.AddVertex(0.0, 0.0);
    return s;
}

SAreaShape AreaShape(const CQODefDataHelicopter& data, int kind) {
    using D = CQODefDataHelicopter;
    const double d = data.Dimension(D::kOverallLength), rd = data.Dimension(D::kRotorDiameter);
    const double x1 = data.Dimension(D::kMainRotorPosition), x2 = data.Dimension(D::kSecondRotorPosition);
    const double c = x2 != 0.0 ? (x1 + x2) / 2.0 : x1;
    const double j = std::max(1.2 * d, d - rd / 2.0);
    const double w = rd + (x2 != 0.0 ? x1 - x2 : 0.0);
    const double f = std::max(1.5 * d, 0.75 * d + w - rd / 2.0);
    switch (kind) {
    case 2:
        return Rectangle(c, d + 120.0, 90.0);
    case 3:
        return Circle(c, std::max(d, d / 2.0 + std::max(3.0, d / 4.0)));
    case 4:
        return Circle(c, j / 2.0 + 0.4 * d);
    case 5:
        return Circle(c, j / 2.0);
    case 6:
        return Circle(c, d / 2.0);
    case 7:
        return Circle(c, 0.83 * d / 2.0);
    case 21: {
        const double side = f + 2.0 * std::max(kMinimumSafetyMargin, rd / 3.0);
        return Rectangle(c, side, side);
    }
    case 22:
        return Rectangle(c, f, f);
    case 23:
        return Rectangle(c, w, w);
    case 24:
        return Circle(c, d - rd / 2.0);
    default:  // 25
        return Circle(c, rd / 2.0);
    }
}

}  // namespace

CQODefCadHelicopter::CQODefCadHelicopter(CQODefCalcHelicopter& calc)
    : CQODefCadVehicle(calc), m_readHelicopter(&calc) {}
CQODefCadHelicopter::CQODefCadHelicopter(const CQODefCalcHelicopter& calc)
    : CQODefCadVehicle(calc), m_readHelicopter(&calc) {}

const CQODefDataHelicopter& CQODefCadHelicopter::GetLeafCalcData() const {
    return static_cast<const CQODefDataHelicopter&>(m_readHelicopter->GetData());
}

const CQODefAttrHelicopter& CQODefCadHelicopter::GetLeafCalcAttributes() const {
    static const CQODefAttrHelicopter none;
    const auto* set = dynamic_cast<const CQODefAttrHelicopter*>(m_readHelicopter->GetAttributes());
    return set ? *set : none;
}

CMatrix3D CQODefCadHelicopter::Placement() const { return m_readHelicopter->GetPoseMatrix(kPoseBody); }

// --- plan view

bool CQODefCadHelicopter::DrawPlanView(CBlockDescriptor& out, bool inlineParts) {
    CBlockDescriptor outline, details, area, gears, extra, areaOutlines, areaFills, labels;
    if (GetLeafCalcAttributes().m_showState == kShown &&
        !(DrawTopOutline(outline, inlineParts) && DrawTopDetailLines(details, inlineParts) &&
          DrawTopArea(area) && DrawGears(gears) && DrawTopExtraLines(extra)))
        return false;
    const struct {
        CBlockDescriptor& block;
        int content;
    } areaBlocks[] = {{areaOutlines, kOutlines}, {areaFills, kAreas}, {labels, kLabels}};
    // Each content falls back on the second set on its own.
    for (const auto& a : areaBlocks) {
        (void)DrawLandingAreas(a.block, a.content);
        if (!HasEntities(a.block)) (void)DrawAlternateLandingAreas(a.block, a.content);
    }
    CBlockDescriptor view;
    for (CBlockDescriptor* block :
         {&areaFills, &area, &gears, &details, &extra, &labels, &outline, &areaOutlines})
        view.AppendBlock(*block, CCadStyle());
    view.Transform(Placement());
    out.AppendBlock(view, CCadStyle());
    return true;
}

bool CQODefCadHelicopter::DrawSelectedView(CBlockDescriptor& out, bool inlineParts) {
    return GetLeafCalcAttributes().m_showState != kShown || DrawPlanView(out, inlineParts);
}

bool CQODefCadHelicopter::DrawLandingAreas(CBlockDescriptor& out, int content) {
    for (int kind : kFirstSet) DrawLandingArea(out, kind, content);
    return true;
}

bool CQODefCadHelicopter::DrawAlternateLandingAreas(CBlockDescriptor& out, int content) {
    for (int kind : kSecondSet) DrawLandingArea(out, kind, content);
    return true;
}

void CQODefCadHelicopter::DrawLandingArea(CBlockDescriptor& out, int kind, int content) const {
    const auto& areas = GetLeafCalcAttributes().m_areas;
    const auto item = std::find_if(areas.begin(), areas.end(),
                                   [kind](const SQODefHeliAreaItem& a) { return a.m_kind == kind; });
    if (item == areas.end() || item->m_state != kShown) return;
    const std::string& layer = item->m_label;
    const SQODefDisplayGroup& group = item->m_group;
    const CCadStyle& fill = item->m_penStyle;
    const CCadStyle& label = item->m_fillStyle;
    if (content == kOutlines && group.m_style.IsSet()) {
        out.AddPolyline(group.m_code, group.m_text, group.m_value, group.m_style, layer) =
            AreaShape(GetLeafCalcData(), kind).outline;
    } else if (content == kAreas && fill.IsSet()) {
        out.AddArea(fill, layer, -1) = AreaShape(GetLeafCalcData(), kind).outline;
    } else if (content == kLabels && label.IsSet()) {
        const SAreaShape shape = AreaShape(GetLeafCalcData(), kind);
        const double c = shape.centre, r = shape.radius;
        const std::string text = HeliAreaKindToText(kind);
        const bool turnedFirst = kind == 4 || kind == 5 || kind == 24 || kind == 25;
        const auto upright = [&] {
            out.AddText(CKr2DPoint(c, r - kLabelHeight), text, kLabelHeight, 0.0, label, layer);
        };
        const auto turned = [&] {
            out.AddText(CKr2DPoint(c, kLabelHeight - r), text, kLabelHeight, kKrPi, label, layer);
        };
        if (turnedFirst) {
            turned();
            upright();
        } else {
            upright();
            turned();
        }
    }
}

bool CQODefCadHelicopter::DrawTopOutline(CBlockDescriptor& out, bool inlineParts) {
    if (inlineParts) {
        CCadPolyLine outline;
        if (!GetPartOutline(1, 5, outline)) return false;
        out.AddPolyline(-2, std::string(), -1.0, CCadStyle(), std::string()) = outline;
    } else {
        AddPartReferenceAt(out, *this, 1, 5);
    }
    const CQODefAttrHelicopter& set = GetLeafCalcAttributes();
    out.SetLayerName(set.GetLayerName());
    out.SetPenStyle(set.GetOwnPen());
    out.SetStyleName(set.GetStyleName());
    out.SetPolylineCode(set.GetDisplayCode());
    return true;
}

bool CQODefCadHelicopter::DrawTopDetailLines(CBlockDescriptor& out, bool inlineParts) {
    const CQODefAttrHelicopter& set = GetLeafCalcAttributes();
    if (!IsSetStyle(set, 2)) return true;
    if (!DrawPartCopyOrReference(*this, 1, 4, inlineParts, out)) return false;
    out.SetLayerName(set.GetLayerName());
    out.SetPenStyle(set.GetStyle(2));
    return true;
}

bool CQODefCadHelicopter::DrawTopArea(CBlockDescriptor& out) {
    const CQODefAttrHelicopter& set = GetLeafCalcAttributes();
    if (!IsSetStyle(set, 3)) return true;
    if (!AddPartArea(*this, 1, 100, set.GetStyle(3), out)) return false;
    out.SetLayerName(set.GetLayerName());
    return true;
}

bool CQODefCadHelicopter::DrawTopExtraLines(CBlockDescriptor& out) {
    const CQODefAttrHelicopter& set = GetLeafCalcAttributes();
    if (IsSetStyle(set, 4)) {
        if (!DrawPartCopyOrReference(*this, 1, 7, true, out)) return false;
        out.SetPenStyle(set.GetStyle(4));
    }
    CBlockDescriptor optional;
    if (IsSetStyle(set, 5) && DrawPartCopyOrReference(*this, 1, 2, true, optional)) {
        optional.SetPenStyle(set.GetStyle(5));
        out.AppendBlock(optional, CCadStyle());
    }
    out.SetLayerName(set.GetLayerName());
    return true;
}

bool CQODefCadHelicopter::DrawWheel(std::size_t group, CBlockDescriptor& out) const {
    const CQODefAttrHelicopter& set = GetLeafCalcAttributes();
    return DrawPlanWheelGroup(set, set.GetOwnPen(), GetLeafCalcData().wheelGroups.groups[group], out);
}

bool CQODefCadHelicopter::DrawGears(CBlockDescriptor& out) {
    if (!GetLeafCalcData().HasWheelGear() || !IsSetStyle(GetLeafCalcAttributes(), 7)) return true;
    CBlockDescriptor wheel;
    if (!DrawWheel(0, wheel)) return false;
    wheel.Transform(SteeredGroupPlacement(GetLeafCalcData().wheelGroups.groups[0],
                                          m_readHelicopter->GetWheelPose(), Placement()));
    out.AppendBlock(wheel, CCadStyle());
    CBlockDescriptor main;
    if (!DrawWheel(1, main)) return false;
    out.AppendBlock(main, CCadStyle());
    return true;
}

bool CQODefCadHelicopter::DrawEnvelopeOutline(CBlockDescriptor& out) {
    CBlockDescriptor outline;
    if (!DrawTopOutline(outline, false)) return false;
    outline.Transform(Placement());
    out.AppendBlock(outline, CCadStyle());
    return true;
}

// --- plan items

bool CQODefCadHelicopter::DrawPlan(CBlockPtrList& items) {
    CBlockDescriptor outline, details, area, gears, extra;
    if (!DrawTopOutline(outline, false) || !DrawTopDetailLines(details, false) || !DrawTopArea(area) ||
        !DrawGears(gears) || !DrawTopExtraLines(extra))
        return false;
    const bool wheels = GetLeafCalcData().HasWheelGear();
    if (wheels && !DrawWheel(1, gears)) return false;
    auto body = std::make_shared<CBlockDescriptor>();
    for (CBlockDescriptor* block : {&area, &gears, &details, &extra, &outline})
        body->AppendBlock(*block, CCadStyle());
    items.push_back(body);
    if (wheels) {
        auto wheel = std::make_shared<CBlockDescriptor>();
        if (!DrawWheel(0, *wheel)) return false;
        items.push_back(wheel);
    }
    return true;
}

bool CQODefCadHelicopter::GetWheelTransforms(std::vector<CMatrix3D>& transforms) {
    transforms.clear();
    transforms.push_back(Placement());
    // The nose or tail wheel item exists on wheels whatever the tyre style; placed by its own transform.
    if (GetLeafCalcData().HasWheelGear()) transforms.push_back(m_readHelicopter->GetWheelPose());
    return true;
}

// --- turning envelope

bool CQODefCadHelicopter::GetEnvelopeShape(const int&, const CQODefDwoUserData* entry, const STrackSet&,
                                           SEnvelopeShape& shape) {
    if (!AcceptEnvelopeEntry(entry, shape)) return false;
    using D = CQODefDataHelicopter;
    const CQODefDataHelicopter& data = GetLeafCalcData();
    const double d = entry->GetDistanceValue();
    CBlockDescriptor& body = shape.body;
    std::vector<CKr2DPoint>& points = shape.tracePoints;
    const auto disc = [&](double x, double r) {
        body.AddArc(CKr2DPoint(x, -r), CKr2DPoint(x + r, 0.0), CKr2DPoint(x, r));
        body.AddArc(CKr2DPoint(x, r), CKr2DPoint(x - r, 0.0), CKr2DPoint(x, -r));
    };
    switch (entry->m_id) {
    case 200: {
        bool found = false;
        body = GetPartBlock(2, 5, found);
        if (!found) return false;
        for (CCadEntity circle = body.ExtractCircle(CCadStyle()); circle.GetKind() != -1;
             circle = body.ExtractCircle(CCadStyle()))
            points.emplace_back(circle.m_geometry.circle.centreX, circle.m_geometry.circle.centreY);
        if (HasDistanceValue(*entry)) {
            const double r = data.Dimension(D::kRotorDiameter) / 2.0 + d;
            const auto hub = [&](double x) {
                disc(x, r);
                points.emplace_back(x, -r);
                points.emplace_back(x, r);
            };
            hub(data.Dimension(D::kMainRotorPosition));
            if (data.HasPartSize()) hub(data.Dimension(D::kSecondRotorPosition));
        }
        break;
    }
    case 201: {
        if (!data.HasWheelGear()) return false;
        CKr2DPoint min1, max1, min0, max0;
        if (!data.wheelGroups.groups[1].GetExtent(min1, max1, true) ||
            !data.wheelGroups.groups[0].GetExtent(min0, max0, true))
            return false;
        const double f = data.Dimension(D::kWheel0Position), r = max0.y + d;
        body.AddRectangle(CKr2DPoint(max1.x, min1.y - d), CKr2DPoint(min1.x, max1.y + d));
        // The end of the main-wheel rectangle away from wheel 0 is rounded; its other corners lead to it.
        const double closed = f > 0.0 ? min1.x : max1.x, open = f > 0.0 ? max1.x : min1.x;
        const double out = f > 0.0 ? -d : d;
        if (d > 0.0) {
            body.AddArc(CKr2DPoint(closed, max1.y + d), CKr2DPoint(closed + out, max1.y),
                        CKr2DPoint(closed, max1.y - d));
            body.AddArc(CKr2DPoint(closed, min1.y + d), CKr2DPoint(closed + out, min1.y),
                        CKr2DPoint(closed, min1.y - d));
            body.AddLine(CKr2DPoint(closed + out, min1.y), CKr2DPoint(closed + out, max1.y));
        }
        body.AddLine(CKr2DPoint(open, min1.y - d), CKr2DPoint(f, -r));
        body.AddLine(CKr2DPoint(open, max1.y + d), CKr2DPoint(f, r));
        disc(f, r);
        for (const CKr2DPoint& p :
             {CKr2DPoint(f, -r), CKr2DPoint(f, r), CKr2DPoint(min1.x, max1.y + d),
              CKr2DPoint(max1.x, max1.y + d), CKr2DPoint(min1.x, min1.y - d), CKr2DPoint(max1.x, min1.y - d)})
            points.push_back(p);
        break;
    }
    case 202: {
        if (data.HasWheelGear()) return false;
        const CKr2DPoint size = data.GetPartSizePoint();
        const double xs = data.Dimension(D::kSkidCentrePosition), front = xs + size.x / 2.0,
                     rear = xs - size.x / 2.0;
        const double half = size.y / 2.0 + d;
        body.AddRectangle(CKr2DPoint(front, -half), CKr2DPoint(rear, half));
        for (const CKr2DPoint& p : {CKr2DPoint(rear, -half), CKr2DPoint(rear, half), CKr2DPoint(front, -half),
                                    CKr2DPoint(front, half)})
            points.push_back(p);
        break;
    }
    default:
        return false;
    }
    shape.lakeCellSize = 1.0;
    shape.keepWholeOutline = 1;
    shape.classPosesByRadius = 0;
    return true;
}
