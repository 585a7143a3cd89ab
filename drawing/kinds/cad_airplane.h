#pragma once
// The drawing of an airplane, built in the airplane's own frame (metres, x forward from the main-gear
// centre line, y to the left) and put into the drawing by the calculation's placement.
//
// Stored parts: (1, 5) plan outline, (1, 4) detail lines, (1, 100) area outline, (1, 7) extra lines,
// (1, 2) optional detail (drawing-option bit 0), (2, 4) doors; 3-D models (90, 201), (100 + v, 201),
// (80, 201) and (81 + i, 201). Style keys: 2 detail lines and doors, 3 areas (tyres then filled), 4 extra
// lines, 5 optional detail, 7 tyres (gears drawn only when set), 8 3-D model references.

#include <vector>

#include "calc/calc_airplane.h"
#include "drawing/base/cad_base.h"
#include "geometry/paths/path_segment.h"

class CQODefCadAirplane : public CQODefCadVehicle {
public:
    explicit CQODefCadAirplane(CQODefCalcAirplane& calc);
    explicit CQODefCadAirplane(const CQODefCalcAirplane& calc);

    int GetClassId() const override { return kClassCadAirplane; }
    const char* GetClassName() const override { return "CQODefCadAirplane"; }

    // The plan as items: the body (with the jet-blast contours shown and the main gear of wheel group 1),
    // then the nose gear and the main gears of groups 2 on when tyres are shown; the 3-D plan when the set
    // selects it; no items in the other views. GetWheelTransforms answers one placement per item in every
    // case. False when a part, the jet blast, or the nose or main gear of group 1 cannot be drawn; a
    // missing nose gear keeps its empty item.
    bool DrawPlan(CBlockPtrList& items) override;
    bool GetWheelTransforms(std::vector<CMatrix3D>& transforms) override;
    // The view the set selects (4 when its 3-D flag is above 0, else its view number): 1 top, 2 front,
    // 3 side, 4 the 3-D view, or the top view when drawn inline. True with nothing when the set is not
    // shown; false for any other view number.
    bool DrawView(CBlockDescriptor& out, bool inlineParts) override;
    // View 1 with its gadgets, view 4 as 3-D even inline, otherwise DrawView.
    bool DrawSelectedView(CBlockDescriptor& out, bool inlineParts) override;
    bool DrawEnvelopeOutline(CBlockDescriptor& out) override;
    // What the turning-envelope pipeline sweeps for an attribute: the jet-blast contour of 11 and 12, the
    // outline of 42 (and of 47 to 49 drawn as one), grown by the clearance, or the band that one point
    // (nose gear 43, main gear 44, outer engine 46, wing tip 47 to 49 drawn by side) traces with its
    // clearance. False for an entry that is not shown, styled and named, a path resolution that is not a
    // positive finite value, a missing stored part or a clearance that cannot be had.
    bool GetEnvelopeShape(const int& unitNumber, const CQODefDwoUserData* entry, const STrackSet& tracks,
                          SEnvelopeShape& shape) override;
    // The turning envelope of an attribute as areas: one (marker 1) for the jet-blast contours and the
    // outlines drawn as one, one per side (marker 2 or 3) for 43, 44 and 46; true with nothing for 45.
    bool DrawSimulatedItem(const STrackSet& tracks, const CQODefDwoUserData* entry,
                           CAreaItemList& areas) override;
    // The airplane's own items, the rest by the vehicle's rule: the jet-blast envelopes (11, 12) take the
    // palette's contour colour when their fill asks for colour 3; the lead-in line (109) gets an edge line
    // on either side (order: left edge, right edge, centre); in 3-D the items of 111 to 113 stand at
    // their elevations; the clearance items of 42 to 49 drawn by side are styled side by side.
    bool ApplyAttributeStyle(const CQODefDwoUserData& entry, CAreaItemList& areas,
                             CPolylineItemList& polylines) override;
    // The lines that points of the airplane trace along one path number: for 42, 47 to 49 and 111 on a grid
    // of half the path resolution, loops cut out, split where the drive reverses (one polyline per part,
    // marked by the point's key); for 109 the lead-in line of path 0 with its turns shaped into turn-in and
    // turn-out construction; other ids by the vehicle's rule. False for an unusable path resolution, a
    // traced point off the grid, a drawing over a read-only calculation, or a lead-in with nothing to draw.
    bool DrawSweptPathItem(const CSweptPathRecordContainer& container, const CQODefDwoUserData& entry,
                           uint32_t path, CPolylineItemList& out) override;
    // The segments of one turning run of the lead-in: the run reduced to lines and arcs, its longest arc
    // turning to the side (left or not) reached by a straight lead-in from the run's start; with both ends
    // the turn is left again by a turn-out construction of the entry's width / 1.8 to the run's end.
    static void BuildTurnSegments(std::vector<SPathSegment>& segments, const std::vector<CKr2DPoint>& points,
                                  const CQODefDwoUserData& entry, bool left, bool bothEnds);
    // The clearance areas of 47 to 49 drawn by side (marker 2, 3): the band between the path of the outline
    // (42) and the clearance's path, each traced once per side, selected value and path number and kept in
    // the container. False for another id or both sides drawn as one; true with nothing without a fill.
    bool DrawAreaItem(CSweptPathRecordContainer& container, const CQODefDwoUserData& entry, uint32_t path,
                      CAreaItemList& areas) override;
    bool BuildClearanceArea(const CQODefDwoUserData& entry, CSweptPathRecordContainer& container,
                            int32_t side, uint32_t path, CAreaItemList& areas);
    // Styles the areas and polylines whose marker is the side; true when any carried it.
    static bool ApplySideStyle(const CQODefDwoUserData& entry, int32_t side, CAreaItemList& areas,
                               CPolylineItemList& polylines);
    // Raises the first polyline of the 3-D item marker (8 to 13, 15 to 18) to its elevation pair; false
    // when no polyline carries it.
    bool SetItemElevation(const CQODefDwoUserData& entry, int32_t marker, CPolylineItemList& polylines) const;

