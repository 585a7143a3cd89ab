#include "drawing/kinds/cad_airplane.h"

#include <cmath>
#include <memory>
#include <utility>

#include "drawing/gadgets/gadget_drawings.h"
#include "drawing/kinds/part_drawing.h"
#include "drawing/kinds/service_arrangement.h"
#include "drawing/wheels/wheel_drawing.h"

namespace {

constexpr int kShown = 2;
// Stored parts of the views and 3-D models.
constexpr uint32_t kPartSideView = 8;
constexpr uint32_t kPartFrontView = 9;
constexpr int kPartModelAirframe = 90;
constexpr int kPartModelStandard = 100;  // 100 + v: variant v of the display flags
constexpr int kPartModelNoseGear = 80;
constexpr int kPartModelMainGear = 81;  // 81 + i: main gear i
constexpr int kSubModel = 201;

double AngleAboutZ(CMatrix3D m) {
    m.CalcRotationAngles();
    return m.GetRotationAngle(2);
}

// Translation to (x, y), then a turn about z.
CMatrix3D PlacedAt(double x, double y, double angle) {
    CMatrix3D m(x, y, 0.0);
    m.RotateZ(angle);
    return m;
}

}  // namespace

CQODefCadAirplane::CQODefCadAirplane(CQODefCalcAirplane& calc)
    : CQODefCadVehicle(calc), m_airplane(&calc), m_readAirplane(&calc) {}

CQODefCadAirplane::CQODefCadAirplane(const CQODefCalcAirplane& calc)
    : CQODefCadVehicle(calc), m_airplane(nullptr), m_readAirplane(&calc) {}

bool CQODefCadAirplane::ThreeDSelected() const {
    return GetLeafCalcAttributes().Get3DFlag() > 0 || GetLeafCalcAttributes().GetViewNumber() == 4;
}

bool CQODefCadAirplane::DrawTopOutline(CBlockDescriptor& out, bool inlineParts) {
    const CQODefAttrAirplane& set = GetLeafCalcAttributes();
    const double width = set.GetLineWidth();
    if (!inlineParts && !(width > 0.0)) {
        AddPartReference(out, GetObjectIdRef(), 1, 5);
        out.SetPenStyle(set.GetOwnPen());
        out.SetLayerName(set.GetLayerName());
        out.SetStyleName(set.GetStyleName());
        out.SetPolylineCode(set.GetDisplayCode());
        return true;
    }
    CCadPolyLine outline;
    if (!GetPartOutline(1, 5, outline)) return false;
    out.AddPolyline(set.GetDisplayCode(), set.GetStyleName(), width, set.GetOwnPen(), set.GetLayerName()) =
        outline;
    return true;
}

bool CQODefCadAirplane::DrawTopDetailLines(CBlockDescriptor& out, bool inlineParts) {
    const CQODefAttrAirplane& set = GetLeafCalcAttributes();
    if (!IsSetStyle(set, 2)) return true;
    if (inlineParts) {
        bool found = false;
        const CBlockDescriptor& part = GetPartBlock(1, 4, found);
        if (!found) return false;
        out = part;
    } else {
        AddPartReference(out, GetObjectIdRef(), 1, 4);
    }
    out.SetLayerName(set.GetLayerName());
    out.SetPenStyle(set.GetStyle(2));
    return true;
}

bool CQODefCadAirplane::DrawTopArea(CBlockDescriptor& out) {
    const CQODefAttrAirplane& set = GetLeafCalcAttributes();
    if (!IsSetStyle(set, 3)) return true;
    CCadPolyLine outline;
    if (!GetPartOutline(1, 100, outline)) return false;
    out.AddArea(set.GetStyle(3), std::string(), -1) = outline;
    out.SetLayerName(set.GetLayerName());
    return true;
}

