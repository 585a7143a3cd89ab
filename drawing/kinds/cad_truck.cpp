/*
 * Draws a rigid truck from its stored parts, all placed by the calculation's single body pose. Its
 * three axle lists are handled by index: the first and third are turned by the calculation's two
 * steering lists, while the second is fixed and drawn with the body. Views come as one block or,
 * through DrawPlan, as unplaced items whose placements PlanTransforms lists in the same order.
 * Top-view tyres are drawn once per group into m_wheelBlocks and reused on later calls.
 */
#include "drawing/kinds/cad_truck.h"

#include <algorithm>
#include <memory>

#include "drawing/base/unit_shapes.h"
#include "drawing/kinds/part_drawing.h"

namespace {

// Passed with false to GetReferenceRecord to fetch the record that decides and places the
// coupling.
constexpr int kLastUnitSelector = 0x10000;

// The steered lists and the first 3-D model part of each.
constexpr std::size_t kFirstList = 0, kFixedList = 1, kThirdList = 2;
// Group i of the first list uses model 60 + i, and group i of the third list uses 80 + i.
constexpr int kFirstListModels = 60, kThirdListModels = 80;

}  // namespace

CQODefCadTruck::CQODefCadTruck(CQODefCalcTruck& calc) : CQODefCadGroundVehicle(calc), m_readTruck(&calc) {}
CQODefCadTruck::CQODefCadTruck(const CQODefCalcTruck& calc)
    : CQODefCadGroundVehicle(calc), m_readTruck(&calc) {}

// Leaves the trailer fields at their defaults, so the helpers read the truck's parts by their own
// numbers.
SVehiclePartSource CQODefCadTruck::Source() {
    SVehiclePartSource source;
    source.cad = this;
    source.set = &GetLeafCalcAttributes();
    return source;
}

// --- coupling

bool CQODefCadTruck::HasCouplingPart(int view) const {
    // A negative drive value means no coupling; otherwise the side view needs part 4 under key 5,
    // and the 3-D view needs model 51 under key 201.
    if (GetLeafCalcData().GetReferenceRecord(false, kLastUnitSelector).driveValue < 0.0f) return false;
    if (view == 0) view = SelectedView();
    if (view == 3) return HasPart(4, 5);
    if (view == 4) return HasPart(51, 201);
    return false;
}

CMatrix3D CQODefCadTruck::GetCouplingMatrix() const {
    return CouplingMatrix(GetLeafCalcData().GetReferenceRecord(false, kLastUnitSelector), *m_readTruck);
}

// --- views

bool CQODefCadTruck::DrawTopView(CBlockDescriptor& out, bool inlineParts) {
    CBlockDescriptor outline, details, wheels, extra, area;
    // Outline, detail lines and wheels are required; extra lines and area may fail without failing
    // the view.
    if (!DrawTopOutline(outline, inlineParts) || !DrawTopDetailLines(details, inlineParts) ||
        !DrawTopWheels(wheels))
        return false;
    (void)DrawTopExtraLines(extra);
    (void)DrawTopArea(area);
    CBlockDescriptor view;
    // All pieces are put in the truck's frame first, then the whole view is moved once by the body
    // pose.
    for (CBlockDescriptor* block : {&area, &details, &outline, &extra, &wheels})
        view.AppendBlock(*block, CCadStyle());
    view.Transform(m_readTruck->GetBody());
    out.AppendBlock(view, CCadStyle());
    return true;
}

