/*
 * Draws a trailer as a chain of units, each from its own block of stored parts (base 20 per unit)
 * and placed by that unit's pose from the calculation. Every per-unit method first builds an
 * SVehiclePartSource through Source, then draws pieces and areas through the shared part-drawing
 * helpers. Views come either as one placed block (DrawTopView, DrawSideView, DrawEnvelopeOutline)
 * or as unplaced items from DrawPlan, whose placements PlanTransforms lists unit by unit in the
 * same order. Every loop stops at UnitCount, so a pose and a data unit both exist for each index.
 */
#include "drawing/kinds/cad_trailer.h"

#include <algorithm>
#include <memory>

#include "drawing/base/unit_shapes.h"
#include "drawing/kinds/part_drawing.h"
#include "drawing/support/support_records.h"

namespace {

// Unit u's part k is numbered 20 u + k; for example, unit 2's top outline part 1 is 41, and its
// body model part 50 is 90.
constexpr uint32_t kPartsPerUnit = 20;
// Keeps the low four bits of the unit word; for example, 0x13 selects unit 3.
constexpr int kUnitNumberMask = 0x0F;

uint32_t UnitPart(std::size_t unit, uint32_t k) { return kPartsPerUnit * static_cast<uint32_t>(unit) + k; }

}  // namespace

CQODefCadTrailer::CQODefCadTrailer(CQODefCalcTrailer& calc)
    : CQODefCadGroundVehicle(calc), m_readTrailer(&calc) {}
CQODefCadTrailer::CQODefCadTrailer(const CQODefCalcTrailer& calc)
    : CQODefCadGroundVehicle(calc), m_readTrailer(&calc) {}

// The shorter of the two lists bounds every loop, so Pose(u) and GetUnit(u) are both in range; for
// example, three poses and two data units give 2.
std::size_t CQODefCadTrailer::UnitCount() const {
    return std::min(m_readTrailer->GetUnitPoses().size(), GetLeafCalcData().units.size());
}

// A negative pitch pivot in the unit's first reference record marks a unit without a drawbar.
bool CQODefCadTrailer::HasDrawbar(std::size_t unit) const {
    return GetLeafCalcData().GetUnitFirstRef(unit).pitchPivot >= 0.0f;
}

// Returns a reference into the calculation's pose list, which stays valid only while that list is
// not rebuilt.
const CMatrix3D& CQODefCadTrailer::DrawbarPlacement(std::size_t unit) const {
    const SCalcMatrixSet& pose = Pose(unit);
    return pose.side.IsNull() ? pose.body : pose.side;
}

// Built afresh on each call, so every piece drawn for the unit reads the current rear reference
// and towing pose; base 20 u makes the helpers read this unit's parts.
SVehiclePartSource CQODefCadTrailer::Source(std::size_t unit) {
    SVehiclePartSource source;
    source.cad = this;
    source.set = &GetLeafCalcAttributes();
    source.trailer = true;
    source.base = UnitPart(unit, 0);
    source.hasDrawbar = HasDrawbar(unit);
    // The coupling part in the side outline: at the unit's rear reference point, pitched with the unit ahead.
    const SQODefReferenceRecord& rear = GetLeafCalcData().GetUnitSecondRef(unit);
    // The rear reference's x and z give the coupling's place in the side plane, with z as the
    // height.
    CMatrix3D coupling(rear.x, rear.z, 0.0);
    // Only a unit with a unit ahead is pitched; otherwise the coupling stays unrotated at the rear
    // point.
    if (const CQODefCalcVehicle* towing = m_readTrailer->GetTowingUnit())
        coupling.RotateZ(RotationAngle(towing->GetPoseMatrix(kPoseFrontReference), 1));
    source.sideCoupling = coupling;
    return source;
}

bool CQODefCadTrailer::HasCouplingPart(std::size_t unit, int view) const {
    // A negative drive value in the rear reference record means no coupling in any view.
    if (GetLeafCalcData().GetUnitSecondRef(unit).driveValue < 0.0f) return false;
    if (view == 0) view = SelectedView();
    // The side view needs stored part 20 u + 5 under key 5, and the 3-D view needs model 20 u + 52
    // under key 201; every other view has no coupling.
    if (view == 3) return HasPart(UnitPart(unit, 5), 5);
    if (view == 4) return HasPart(UnitPart(unit, 52), 201);
    return false;
}