bool CQODefCadAirplane::DrawTopExtraLines(CBlockDescriptor& out) {
    const CQODefAttrAirplane& set = GetLeafCalcAttributes();
    if (IsSetStyle(set, 4)) {
        bool found = false;
        const CBlockDescriptor& part = GetPartBlock(1, 7, found);
        if (!found) return false;
        out = part;
        out.SetPenStyle(set.GetStyle(4));
    }
    if ((GetLeafCalcData().DrawingOptions() & 1) != 0 && IsSetStyle(set, 5)) {
        bool found = false;
        CBlockDescriptor optional = GetPartBlock(1, 2, found);
        if (!found) return false;
        optional.SetPenStyle(set.GetStyle(5));
        out.AppendBlock(std::move(optional), CCadStyle());
    }
    out.SetLayerName(set.GetLayerName());
    return true;
}

bool CQODefCadAirplane::DrawDoors(CBlockDescriptor& out) {
    if (GetLeafCalcData().doors.empty()) return true;
    const CQODefAttrAirplane& set = GetLeafCalcAttributes();
    CCadStyle pen = set.GetOwnPen();
    int16_t code = set.GetDisplayCode();
    if (IsSetStyle(set, 2)) {
        pen = set.GetStyle(2);
        code = static_cast<int16_t>(0xFFFE);
    }
    bool found = false;
    const CBlockDescriptor& part = GetPartBlock(2, 4, found);
    if (!found) return false;
    out = part;
    out.SetLayerName(set.GetLayerName());
    out.SetPenStyle(pen);
    out.SetPolylineCode(code);
    return true;
}

bool CQODefCadAirplane::DrawGearGroup(std::size_t index, CBlockDescriptor& out) const {
    const std::vector<CQODefGadgetDataWheel>& groups = GetLeafCalcData().wheelGroups.groups;
    if (index >= groups.size()) return false;
    const CQODefAttrAirplane& set = GetLeafCalcAttributes();
    return DrawWheelGroup(set.GetOwnPen(), set.GetLayerName(), groups[index], out, set.GetStyle(7),
                          IsSetStyle(set, 3));
}

bool CQODefCadAirplane::DrawGears(CBlockDescriptor& out) {
    if (!IsSetStyle(GetLeafCalcAttributes(), 7)) return true;
    const CCalcPlacement& p = m_readAirplane->GetPlacement();
    const double bodyAngle = AngleAboutZ(p.body);
    const std::vector<CQODefGadgetDataWheel>& groups = GetLeafCalcData().wheelGroups.groups;
    const CCadStyle unset;
    // Without the nose gear or the main gear of group 1 the tyres shown would be incomplete.
    if (groups.size() < 2) return false;
    // The nose gear turns with its steering; the main gear of group 1 sits at its own position (the origin
    // for most airplanes); further main gears turn with their own transforms.
    for (std::size_t k = 0; k < groups.size(); ++k) {
        CBlockDescriptor group;
        DrawGearGroup(k, group);
        double angle = 0.0;
        if (k == 0) angle = AngleAboutZ(p.noseGear) - bodyAngle;
        else if (k >= 2 && k - 2 < p.wheels.size()) angle = AngleAboutZ(p.wheels[k - 2]) - bodyAngle;
        group.Transform(PlacedAt(groups[k].x, groups[k].y, angle));
        out.AppendBlock(std::move(group), unset);
    }
    return true;
}

bool CQODefCadAirplane::DrawGearItems(CBlockPtrList& items) {
    if (!IsSetStyle(GetLeafCalcAttributes(), 7)) return true;
    // One item per gear transform: the nose gear, then one per main gear from group 2 on. A group the data
    // lacks gives an empty item, so that items and transforms stay paired; a missing nose gear fails.
    auto nose = std::make_shared<CBlockDescriptor>();
    const bool drawn = DrawGearGroup(0, *nose);
    items.push_back(nose);
    const std::size_t mains = m_readAirplane->GetPlacement().wheels.size();
    for (std::size_t k = 0; k < mains; ++k) {
        auto gear = std::make_shared<CBlockDescriptor>();
        DrawGearGroup(k + 2, *gear);
        items.push_back(gear);
    }
    return drawn;
}

