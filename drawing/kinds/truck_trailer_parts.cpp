#include "drawing/kinds/truck_trailer_parts.h"

#include <cmath>
#include <string>

#include "drawing/base/unit_shapes.h"
#include "drawing/kinds/part_drawing.h"
#include "drawing/support/support_records.h"
#include "drawing/wheels/wheel_drawing.h"
#include "objmodel/attribute_entry.h"

namespace {

constexpr int kOwnPen = 1;  // style key 1 is the set's own pen
constexpr int kNoPart = -1;

enum class EMissing { kOverlayInstead, kFalse, kNotAsked, kWithoutDrawbar };
enum class EUnsetStyle { kIgnored, kNothing, kFalse };

struct SPieceRule {
    int truckPart;  // kNoPart: the truck has no such piece
    int trailerK;   // trailer unit u reads part 20 u + k
    int sub;
    int style;
    EMissing missing;
    EUnsetStyle unset;
    bool alwaysCopy;  // copied whatever the caller asks
    EVehiclePiece overlay;
    bool truckLayer;
    bool trailerLayer;
};

// In the order of EVehiclePiece.
constexpr SPieceRule kPieceRules[] = {
    {1, 1, 5, kOwnPen, EMissing::kOverlayInstead, EUnsetStyle::kIgnored, false,
     EVehiclePiece::kTopOverlayOutline, true, true},
    {1, 1, 4, 2, EMissing::kOverlayInstead, EUnsetStyle::kNothing, false,
     EVehiclePiece::kTopOverlayDetailLines, true, true},
    {11, 11, 5, kOwnPen, EMissing::kFalse, EUnsetStyle::kNothing, false, EVehiclePiece::kNone, true, true},
    {11, 11, 4, 2, EMissing::kFalse, EUnsetStyle::kNothing, false, EVehiclePiece::kNone, true, true},
    {3, 3, 5, kOwnPen, EMissing::kOverlayInstead, EUnsetStyle::kIgnored, false,
     EVehiclePiece::kSideOverlayOutline, false, true},
    {3, 3, 4, 2, EMissing::kOverlayInstead, EUnsetStyle::kNothing, false,
     EVehiclePiece::kSideOverlayDetailLines, false, true},
    {12, 12, 5, kOwnPen, EMissing::kFalse, EUnsetStyle::kNothing, false, EVehiclePiece::kNone, true, true},
    {12, 12, 4, 2, EMissing::kFalse, EUnsetStyle::kNothing, false, EVehiclePiece::kNone, true, true},
    {1, 1, 7, 4, EMissing::kNotAsked, EUnsetStyle::kNothing, true, EVehiclePiece::kNone, true, true},
    {3, 3, 7, 4, EMissing::kNotAsked, EUnsetStyle::kNothing, true, EVehiclePiece::kNone, false, true},
    {4, 5, 5, kOwnPen, EMissing::kFalse, EUnsetStyle::kIgnored, false, EVehiclePiece::kNone, false, false},
    {4, 5, 4, 2, EMissing::kFalse, EUnsetStyle::kFalse, false, EVehiclePiece::kNone, false, false},
    {kNoPart, 4, 5, kOwnPen, EMissing::kWithoutDrawbar, EUnsetStyle::kIgnored, false, EVehiclePiece::kNone,
     false, true},
};
static_assert(std::size(kPieceRules) == static_cast<std::size_t>(EVehiclePiece::kNone));

struct SAreaRule {
    int k;                        // the same number for truck and trailer
    bool trailerOutlineFallback;  // a trailer without sub 100 fills the outline (sub 5)
    int truckFill;
    int trailerFill;
    bool truckWithoutOutline;  // a truck answers true without an area of its own
    bool truckLayer;
    EVehicleArea overlay;
};

constexpr SAreaRule kAreaRules[] = {
    {1, true, 3, 3, false, true, EVehicleArea::kTopOverlay},
    {11, true, 3, 3, false, true, EVehicleArea::kNone},
    {3, false, 3, 3, true, false, EVehicleArea::kSideOverlay},
    {12, false, 3, kOwnPen, false, true, EVehicleArea::kNone},
};
static_assert(std::size(kAreaRules) == static_cast<std::size_t>(EVehicleArea::kNone));

constexpr uint32_t kCouplingK = 5;
constexpr int kShown = 2;

}  // namespace