CMatrix3D CQODefCadTrailer::GetCouplingMatrix(std::size_t unit) const {
    return CouplingMatrix(GetLeafCalcData().GetUnitSecondRef(unit), *m_readTrailer);
}

// --- views

bool CQODefCadTrailer::DrawTopView(CBlockDescriptor& out, bool inlineParts) {
    // One block per category gathers that category from every unit, so all areas come before any
    // unit's details, outlines, extras and wheels in out.
    CBlockDescriptor areas, details, outlines, extras, wheels;
    for (std::size_t u = 0; u < UnitCount(); ++u) {
        const CMatrix3D& placement = Pose(u).body;
        // Transforms the block in place into the unit's body frame before appending it.
        const auto placed = [&placement](CBlockDescriptor& block, CBlockDescriptor& into) {
            block.Transform(placement);
            into.AppendBlock(block, CCadStyle());
        };
        CBlockDescriptor outline, detail, extra, area, wheel;
        // Outline or wheel failure returns false before anything reaches out, since out is written
        // only after the loop.
        if (!DrawTopOutline(u, outline, inlineParts)) return false;
        placed(outline, outlines);
        if (DrawPiece(u, EVehiclePiece::kTopDetailLines, detail, inlineParts)) placed(detail, details);
        // Extra lines are always drawn with inline parts, whatever inlineParts says.
        if (DrawPiece(u, EVehiclePiece::kTopExtraLines, extra, true)) placed(extra, extras);
        if (DrawArea(u, EVehicleArea::kTop, area)) placed(area, areas);
        if (!DrawTopWheels(u, wheel)) return false;
        placed(wheel, wheels);
    }
    for (CBlockDescriptor* block : {&areas, &details, &outlines, &extras, &wheels})
        out.AppendBlock(*block, CCadStyle());
    return true;
}

bool CQODefCadTrailer::DrawSideView(CBlockDescriptor& out, bool inlineParts) {
    // Without the side-view flag nothing is drawn and out is untouched.
    if (!HasSideViewFlag()) return false;
    // Unlike the top view, each unit is appended to out as it finishes, so a failure at unit 2
    // leaves units 0 and 1 in out.
    for (std::size_t u = 0; u < UnitCount(); ++u) {
        CBlockDescriptor body, drawbar, details, extras, areas, wheels;
        if (!DrawSideOutline(u, body, inlineParts)) return false;
        // The drawbar is turned into the side plane by its own placement and that placement's
        // rotation about axis 1, not by PlaceSideView.
        if (DrawDrawbar(u, drawbar, inlineParts)) {
            const CMatrix3D& placement = DrawbarPlacement(u);
            drawbar.Transform(SidePlaneMatrix(placement, RotationAngle(placement, 1)));
        }
        // Side detail lines are required here, while in the top view they are optional.
        if (!DrawPiece(u, EVehiclePiece::kSideDetailLines, details, inlineParts)) return false;
        // Clearing drops whatever a failed optional piece left behind.
        if (!DrawPiece(u, EVehiclePiece::kSideExtraLines, extras, true)) extras.Clear();
        if (!DrawArea(u, EVehicleArea::kSide, areas)) areas.Clear();
        // The coupling outline is drawn whatever its result, turned into the side plane at the
        // coupling matrix, and merged into the body so that PlaceSideView places it with the unit.
        if (HasCouplingPart(u, 3)) {
            const CMatrix3D g = GetCouplingMatrix(u);
            const CMatrix3D placement = SidePlaneMatrix(g, RotationAngle(g, 1));
            CBlockDescriptor coupling, couplingDetails;
            (void)DrawPiece(u, EVehiclePiece::kCouplingOutline, coupling, inlineParts);
            coupling.Transform(placement);
            body.AppendBlock(coupling, CCadStyle());
            if (DrawPiece(u, EVehiclePiece::kCouplingDetailLines, couplingDetails, inlineParts)) {
                couplingDetails.Transform(placement);
                details.AppendBlock(couplingDetails, CCadStyle());
            }
        }
        if (!DrawSideWheels(u, wheels)) return false;
        CBlockDescriptor unit;
        for (CBlockDescriptor* block : {&areas, &wheels, &details, &extras, &body})
            unit.AppendBlock(*block, CCadStyle());
        PlaceSideView(unit, Pose(u).body);
        // The drawbar piece is already in the side frame.
        unit.AppendBlock(drawbar, CCadStyle());
        out.AppendBlock(unit, CCadStyle());
    }
    return true;
}

