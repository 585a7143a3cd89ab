#pragma once
// The calculation of a combination: a train of units (a truck or tug, trailers, dollies, a towed
// airplane), each with a calculation of its own made by the factories. The units are linked front to
// back, placed as a chain, and most operations are forwarded to all of them, to the first, to the last
// or to the unit a unit code names (unit n has the code 16 x (n + 1)).

#include <cstddef>
#include <memory>
#include <vector>

#include "calc/calc_base.h"
#include "calc/calc_factories.h"
#include "objmodel/attribute_sets.h"
#include "objmodel/data_combination.h"

class CQODefCalcCombination : public CQODefCalcVehicle {
public:
    static constexpr int kClassId = 13;
    // Units a combination may expand to, counted over every level of combinations inside it and over the
    // units of its trailers; their wheel groups are bounded as well (CQODefDataCombination). Nesting depth
    // alone does not bound them: four levels of 255 units would be 255^4 calculation objects.
    static constexpr std::size_t kMaxExpandedUnits = CQODefDataCombination::kMaxExpandedUnits;
    using UnitPtr = std::shared_ptr<CQODefCalcVehicle>;

    CQODefCalcCombination(const CQODefDataCombination& data, int mode);
    CQODefCalcCombination(const CQODefDataCombination& data, const CQODefAttrCombination& set);
    CQODefCalcCombination(const CQODefDataCombination& data, CQODefAttrCombination& set);

    // False when a unit's data or calculation could not be had: the combination then holds no unit and
    // answers every operation on its units with false (the factories hand out no such combination).
    bool IsBuilt() const { return !m_units.empty(); }

    int GetClassId() const override { return kClassId; }
    const char* GetClassName() const override { return "CQODefCalcCombination"; }

    [[nodiscard]] bool GetNextUnit(int32_t& cursor, CQODefCalcVehicle*& out) override;
    [[nodiscard]] bool NextReferencePoint(bool restart, int32_t selector,
                                          const SQODefTypedPoint*& out) override;

    const CQODefAttrBase* GetAttributes() const override { return m_read; }
    bool ComputeAttributes(int32_t set) override;
    bool UpdateServicePoints() override;

    bool PlaceAtLocation(const CKr2DLocation& location, const CKr2DPoint& offset, int32_t unit,
                         SSteeringRecord& steering) override;
    bool MoveToLocation(bool forward, const CKr2DLocation& location, SSteeringRecord& steering) override;
    bool SteerTowards(SSteerRequest& request) override;
    void TransformPose(const CMatrix3D& m) override;
    bool SetSteeringAngle(SSteeringRecord& steering) override;
    bool SelectConfiguration(const SStoredPoseList& poses) override;
    bool DrivePath(SDrivePathRequest& request) override;
    bool ResetPose(const CMatrix3D& placement) override;
    [[nodiscard]] bool ReadPose(CQODefArchive&) override { return false; }
    bool WritePose(CQODefArchive&) const override { return false; }
    // 0 the first unit's body, 1 and 2 the steering unit's matrix, 5 the last unit's body; else identity.
    CMatrix3D GetPoseMatrix(int32_t which) const override;
    [[nodiscard]] bool GetLocation(int32_t unit, SCalcLocationRecord& out) const override;
    [[nodiscard]] bool GetPoseState(int32_t unit, SCalcPoseState& out) const override;
    [[nodiscard]] bool Query(SCalcQuery& request) override;
    bool BuildDrawingItem(SSweptPathRequest& request) override;
    bool AppendPoseRecord(std::vector<SCalcPoseRecord>& out) const override;
    [[nodiscard]] bool GetDimensionValues(CQODefTypedPointList& out) const override;
    [[nodiscard]] bool GetReferencePoints(CQODefTypedPointList& out) const override;
    void SetUnitMode(SDriveParameters* parameters) override;

    // The unit whose code matches in all but the low four bits; an empty pointer when none.
    const UnitPtr& FindUnitRecord(int32_t unitCode) const;
    const std::vector<UnitPtr>& GetUnits() const { return m_units; }

    // Places the units one behind the other (each later one turned by the next angle and steered about
    // the next centre), then moves the chain so that point `offset` of unit `unitCode` lies at `placement`.
    bool PlaceUnitsInChain(const std::vector<CKrDiffAngle>& angles, const std::vector<CKr2DPoint>& centres,
                           const CMatrix3D& placement, const CPoint3D& offset, int32_t unitCode);

private:
    void Build(bool computeSetOne, int mode);
    bool BuildUnits();
    bool AirplaneSetPresent() const;
    bool LastUnitIsAirplane() const;
    int32_t LastUnitCode() const;
    CQODefCalcVehicle* Unit(int32_t unitCode) const;
    template <class Op>
    bool ForEachUnit(Op op) const;

    const CQODefDataCombination* m_data;
    const CQODefAttrCombination* m_read;
    CQODefAttrCombination* m_written;
    CQODefAttrCombination m_own;
    std::vector<UnitPtr> m_units;
    std::size_t m_referenceCursor = 0;
};

// The combination's factory: also refuses a combination whose units could not all be built.
class CQODefCalcCombinationFactory
    : public TCQODefCalcFactoryInstance<CQODefCalcCombination, CQODefDataCombination, CQODefAttrCombination> {
public:
    std::unique_ptr<CQODefCalcBase> Create(const CQODefDataBase& data, int mode) override;
    std::unique_ptr<CQODefCalcBase> CreateWithConstAttr(const CQODefDataBase& data,
                                                        const CQODefAttrBase& attr) override;
    std::unique_ptr<CQODefCalcBase> CreateWithAttr(const CQODefDataBase& data, CQODefAttrBase& attr) override;
};
