#include "calc/calc_trailer.h"

#include <cmath>

#include "archive/archive.h"
#include "calc/calc_truck.h"
#include "calc/place_unit.h"
#include "geometry/envelope/ackermann.h"
#include "geometry/paths/path_segment.h"
#include "geometry/paths/radius_segments_calc.h"
#include "settings/unit_server.h"

namespace {

constexpr int kLastUnitF = 0x1000F;

CMatrix3D At(const CMatrix3D& body, const SQODefReferenceRecord& r) {
    return body.Multiply(CMatrix3D(r.x, r.y, r.z));
}

std::vector<std::vector<std::size_t>> GroupsByUnit(const std::vector<SQODefWheelGroupEntry>& entries,
                                                   std::size_t unitCount) {
    std::vector<std::vector<std::size_t>> byUnit(unitCount);
    for (std::size_t n = 0; n < entries.size(); ++n) {
        const auto unit = static_cast<std::size_t>(entries[n].unitIndex);
        if (unit < unitCount) byUnit[unit].push_back(n);
    }
    return byUnit;
}

}  // namespace

void SCalcMatrixSet::Transform(const CMatrix3D& m) {
    body.PreMultiply(m);
    if (!side.IsNull()) side.PreMultiply(m);
    if (!coupling.IsNull()) coupling.PreMultiply(m);
    for (CMatrix3D& t : wheelSteering) t.PreMultiply(m);
}

// ---------------------------------------------------------------- construction

CQODefCalcTrailer::CQODefCalcTrailer(const CQODefDataTrailer& data, int mode)
    : CQODefCalcVehicle(data), m_data(&data), m_wheelGroups(data.CollectWheelGroups()),
      m_unitWheelGroups(GroupsByUnit(m_wheelGroups, data.units.size())), m_read(&m_own), m_written(&m_own) {
    SetAttributeSets(m_read, m_written);
    ComputeAttributes(mode);
    SetDriveDefaults();
}

CQODefCalcTrailer::CQODefCalcTrailer(const CQODefDataTrailer& data, const CQODefAttrTruckAndTrailer& set)
    : CQODefCalcVehicle(data), m_data(&data), m_wheelGroups(data.CollectWheelGroups()),
      m_unitWheelGroups(GroupsByUnit(m_wheelGroups, data.units.size())), m_read(&set), m_written(nullptr) {
    SetAttributeSets(m_read, m_written);
    SetDriveDefaults();
}

CQODefCalcTrailer::CQODefCalcTrailer(const CQODefDataTrailer& data, CQODefAttrTruckAndTrailer& set)
    : CQODefCalcVehicle(data), m_data(&data), m_wheelGroups(data.CollectWheelGroups()),
      m_unitWheelGroups(GroupsByUnit(m_wheelGroups, data.units.size())), m_read(&set), m_written(&set) {
    SetAttributeSets(m_read, m_written);
    if (!set.m_flag && !set.HasAnyValue()) ComputeAttributes(kAttributeSetFullDisplay);
    SetDriveDefaults();
}

void CQODefCalcTrailer::SetDriveDefaults() {
    SDriveParameters& drive = OwnDriveParameters();
    drive.speed = static_cast<float>(SpeedFromDisplay(10.0));
    drive.steeringReferenceType = 100;
    drive.secondReferenceType = 111;
    SetPose(0, CMatrix3D(), CPoint3D(), PitchWanted(), {}, {}, {});
}

bool CQODefCalcTrailer::PitchWanted() const {
    return m_read && (m_read->m_level > 0 || m_read->GetMode() == 3 || m_read->GetMode() == 4);
}

bool CQODefCalcTrailer::UnitIndex(int32_t code, std::size_t& index) const {
    index = static_cast<std::size_t>(code & kUnitCodeIndexMask);
    return index < m_units.size();
}

// ---------------------------------------------------------------- attributes and points

bool CQODefCalcTrailer::ComputeAttributes(int32_t number) {
    if (!m_written) return false;
    ResetVehicleSet(*m_written);
    if (number >= 1 && number <= 3) ApplyVehicleSetStyles(*m_written, number);
    return true;
}

bool CQODefCalcTrailer::GetDimensionValues(CQODefTypedPointList& out) const {
    for (uint32_t type : {302u, 301u}) out.Points().push_back({type, 1, 0.0f, 0.0f});
    return true;
}