    // The views append to the caller's block and leave what it held as it was. Each is placed: the top,
    // front and 3-D views by the calculation's placement, the side view by its translation (mirrored so
    // that the nose points the way the airplane heads). Stored parts are copied when inline, else
    // referenced; a part missing for an inline copy answers false with the block unchanged.
    // The plan view; true with nothing when the set is not shown.
    bool DrawTopView(CBlockDescriptor& out, bool inlineParts);
    bool DrawFrontView(CBlockDescriptor& out, bool inlineParts);
    bool DrawSideView(CBlockDescriptor& out, bool inlineParts);
    // References to the 3-D models of the airframe, its variant and each gear, each by its transform;
    // true with nothing when the set is not shown.
    bool Draw3DView(CBlockDescriptor& out);
    // Clears the block, then draws, from the bottom up: the stand clearance contour, the engine suction
    // areas and their outlines, the service arrangement, the top view, the service points with the
    // pilot-eye marker, and the jet blast. Every part is drawn; false when any of the contour, service
    // points, jet blast, service arrangement or top view failed.
    bool DrawTopViewWithGadgets(CBlockDescriptor& out, bool inlineParts);
    // Turns the nose gear of the calculation to its largest angle and draws the top view at the origin
    // without gadgets. False over a read-only calculation, which it may not change.
    bool DrawTopViewAtMaxSteering(CBlockDescriptor& out) override;
    // The area a parked airplane keeps free (attribute 130), in the airplane's frame: its half outline
    // grown by the side clearance of its group under the current regulation, cut square ahead of the nose
    // and behind the tail, mirrored and closed. True with nothing when not shown or neither pen nor fill
    // is set; false for an incomplete clearance range, a missing half outline, or a contour that cannot be
    // computed (too large for the memory at hand included).
    bool DrawStandClearance(CBlockDescriptor& out);
    bool Draw3DPlan(CBlockPtrList& items);