bool CQODefCadTruck::DrawSideView(CBlockDescriptor& out, bool inlineParts) {
    if (!HasSideViewFlag()) return false;
    CBlockDescriptor outline, details, coupling, couplingDetails, wheels, extra, area;
    if (!DrawSideOutline(outline, inlineParts) || !DrawSideDetailLines(details, inlineParts)) return false;
    // Without a coupling part, both coupling blocks stay empty and add nothing to the view.
    if (HasCouplingPart(3)) {
        const CMatrix3D g = GetCouplingMatrix();
        const CMatrix3D placement = SidePlaneMatrix(g, RotationAngle(g, 1));
        (void)DrawCouplingOutline(coupling, inlineParts);
        coupling.Transform(placement);
        // Coupling details are only turned into the side plane when they were drawn.
        if (DrawCouplingDetailLines(couplingDetails, inlineParts)) couplingDetails.Transform(placement);
    }
    if (!DrawSideWheels(wheels)) return false;
    (void)DrawSideExtraLines(extra);
    (void)DrawSideArea(area);
    CBlockDescriptor view;
    // The coupling outline goes last, after the body outline.
    for (CBlockDescriptor* block : {&area, &details, &wheels, &couplingDetails, &extra, &outline, &coupling})
        view.AppendBlock(*block, CCadStyle());
    PlaceSideView(view, m_readTruck->GetBody());
    out.AppendBlock(view, CCadStyle());
    return true;
}

bool CQODefCadTruck::DrawEnvelopeOutline(CBlockDescriptor& out) {
    CBlockDescriptor outline;
    if (!DrawTopOutline(outline, false)) return false;
    outline.Transform(m_readTruck->GetBody());
    out.AppendBlock(outline, CCadStyle());
    return true;
}

// --- plan

bool CQODefCadTruck::DrawPlan(CBlockPtrList& items) {
    items.clear();
    const int view = SelectedView();
    // The 3-D result is ignored, so view 4 always returns true.
    if (view == 4) {
        (void)Draw3DPlan(items);
        return true;
    }
    if (view == 1) {
        CBlockDescriptor outline, details, area;
        if (!DrawTopOutline(outline, false) || !DrawTopDetailLines(details, false) || !DrawTopArea(area))
            return false;
        // The fixed second list is drawn with the body; the steered lists follow as one item per
        // steering placement.
        return AddTopPlanBody(area, details, outline, GetLeafCalcData().axleGroups[kFixedList].groups,
                              items) &&
               DrawTopWheelItems(items);
    }
    if (view == 3) {
        CBlockDescriptor outline, details, extra, area;
        if (!DrawSideOutline(outline, false) || !DrawSideDetailLines(details, false)) return false;
        (void)DrawSideExtraLines(extra);
        (void)DrawSideArea(area);
        auto body = std::make_shared<CBlockDescriptor>();
        for (CBlockDescriptor* block : {&area, &details, &extra, &outline})
            body->AppendBlock(*block, CCadStyle());
        items.push_back(body);
        // View 0 resolves to the selected view, which is 3 here.
        if (HasCouplingPart(0)) {
            auto coupling = std::make_shared<CBlockDescriptor>();
            (void)DrawCouplingOutline(*coupling, false);
            CBlockDescriptor couplingDetails;
            if (DrawCouplingDetailLines(couplingDetails, false))
                coupling->AppendBlock(couplingDetails, CCadStyle());
            items.push_back(coupling);
        }
        (void)DrawSideWheelItems(items);
    }
    return true;
}

void CQODefCadTruck::PlanTransforms(int view, std::vector<CMatrix3D>& transforms) {
    // The body comes first, then the coupling (body times coupling matrix), then the wheels. In
    // view 1, HasCouplingPart is false, so no coupling placement is listed.
    const CMatrix3D& placement = m_readTruck->GetBody();
    transforms.push_back(placement);
    if (HasCouplingPart(view)) transforms.push_back(placement.Multiply(GetCouplingMatrix()));
    if (view == 3) {
        if (!WheelsShown()) return;
        std::vector<CQODefGadgetDataWheel> groups;
        std::vector<CMatrix3D> sides;
        (void)SideWheelGroups(groups, sides);
        // Side placements are composed with the body, and are listed only for groups that were
        // fetched.
        for (const CMatrix3D& side : sides) transforms.push_back(placement.Multiply(side));
        return;
    }
    // The 3-D wheel models are placed whatever the tyre style; the top view's steered tyres only when shown.
    if (view != 4 && !WheelsShown()) return;
    // First-list steering, then third, the same order DrawTopWheelItems and Draw3DWheelModels use.
    for (const std::vector<CMatrix3D>* list :
         {&m_readTruck->GetFirstSteering(), &m_readTruck->GetThirdSteering()})
        transforms.insert(transforms.end(), list->begin(), list->end());
}