bool CQODefCalcTrailer::GetReferencePoints(CQODefTypedPointList& out) const {
    const uint32_t unit = static_cast<uint32_t>(GetUnitCode());
    out.Points().push_back({100, unit, -0.05f, 0.0f});
    out.Points().push_back({111, unit, -0.05f, 0.0f});
    const SQODefLinkRecord& link = m_data->FindLinkRecord(3, nullptr);
    if (link.Code() != 0) out.Points().push_back({112, unit, link.x, link.y});
    return true;
}

// ---------------------------------------------------------------- the chain

bool CQODefCalcTrailer::CouplingHeightAhead(std::size_t i, double& height) const {
    if (i > 0) {
        height = At(m_units[i - 1].body, m_data->GetUnitSecondRef(i - 1)).At(2, 3);
        return true;
    }
    if (!GetTowingUnit()) return false;
    height = GetTowingUnit()->GetPoseMatrix(kPoseRearReference).At(2, 3);
    return true;
}

void CQODefCalcTrailer::Pitch(std::size_t i, bool pitch, bool hasAngles) {
    if (!pitch) return;
    SCalcMatrixSet& pose = m_units[i];
    const SQODefReferenceRecord& front = m_data->GetUnitFirstRef(i);
    double h = 0.0;
    const bool towed = CouplingHeightAhead(i, h);
    if (front.pitchPivot >= 0.0f) {
        CMatrix3D w(front.pitchPivot, front.y, front.z);
        if (towed) w.RotateY(-SafeAsinRatio(h - front.z, static_cast<double>(front.x) - front.pitchPivot));
        else if (!hasAngles) w.RotateY(-front.pitch);
        pose.side = pose.body.Multiply(w);
        return;
    }
    if (m_data->units.size() != 1) return;
    const SQODefTrailerUnit& unit = m_data->units.front();
    const bool hasAxles = !unit.firstAxleGroups.groups.empty() || !unit.secondAxleGroups.groups.empty();
    if (hasAxles) {
        if (towed && h > 0.0) pose.body.RotateY(-SafeAsinRatio(h - front.z, front.x));
    } else if (towed) {
        double rest = h;
        if (const CQODefCalcVehicle* next = GetTowedUnit())
            rest = next->GetVehicleData().GetReferenceRecord(true, kUnitCodeStep).z;
        pose.body.Translate(0.0, 0.0, rest);
        pose.body.RotateY(-SafeAsinRatio(h - rest, front.x));
    } else {
        pose.body = CMatrix3D();
    }
}

void CQODefCalcTrailer::PlaceCoupling() {
    const SQODefTypedPoint& reference = FindSteeringReferencePoint();
    // A missing point (all zero) belongs to a trailer of unit code 0 to 15, as for the other kinds.
    if (m_units.empty() ||
        (static_cast<int32_t>(reference.index) & kUnitCodePlaceMask) != (GetUnitCode() & kUnitCodePlaceMask))
        return;
    SCalcMatrixSet& last = m_units.back();
    CKr2DPoint p;
    GetSteeringReferencePoint(p);
    CAkkermann model(last.centre.x - p.x, p.y);
    CKrDiffPiAngle s;
    model.CalcSteerAngle(last.centre.y, s);
    if (IsTowedReferenceType(DriveParameters().steeringReferenceType)) s = CKrDiffPiAngle(s.value + kKrPi);
    last.coupling = last.body.Multiply(CMatrix3D(CKr2DLocation(p.x, p.y, s.value)));
}