bool CQODefCadAirplane::DrawTopView(CBlockDescriptor& out, bool inlineParts) {
    if (GetLeafCalcAttributes().m_showState != kShown) return true;
    CBlockDescriptor outline, details, doors, area, gears, extra;
    if (!DrawTopOutline(outline, inlineParts) || !DrawTopDetailLines(details, inlineParts) ||
        !DrawTopArea(area) || !DrawGears(gears))
        return false;
    DrawDoors(doors);
    DrawTopExtraLines(extra);
    CBlockDescriptor view;
    const CCadStyle unset;
    for (CBlockDescriptor* b : {&area, &gears, &details, &doors, &extra, &outline})
        view.AppendBlock(std::move(*b), unset);
    view.Transform(m_readAirplane->GetPlacement().body);
    out.AppendBlock(std::move(view), unset);
    return true;
}

bool CQODefCadAirplane::CopyOrReferencePart(uint32_t part, int32_t sub, bool inlineParts,
                                            CBlockDescriptor& out) {
    if (!inlineParts) {
        AddPartReference(out, GetObjectIdRef(), static_cast<int>(part), sub);
        return true;
    }
    bool found = false;
    const CBlockDescriptor& stored = GetPartBlock(part, sub, found);
    if (found) out = stored;
    return found;
}

bool CQODefCadAirplane::DrawElevationPart(uint32_t part, bool inlineParts, CBlockDescriptor& out) {
    const CQODefAttrAirplane& set = GetLeafCalcAttributes();
    CBlockDescriptor outline, details, area;
    if (!CopyOrReferencePart(part, 5, inlineParts, outline)) return false;
    outline.SetPenStyle(set.GetOwnPen());
    if (IsSetStyle(set, 2)) {
        if (!CopyOrReferencePart(part, 4, inlineParts, details)) return false;
        details.SetPenStyle(set.GetStyle(2));
    }
    if (IsSetStyle(set, 3)) {
        CCadPolyLine shape;
        if (!GetPartOutline(part, 100, shape)) return false;
        area.AddArea(set.GetStyle(3), std::string(), -1) = shape;
    }
    const CCadStyle unset;
    for (CBlockDescriptor* b : {&area, &details, &outline}) out.AppendBlock(std::move(*b), unset);
    return true;
}

bool CQODefCadAirplane::DrawFrontView(CBlockDescriptor& out, bool inlineParts) {
    CBlockDescriptor view;
    if (!DrawElevationPart(kPartFrontView, inlineParts, view)) return false;
    view.Transform(m_readAirplane->GetPlacement().body);
    out.AppendBlock(std::move(view), CCadStyle());
    return true;
}

bool CQODefCadAirplane::DrawSideView(CBlockDescriptor& out, bool inlineParts) {
    CBlockDescriptor view;
    if (!DrawElevationPart(kPartSideView, inlineParts, view)) return false;
    CMatrix3D body = m_readAirplane->GetPlacement().body;
    body.CalcRotationAngles();
    double angle = body.GetRotationAngle(1);
    // The stored side view is seen from the airplane's left, its nose at -x (as the plan's nose is at +x):
    // an airplane heading to the right of the sheet is mirrored so that its nose points the way it heads.
    if (std::fabs(body.GetRotationAngle(2)) < kKrPi / 2.0) {
        view.Mirror(1);
        angle = -angle;
    }
    CMatrix3D placement;
    placement.SetTranslation(body.At(0, 3), body.At(1, 3));
    placement.RotateZ(angle);
    view.Transform(placement);
    out.AppendBlock(std::move(view), CCadStyle());
    return true;
}

int CQODefCadAirplane::ModelVariantPart() const {
    const int variant = (GetLeafCalcAttributes().GetDisplayFlags() >> 1) & 31;
    if (variant != 0 && GetLeafCalcData().HasDrawingKey(kPartModelStandard + variant))
        return kPartModelStandard + variant;
    return kPartModelStandard;
}