bool CQODefCadTruck::Draw3DPlan(CBlockPtrList& items) {
    const CCadStyle& pen = GetLeafCalcAttributes().GetStyle(8);
    auto body = std::make_shared<CBlockDescriptor>();
    // Body models 50 and 100 share one item; 100 is only referenced when the data has drawing key
    // 100.
    for (const int part : {50, 100}) {
        if (part == 100 && !GetLeafCalcData().HasDrawingKey(100)) continue;
        const SQODefDrawingPart& stored = GetLeafCalcData().drawingParts.FindPart(part, 201);
        // A model stored for another object is referenced under that object's id, at its stored place.
        if (stored.reference != 0)
            AddPartReference(*body, static_cast<unsigned>(stored.reference), part, 201, stored.placement,
                             pen);
        else AddPartReference(*body, GetObjectIdRef(), part, 201, CMatrix3D(), pen);
    }
    items.push_back(body);
    // The coupling model gets its own item, so it matches the coupling placement in
    // PlanTransforms.
    if (HasCouplingPart(4)) {
        auto coupling = std::make_shared<CBlockDescriptor>();
        AddPartReferenceAt(*coupling, *this, 51, 201, 0.0, pen);
        items.push_back(coupling);
    }
    return Draw3DWheelModels(items);
}

// --- wheels

bool CQODefCadTruck::DrawTopWheelItems(CBlockPtrList& items) {
    if (!WheelsShown()) return true;
    // Pairs each steered list index with its steering placements; the references bind to the
    // calculation's lists.
    const struct {
        std::size_t list;
        const std::vector<CMatrix3D>& placements;
    } steered[] = {{kFirstList, m_readTruck->GetFirstSteering()},
                   {kThirdList, m_readTruck->GetThirdSteering()}};
    for (const auto& s : steered) {
        const std::vector<CQODefGadgetDataWheel>& groups = GetLeafCalcData().axleGroups[s.list].groups;
        // One item per placement, so that items and placements stay paired.
        for (std::size_t i = 0; i < s.placements.size(); ++i) {
            auto item = std::make_shared<CBlockDescriptor>();
            if (i < groups.size() &&
                !DrawPlanWheelGroup(GetLeafCalcAttributes(), GetLeafCalcAttributes().GetOwnPen(), groups[i],
                                    *item))
                return false;
            items.push_back(item);
        }
    }
    return true;
}

bool CQODefCadTruck::DrawTopWheels(CBlockDescriptor& out) {
    if (!WheelsShown()) return true;
    const CMatrix3D& placement = m_readTruck->GetBody();
    // The fixed list has no steering list, so its groups always stand at their stored x and y.
    const std::vector<CMatrix3D>* steering[] = {&m_readTruck->GetFirstSteering(), nullptr,
                                                &m_readTruck->GetThirdSteering()};
    for (std::size_t list = 0; list < m_wheelBlocks.size(); ++list) {
        const std::vector<CQODefGadgetDataWheel>& groups = GetLeafCalcData().axleGroups[list].groups;
        std::vector<CBlockDescriptor>& cache = m_wheelBlocks[list];
        for (std::size_t i = 0; i < groups.size(); ++i) {
            // Only groups beyond the cached count are drawn; cached blocks are reused as they are
            // on later calls.
            if (i >= cache.size()) {
                CBlockDescriptor drawn;
                if (!DrawPlanWheelGroup(GetLeafCalcAttributes(), GetLeafCalcAttributes().GetOwnPen(),
                                        groups[i], drawn))
                    return false;
                cache.push_back(std::move(drawn));
            }
            // Copying keeps the cached block in the truck's frame, untouched by this call's
            // steering.
            CBlockDescriptor block = cache[i];
            const std::vector<CMatrix3D>* turned = steering[list];
            block.Transform(turned && i < turned->size()
                                ? SteeredGroupPlacement(groups[i], (*turned)[i], placement)
                                : CMatrix3D(groups[i].x, groups[i].y, 0.0));
            out.AppendBlock(block, CCadStyle());
        }
    }
    return true;
}