bool CQODefCalcTrailer::SetPose(int32_t unit, const CMatrix3D& placement, const CPoint3D& o, bool pitch,
                                const std::vector<CKrDiffAngle>& angles,
                                const std::vector<CKr2DPoint>& centres, const std::vector<CMatrix3D>& sides) {
    const std::size_t count = m_data->units.size();
    const std::size_t k = static_cast<std::size_t>(unit & kUnitCodeIndexMask);
    if (count > 0 && k >= count) return false;
    const bool moved = o.x != 0.0 || o.y != 0.0 || o.z != 0.0 || !placement.IsIdentity();
    CMatrix3D base;
    if (k == 0 && moved) {
        base = placement.Multiply(CMatrix3D(-o.x, -o.y, -o.z));
        base.Set(2, 3, 0.0);
    }
    m_units.resize(count);
    if (count == 0) return true;
    CKr2DLocation link(m_data->units[0].frontReference.x, m_data->units[0].frontReference.y, 0.0);
    double turn = 0.0;
    std::size_t nextSide = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const SQODefTrailerUnit& data = m_data->units[i];
        SCalcMatrixSet& pose = m_units[i];
        pose.centre = i < centres.size() ? centres[i] : GetStraightTurningCentre();
        pose.coupling = CMatrix3D();
        CKr2DLocation at(-data.frontReference.x, -data.frontReference.y, 0.0);
        at.RotateAbout(turn, CKr2DPoint(0.0, 0.0));
        link.LocalToGlobal(at);
        pose.body = base.Multiply(CMatrix3D(at));
        pose.side = CMatrix3D();
        Pitch(i, pitch, !angles.empty());

        const SAxleSteeringRecord record = SAxleSteeringRecord::FromBytes(data.unitRecord.bytes.data());
        const STurningState state{pose.centre.x, pose.centre.y};
        pose.wheelSteering.clear();
        for (const CQODefGadgetDataWheel& g : data.secondAxleGroups.groups) {
            CKr2DLocation steered;
            CalcWheelSteering(record, state, steered, CKr2DPoint(g.x, g.y));
            pose.wheelSteering.push_back(pose.body.Multiply(CMatrix3D(steered)));
        }
        pose.wheelSides.clear();
        for (const std::size_t n : m_unitWheelGroups[i]) {
            const SQODefWheelGroupEntry& e = m_wheelGroups[n];
            if (nextSide < sides.size()) pose.wheelSides.emplace_back(sides[nextSide++].GetOrigin());
            else pose.wheelSides.emplace_back(e.position, 0.0, e.halfLength);
        }
        link = CKr2DLocation(data.rearReference.x, data.rearReference.y, 0.0).ToGlobal(at);
        turn = i < angles.size() ? angles[i].value : 0.0;
    }
    PlaceCoupling();
    if (k != 0 && moved) {
        CMatrix3D w = m_units[k].body.Multiply(CMatrix3D(o));
        w.Invert();
        TransformPose(placement.Multiply(w));
    }
    for (const SCalcMatrixSet& pose : m_units)
        if (!IsFinitePose(pose.body)) return false;
    return HasFinitePose(*this);
}

bool CQODefCalcTrailer::PlaceAtLocation(const CKr2DLocation& location, const CKr2DPoint& offset, int32_t unit,
                                        SSteeringRecord& steering) {
    std::vector<CKrDiffAngle> angles;
    std::vector<CKr2DPoint> centres;
    for (std::size_t i = 0; i < m_data->units.size(); ++i) {
        CKrDiffAngle a;
        if (i > 0 && steering.NextAngle(a)) angles.push_back(a);
        CKr2DPoint c;
        if (steering.NextCentre(c)) centres.push_back(c);
    }
    return SetPose(unit, CMatrix3D(location), CPoint3D(offset.x, offset.y, 0.0), PitchWanted(), angles,
                   centres, {});
}

bool CQODefCalcTrailer::SteerTowards(SSteerRequest& request) {
    if (!request.polyline || request.polyline->size() < 2) return false;
    CKr2DLocation at = request.location;
    CKr2DPoint output = request.output;
    std::vector<CKrDiffAngle> angles;
    std::vector<CKr2DPoint> centres;
    CMatrix3D first;
    double previous = 0.0;
    for (std::size_t i = 0; i < m_data->units.size(); ++i) {
        const SQODefTrailerUnit& unit = m_data->units[i];
        const double rearX = unit.rearReference.x, rearY = unit.rearReference.y;
        CKr2DPoint target;
        if (!FindPathIntersection(at.GetPoint(), *request.polyline, request.segmentIndex, target,
                                  static_cast<double>(unit.frontReference.x) - rearX))
            return false;
        // The unit reaches from its rear reference point on the path to its front one at the coupling.
        const double heading = at.GetDiffAngleFrom(target).value;
        centres.push_back(GetStraightTurningCentre());
        if (i > 0) angles.emplace_back(NormalizeDiffAngle(-NormalizeDiffAngle(previous - heading)));
        previous = heading;
        CKr2DPoint origin(-rearX, 0.0);
        origin.RotateAbout(heading, CKr2DPoint(0.0, 0.0));
        origin = origin + target;
        at = CKr2DLocation(rearX, rearY, 0.0).ToGlobal(CKr2DLocation(origin.x, origin.y, heading));
        output = CKr2DPoint(-rearX, kStraightTurningRadius - rearY)
                     .ToGlobal(origin, std::cos(heading), std::sin(heading));
        if (i == 0) {
            first = CMatrix3D(origin.x, origin.y, 0.0);
            first.RotateZ(heading);
        }
    }
    request.location = at;
    request.output = output;
    return SetPose(0, first, CPoint3D(), PitchWanted(), angles, centres, {}) && IsFinitePose(at) &&
           IsFinitePose(output);
}

