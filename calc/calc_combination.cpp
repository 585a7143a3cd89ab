#include "calc/calc_combination.h"

#include <cmath>

#include "calc/calc_truck.h"
#include "objmodel/attribute_airplane.h"
#include "settings/unit_server.h"

namespace {

std::unique_ptr<CQODefCalcBase> KeepBuilt(std::unique_ptr<CQODefCalcBase> calc) {
    const auto* combination = dynamic_cast<const CQODefCalcCombination*>(calc.get());
    if (combination && !combination->IsBuilt()) return nullptr;
    return calc;
}

}  // namespace

// ---------------------------------------------------------------- construction

CQODefCalcCombination::CQODefCalcCombination(const CQODefDataCombination& data, int mode)
    : CQODefCalcVehicle(data), m_data(&data), m_read(&m_own), m_written(&m_own) {
    Build(false, mode);
}

CQODefCalcCombination::CQODefCalcCombination(const CQODefDataCombination& data,
                                             const CQODefAttrCombination& set)
    : CQODefCalcVehicle(data), m_data(&data), m_read(&set), m_written(nullptr) {
    Build(false, -1);
}

CQODefCalcCombination::CQODefCalcCombination(const CQODefDataCombination& data, CQODefAttrCombination& set)
    : CQODefCalcVehicle(data), m_data(&data), m_read(&set), m_written(&set) {
    Build(!set.m_flag && !set.HasAnyValue(), -1);
}

void CQODefCalcCombination::Build(bool computeSetOne, int mode) {
    SetAttributeSets(m_read, m_written);
    if (!BuildUnits()) {
        m_units.clear();
        return;
    }
    if (mode >= 0) ComputeAttributes(mode);
    else if (computeSetOne) ComputeAttributes(kAttributeSetFullDisplay);
    SDriveParameters& drive = OwnDriveParameters();
    drive.speed = static_cast<float>(SpeedFromDisplay(10.0));
    drive.steeringReferenceType = 60;
    drive.secondReferenceType = 71;
    PlaceUnitsInChain({}, {}, CMatrix3D(), CPoint3D(), kUnitCodeAlone);
}

bool CQODefCalcCombination::BuildUnits() {
    m_units.clear();
    // Combinations assembled at run time are not read: the bounds are checked here as well.
    if (!m_data->IsWithinExpansionBounds()) return false;
    for (std::size_t n = 0; n < m_data->GetUnitCount(); ++n) {
        const std::shared_ptr<const CQODefDataVehicle> data = m_data->GetUnitData(n);
        if (!data) return false;
        std::unique_ptr<CQODefCalcBase> made;
        if (data->HasCapability(0)) {
            if (m_written) {
                if (!m_written->m_airplane) m_written->m_airplane = std::make_shared<CQODefAttrAirplane>();
                made = CreateCalcFromDataAttr(*data, *m_written->m_airplane);
            } else if (m_read->m_airplane) {
                made = CreateCalcFromDataConstAttr(*data, *m_read->m_airplane);
            }
        } else if (m_written) {
            made = CreateCalcFromDataAttr(*data, *m_written);
        } else {
            made = CreateCalcFromDataConstAttr(*data, *m_read);
        }
        UnitPtr unit =
            std::dynamic_pointer_cast<CQODefCalcVehicle>(std::shared_ptr<CQODefCalcBase>(std::move(made)));
        if (!unit) return false;
        CQODefCalcVehicle* previous = m_units.empty() ? nullptr : m_units.back().get();
        unit->SetUnitSelection(kUnitCodeStep * static_cast<int32_t>(n + 1), previous, nullptr);
        if (previous)
            previous->SetUnitSelection(previous->GetUnitCode(), previous->GetTowingUnit(), unit.get());
        m_units.push_back(std::move(unit));
    }
    return !m_units.empty();
}

std::unique_ptr<CQODefCalcBase> CQODefCalcCombinationFactory::Create(const CQODefDataBase& data, int mode) {
    return KeepBuilt(TCQODefCalcFactoryInstance::Create(data, mode));
}

