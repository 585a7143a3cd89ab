#pragma once
// The drawing of a truck-and-trailer combination: the sum of its units, each drawn by the drawing of its
// own calculation, made through the factories on first use; items, placements and views are joined in unit
// order.

#include <memory>
#include <vector>

#include "calc/calc_combination.h"
#include "drawing/base/cad_base.h"

class CQODefCadCombination : public CQODefCadVehicle {
public:
    explicit CQODefCadCombination(CQODefCalcCombination& calc);
    explicit CQODefCadCombination(const CQODefCalcCombination& calc);
    int GetClassId() const override { return kClassCadCombination; }
    const char* GetClassName() const override { return "CQODefCadCombination"; }

    // The units' items and placements joined in unit order; false, with nothing handed out, when a unit
    // has no drawing or answers false, or when the combination has no units.
    bool DrawPlan(CBlockPtrList& items) override;
    bool GetWheelTransforms(std::vector<CMatrix3D>& transforms) override;
    // The views of the units whose set is shown, joined with their pens kept. The selected view draws
    // nothing (true) when the combination itself is not shown and carries no airplane set.
    bool DrawView(CBlockDescriptor& out, bool inlineParts) override;
    bool DrawSelectedView(CBlockDescriptor& out, bool inlineParts) override;
    // Each unit's envelope outline, marked (MarkEnvelopeOutline) and joined.
    bool DrawEnvelopeOutline(CBlockDescriptor& out) override;
    // The shape of the unit the word names (its low four bits select within the unit), from a drawing of
    // that unit made for the call; false when the combination has no such unit.
    bool GetEnvelopeShape(const int& unitNumber, const CQODefDwoUserData* entry, const STrackSet& tracks,
                          SEnvelopeShape& shape) override;

    // Every entity in the outline pen (magenta), line width 0.05, no layer and no style name. True.
    static bool MarkEnvelopeOutline(CBlockDescriptor& block);

private:
    // The drawings of the units, made on first use by the factories of their calculation classes and again
    // whenever the calculation's unit count differs from theirs.
    const std::vector<std::unique_ptr<CQODefCadBase>>& Units();
    template <class Op>
    bool ForEachUnit(Op op);
    // The selected or the plain view of every shown unit, each drawn apart and appended with its pens.
    bool JoinViews(CBlockDescriptor& out, bool inlineParts, bool selected);
    std::unique_ptr<CQODefCadBase> MakeUnitDrawing(const CQODefCalcCombination::UnitPtr& unit) const;

    CQODefCalcCombination* m_combination;
    const CQODefCalcCombination* m_readCombination;
    std::vector<std::unique_ptr<CQODefCadBase>> m_units;
};