void CQODefCalcTrailer::TransformPose(const CMatrix3D& m) {
    for (SCalcMatrixSet& pose : m_units) pose.Transform(m);
}

bool CQODefCalcTrailer::SetSteeringAngle(SSteeringRecord& steering) {
    const CQODefCalcVehicle* towing = GetTowingUnit();
    if (!towing) return false;
    double previous = PlanHeading(towing->GetPoseMatrix(kPoseBody));
    for (const SCalcMatrixSet& pose : m_units) {
        const double h = PlanHeading(pose.body);
        // Measured as the placing reads it back: the unit's heading less the heading of the one ahead.
        if (steering.angles) steering.angles->emplace_back(h - previous);
        if (steering.centres) steering.centres->push_back(pose.centre);
        previous = h;
    }
    if (IsTowedReferenceType(DriveParameters().steeringReferenceType) && !m_units.empty()) {
        const SCalcMatrixSet& last = m_units.back();
        const CKrDiffPiAngle q(PlanHeading(last.body) - PlanHeading(last.coupling));
        CKr2DPoint p;
        GetSteeringReferencePoint(p);
        CAkkermann model(m_data->GetValue(3, kLastUnitF), 0.0, p.x, p.y);
        CKrDiffPiAngle wheel;
        model.CalcRadius(q, wheel);
        AppendSteeringAngle(CKrDiffAngle(wheel), steering);
    }
    return true;
}

bool CQODefCalcTrailer::SelectConfiguration(const SStoredPoseList& poses) {
    for (std::size_t i = 0; i < m_units.size(); ++i) {
        SCalcMatrixSet& pose = m_units[i];
        pose.centre = GetStraightTurningCentre();
        pose.coupling = CMatrix3D();
        pose.wheelSteering.clear();
        if (!poses.records) continue;
        for (const SStoredPoseRecord& record : *poses.records) {
            if (record.unit != UnitCodeOf(i)) continue;
            pose.body = record.body;
            pose.side = record.second;
            pose.wheelSides = record.wheelSides;
            break;
        }
    }
    return true;
}

bool CQODefCalcTrailer::ResetPose(const CMatrix3D& placement) {
    DriveStraight(*this, CMatrix3D());
    TransformPose(placement);
    return HasFinitePose(*this);
}

bool CQODefCalcTrailer::ReadPose(CQODefArchive& archive) {
    uint8_t ignored = 0;
    if (archive.Remaining() > 0) archive.ReadByte(ignored);
    return false;
}

// ---------------------------------------------------------------- side view