bool CQODefCadAirplane::Draw3DView(CBlockDescriptor& out) {
    if (GetLeafCalcAttributes().m_showState != kShown) return true;
    const unsigned id = GetObjectIdRef();
    const CCalcPlacement& p = m_readAirplane->GetPlacement();
    CBlockDescriptor view;
    AddPartReference(view, id, kPartModelAirframe, kSubModel, p.body);
    AddPartReference(view, id, ModelVariantPart(), kSubModel, p.body);
    AddPartReference(view, id, kPartModelNoseGear, kSubModel, p.noseGear);
    int last = 0;
    for (std::size_t i = 0; i < p.wheels.size(); ++i)
        AddPartReference(view, id, MainGearModelPart(i, last), kSubModel, p.wheels[i]);
    view.SetPenStyle(GetLeafCalcAttributes().GetStyle(8));
    CBlockDescriptor arrangement;
    if (DrawServiceArrangement(arrangement, GetLeafCalcData().serviceArrangement,
                               GetLeafCalcAttributes().m_placedObjects, false, true)) {
        arrangement.Transform(p.body);
        view.AppendBlock(arrangement, CCadStyle());
    }
    out.AppendBlock(view, CCadStyle());
    return true;
}

bool CQODefCadAirplane::DrawTopViewWithGadgets(CBlockDescriptor& out, bool inlineParts) {
    const CQODefAttrAirplane& set = GetLeafCalcAttributes();
    const CQODefDataAirplane& data = GetLeafCalcData();
    CBlockDescriptor clearance, points, blast, arrangement, top, suctionAreas, suctionOutlines;
    bool drawn = DrawStandClearance(clearance);
    drawn = CQODefGadgetCadServicePoint(*this, data.servicePointPositions, 1.0)
                .Draw(set.m_servicePoints, points) &&
            drawn;
    DrawPilotEyeMarker(points);
    drawn = CQODefGadgetCadJetblast(*this, data.jetBlast).Draw(blast, set.m_palette, inlineParts) && drawn;
    drawn = DrawServiceArrangement(arrangement, data.serviceArrangement, set.m_placedObjects, inlineParts,
                                   !inlineParts && SelectedView() == 4) &&
            drawn;
    drawn = DrawTopView(top, inlineParts) && drawn;
    DrawSuctionDangerAreas(suctionAreas, suctionOutlines);
    const CMatrix3D& body = m_readAirplane->GetPlacement().body;
    for (CBlockDescriptor* b : {&clearance, &points, &blast, &arrangement, &suctionAreas, &suctionOutlines})
        b->Transform(body);
    out.Clear();
    const CCadStyle unset;
    for (CBlockDescriptor* b :
         {&clearance, &suctionAreas, &suctionOutlines, &arrangement, &top, &points, &blast})
        out.AppendBlock(std::move(*b), unset);
    return drawn;
}

bool CQODefCadAirplane::DrawTopViewAtMaxSteering(CBlockDescriptor& out) {
    if (!m_airplane || !m_airplane->ApplyMaxNoseGearAngle()) return false;
    CBlockDescriptor outline, details, doors, area, gears;
    if (!DrawTopOutline(outline, true) || !DrawTopDetailLines(details, true) || !DrawDoors(doors) ||
        !DrawTopArea(area) || !DrawGears(gears))
        return false;
    const CCadStyle unset;
    for (CBlockDescriptor* b : {&area, &gears, &details, &doors, &outline})
        out.AppendBlock(std::move(*b), unset);
    return true;
}

bool CQODefCadAirplane::DrawPlan(CBlockPtrList& items) {
    items.clear();
    if (ThreeDSelected()) return Draw3DPlan(items);
    if (GetLeafCalcAttributes().GetViewNumber() != 1) return true;
    CBlockDescriptor outline, details, doors, area, extra, blast, mainGear;
    if (!DrawTopOutline(outline, false) || !DrawTopDetailLines(details, false) || !DrawDoors(doors) ||
        !DrawTopArea(area) || !DrawTopExtraLines(extra))
        return false;
    // The jet-blast contours move with the body.
    if (!CQODefGadgetCadJetblast(*this, GetLeafCalcData().jetBlast)
             .Draw(blast, GetLeafCalcAttributes().m_palette, false))
        return false;
    // The main gear of group 1 stands in the body item, at its own position. A plan short of it or of the
    // nose gear answers false, its items still paired with their placements.
    const bool mainDrawn = DrawGearGroup(1, mainGear);
    if (mainDrawn) {
        const CQODefGadgetDataWheel& main = GetLeafCalcData().wheelGroups.groups[1];
        mainGear.Transform(PlacedAt(main.x, main.y, 0.0));
    }
    auto body = std::make_shared<CBlockDescriptor>();
    const CCadStyle unset;
    for (CBlockDescriptor* b : {&area, &details, &doors, &extra, &outline, &blast, &mainGear})
        body->AppendBlock(*b, unset);
    items.push_back(body);
    const bool gearsDrawn = DrawGearItems(items);
    return mainDrawn && gearsDrawn;
}