bool DrawVehiclePiece(const SVehiclePartSource& source, EVehiclePiece piece, bool inlineParts,
                      CBlockDescriptor& out) {
    if (piece == EVehiclePiece::kNone) return false;
    const SPieceRule& rule = kPieceRules[static_cast<std::size_t>(piece)];
    if (!source.trailer && rule.truckPart == kNoPart) return false;
    CQODefCadBase& cad = *source.cad;
    const CQODefAttrBase& set = *source.set;
    const uint32_t part = source.trailer ? source.base + static_cast<uint32_t>(rule.trailerK)
                                         : static_cast<uint32_t>(rule.truckPart);
    switch (rule.missing) {
    case EMissing::kOverlayInstead:
        if (!cad.HasPart(part, rule.sub)) return DrawVehiclePiece(source, rule.overlay, inlineParts, out);
        break;
    case EMissing::kFalse:
        if (!cad.HasPart(part, rule.sub)) return false;
        break;
    case EMissing::kWithoutDrawbar:
        if (!source.hasDrawbar) return false;
        break;
    case EMissing::kNotAsked:
        break;
    }
    const CCadStyle& style = set.GetStyle(rule.style);
    if (!style.IsSet() && rule.unset != EUnsetStyle::kIgnored) return rule.unset == EUnsetStyle::kNothing;
    if (!DrawPartCopyOrReference(cad, part, rule.sub, inlineParts || rule.alwaysCopy, out)) return false;
    if (rule.overlay != EVehiclePiece::kNone) {
        CBlockDescriptor overlay;
        if (DrawVehiclePiece(source, rule.overlay, inlineParts, overlay))
            out.AppendBlock(overlay, CCadStyle());
    }
    const bool sidePiece = piece == EVehiclePiece::kSideOutline || piece == EVehiclePiece::kSideDetailLines;
    if (sidePiece && source.trailer && source.sideCoupling) {
        const uint32_t coupling = source.base + kCouplingK;
        CBlockDescriptor block;
        if (cad.HasPart(coupling, rule.sub) &&
            DrawPartCopyOrReference(cad, coupling, rule.sub, inlineParts, block) && HasEntities(block)) {
            block.Transform(*source.sideCoupling);
            out.AppendBlock(block, CCadStyle());
        }
    }
    out.SetPenStyle(style);
    // A piece without a layer keeps none, also where its overlay had one.
    out.SetLayerName((source.trailer ? rule.trailerLayer : rule.truckLayer) ? set.GetLayerName()
                                                                            : std::string());
    if (piece == EVehiclePiece::kTopOutline) {
        out.SetStyleName(set.GetStyleName());
        out.SetPolylineCode(set.GetDisplayCode());
    }
    return true;
}

bool DrawVehicleArea(const SVehiclePartSource& source, EVehicleArea area, CBlockDescriptor& out) {
    if (area == EVehicleArea::kNone) return false;
    const SAreaRule& rule = kAreaRules[static_cast<std::size_t>(area)];
    const CQODefAttrBase& set = *source.set;
    const CCadStyle& fill = set.GetStyle(source.trailer ? rule.trailerFill : rule.truckFill);
    if (!fill.IsSet()) return true;
    const uint32_t part = source.base + static_cast<uint32_t>(rule.k);
    CBlockDescriptor own;
    const bool filled =
        AddPartArea(*source.cad, part, 100, fill, own) ||
        (source.trailer && rule.trailerOutlineFallback && AddPartArea(*source.cad, part, 5, fill, own));
    if (!filled && (source.trailer || !rule.truckWithoutOutline)) return false;
    if (source.trailer || rule.truckLayer) own.SetLayerName(set.GetLayerName());
    out.AppendBlock(own, CCadStyle());
    if (rule.overlay != EVehicleArea::kNone) {
        CBlockDescriptor overlay;
        if (DrawVehicleArea(source, rule.overlay, overlay)) out.AppendBlock(overlay, CCadStyle());
    }
    return true;
}