bool CQODefCalcTrailer::DriveTwoUnits(SDrivePathRequest& request,
                                      const std::vector<SQODefWheelGroupEntry>& entries) {
    const SQODefReferenceRecord& front = m_data->units[0].frontReference;
    const double x = front.x, y = front.y, z = front.z, k = front.pitchPivot;
    const double frontHalf = entries.empty() ? 0.0 : entries.front().halfLength;
    SCalcMatrixSet& first = m_units[0];
    const CMatrix3D& placement = request.placement;
    if (!placement.IsNull()) {
        const double height = placement.At(2, 3) < 0.0 ? z : placement.At(2, 3);
        const CKr2DLocation coupling(placement.At(0, 3), height, SideViewHeading(placement));
        const CPoint3D couplingPoint(placement.At(0, 3), placement.At(1, 3), height);
        double radius = x, error = 0.0;
        bool settled = false;
        for (int attempt = 0; attempt < 20 && !settled; ++attempt) {
            const CKr2DLocation from = CKr2DLocation(0.0, radius, kKrPi).ToGlobal(coupling);
            const CKr2DLocation to = CKr2DLocation(0.0, -radius, 0.0).ToGlobal(coupling);
            CKr2DLocation support;
            int index = 0;
            double along = 0.0;
            if (!request.path->FindCrossing(support, SPathSegment(from, to, coupling.GetPoint()), index,
                                            along, frontHalf))
                return false;
            if (!PlaceUnitOnPath(request, CPoint3D(), entries, support, first.body)) return false;
            first.side = first.body.Multiply(CMatrix3D(k, y, z));
            const double miss = couplingPoint.DistanceTo(first.side.GetOrigin()) - (x - k);
            if (std::fabs(miss) < 0.01 || (error > 0.0 && miss > error) || (error < 0.0 && miss < error)) {
                settled = true;
            } else {
                error = miss;
                radius -= miss / 1.5;
            }
        }
        if (!settled) return false;
        // The side frame points from the pitch pivot at the coupling it hangs on.
        const double toCoupling =
            std::atan2(height - first.side.At(2, 3), couplingPoint.x - first.side.At(0, 3));
        first.side.RotateY(NormalizeDiffAngle(-toCoupling + SideViewHeading(first.side)));
    } else {
        double distance = request.distance;
        bool beyond = false;
        CKr2DLocation support;
        if (!request.path->GetLocationAtDistance(distance, support, beyond, frontHalf)) return false;
        if (!PlaceUnitOnPath(request, CPoint3D(), entries, support, first.body)) return false;
        first.side = first.body.Multiply(CMatrix3D(k, y, z));
    }
    SCalcMatrixSet& second = m_units[1];
    second.body = first.body;
    second.body.Translate(-m_data->units[1].frontReference.x, 0.0, 0.0);
    second.side = CEmptyMatrix();
    const SQODefReferenceRecord& rear = m_data->units[1].rearReference;
    request.placement = rear.Code() != 0 ? At(second.body, rear) : CMatrix3D(CEmptyMatrix());
    return true;
}

bool CQODefCalcTrailer::DriveOnKingpin(SDrivePathRequest& request,
                                       const std::vector<SQODefWheelGroupEntry>& entries) {
    const SQODefReferenceRecord& front = m_data->units[0].frontReference;
    SCalcMatrixSet& first = m_units[0];
    first.side = CEmptyMatrix();
    if (!request.placement.IsNull()) {
        const CMatrix3D& p = request.placement;
        const CKr2DLocation at(p.At(0, 3), p.At(2, 3) < 0.0 ? front.z : p.At(2, 3), SideViewHeading(p));
        if (!PlaceUnitOnPath(request, CPoint3D(front.x, front.y, front.z - request.value), entries, at,
                             first.body))
            return false;
    } else {
        double distance = request.distance;
        bool beyond = false;
        CKr2DLocation at;
        if (!request.path->GetLocationAtDistance(distance, at, beyond, front.z)) return false;
        const double firstX = entries.empty() ? 0.0 : entries.front().position;
        if (!PlaceUnitOnPath(request, CPoint3D(firstX, 0.0, front.z), entries, at, first.body)) return false;
    }
    const SQODefReferenceRecord& rear = m_data->units[0].rearReference;
    if (rear.Code() != 0) {
        request.placement = At(first.body, rear);
        request.value = rear.driveValue >= 0.0f ? rear.driveValue : 0.0;
    } else {
        request.placement = CEmptyMatrix();
        request.value = 0.0;
    }
    return true;
}

