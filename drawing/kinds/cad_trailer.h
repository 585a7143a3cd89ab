#pragma once
// The drawing of a trailer: a chain of units, each drawn as a truck is, from its own stored parts (unit u
// reads part 20 u + k), placed by its own pose. A unit has a drawbar when the fourth value of its first
// reference record is 0 or more; its coupling part sits at its own rear reference point. 3-D models of unit
// u: 20 u + 50 body, + 51 drawbar, + 52 coupling, + 55 + i the groups of its second (steered) wheel list.
// The first wheel list of a unit is fixed and drawn with its body.

#include <cstddef>
#include <vector>

#include "calc/calc_trailer.h"
#include "drawing/base/cad_base.h"
#include "drawing/kinds/truck_trailer_parts.h"

class CQODefCadTrailer : public CQODefCadGroundVehicle {
public:
    explicit CQODefCadTrailer(CQODefCalcTrailer& calc);
    explicit CQODefCadTrailer(const CQODefCalcTrailer& calc);
    int GetClassId() const override { return kClassCadTrailer; }
    const char* GetClassName() const override { return "CQODefCadTrailer"; }

    bool DrawPlan(CBlockPtrList& items) override;
    bool DrawEnvelopeOutline(CBlockDescriptor& out) override;
    // The low 4 bits of the unit word name the unit: 301 its wheel tracks; 302 and 303 the outlines, of the
    // last unit only.
    bool GetEnvelopeShape(const int& unitNumber, const CQODefDwoUserData* entry, const STrackSet& tracks,
                          SEnvelopeShape& shape) override;

    bool DrawTopView(CBlockDescriptor& out, bool inlineParts) override;
    bool DrawSideView(CBlockDescriptor& out, bool inlineParts) override;
    bool Draw3DPlan(CBlockPtrList& items) override;
    bool HasCouplingPart(std::size_t unit, int view) const;
    // Where unit u's coupling part stands in the unit's frame: at the unit's own rear reference point.
    CMatrix3D GetCouplingMatrix(std::size_t unit) const;
    bool HasDrawbar(std::size_t unit) const;

    bool DrawPiece(std::size_t unit, EVehiclePiece piece, CBlockDescriptor& out, bool inlineParts) {
        return DrawVehiclePiece(Source(unit), piece, inlineParts, out);
    }
    bool DrawArea(std::size_t unit, EVehicleArea area, CBlockDescriptor& out) {
        return DrawVehicleArea(Source(unit), area, out);
    }
    bool DrawTopOutline(std::size_t unit, CBlockDescriptor& out, bool inlineParts) {
        return DrawPiece(unit, EVehiclePiece::kTopOutline, out, inlineParts);
    }
    bool DrawSideOutline(std::size_t unit, CBlockDescriptor& out, bool inlineParts) {
        return DrawPiece(unit, EVehiclePiece::kSideOutline, out, inlineParts);
    }
    bool DrawDrawbar(std::size_t unit, CBlockDescriptor& out, bool inlineParts) {
        return DrawPiece(unit, EVehiclePiece::kDrawbar, out, inlineParts);
    }

    bool DrawTopWheelItems(std::size_t unit, CBlockPtrList& items);
    bool DrawTopWheels(std::size_t unit, CBlockDescriptor& out);
    bool DrawSideWheelItems(std::size_t unit, CBlockPtrList& items);
    bool DrawSideWheels(std::size_t unit, CBlockDescriptor& out);

    // The units that both the data and the calculation have.
    std::size_t UnitCount() const;
    // What the drawing reads of its calculation: the calculation itself, its data object and (in the
    // shared base) its attribute set, always through the read-only pointer.
    const CQODefCalcTrailer& GetLeafCalc() const { return *m_readTrailer; }
    const CQODefDataTrailer& GetLeafCalcData() const { return m_readTrailer->GetTrailerData(); }

private:
    const SCalcMatrixSet& Pose(std::size_t unit) const { return m_readTrailer->GetUnitPoses()[unit]; }
    SVehiclePartSource Source(std::size_t unit);
    // The drawbar's side frame from the calculation; the unit's placement where the calculation left it
    // unset.
    const CMatrix3D& DrawbarPlacement(std::size_t unit) const;
    // The unit's wheel groups in the order of its side placements, each placed in the unit's side frame;
    // false when a group cannot be fetched (it is left out with its placement).
    bool SideWheelGroups(std::size_t unit, std::vector<CQODefGadgetDataWheel>& groups,
                         std::vector<CMatrix3D>& placements) const;
    void PlanTransforms(int view, std::vector<CMatrix3D>& transforms) override;
    bool UnitTopPlan(std::size_t unit, CBlockPtrList& items);
    bool UnitSidePlan(std::size_t unit, CBlockPtrList& items);

    const CQODefCalcTrailer* m_readTrailer;
};