    // Top-view parts, each in the airplane's frame.
    bool DrawTopOutline(CBlockDescriptor& out, bool inlineParts);
    bool DrawTopDetailLines(CBlockDescriptor& out, bool inlineParts);
    bool DrawTopArea(CBlockDescriptor& out);
    bool DrawTopExtraLines(CBlockDescriptor& out);
    bool DrawDoors(CBlockDescriptor& out);
    // With tyres shown: every wheel group placed; false when the nose gear or group 1 is missing.
    bool DrawGears(CBlockDescriptor& out);
    // With tyres shown: the nose gear's item and one per main-gear transform, empty where the data lacks
    // the group; false when the nose gear is missing.
    bool DrawGearItems(CBlockPtrList& items);
    // The engine suction (danger) areas, filled and outlined, on both sides of each engine record.
    bool DrawSuctionDangerAreas(CBlockDescriptor& areas, CBlockDescriptor& outlines);
    // A circle and "PE" at the pilot-eye point when shown.
    bool DrawPilotEyeMarker(CBlockDescriptor& out);

    // What the drawing reads of its calculation: the calculation itself, its data object and its attribute
    // set, always through the read-only pointer.
    const CQODefCalcAirplane& GetLeafCalc() const { return *m_readAirplane; }
    const CQODefDataAirplane& GetLeafCalcData() const { return m_readAirplane->GetAirplaneData(); }
    const CQODefAttrAirplane& GetLeafCalcAttributes() const { return m_readAirplane->GetReadAirplaneSet(); }
    CQODefCalcAirplane* GetWritableAirplaneCalc() const { return m_airplane; }

private:
    bool ThreeDSelected() const;
    // The calculation's clearance of the entry's attribute; false over a read-only calculation.
    bool ClearanceDistance(const CQODefDwoUserData& entry, double& distance) const;
    bool DrawLeadInItem(const CSweptPathRecordContainer& container, const CQODefDwoUserData& entry,
                        uint32_t path, CPolylineItemList& out);
    // Traces the entry's paths on the side into the container unless it holds them for the value already.
    bool StoreSweptPaths(const CQODefDwoUserData& entry, CSweptPathRecordContainer& container, int32_t side,
                         int32_t value, uint32_t path);
    bool JetBlastShape(const CQODefDwoUserData& entry, SEnvelopeShape& shape);
    bool OutlineShape(const int& unitNumber, const CQODefDwoUserData& entry, const STrackSet& tracks,
                      SEnvelopeShape& shape);
    // The band of one point; d is the wing tip's clearance (the gears and the engine find their own).
    bool PointBandShape(const int& unitNumber, const CQODefDwoUserData& entry, const STrackSet& tracks,
                        SEnvelopeShape& shape, double d);
    int SelectedView() const;
    // The stored part copied (inline; false when missing) or one reference to it at the origin.
    bool CopyOrReferencePart(uint32_t part, int32_t sub, bool inlineParts, CBlockDescriptor& out);
    // The front or side view's stored part: area (fill 3), detail lines (pen 2) and outline (own pen),
    // unplaced.
    bool DrawElevationPart(uint32_t part, bool inlineParts, CBlockDescriptor& out);
    // The 3-D model part of the airframe variant the display flags select, else the standard one.
    int ModelVariantPart() const;
    // Wheel group `index` drawn with the gear styles into the block; false when the data lacks it.
    bool DrawGearGroup(std::size_t index, CBlockDescriptor& out) const;
    // The 3-D model part of main gear i: its own part, else the last main gear's that had one (0: none).
    int MainGearModelPart(std::size_t i, int& last) const;

    CQODefCalcAirplane* m_airplane;
    const CQODefCalcAirplane* m_readAirplane;
};