// Uses only top outlines with parts not inlined; a failure returns false with earlier units
// already in out.
bool CQODefCadTrailer::DrawEnvelopeOutline(CBlockDescriptor& out) {
    for (std::size_t u = 0; u < UnitCount(); ++u) {
        CBlockDescriptor outline;
        if (!DrawTopOutline(u, outline, false)) return false;
        outline.Transform(Pose(u).body);
        out.AppendBlock(outline, CCadStyle());
    }
    return true;
}

// --- plan

bool CQODefCadTrailer::DrawPlan(CBlockPtrList& items) {
    // Clearing first means a false return leaves only the items of units drawn before the failure.
    items.clear();
    const int view = SelectedView();
    if (view == 4) return Draw3DPlan(items);
    // Views other than 1, 3 and 4 give an empty list and true.
    if (view != 1 && view != 3) return true;
    for (std::size_t u = 0; u < UnitCount(); ++u)
        if (!(view == 1 ? UnitTopPlan(u, items) : UnitSidePlan(u, items))) return false;
    return true;
}

// Items follow the order PlanTransforms gives view 1: the body items (fixed first-list wheels
// drawn with the body), then one wheel item per steering placement.
bool CQODefCadTrailer::UnitTopPlan(std::size_t u, CBlockPtrList& items) {
    CBlockDescriptor outline, details, area;
    if (!DrawTopOutline(u, outline, false) || !DrawPiece(u, EVehiclePiece::kTopDetailLines, details, false) ||
        !DrawArea(u, EVehicleArea::kTop, area))
        return false;
    return AddTopPlanBody(area, details, outline, GetLeafCalcData().GetUnit(u).firstAxleGroups.groups,
                          items) &&
           DrawTopWheelItems(u, items);
}

// Items follow the order PlanTransforms gives view 3: drawbar, body, coupling, then side wheel
// items.
bool CQODefCadTrailer::UnitSidePlan(std::size_t u, CBlockPtrList& items) {
    CBlockDescriptor drawbar;
    if (DrawDrawbar(u, drawbar, false)) items.push_back(std::make_shared<CBlockDescriptor>(drawbar));
    auto body = std::make_shared<CBlockDescriptor>();
    CBlockDescriptor outline, details, extras, area;
    // On failure here, a drawbar item may already be in items.
    if (!DrawSideOutline(u, outline, false) || !DrawPiece(u, EVehiclePiece::kSideDetailLines, details, false))
        return false;
    body->AppendBlock(outline, CCadStyle());
    body->AppendBlock(details, CCadStyle());
    if (DrawPiece(u, EVehiclePiece::kSideExtraLines, extras, true)) body->AppendBlock(extras, CCadStyle());
    if (DrawArea(u, EVehicleArea::kSide, area)) body->AppendBlock(area, CCadStyle());
    items.push_back(body);
    // View 0 resolves to the selected view, which is 3 whenever DrawPlan calls this.
    if (HasCouplingPart(u, 0)) {
        auto coupling = std::make_shared<CBlockDescriptor>();
        (void)DrawPiece(u, EVehiclePiece::kCouplingOutline, *coupling, false);
        CBlockDescriptor couplingDetails;
        if (DrawPiece(u, EVehiclePiece::kCouplingDetailLines, couplingDetails, false))
            coupling->AppendBlock(couplingDetails, CCadStyle());
        items.push_back(coupling);
    }
    (void)DrawSideWheelItems(u, items);
    return true;
}

// For each unit, in order: the drawbar placement (except in the top view), the body, the body
// times the coupling matrix, then the wheel placements.
void CQODefCadTrailer::PlanTransforms(int view, std::vector<CMatrix3D>& transforms) {
    for (std::size_t u = 0; u < UnitCount(); ++u) {
        const CMatrix3D& placement = Pose(u).body;
        if (view != 1 && HasDrawbar(u)) transforms.push_back(DrawbarPlacement(u));
        transforms.push_back(placement);
        if (HasCouplingPart(u, view)) transforms.push_back(placement.Multiply(GetCouplingMatrix(u)));
        if (view == 3) {
            // The continue skips only this unit's side wheels; later units are still listed.
            if (!WheelsShown()) continue;
            std::vector<CQODefGadgetDataWheel> groups;
            std::vector<CMatrix3D> sides;
            (void)SideWheelGroups(u, groups, sides);
            for (const CMatrix3D& side : sides) transforms.push_back(placement.Multiply(side));
        } else if (view == 4 || WheelsShown()) {
            // Steering placements are appended as the calculation gives them, without the body
            // placement.
            const std::vector<CMatrix3D>& steering = Pose(u).wheelSteering;
            transforms.insert(transforms.end(), steering.begin(), steering.end());
        }
    }
}