std::unique_ptr<CQODefCalcBase>
CQODefCalcCombinationFactory::CreateWithConstAttr(const CQODefDataBase& data, const CQODefAttrBase& attr) {
    return KeepBuilt(TCQODefCalcFactoryInstance::CreateWithConstAttr(data, attr));
}

std::unique_ptr<CQODefCalcBase> CQODefCalcCombinationFactory::CreateWithAttr(const CQODefDataBase& data,
                                                                             CQODefAttrBase& attr) {
    return KeepBuilt(TCQODefCalcFactoryInstance::CreateWithAttr(data, attr));
}

// ---------------------------------------------------------------- units

bool CQODefCalcCombination::AirplaneSetPresent() const { return m_read && m_read->m_airplane != nullptr; }

bool CQODefCalcCombination::LastUnitIsAirplane() const {
    return !m_units.empty() && (m_units.back()->GetData().head.propertyFlags & 1u) != 0;
}

CQODefCalcVehicle* CQODefCalcCombination::Unit(int32_t unitCode) const {
    const int32_t index = unitCode / kUnitCodeStep - 1;
    if (index < 0 || static_cast<std::size_t>(index) >= m_units.size()) return nullptr;
    return m_units[static_cast<std::size_t>(index)].get();
}

const CQODefCalcCombination::UnitPtr& CQODefCalcCombination::FindUnitRecord(int32_t unitCode) const {
    static const UnitPtr none;
    for (const UnitPtr& unit : m_units)
        if ((unit->GetUnitCode() & kUnitCodePlaceMask) == (unitCode & kUnitCodePlaceMask)) return unit;
    return none;
}

template <class Op>
bool CQODefCalcCombination::ForEachUnit(Op op) const {
    if (m_units.empty()) return false;
    for (const UnitPtr& unit : m_units)
        if (!op(*unit)) return false;
    return true;
}

bool CQODefCalcCombination::GetNextUnit(int32_t& cursor, CQODefCalcVehicle*& out) {
    if (cursor < 0 || static_cast<std::size_t>(cursor) >= m_units.size()) return false;
    out = m_units[static_cast<std::size_t>(cursor++)].get();
    return true;
}

int32_t CQODefCalcCombination::LastUnitCode() const {
    if (m_units.empty()) return 0;
    SCalcQuery query;
    query.code = kQueryLastUnit;
    const int32_t low = m_units.back()->Query(query) ? (query.unit & kUnitCodeIndexMask) : 0;
    return kUnitCodeStep * static_cast<int32_t>(m_units.size()) | low;
}

// ---------------------------------------------------------------- attributes and points

bool CQODefCalcCombination::ComputeAttributes(int32_t set) {
    if (m_units.empty()) return false;
    bool result = m_units.front()->ComputeAttributes(set);
    if (AirplaneSetPresent()) result = m_units.back()->ComputeAttributes(set);
    return result;
}

bool CQODefCalcCombination::UpdateServicePoints() {
    if (!m_written || m_units.empty()) return false;
    if (!m_units.front()->UpdateServicePoints()) return false;
    return !AirplaneSetPresent() || m_units.back()->UpdateServicePoints();
}

bool CQODefCalcCombination::GetDimensionValues(CQODefTypedPointList& out) const {
    if (m_units.empty()) return true;
    if (LastUnitIsAirplane()) out = m_units.back()->GetDimensionList();
    out.Merge(m_units.front()->GetDimensionList());
    return true;
}

bool CQODefCalcCombination::GetReferencePoints(CQODefTypedPointList& out) const {
    if (m_units.empty()) return true;
    const std::vector<SQODefTypedPoint>& first = m_units.front()->GetReferencePointList().Points();
    out.Points().insert(out.Points().end(), first.begin(), first.end());
    if (m_units.size() < 3 || LastUnitIsAirplane())
        MergeTypedPoints(out.Points(), m_units.back()->GetReferencePointList().Points());
    return true;
}