int CQODefCadAirplane::MainGearModelPart(std::size_t i, int& last) const {
    const int own = kPartModelMainGear + static_cast<int>(i);
    if (GetLeafCalcData().HasDrawingKey(own)) last = own;
    return last;
}

bool CQODefCadAirplane::Draw3DPlan(CBlockPtrList& items) {
    const unsigned id = GetObjectIdRef();
    auto body = std::make_shared<CBlockDescriptor>();
    AddPartReference(*body, id, kPartModelAirframe, kSubModel);
    const int model = ModelVariantPart();
    AddPartReference(*body, id, model, kSubModel);
    if (model == kPartModelStandard) body->GetEntity(-1).m_penStyle = GetLeafCalcAttributes().GetStyle(8);
    items.push_back(body);
    auto nose = std::make_shared<CBlockDescriptor>();
    AddPartReference(*nose, id, kPartModelNoseGear, kSubModel);
    items.push_back(nose);
    int last = 0;
    for (std::size_t i = 0; i < m_readAirplane->GetPlacement().wheels.size(); ++i) {
        auto gear = std::make_shared<CBlockDescriptor>();
        AddPartReference(*gear, id, MainGearModelPart(i, last), kSubModel);
        items.push_back(gear);
    }
    return true;
}

bool CQODefCadAirplane::GetWheelTransforms(std::vector<CMatrix3D>& transforms) {
    transforms.clear();
    const CQODefAttrAirplane& set = GetLeafCalcAttributes();
    const bool threeD = ThreeDSelected();
    // Views without plan items have no placements either.
    if (!threeD && set.GetViewNumber() != 1) return true;
    const CCalcPlacement& p = m_readAirplane->GetPlacement();
    transforms.push_back(p.body);
    if (!threeD && !IsSetStyle(set, 7)) return true;
    transforms.push_back(p.noseGear);
    for (const CMatrix3D& wheel : p.wheels) transforms.push_back(wheel);
    return true;
}

int CQODefCadAirplane::SelectedView() const {
    return GetLeafCalcAttributes().Get3DFlag() > 0 ? 4 : GetLeafCalcAttributes().GetViewNumber();
}

bool CQODefCadAirplane::DrawView(CBlockDescriptor& out, bool inlineParts) {
    if (GetLeafCalcAttributes().m_showState != kShown) return true;
    switch (SelectedView()) {
    case 1:
        return DrawTopView(out, inlineParts);
    case 2:
        return DrawFrontView(out, inlineParts);
    case 3:
        return DrawSideView(out, inlineParts);
    case 4:  // 3-D models cannot be copied: an inline drawing shows the plan instead
        return inlineParts ? DrawTopView(out, true) : Draw3DView(out);
    default:
        return false;
    }
}

bool CQODefCadAirplane::DrawSelectedView(CBlockDescriptor& out, bool inlineParts) {
    switch (SelectedView()) {
    case 1:
        return DrawTopViewWithGadgets(out, inlineParts);
    case 4:
        return Draw3DView(out);
    default:
        return DrawView(out, inlineParts);
    }
}

bool CQODefCadAirplane::DrawEnvelopeOutline(CBlockDescriptor& out) {
    if (!DrawTopOutline(out, false)) return false;
    out.Transform(m_readAirplane->GetPlacement().body);
    return true;
}
