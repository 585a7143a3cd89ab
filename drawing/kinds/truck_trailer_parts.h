#pragma once
// What the truck and trailer drawings share. Their views are joined from small pieces, each drawn from
// one stored part of the data and styled from the attribute set: outlines, detail lines and extra lines
// of the top and side views, the overlays drawn with them, the coupling part, the trailer's drawbar and
// the filled areas. One rule table says per piece which part it draws, with which style and what a
// missing part or an unset style means; a truck reads its own part numbers, trailer unit u the number
// 20 u + k. Besides: the wheel styles, the side-view placement, the coupling matrix, the 3-D wheel models
// and the outline shapes of the turning envelope.

#include <cstdint>
#include <optional>
#include <vector>

#include "calc/calc_base.h"
#include "drawing/base/cad_base.h"
#include "objmodel/attribute_sets.h"
#include "objmodel/gadget_vehicle_records.h"
#include "objmodel/gadget_wheels.h"

enum class EVehiclePiece {
    kTopOutline,
    kTopDetailLines,
    kTopOverlayOutline,
    kTopOverlayDetailLines,
    kSideOutline,
    kSideDetailLines,
    kSideOverlayOutline,
    kSideOverlayDetailLines,
    kTopExtraLines,
    kSideExtraLines,
    kCouplingOutline,
    kCouplingDetailLines,
    kDrawbar,  // trailer units only
    kNone,
};

enum class EVehicleArea { kTop, kTopOverlay, kSide, kSideOverlay, kNone };

// Where the pieces of a truck, or of one trailer unit, come from.
struct SVehiclePartSource {
    CQODefCadBase* cad = nullptr;
    const CQODefAttrBase* set = nullptr;
    bool trailer = false;
    uint32_t base = 0;        // 20 u for trailer unit u, 0 for a truck
    bool hasDrawbar = false;  // trailer unit: its first reference record's fourth value is 0 or more
    // Trailer units draw their coupling part into the side outline and detail lines, placed by this.
    std::optional<CMatrix3D> sideCoupling;
};

// The piece into the block (which the caller passes empty); inline copies the stored part, otherwise it is
// referenced by block key.
bool DrawVehiclePiece(const SVehiclePartSource& source, EVehiclePiece piece, bool inlineParts,
                      CBlockDescriptor& out);
bool DrawVehicleArea(const SVehiclePartSource& source, EVehicleArea area, CBlockDescriptor& out);

// --- wheels

// The tyres of a group in plan: the rim style given, tyre style 7, the set's layer, filled when style 3 is
// set.
bool DrawPlanWheelGroup(const CQODefAttrBase& set, const CCadStyle& rimStyle,
                        const CQODefGadgetDataWheel& group, CBlockDescriptor& out);
// The side view of a group: rim and tyre style 7, placed by the placement's x and z.
bool DrawSideWheelGroup(const CQODefAttrBase& set, const CQODefGadgetDataWheel& group,
                        const CMatrix3D& placement, CBlockDescriptor& out);
// Translation to the group's centre, turned about it by the steering angle: the angle about z of the
// group's wheel placement less that of the vehicle's placement.
CMatrix3D SteeredGroupPlacement(const CQODefGadgetDataWheel& group, const CMatrix3D& wheelPlacement,
                                const CMatrix3D& placement);

// The 3-D wheel model of each steered group in turn: its own stored part when the data hold one, else the
// last one found, turned by pi when the group lies on the other side. The carried part and side run on
// across the lists of one vehicle.
struct SWheelModelCarry {
    int part = 0;
    double side = 0.0;
};
void AddWheelModelItems(const CQODefCadBase& cad, const CQODefAttrBase& set,
                        const std::vector<CQODefGadgetDataWheel>& groups, std::size_t count, int firstPart,
                        SWheelModelCarry& carry, CBlockPtrList& items);

// --- placements