bool CQODefCalcCombination::NextReferencePoint(bool restart, int32_t selector, const SQODefTypedPoint*& out) {
    const std::vector<SQODefTypedPoint>& points = GetReferencePointList().Points();
    if (restart) m_referenceCursor = 0;
    const bool lastOnly = selector == 3 && AirplaneSetPresent();
    const int32_t unit = (lastOnly ? LastUnitCode() : GetSteeringUnitCode()) & kUnitCodePlaceMask;
    while (m_referenceCursor < points.size()) {
        const SQODefTypedPoint& p = points[m_referenceCursor++];
        if (!IsDefinedPointType(p.type) || (static_cast<int32_t>(p.index) & kUnitCodePlaceMask) != unit)
            continue;
        if (!lastOnly) {
            if (selector == 0 && (p.type == 20 || p.type == 80 || p.type == 81 || p.type == 111)) continue;
            if (selector == 1 && p.type >= 71 && p.type <= 75) continue;
        }
        out = &p;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- placing

bool CQODefCalcCombination::PlaceUnitsInChain(const std::vector<CKrDiffAngle>& angles,
                                              const std::vector<CKr2DPoint>& centres,
                                              const CMatrix3D& placement, const CPoint3D& offset,
                                              int32_t unitCode) {
    if (m_units.empty()) return false;
    std::vector<CKrDiffAngle> angleCopy(angles);
    std::vector<CKr2DPoint> centreCopy(centres);
    SSteeringRecord cursor;
    cursor.angles = &angleCopy;
    cursor.centres = &centreCopy;
    cursor.angleCursor = angleCopy.empty() ? 0 : 1;
    for (std::size_t n = 0; n < m_units.size(); ++n) {
        CMatrix3D m;
        CPoint3D q;
        if (n > 0) {
            const SQODefReferenceRecord& front =
                m_units[n]->GetVehicleData().GetReferenceRecord(true, kUnitCodeStep);
            q = SQODefFloatPoint::GetPoint3D(front);
            m = m_units[n - 1]->GetPoseMatrix(kPoseRearReference);
            CKrDiffAngle turn;
            if (cursor.NextAngle(turn)) m.RotateZ(turn.value);
        }
        const CKr2DLocation at(m.At(0, 3), m.At(1, 3), NormalizeDiffAngle(PlanHeading(m)));
        if (!m_units[n]->PlaceAtLocation(at, CKr2DPoint(q.x, q.y), kUnitCodeAlone, cursor)) return false;
    }
    SCalcPoseState state;
    if (!GetPoseState(unitCode, state)) return false;  // no such unit: nothing to anchor the chain to
    CMatrix3D anchor = state.body.Multiply(CMatrix3D(offset));
    anchor.Invert();
    TransformPose(placement.Multiply(anchor));
    return true;
}

bool CQODefCalcCombination::PlaceAtLocation(const CKr2DLocation& location, const CKr2DPoint& offset,
                                            int32_t unit, SSteeringRecord& steering) {
    static const std::vector<CKrDiffAngle> noAngles;
    static const std::vector<CKr2DPoint> noCentres;
    return PlaceUnitsInChain(steering.angles ? *steering.angles : noAngles,
                             steering.centres ? *steering.centres : noCentres, CMatrix3D(location),
                             CPoint3D(offset.x, offset.y, 0.0), unit);
}

bool CQODefCalcCombination::MoveToLocation(bool forward, const CKr2DLocation& location,
                                           SSteeringRecord& steering) {
    std::vector<CKrDiffAngle> angles = steering.angles ? *steering.angles : std::vector<CKrDiffAngle>();
    std::vector<CKr2DPoint> centres = steering.centres ? *steering.centres : std::vector<CKr2DPoint>();
    double delta = angles.empty() ? 0.0 : NormalizeDiffAngle(angles.front().value);
    if (!forward) {
        delta = NormalizeDiffAngle(-delta);
        for (CKr2DPoint& c : centres) c.Mirror(2);
        for (CKrDiffAngle& a : angles) a.Mirror(2);
    }
    const CKr2DLocation placed(location.x, location.y, NormalizeDiffAngle(location.heading - delta));
    CKr2DPoint p;
    GetSteeringReferencePoint(p);
    if (!forward) p.y = -p.y;
    return PlaceUnitsInChain(angles, centres, CMatrix3D(placed), CPoint3D(p.x, p.y, 0.0),
                             GetSteeringUnitCode());
}

// ---------------------------------------------------------------- forwarded

bool CQODefCalcCombination::SteerTowards(SSteerRequest& request) {
    return ForEachUnit([&](CQODefCalcVehicle& u) { return u.SteerTowards(request); });
}

void CQODefCalcCombination::TransformPose(const CMatrix3D& m) {
    for (const UnitPtr& unit : m_units) unit->TransformPose(m);
}

bool CQODefCalcCombination::SetSteeringAngle(SSteeringRecord& steering) {
    return ForEachUnit([&](CQODefCalcVehicle& u) { return u.SetSteeringAngle(steering); });
}

bool CQODefCalcCombination::SelectConfiguration(const SStoredPoseList& poses) {
    return ForEachUnit([&](CQODefCalcVehicle& u) { return u.SelectConfiguration(poses); });
}

bool CQODefCalcCombination::DrivePath(SDrivePathRequest& request) {
    return ForEachUnit([&](CQODefCalcVehicle& u) { return u.DrivePath(request); });
}

bool CQODefCalcCombination::ResetPose(const CMatrix3D& placement) {
    if (m_units.empty()) return false;
    DriveStraight(*this, CMatrix3D());
    TransformPose(placement);
    return true;
}

CMatrix3D CQODefCalcCombination::GetPoseMatrix(int32_t which) const {
    if (m_units.empty()) return CMatrix3D();
    switch (which) {
    case 0:
        return m_units.front()->GetPoseMatrix(kPoseBody);
    case 1:
    case 2: {
        const int32_t type =
            const_cast<CQODefCalcCombination*>(this)->DriveParameters().steeringReferenceType;
        const CQODefCalcVehicle* unit = Unit(IsTowedReferenceType(type) ? LastUnitCode() : kUnitCodeAlone);
        return unit ? unit->GetPoseMatrix(which) : CMatrix3D();
    }
    case 5:
        return m_units.back()->GetPoseMatrix(kPoseBody);
    default:
        return CMatrix3D();
    }
}

bool CQODefCalcCombination::GetLocation(int32_t unit, SCalcLocationRecord& out) const {
    const CQODefCalcVehicle* u = Unit(unit);
    return u && u->GetLocation(unit, out);
}

bool CQODefCalcCombination::GetPoseState(int32_t unit, SCalcPoseState& out) const {
    const CQODefCalcVehicle* u = Unit(unit);
    return u && u->GetPoseState(unit, out);
}

bool CQODefCalcCombination::Query(SCalcQuery& request) {
    if (m_units.empty()) return false;
    switch (request.code) {
    case kQueryLastUnit:
        request.unit = LastUnitCode();
        return true;
    case kQueryCalculation:
        request.calculation = Unit(request.unit);
        return request.calculation != nullptr;
    case kQueryFirstAxleX: {
        SCalcQuery first;
        first.code = kQueryFirstAxleX;
        request.value = m_units.front()->Query(first) ? first.value : 0.0;
        return true;
    }
    default:
        return false;
    }
}

bool CQODefCalcCombination::BuildDrawingItem(SSweptPathRequest& request) {
    bool all = !m_units.empty();
    for (const UnitPtr& unit : m_units) all = unit->BuildDrawingItem(request) && all;
    return all;
}

bool CQODefCalcCombination::AppendPoseRecord(std::vector<SCalcPoseRecord>& out) const {
    bool all = !m_units.empty();
    for (const UnitPtr& unit : m_units) all = unit->AppendPoseRecord(out) && all;
    return all;
}

void CQODefCalcCombination::SetUnitMode(SDriveParameters* parameters) {
    for (const UnitPtr& unit : m_units) {
        unit->SetDriveParameters(parameters);
        unit->SetUnitMode(parameters);
    }
}