bool CQODefCadTruck::SideWheelGroups(std::vector<CQODefGadgetDataWheel>& groups,
                                     std::vector<CMatrix3D>& placements) const {
    // Pairs the k-th entry with the k-th side placement over all entries, stopping at the shorter
    // list.
    const std::vector<SQODefWheelGroupEntry> entries = GetLeafCalcData().CollectWheelGroups();
    const std::vector<CMatrix3D>& sides = m_readTruck->GetWheelSides();
    bool all = true;
    for (std::size_t k = 0; k < entries.size() && k < sides.size(); ++k) {
        CQODefGadgetDataWheel group;
        // A group that cannot be fetched drops both itself and its placement.
        if (!GetLeafCalcData().GetWheelGroup(entries[k].groupNumber, group)) {
            all = false;
            continue;
        }
        groups.push_back(std::move(group));
        placements.push_back(sides[k]);
    }
    return all;
}

bool CQODefCadTruck::DrawSideWheelItems(CBlockPtrList& items) {
    if (!WheelsShown()) return true;
    std::vector<CQODefGadgetDataWheel> groups;
    std::vector<CMatrix3D> sides;
    // Items are added for every fetched group; the false only reports the groups left out.
    const bool all = SideWheelGroups(groups, sides);
    AddSideWheelItems(groups, items);
    return all;
}

bool CQODefCadTruck::DrawSideWheels(CBlockDescriptor& out) {
    if (!WheelsShown()) return true;
    std::vector<CQODefGadgetDataWheel> groups;
    std::vector<CMatrix3D> sides;
    // Any unfetched group fails the whole block, and out is left untouched.
    if (!SideWheelGroups(groups, sides)) return false;
    AddSideWheels(groups, sides, out);
    return true;
}

bool CQODefCadTruck::Draw3DWheelModels(CBlockPtrList& items) {
    // One carry, starting at 60 with 1.0, runs through both lists, so whatever the first list
    // leaves in it is carried into the third.
    SWheelModelCarry carry{kFirstListModels, 1.0};
    AddWheelModelItems(*this, GetLeafCalcAttributes(), GetLeafCalcData().axleGroups[kFirstList].groups,
                       m_readTruck->GetFirstSteering().size(), kFirstListModels, carry, items);
    AddWheelModelItems(*this, GetLeafCalcAttributes(), GetLeafCalcData().axleGroups[kThirdList].groups,
                       m_readTruck->GetThirdSteering().size(), kThirdListModels, carry, items);
    return true;
}

// --- turning envelope

bool CQODefCadTruck::GetEnvelopeShape(const int&, const CQODefDwoUserData* entry, const STrackSet&,
                                      SEnvelopeShape& shape) {
    if (!AcceptEnvelopeEntry(entry, shape)) return false;
    const double distance = entry->GetDistanceValue(), resolution = entry->m_extraValue;
    switch (entry->m_id) {
    // Wheel tracks: the fixed list's extent, then the first and third lists' group shapes; returns
    // true even if nothing was added.
    case 301:
        AddWheelExtentToShape(GetLeafCalcData().axleGroups[kFixedList], shape, distance);
        AddWheelGroupShapes(GetLeafCalcData().axleGroups[kFirstList], shape, distance);
        AddWheelGroupShapes(GetLeafCalcData().axleGroups[kThirdList], shape, distance);
        shape.lakeCellSize = 0.5;
        shape.keepWholeOutline = 1;
        return true;
    case 302:
        return AddOutlineShape(*this, 2, 1, 11, distance, resolution, shape);
    case 303:
        // The side outline uses parts 3 and 12, a second part of 0 and a distance of 0.
        return AddOutlineShape(*this, 3, 0, 12, 0.0, resolution, shape);
    default:
        return false;
    }
}