// Each item references one stored model of this object under key 201, with an identity placement
// and style 8, in the order PlanTransforms gives view 4: drawbar 51, body 50, coupling 52, wheels
// from 55.
bool CQODefCadTrailer::Draw3DPlan(CBlockPtrList& items) {
    const CCadStyle& pen = GetLeafCalcAttributes().GetStyle(8);
    const unsigned id = GetObjectIdRef();
    const auto add = [&items, &pen, id](std::size_t u, uint32_t k) {
        auto block = std::make_shared<CBlockDescriptor>();
        AddPartReference(*block, id, static_cast<int>(UnitPart(u, k)), 201, CMatrix3D(), pen);
        items.push_back(block);
    };
    for (std::size_t u = 0; u < UnitCount(); ++u) {
        if (HasDrawbar(u)) add(u, 51);
        add(u, 50);
        if (HasCouplingPart(u, 4)) add(u, 52);
        // Each unit starts its wheel models with a fresh default carry.
        SWheelModelCarry carry;
        AddWheelModelItems(*this, GetLeafCalcAttributes(), GetLeafCalcData().GetUnitSecondWheels(u).groups,
                           Pose(u).wheelSteering.size(), static_cast<int>(UnitPart(u, 55)), carry, items);
    }
    return true;
}

// --- wheels

bool CQODefCadTrailer::DrawTopWheelItems(std::size_t u, CBlockPtrList& items) {
    if (!WheelsShown()) return true;
    const std::vector<CQODefGadgetDataWheel>& groups = GetLeafCalcData().GetUnitSecondWheels(u).groups;
    // One item per placement, so that items and placements stay paired.
    for (std::size_t i = 0; i < Pose(u).wheelSteering.size(); ++i) {
        auto item = std::make_shared<CBlockDescriptor>();
        // Placements beyond the stored groups get an empty item; a drawing failure returns false
        // with earlier items already pushed.
        if (i < groups.size() && !DrawPlanWheelGroup(GetLeafCalcAttributes(),
                                                     GetLeafCalcAttributes().GetOwnPen(), groups[i], *item))
            return false;
        items.push_back(item);
    }
    return true;
}

bool CQODefCadTrailer::DrawTopWheels(std::size_t u, CBlockDescriptor& out) {
    if (!WheelsShown()) return true;
    const SCalcMatrixSet& pose = Pose(u);
    const std::vector<CQODefGadgetDataWheel>& steered = GetLeafCalcData().GetUnitSecondWheels(u).groups;
    // A steered group with a matching steering placement is turned by it; any extra group stands
    // unturned at its stored x and y.
    for (std::size_t j = 0; j < steered.size(); ++j) {
        CBlockDescriptor block;
        if (!DrawPlanWheelGroup(GetLeafCalcAttributes(), GetLeafCalcAttributes().GetOwnPen(), steered[j],
                                block))
            return false;
        block.Transform(j < pose.wheelSteering.size()
                            ? SteeredGroupPlacement(steered[j], pose.wheelSteering[j], pose.body)
                            : CMatrix3D(steered[j].x, steered[j].y, 0.0));
        out.AppendBlock(block, CCadStyle());
    }
    // The unit's first list is fixed: each group stands at its stored x and y.
    for (const CQODefGadgetDataWheel& group : GetLeafCalcData().GetUnit(u).firstAxleGroups.groups) {
        CBlockDescriptor block;
        if (!DrawPlanWheelGroup(GetLeafCalcAttributes(), GetLeafCalcAttributes().GetOwnPen(), group, block))
            return false;
        block.Transform(CMatrix3D(group.x, group.y, 0.0));
        out.AppendBlock(block, CCadStyle());
    }
    return true;
}

