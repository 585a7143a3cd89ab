#pragma once
// The calculation of one airplane: its default attribute sets (which dimensions, clearances, service
// kinds, placed service vehicles and jet-blast contours are shown, and how), its dimension values and
// reference points, the clearance distance of a clearance attribute, and the removal from a written set
// of what the airplane does not have.
//
// The gear, wheel and steering pose and the swept-path items are not computed by this class yet: those
// vehicle slots answer false and leave the caller's records as they are.

#include <cstdint>

#include "calc/calc_base.h"
#include "objmodel/attribute_airplane.h"
#include "objmodel/data_airplane.h"

class CQODefCalcAirplane : public CQODefCalcVehicle {
public:
    // With an own attribute set into which set number `mode` is computed (0 only resets it).
    CQODefCalcAirplane(const CQODefDataAirplane& data, int32_t mode);
    // Reads the given set and never writes it.
    CQODefCalcAirplane(const CQODefDataAirplane& data, const CQODefAttrAirplane& set);
    // Reads and writes the given set; computes set 1 into it only when its flag is clear and it holds
    // no value at all.
    CQODefCalcAirplane(const CQODefDataAirplane& data, CQODefAttrAirplane& set);

    int GetClassId() const override { return kClassCalcAirplane; }
    const char* GetClassName() const override { return "CQODefCalcAirplane"; }

    const CQODefAttrBase* GetAttributes() const override;
    // Resets the written set and computes set 1 (full display), 2 (service kinds) or 3; false when
    // there is no written set.
    bool ComputeAttributes(int32_t set) override;
    bool UpdateServicePoints() override;

    bool PlaceAtLocation(const CKr2DLocation&, const CKr2DPoint&, int32_t, SSteeringRecord&) override { return false; }
    bool MoveToLocation(bool, const CKr2DLocation&, SSteeringRecord&) override { return false; }
    bool SteerTowards(SSteerRequest&) override { return false; }
    void TransformPose(const CMatrix3D&) override {}
    bool SetSteeringAngle(SSteeringRecord&) override { return false; }
    bool ReadPose(CQODefArchive&) override { return false; }
    bool WritePose(CQODefArchive&) const override { return false; }
    CMatrix3D GetPoseMatrix(int32_t) const override { return CMatrix3D(); }
    bool GetLocation(int32_t, SCalcLocationRecord&) const override { return false; }
    bool GetPoseState(int32_t, SCalcPoseState&) const override { return false; }
    bool BuildDrawingItem(SSweptPathRequest&) override { return false; }
    bool AppendPoseRecord(std::vector<SCalcPoseRecord>&) const override { return false; }

    // Code 0: unit code 16; 1: this object; 2: the wheelbase. Other codes: false.
    bool Query(SCalcQuery& request) override;
    bool GetDimensionValues(CQODefTypedPointList& out) const override;
    bool GetReferencePoints(CQODefTypedPointList& out) const override;

    // The clearance to draw for a dimension code (only its type is read), from the read set's entry or,
    // when the entry asks for it, from the current regulation's tables. 0.0 for codes without a side.
    double GetClearanceDistance(const SQODefTypedPoint& code);

    const CQODefDataAirplane& GetAirplaneData() const { return *m_data; }
    const CQODefAttrAirplane& GetReadAirplaneSet() const { return *m_readSet; }

private:
    void InitDriveParameters();
    void ComputeSet1(CQODefAttrAirplane& set);
    void ComputeSet2(CQODefAttrAirplane& set);
    void ComputeSet3(CQODefAttrAirplane& set);
    void WriteDimensionEntries(CQODefAttrAirplane& set, bool imperial);
    void WriteJetBlastDisplay(CQODefAttrAirplane& set);
    void ServiceKindsOfSet1(CQODefAttrAirplane& set, bool imperial) const;
    void ServiceKindsOfSet2(CQODefAttrAirplane& set) const;
    void ServiceArrangementStyles(CQODefAttrAirplane& set) const;
    bool HasServiceKind(int kind) const;
    bool HasDimension(int32_t type);
    float A(int n) const;

    const CQODefDataAirplane* m_data;
    const CQODefAttrAirplane* m_readSet;
    CQODefAttrAirplane* m_writtenSet;
    CQODefAttrAirplane m_ownSet;
};
