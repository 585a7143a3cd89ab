#pragma once
// The drawing of a helicopter: one plan view, whatever view the set selects, of the helicopter standing in
// its landing and safety areas, as one block or as items with their placements, the envelope outline and
// the unit shapes of the turning envelope (ids 200 rotor discs, 201 wheels, 202 skids).
//
// Stored parts: (1, 5) plan outline, (1, 4) detail lines, (1, 100) area outline, (1, 7) extra lines,
// (1, 2) optional detail, (2, 5) rotor-disc envelope outline (its circles mark reference points). Style
// keys: 2 detail lines, 3 area (tyres then filled), 4 extra lines, 5 optional detail, 7 tyres (wheels drawn
// only when set). A helicopter is on wheels with exactly two wheel groups and a wheel-0 position; group 0
// is then the nose or tail wheel, group 1 the main wheels. Otherwise it stands on skids.

#include <vector>

#include "calc/calc_helicopter.h"
#include "drawing/base/cad_base.h"

class CQODefCadHelicopter : public CQODefCadVehicle {
public:
    explicit CQODefCadHelicopter(CQODefCalcHelicopter& calc);
    explicit CQODefCadHelicopter(const CQODefCalcHelicopter& calc);
    int GetClassId() const override { return kClassCadHelicopter; }
    const char* GetClassName() const override { return "CQODefCadHelicopter"; }

    // Appends the body item (with the main wheels) and, on wheels, the nose or tail wheel item.
    bool DrawPlan(CBlockPtrList& items) override;
    // The placement, and on wheels the wheel-0 transform: one per item of DrawPlan.
    bool GetWheelTransforms(std::vector<CMatrix3D>& transforms) override;
    bool DrawView(CBlockDescriptor& out, bool inlineParts) override { return DrawPlanView(out, inlineParts); }
    bool DrawSelectedView(CBlockDescriptor& out, bool inlineParts) override;
    bool DrawEnvelopeOutline(CBlockDescriptor& out) override;
    bool GetEnvelopeShape(const int& unitNumber, const CQODefDwoUserData* entry, const STrackSet& tracks,
                          SEnvelopeShape& shape) override;

    // The plan view with the landing areas, placed; without the body when the set is not shown.
    bool DrawPlanView(CBlockDescriptor& out, bool inlineParts);
    // Pieces in the helicopter's frame.
    bool DrawTopOutline(CBlockDescriptor& out, bool inlineParts);
    bool DrawTopDetailLines(CBlockDescriptor& out, bool inlineParts);
    bool DrawTopArea(CBlockDescriptor& out);
    bool DrawTopExtraLines(CBlockDescriptor& out);
    bool DrawGears(CBlockDescriptor& out);
    // The first (kinds 2-7) and the second (kinds 21-25) set of landing and safety areas about the area
    // centre: content code 5 outlines, 100 filled areas, 7 labels. Always true.
    bool DrawLandingAreas(CBlockDescriptor& out, int content);
    bool DrawAlternateLandingAreas(CBlockDescriptor& out, int content);

    // What the drawing reads of its calculation: the calculation itself, its data object and its attribute
    // set, always through the read-only pointer.
    const CQODefCalcHelicopter& GetLeafCalc() const { return *m_readHelicopter; }
    const CQODefDataHelicopter& GetLeafCalcData() const;
    const CQODefAttrHelicopter& GetLeafCalcAttributes() const;

private:
    CMatrix3D Placement() const;
    // One area kind by content code, when its item is shown and the code's style set.
    void DrawLandingArea(CBlockDescriptor& out, int kind, int content) const;
    bool DrawWheel(std::size_t group, CBlockDescriptor& out) const;

    const CQODefCalcHelicopter* m_readHelicopter;
};