bool CQODefCadTrailer::SideWheelGroups(std::size_t u, std::vector<CQODefGadgetDataWheel>& groups,
                                       std::vector<CMatrix3D>& placements) const {
    // Pairs the unit's k-th group entry with its k-th side placement, counting only entries whose
    // unit index is u.
    const std::vector<CMatrix3D>& sides = Pose(u).wheelSides;
    bool all = true;
    std::size_t k = 0;
    for (const SQODefWheelGroupEntry& entry : GetLeafCalcData().CollectWheelGroups()) {
        if (entry.unitIndex != static_cast<int32_t>(u)) continue;
        // Entries beyond the side placements are dropped without clearing all; for example, three
        // entries and two placements give two groups and true.
        if (k >= sides.size()) break;
        CQODefGadgetDataWheel group;
        if (GetLeafCalcData().GetWheelGroup(entry.groupNumber, group)) {
            groups.push_back(std::move(group));
            // The calculation's placement gives the group's height and roll. Its x is the group's place
            // along the whole trailer when the pose was set (the unit's shift behind the unit ahead
            // included), along the unit when the trailer was driven over a path; the unit's own placement
            // already shifts the unit, so the group stands at its own x along the unit.
            CMatrix3D side = sides[k];
            // Overwrites element (0, 3) with the x stored in the entry.
            side.Set(0, 3, entry.storedX);
            placements.push_back(side);
        } else {
            all = false;
        }
        // A group that cannot be fetched still uses up its placement, so later groups keep their
        // own.
        ++k;
    }
    return all;
}

bool CQODefCadTrailer::DrawSideWheelItems(std::size_t u, CBlockPtrList& items) {
    if (!WheelsShown()) return true;
    std::vector<CQODefGadgetDataWheel> groups;
    std::vector<CMatrix3D> sides;
    const bool all = SideWheelGroups(u, groups, sides);
    // Items are added for every fetched group; the false only reports the groups left out.
    AddSideWheelItems(groups, items);
    return all;
}

bool CQODefCadTrailer::DrawSideWheels(std::size_t u, CBlockDescriptor& out) {
    if (!WheelsShown()) return true;
    std::vector<CQODefGadgetDataWheel> groups;
    std::vector<CMatrix3D> sides;
    // Any unfetched group fails the whole side-wheel block, and out is left untouched.
    if (!SideWheelGroups(u, groups, sides)) return false;
    AddSideWheels(groups, sides, out);
    return true;
}

// --- turning envelope

bool CQODefCadTrailer::GetEnvelopeShape(const int& unitNumber, const CQODefDwoUserData* entry,
                                        const STrackSet&, SEnvelopeShape& shape) {
    // A negative result means there are no units, and no shape is given.
    const int lastUnit = UnitCountMinusOne(GetLeafCalcData().units);
    if (!AcceptEnvelopeEntry(entry, shape) || lastUnit < 0) return false;
    const std::size_t u = static_cast<std::size_t>(unitNumber & kUnitNumberMask);
    const std::size_t last = static_cast<std::size_t>(lastUnit);
    const double distance = entry->GetDistanceValue(), resolution = entry->m_extraValue;
    switch (entry->m_id) {
    // Wheel tracks: the body is emptied, then filled with the fixed first list's extent and the
    // steered groups' shapes; true only when something was added.
    case 301:
        shape.body.Clear();
        AddWheelExtentToShape(GetLeafCalcData().GetUnit(u).firstAxleGroups, shape, distance);
        AddWheelGroupShapes(GetLeafCalcData().GetUnitSecondWheels(u), shape, distance);
        shape.lakeCellSize = 0.5;
        shape.keepWholeOutline = 1;
        return HasEntities(shape.body);
    case 302:
        // The top outline comes only from the last unit; for example, with last unit 1 the parts
        // read are 22, 21 and 31.
        return u == last && AddOutlineShape(*this, UnitPart(last, 2), UnitPart(last, 1), UnitPart(last, 11),
                                            distance, resolution, shape);
    case 303:
        // The side outline of the last unit uses parts 20 last + 3 and 20 last + 12, a second part
        // of 0 and a distance of 0.
        return u == last &&
               AddOutlineShape(*this, UnitPart(last, 3), 0, UnitPart(last, 12), 0.0, resolution, shape);
    default:
        return false;
    }
}