bool DrawPlanWheelGroup(const CQODefAttrBase& set, const CCadStyle& rimStyle,
                        const CQODefGadgetDataWheel& group, CBlockDescriptor& out) {
    return DrawWheelGroup(rimStyle, set.GetLayerName(), group, out, set.GetStyle(7), IsSetStyle(set, 3));
}

bool DrawSideWheelGroup(const CQODefAttrBase& set, const CQODefGadgetDataWheel& group,
                        const CMatrix3D& placement, CBlockDescriptor& out) {
    return DrawWheelSideView(out, set.GetStyle(7), group, placement, set.GetStyle(7), IsSetStyle(set, 3),
                             set.GetLayerName());
}

CMatrix3D SteeredGroupPlacement(const CQODefGadgetDataWheel& group, const CMatrix3D& wheelPlacement,
                                const CMatrix3D& placement) {
    CMatrix3D m(group.x, group.y, 0.0);
    m.RotateZ(RotationAngle(wheelPlacement, 2) - RotationAngle(placement, 2));
    return m;
}

void AddWheelModelItems(const CQODefCadBase& cad, const CQODefAttrBase& set,
                        const std::vector<CQODefGadgetDataWheel>& groups, std::size_t count, int firstPart,
                        SWheelModelCarry& carry, CBlockPtrList& items) {
    for (std::size_t i = 0; i < count; ++i) {
        const int part = firstPart + static_cast<int>(i);
        const double y = i < groups.size() ? groups[i].y : 0.0;
        double heading = 0.0;
        if (cad.GetData().HasDrawingKey(part)) {
            carry.part = part;
            carry.side = y;
        } else if (y * carry.side < 0.0) {
            heading = kKrPi;  // the model of a group on the other side, turned round
        }
        auto item = std::make_shared<CBlockDescriptor>();
        AddPartReferenceAt(*item, cad, carry.part, 201, heading, set.GetStyle(8));
        items.push_back(item);
    }
}

double RotationAngle(CMatrix3D m, int axis) {
    m.CalcRotationAngles();
    return m.GetRotationAngle(axis);
}

CMatrix3D SidePlaneMatrix(const CMatrix3D& m, double angle) {
    CMatrix3D r(m.At(0, 3), m.At(2, 3), 0.0);
    r.RotateZ(angle);
    return r;
}

void PlaceSideView(CBlockDescriptor& block, const CMatrix3D& placement) {
    if (std::fabs(RotationAngle(placement, 2)) > kKrPi / 2.0) block.Mirror(1);
    block.Transform(SidePlaneMatrix(placement, -RotationAngle(placement, 1)));
}

CMatrix3D CouplingMatrix(const SQODefReferenceRecord& reference, const CQODefCalcVehicle& calc) {
    CMatrix3D m(reference.x, reference.y, reference.z);
    if (const CQODefCalcVehicle* towing = calc.GetTowingUnit())
        m.RotateY(RotationAngle(calc.GetPoseMatrix(kPoseRearReference), 1) -
                  RotationAngle(towing->GetPoseMatrix(kPoseFrontReference), 1));
    return m;
}

bool AcceptEnvelopeEntry(const CQODefDwoUserData* entry, SEnvelopeShape& shape) {
    if (!entry) return false;
    const int32_t id = entry->m_id;
    if (!((id >= 10 && id <= 99) || (id >= 200 && id <= 249) || (id >= 300 && id <= 324))) return false;
    const bool noStyle = entry->m_styles.empty() && !entry->m_group.m_style.IsNotUnset();
    if (entry->m_displayState == 0 || noStyle || entry->m_label.empty()) return false;
    shape.envelopeCellSize = entry->m_extraValue;
    return true;
}

bool AddOutlineShape(CQODefCadBase& cad, uint32_t part, uint32_t fallback, uint32_t overlay, double clearance,
                     double resolution, SEnvelopeShape& shape) {
    bool found = false;
    shape.body = cad.GetPartBlock(part, 5, found);
    if (!found && fallback != 0) shape.body = cad.GetPartBlock(fallback, 5, found);
    if (HasEntities(shape.body)) PrepareUnitOutline(shape.body, shape.tracePoints, clearance, resolution);
    bool overlayFound = false;
    CBlockDescriptor extra = cad.GetPartBlock(overlay, 5, overlayFound);
    if (HasEntities(extra)) {
        PrepareUnitOutline(extra, shape.tracePoints, clearance, resolution);
        shape.body.AppendBlock(extra, CCadStyle());
    }
    if (!found && !overlayFound) return false;
    shape.lakeCellSize = 0.5;
    shape.keepWholeOutline = 1;
    return true;
}

