#pragma once
// The drawing of a rigid truck: top, side and 3-D views, as one block or as items with their placements,
// the envelope outline and the unit shapes of the turning envelope (ids 301 wheel tracks, 302 top outline,
// 303 side outline).
//
// Stored parts: (1, 5/4/7/100) top view, (11, 5/4/100) top overlay, (2, 5) envelope outline, (3, 5/4/7/100)
// side view, (12, 5/4/100) side overlay, (4, 5/4) coupling part; 3-D models (50, 201), (100, 201), (51, 201)
// coupling, (60 + i, 201) and (80 + i, 201) the steered groups of the first and third axle lists. The
// second axle list is fixed and drawn with the body; the first and third steer.

#include <array>
#include <vector>

#include "calc/calc_truck.h"
#include "drawing/base/cad_base.h"
#include "drawing/kinds/truck_trailer_parts.h"

class CQODefCadTruck : public CQODefCadGroundVehicle {
public:
    explicit CQODefCadTruck(CQODefCalcTruck& calc);
    explicit CQODefCadTruck(const CQODefCalcTruck& calc);
    int GetClassId() const override { return kClassCadTruck; }
    const char* GetClassName() const override { return "CQODefCadTruck"; }

    // Items of the selected view, unplaced; GetWheelTransforms gives one placement per item.
    bool DrawPlan(CBlockPtrList& items) override;
    bool DrawEnvelopeOutline(CBlockDescriptor& out) override;
    bool GetEnvelopeShape(const int& unitNumber, const CQODefDwoUserData* entry, const STrackSet& tracks,
                          SEnvelopeShape& shape) override;

    bool DrawTopView(CBlockDescriptor& out, bool inlineParts) override;
    bool DrawSideView(CBlockDescriptor& out, bool inlineParts) override;
    bool Draw3DPlan(CBlockPtrList& items) override;
    // View 0 is the selected view; only the side (3) and 3-D (4) views have a coupling part.
    bool HasCouplingPart(int view) const;
    CMatrix3D GetCouplingMatrix() const;

    // Pieces in the truck's frame.
    bool DrawTopOutline(CBlockDescriptor& out, bool inlineParts) {
        return Piece(EVehiclePiece::kTopOutline, out, inlineParts);
    }
    bool DrawTopDetailLines(CBlockDescriptor& out, bool inlineParts) {
        return Piece(EVehiclePiece::kTopDetailLines, out, inlineParts);
    }
    bool DrawTopExtraLines(CBlockDescriptor& out) { return Piece(EVehiclePiece::kTopExtraLines, out, true); }
    bool DrawTopArea(CBlockDescriptor& out) { return DrawVehicleArea(Source(), EVehicleArea::kTop, out); }
    bool DrawTopOverlayOutline(CBlockDescriptor& out, bool inlineParts) {
        return Piece(EVehiclePiece::kTopOverlayOutline, out, inlineParts);
    }
    bool DrawTopOverlayDetailLines(CBlockDescriptor& out, bool inlineParts) {
        return Piece(EVehiclePiece::kTopOverlayDetailLines, out, inlineParts);
    }
    bool DrawTopOverlayArea(CBlockDescriptor& out) {
        return DrawVehicleArea(Source(), EVehicleArea::kTopOverlay, out);
    }
    bool DrawSideOutline(CBlockDescriptor& out, bool inlineParts) {
        return Piece(EVehiclePiece::kSideOutline, out, inlineParts);
    }
    bool DrawSideDetailLines(CBlockDescriptor& out, bool inlineParts) {
        return Piece(EVehiclePiece::kSideDetailLines, out, inlineParts);
    }
    bool DrawSideExtraLines(CBlockDescriptor& out) {
        return Piece(EVehiclePiece::kSideExtraLines, out, true);
    }
    bool DrawSideArea(CBlockDescriptor& out) { return DrawVehicleArea(Source(), EVehicleArea::kSide, out); }
    bool DrawSideOverlayOutline(CBlockDescriptor& out, bool inlineParts) {
        return Piece(EVehiclePiece::kSideOverlayOutline, out, inlineParts);
    }
    bool DrawSideOverlayDetailLines(CBlockDescriptor& out, bool inlineParts) {
        return Piece(EVehiclePiece::kSideOverlayDetailLines, out, inlineParts);
    }
    bool DrawSideOverlayArea(CBlockDescriptor& out) {
        return DrawVehicleArea(Source(), EVehicleArea::kSideOverlay, out);
    }
    bool DrawCouplingOutline(CBlockDescriptor& out, bool inlineParts) {
        return Piece(EVehiclePiece::kCouplingOutline, out, inlineParts);
    }
    bool DrawCouplingDetailLines(CBlockDescriptor& out, bool inlineParts) {
        return Piece(EVehiclePiece::kCouplingDetailLines, out, inlineParts);
    }

    // Wheels: the steered groups as items (first list, then third), all groups in one block in the truck's
    // frame (the drawn tyres cached per group, turned by the current steering), and the side view.
    bool DrawTopWheelItems(CBlockPtrList& items);
    bool DrawTopWheels(CBlockDescriptor& out);
    bool DrawSideWheelItems(CBlockPtrList& items);
    bool DrawSideWheels(CBlockDescriptor& out);
    bool Draw3DWheelModels(CBlockPtrList& items);

    // What the drawing reads of its calculation: the calculation itself, its data object and (in the
    // shared base) its attribute set, always through the read-only pointer.
    const CQODefCalcTruck& GetLeafCalc() const { return *m_readTruck; }
    const CQODefDataTruck& GetLeafCalcData() const { return m_readTruck->GetTruckData(); }

private:
    SVehiclePartSource Source();
    bool Piece(EVehiclePiece piece, CBlockDescriptor& out, bool inlineParts) {
        return DrawVehiclePiece(Source(), piece, inlineParts, out);
    }
    // The side-view wheel groups that draw, each with its side placement (the groups whose drawing fails are
    // left out with their placements, so the side items stay paired); false when any was left out.
    bool SideWheelGroups(std::vector<CQODefGadgetDataWheel>& groups,
                         std::vector<CMatrix3D>& placements) const;
    void PlanTransforms(int view, std::vector<CMatrix3D>& transforms) override;

    const CQODefCalcTruck* m_readTruck;
    // Per axle list, the drawn tyres of each group; filled by the first DrawTopWheels.
    std::array<std::vector<CBlockDescriptor>, 3> m_wheelBlocks;
};