double RotationAngle(CMatrix3D m, int axis);
// The identity moved by (m03, m23, 0) of the matrix and turned about z by the angle: a placement of the
// vehicle's x-z plane drawn as x-y.
CMatrix3D SidePlaneMatrix(const CMatrix3D& m, double angle);
// Puts a side-view block where the placement stands: mirrored in x when it heads backwards (|angle about
// z| above pi/2), then moved along and pitched by minus its angle about y.
void PlaceSideView(CBlockDescriptor& block, const CMatrix3D& placement);
// The coupling part's place: the reference point, pitched with the unit in front when there is one (the
// angle about y of the vehicle's rear-reference pose less that of the towing unit's front-reference pose).
CMatrix3D CouplingMatrix(const SQODefReferenceRecord& reference, const CQODefCalcVehicle& calc);

// --- turning-envelope shapes

// The checks every ground-vehicle shape makes of the attribute entry (id 10-99, 200-249 or 300-324, a
// kind, some style and a name); on success the shape's envelope cell size is the entry's resolution.
bool AcceptEnvelopeEntry(const CQODefDwoUserData* entry, SEnvelopeShape& shape);
// Ids 302 and 303: the outline of the main part (else the fallback part, when not 0) and of the overlay
// part, each grown by the clearance; false when neither part is stored.
bool AddOutlineShape(CQODefCadBase& cad, uint32_t part, uint32_t fallback, uint32_t overlay, double clearance,
                     double resolution, SEnvelopeShape& shape);

// What the truck and the trailer drawings do alike: the views by number, the 3-D view from the 3-D plan,
// the placements of the selected view's items and the side-view wheels.
class CQODefCadGroundVehicle : public CQODefCadVehicle {
public:
    // The selected view as one placed block: 1 top, 3 side, 4 3-D; true with nothing when the set is not
    // shown, false for any other view (the front view).
    bool DrawView(CBlockDescriptor& out, bool inlineParts) override;
    bool DrawSelectedView(CBlockDescriptor& out, bool inlineParts) override {
        return DrawView(out, inlineParts);
    }
    // One placement per item of DrawPlan; none in the views that have no items.
    bool GetWheelTransforms(std::vector<CMatrix3D>& transforms) override;

    virtual bool DrawTopView(CBlockDescriptor& out, bool inlineParts) = 0;
    virtual bool DrawSideView(CBlockDescriptor& out, bool inlineParts) = 0;
    virtual bool Draw3DPlan(CBlockPtrList& items) = 0;
    // The 3-D plan's items, each placed by its transform.
    bool Draw3DView(CBlockDescriptor& out);
    // The attribute set of the calculation (an empty one when it has none of a vehicle's class).
    const CQODefAttrVehicle& GetLeafCalcAttributes() const;

protected:
    using CQODefCadVehicle::CQODefCadVehicle;

    // The view the set selects: 4 when its 3-D flag is above 0, else its view number.
    int SelectedView() const;
    bool WheelsShown() const { return GetLeafCalcAttributes().GetStyle(7).IsSet(); }
    bool HasSideViewFlag() const;
    // The placements of the items of the view's plan, appended.
    virtual void PlanTransforms(int view, std::vector<CMatrix3D>& transforms) = 0;
    // The top plan's body item: area, detail lines, outline and, when tyres are shown, the fixed wheel groups
    // at their places (rim and tyre style 7). False when a group cannot be drawn.
    bool AddTopPlanBody(CBlockDescriptor& area, CBlockDescriptor& details, CBlockDescriptor& outline,
                        const std::vector<CQODefGadgetDataWheel>& fixedGroups, CBlockPtrList& items) const;
    // One item per side-view wheel group (unplaced), or all of them in one block, each by its placement.
    void AddSideWheelItems(const std::vector<CQODefGadgetDataWheel>& groups, CBlockPtrList& items) const;
    void AddSideWheels(const std::vector<CQODefGadgetDataWheel>& groups,
                       const std::vector<CMatrix3D>& placements, CBlockDescriptor& out) const;
};