void CQODefCalcTrailer::DriveOnCoupling(SDrivePathRequest& request) {
    SCalcMatrixSet& unit = m_units[0];
    unit.wheelSteering.clear();
    unit.side = CEmptyMatrix();
    unit.coupling = CEmptyMatrix();
    unit.centre = GetStraightTurningCentre();
    const SQODefReferenceRecord& front = m_data->units[0].frontReference;
    double rest = 0.5;
    if (const CQODefCalcVehicle* next = GetTowedUnit())
        rest = next->GetVehicleData().GetReferenceRecord(true, kUnitCodeStep).z;
    const SQODefReferenceRecord& rear = m_data->units.back().rearReference;
    const double reach = static_cast<double>(front.x) - rear.x;
    CMatrix3D body = request.placement.IsNull() ? CMatrix3D(reach, 0.0, 0.0) : request.placement;
    if (body.At(2, 3) <= 0.0) body.Set(2, 3, rest);
    else body.RotateY(-SafeAsinRatio(body.At(2, 3) - rest, reach));
    body.Translate(-reach, 0.0, 0.0);
    unit.body = body;
    request.placement = CMatrix3D(body.TransformPoint(SQODefFloatPoint::GetPoint3D(rear)));
}

bool CQODefCalcTrailer::DrivePath(SDrivePathRequest& request) {
    if (!request.path) return false;
    const std::vector<SQODefWheelGroupEntry>& entries = m_wheelGroups;
    const std::size_t count = m_units.size();
    if (count > 0) {
        const SQODefReferenceRecord& front = m_data->units[0].frontReference;
        if (count == 2 && front.pitchPivot >= 0.0f) {
            if (!DriveTwoUnits(request, entries)) return false;
        } else if (front.Code() == 1 || front.Code() == 4) {
            if (!DriveOnKingpin(request, entries)) return false;
        } else if (count == 1 && entries.empty()) {
            DriveOnCoupling(request);
        }
    }
    for (SCalcMatrixSet& pose : m_units) pose.wheelSides.clear();
    for (const SQODefWheelGroupEntry& e : entries) {
        const std::size_t i = static_cast<std::size_t>(e.unitIndex);
        if (i >= count) continue;
        m_units[i].wheelSides.push_back(RolledWheelSide(*request.path, request.segmentIndex, m_units[i].body,
                                                        e.storedX, e.y, e.halfLength));
    }
    for (const SCalcMatrixSet& pose : m_units)
        if (!IsFinitePose(pose.body)) return false;
    return HasFinitePose(*this) && IsFinitePose(request.placement);
}

// ---------------------------------------------------------------- answers

CMatrix3D CQODefCalcTrailer::GetPoseMatrix(int32_t which) const {
    if (m_units.empty()) return CMatrix3D();
    switch (which) {
    case kPoseBody:
    case kPoseBodyAlso:
        return m_units.back().body;
    case kPoseSteering:
        return m_units.back().coupling;
    case kPoseFrontReference:
        return At(m_units.front().body, m_data->units.front().frontReference);
    case kPoseRearReference:
        return At(m_units.back().body, m_data->units.back().rearReference);
    default:
        return CMatrix3D();
    }
}

bool CQODefCalcTrailer::GetLocation(int32_t unit, SCalcLocationRecord& out) const {
    std::size_t i = 0;
    if (!UnitIndex(unit, i)) return false;
    const CMatrix3D& body = m_units[i].body;
    out.location = CKr2DLocation(body.At(0, 3), body.At(1, 3), PlanHeading(body));
    out.turningCentre = m_units[i].centre;
    return true;
}

bool CQODefCalcTrailer::GetPoseState(int32_t unit, SCalcPoseState& out) const {
    std::size_t i = 0;
    if (!UnitIndex(unit, i)) return false;
    const SCalcMatrixSet& pose = m_units[i];
    out.body = pose.body;
    out.second = pose.side;
    out.turningCentre = pose.centre;
    out.wheelSides = pose.wheelSides;
    return true;
}

bool CQODefCalcTrailer::Query(SCalcQuery& request) {
    switch (request.code) {
    case kQueryLastUnit:
        request.unit = UnitCodeOf(m_units.empty() ? 0 : m_units.size() - 1);
        return true;
    case kQueryCalculation:
        request.calculation = this;
        return true;
    case kQueryFirstAxleX: {
        const std::vector<SQODefWheelGroupEntry>& entries = m_wheelGroups;
        request.value = entries.empty() ? 0.0 : entries.front().position;
        return true;
    }
    default:
        return false;
    }
}

bool CQODefCalcTrailer::AppendPoseRecord(std::vector<SCalcPoseRecord>& out) const {
    for (std::size_t i = 0; i < m_units.size(); ++i)
        out.push_back({UnitCodeOf(i), m_units[i].body, m_units[i].centre});
    return true;
}