// --- the ground-vehicle drawing

const CQODefAttrVehicle& CQODefCadGroundVehicle::GetLeafCalcAttributes() const {
    static const CQODefAttrTruckAndTrailer none;
    const auto* set = dynamic_cast<const CQODefAttrVehicle*>(GetAttributes());
    return set ? *set : none;
}

int CQODefCadGroundVehicle::SelectedView() const {
    return GetLeafCalcAttributes().Get3DFlag() > 0 ? 4 : GetLeafCalcAttributes().GetViewNumber();
}

bool CQODefCadGroundVehicle::HasSideViewFlag() const {
    return (GetData().head.propertyFlags & CQODefObjectInfo::kFlagSideView) != 0;
}

bool CQODefCadGroundVehicle::DrawView(CBlockDescriptor& out, bool inlineParts) {
    if (GetLeafCalcAttributes().m_showState != kShown) return true;
    switch (SelectedView()) {
    case 1:
        return DrawTopView(out, inlineParts);
    case 3:
        return DrawSideView(out, inlineParts);
    case 4:
        return Draw3DView(out);
    default:
        return false;
    }
}

bool CQODefCadGroundVehicle::GetWheelTransforms(std::vector<CMatrix3D>& transforms) {
    transforms.clear();
    // Views without items (the front view) have no placements either.
    const int view = SelectedView();
    if (view == 1 || view == 3 || view == 4) PlanTransforms(view, transforms);
    return true;
}

bool CQODefCadGroundVehicle::Draw3DView(CBlockDescriptor& out) {
    CBlockPtrList items;
    if (!Draw3DPlan(items)) return false;
    std::vector<CMatrix3D> transforms;
    PlanTransforms(4, transforms);
    for (std::size_t i = 0; i < items.size() && i < transforms.size(); ++i) {
        items[i]->Transform(transforms[i]);
        out.AppendBlock(*items[i], CCadStyle());
    }
    return true;
}

bool CQODefCadGroundVehicle::AddTopPlanBody(CBlockDescriptor& area, CBlockDescriptor& details,
                                            CBlockDescriptor& outline,
                                            const std::vector<CQODefGadgetDataWheel>& fixedGroups,
                                            CBlockPtrList& items) const {
    CBlockDescriptor fixed;
    if (WheelsShown()) {
        for (const CQODefGadgetDataWheel& group : fixedGroups) {
            CBlockDescriptor wheels;
            if (!DrawPlanWheelGroup(GetLeafCalcAttributes(), GetLeafCalcAttributes().GetStyle(7), group,
                                    wheels))
                return false;
            wheels.Transform(CMatrix3D(group.x, group.y, 0.0));
            fixed.AppendBlock(wheels, CCadStyle());
        }
    }
    auto body = std::make_shared<CBlockDescriptor>();
    for (CBlockDescriptor* block : {&area, &details, &outline, &fixed})
        body->AppendBlock(*block, CCadStyle());
    items.push_back(body);
    return true;
}

void CQODefCadGroundVehicle::AddSideWheelItems(const std::vector<CQODefGadgetDataWheel>& groups,
                                               CBlockPtrList& items) const {
    for (const CQODefGadgetDataWheel& group : groups) {
        auto item = std::make_shared<CBlockDescriptor>();
        (void)DrawSideWheelGroup(GetLeafCalcAttributes(), group, CMatrix3D(), *item);
        items.push_back(item);
    }
}

void CQODefCadGroundVehicle::AddSideWheels(const std::vector<CQODefGadgetDataWheel>& groups,
                                           const std::vector<CMatrix3D>& placements,
                                           CBlockDescriptor& out) const {
    for (std::size_t k = 0; k < groups.size() && k < placements.size(); ++k) {
        CBlockDescriptor wheels;
        (void)DrawSideWheelGroup(GetLeafCalcAttributes(), groups[k], placements[k], wheels);
        out.AppendBlock(wheels, CCadStyle());
    }
}
