#include "calc/calc_truck.h"

#include <cmath>

#include "archive/archive.h"
#include "calc/place_unit.h"
#include "calc/swept_path_request.h"
#include "geometry/envelope/ackermann.h"
#include "geometry/paths/path_segment.h"
#include "geometry/paths/radius_segments_calc.h"
#include "objmodel/attribute_entry.h"
#include "settings/unit_server.h"

namespace {

constexpr int kLastUnit = 0x10000;
constexpr uint64_t kHandsOnRearReference = 0x400;

CCadStyle Style(uint32_t rgb, int32_t index, int8_t mode, uint16_t extra = 0) {
    CCadStyle s(rgb, extra);
    s.m_colourIndex = index;
    s.m_mode = mode;
    return s;
}

void SetGroup(SQODefDisplayGroup& group, float value, const CCadStyle& style) {
    group.m_text.clear();
    group.m_value = value;
    group.m_code = -2;
    group.m_style = style;
}

// Distance and type entries: the value shown, its style and how far its labels stand off.
void FillEntry(CQODefDwoUserData& entry, int32_t state, bool flagged, bool valued, float groupValue,
               uint32_t rgb) {
    entry.m_displayState = state;
    if (flagged) entry.m_flag = 1;
    if (valued) entry.m_value = 0.0f;
    SetGroup(entry.m_group, groupValue, Style(rgb, 0, 1));
    entry.m_extraValue = 0.01f;
}

void FillMarkedEntry(CQODefDwoUserData& entry, bool valued) {
    FillEntry(entry, 1, true, valued, 0.0f, 0x00FF00);
    entry.m_styles[3] = Style(0x00FF00, 0, 0, 150);
}

bool HasDimension(const CQODefTypedPointList& list, uint32_t type) {
    for (const SQODefTypedPoint& p : list.Points())
        if (p.type == type) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------- shared helpers

void ResetVehicleSet(CQODefAttrVehicle& set) {
    set.m_styles.clear();
    set.m_secondText.clear();
    set.m_group.m_text.clear();
    set.m_level = -1;
    set.m_group.m_value = -1.0f;
    set.m_group.m_code = -5;
    set.m_group.m_style.m_colourIndex = -1;
    set.m_group.m_style.m_mode = -1;
    set.Clear();
}

void ApplyVehicleSetStyles(CQODefAttrVehicle& set, int32_t number) {
    // Set 1 (and 4, which shares its look): plan view; 2 and 3: the side and turning views.
    const bool first = number == 1 || number == 4;
    set.m_showState = 2;
    set.SetMode(number == 4 ? 3 : 1);
    if (!first) set.m_secondText.clear();
    SetGroup(set.m_group, 0.0f, Style(number == 3 ? 0xFF0000 : 0xFFFFFF, 0, 1));
    if (first) {
        set.m_styles[2] = Style(0xFFFFFF, 0, 1);
        set.m_styles[3] = Style(0x00FFFF, 0, 0);
        set.m_styles[4] = Style(0xFFFFFF, 0, 1);
        set.m_styles[7] = Style(0xFFFFFF, 0, 1);
        set.m_styles[8] = Style(0xFFFFFF, 0, 1);
    } else if (number == 2) {
        set.m_styles[7] = Style(0xFFFFFF, 0, 1);
        set.m_styles[8] = Style(0xFFFFFF, 0, 1);
        set.m_styles[4] = Style(0xFFFFFF, 0, 0);
    } else {
        set.m_styles[7] = Style(0x008000, 0, 1);
        set.m_styles[2] = Style(0xFF0000, 0, 1);
        set.m_styles[8] = Style(0xFFFFFF, 0, 1);
    }
}

bool IsTowedReferenceType(int32_t type) {
    return type == 3 || type == 4 || type == 42 || type == 62 || type == 100;
}

double PlanHeading(const CMatrix3D& body) {
    CMatrix3D copy(body);
    copy.CalcRotationAngles();
    return copy.GetRotationAngle(2);
}

double SideViewHeading(const CMatrix3D& body) {
    CMatrix3D copy(body);
    copy.CalcRotationAngles();
    // RotateY(a) leaves a as the cached angle and turns the side view by -a.
    return NormalizeDiffAngle(-copy.GetRotationAngle(1));
}

CMatrix3D RolledWheelSide(CRadiusSegmentsCalc& path, int segmentIndex, const CMatrix3D& body, double x,
                          double y, double halfLength) {
    const CKr2DLocation frame(body.At(0, 3), body.At(2, 3), SideViewHeading(body));
    const CKr2DPoint p = LocalToGlobalPoint(frame.heading, frame.GetPoint(), CKr2DPoint(x, halfLength / 2.0));
    const CKr2DPoint q = LocalToGlobalPoint(frame.heading, p, CKr2DPoint(0.0, 10.0));
    CKr2DLocation contact;
    double along = 0.0;
    int index = segmentIndex;
    if (path.FindCrossing(contact, SPathSegment(p, q), index, along, halfLength)) {
        // A wheel without tyres has nothing to roll.
        const double roll = halfLength > 0.0 ? -std::fmod(along / (2.0 * halfLength), kKr2Pi) : 0.0;
        contact.heading = NormalizeDiffAngle(roll);
    } else {
        contact = CKr2DLocation(p.x, p.y, frame.heading);
    }
    const CKr2DLocation local = contact.ToLocal(frame);
    CMatrix3D side(x, y, local.y);
    side.RotateY(-local.heading);
    return side;
}

// ---------------------------------------------------------------- construction

CQODefCalcTruck::CQODefCalcTruck(const CQODefDataTruck& data, int mode)
    : CQODefCalcVehicle(data), m_data(&data), m_wheelGroups(data.CollectWheelGroups()), m_read(&m_own),
      m_written(&m_own) {
    SetAttributeSets(m_read, m_written);
    ComputeAttributes(mode);
    SetDriveDefaults();
}

CQODefCalcTruck::CQODefCalcTruck(const CQODefDataTruck& data, const CQODefAttrTruckAndTrailer& set)
    : CQODefCalcVehicle(data), m_data(&data), m_wheelGroups(data.CollectWheelGroups()), m_read(&set),
      m_written(nullptr) {
    SetAttributeSets(m_read, m_written);
    SetDriveDefaults();
}

CQODefCalcTruck::CQODefCalcTruck(const CQODefDataTruck& data, CQODefAttrTruckAndTrailer& set)
    : CQODefCalcVehicle(data), m_data(&data), m_wheelGroups(data.CollectWheelGroups()), m_read(&set),
      m_written(&set) {
    SetAttributeSets(m_read, m_written);
    if (!set.m_flag && !set.HasAnyValue()) ComputeAttributes(kAttributeSetFullDisplay);
    SetDriveDefaults();
}

void CQODefCalcTruck::SetDriveDefaults() {
    SDriveParameters& drive = OwnDriveParameters();
    drive.speed = static_cast<float>(SpeedFromDisplay(10.0));
    drive.steeringReferenceType = 60;
    drive.secondReferenceType = 71;
    SetFrontWheelAngle(0.0);
}

// ---------------------------------------------------------------- attributes

bool CQODefCalcTruck::ComputeAttributes(int32_t number) {
    if (!m_written) return false;
    ResetVehicleSet(*m_written);
    if (number < 1 || number > 4) return true;
    ApplyVehicleSetStyles(*m_written, number);
    const CQODefTypedPointList& dimensions = GetDimensionList();
    CQODefDwoUserDataList& entries = m_written->m_entries;
    if (number == 1) {
        if (HasDimension(dimensions, 326))
            FillEntry(*entries.FindOrAdd(326), 2, false, false, 0.02f, 0x0000CC);
        for (int32_t id : {302, 301})
            if (HasDimension(dimensions, static_cast<uint32_t>(id)))
                FillMarkedEntry(*entries.FindOrAdd(id), true);
    } else if (number == 4) {
        if (HasDimension(dimensions, 303)) FillMarkedEntry(*entries.FindOrAdd(303), false);
    }
    return true;
}

bool CQODefCalcTruck::GetDimensionValues(CQODefTypedPointList& out) const {
    const double d0 = m_data->dimensions[0];
    const bool steered = !m_data->axleGroups[0].groups.empty();
    out.Points().push_back({326, 0, static_cast<float>(steered ? d0 : -d0), 0.0f});
    for (uint32_t type : {302u, 301u, 303u}) out.Points().push_back({type, 1, 0.0f, 0.0f});
    return true;
}

bool CQODefCalcTruck::GetReferencePoints(CQODefTypedPointList& out) const {
    const auto& d = m_data->dimensions;
    const float half = d[7] / 2.0f;
    const uint32_t unit = static_cast<uint32_t>(GetUnitCode());
    std::vector<SQODefTypedPoint>& points = out.Points();
    const auto add = [&](uint32_t type, float x, float y) { points.push_back({type, unit, x, y}); };
    add(60, d[0], 0.0f);
    add(61, 0.05f, 0.0f);
    if (unit == 0) add(62, -0.05f, 0.0f);
    add(71, d[0], 0.0f);
    add(81, 0.05f, 0.0f);
    add(80, d[6], 0.0f);
    add(72, d[5], half);
    add(73, d[5], -half);
    add(74, d[0], d[3]);
    add(75, d[0], -d[3]);
    add(76, 0.05f, half);
    add(77, 0.05f, -half);
    return true;
}

// ---------------------------------------------------------------- pose

double CQODefCalcTruck::WheelAngle(const CKr2DPoint& centre, double x, double y) const {
    if (std::fabs(centre.y) >= kStraightTurningRadius) return 0.0;
    CAkkermann model(m_data->dimensions[0] - centre.x, 0.0, x - centre.x, y);
    CKrDiffPiAngle angle;
    model.CalcWheelSteerAngle(centre.y, angle);
    return NormalizeDiffAngle(angle.value);
}

void CQODefCalcTruck::SetFrontWheelAngle(double angle) {
    CKr2DPoint centre = GetStraightTurningCentre();
    if (std::fabs(angle) >= 0.0001)
        centre = CKr2DPoint(0.0, ClampRadius(m_data->dimensions[0] / std::tan(angle)));
    SetPose(CMatrix3D(), CPoint3D(), centre);
}

bool CQODefCalcTruck::SetPose(const CMatrix3D& placement, const CPoint3D& o, const CKr2DPoint& centre,
                              const std::vector<CMatrix3D>* sides) {
    const bool atOrigin = placement.IsIdentity() && o.x == 0.0 && o.y == 0.0 && o.z == 0.0;
    m_body = atOrigin ? CMatrix3D() : placement.Multiply(CMatrix3D(-o.x, -o.y, -o.z));
    const auto steer = [&](const CQODefWheelGroupList& list, std::vector<CMatrix3D>& out) {
        out.clear();
        out.reserve(list.groups.size());
        for (const CQODefGadgetDataWheel& g : list.groups)
            out.push_back(m_body.Multiply(CMatrix3D(CKr2DLocation(g.x, g.y, WheelAngle(centre, g.x, g.y)))));
    };
    steer(m_data->axleGroups[0], m_firstSteering);
    steer(m_data->axleGroups[2], m_thirdSteering);
    m_centre = centre;

    const int32_t type = DriveParameters().steeringReferenceType;
    const SQODefTypedPoint& reference = FindSteeringReferencePoint();
    // A missing point is the all-zero one, whose index 0 is a stand-alone unit's own code: it couples at the
    // origin, as the other kinds do.
    if (type != 0 && static_cast<int32_t>(reference.index) == GetUnitCode()) {
        CKr2DPoint p;
        GetSteeringReferencePoint(p);
        double a = WheelAngle(centre, p.x, p.y);
        if (IsTowedReferenceType(type)) a = NormalizeDiffAngle(a + kKrPi);
        m_coupling = m_body.Multiply(CMatrix3D(CKr2DLocation(p.x, p.y, a)));
    } else {
        m_coupling = CMatrix3D();
    }

    const std::vector<SQODefWheelGroupEntry>& entries = m_wheelGroups;
    m_wheelSides.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (sides && sides->size() > i) m_wheelSides.emplace_back((*sides)[i].GetOrigin());
        else m_wheelSides.emplace_back(entries[i].position, 0.0, entries[i].halfLength);
    }
    for (const std::vector<CMatrix3D>* steered : {&m_firstSteering, &m_thirdSteering})
        for (const CMatrix3D& m : *steered)
            if (!IsFinitePose(m)) return false;
    return HasFinitePose(*this);
}

bool CQODefCalcTruck::PlaceAtLocation(const CKr2DLocation& location, const CKr2DPoint& offset, int32_t,
                                      SSteeringRecord& steering) {
    CKr2DPoint centre;
    if (!steering.NextCentre(centre)) centre = GetStraightTurningCentre();
    return SetPose(CMatrix3D(location), CPoint3D(offset.x, offset.y, 0.0), centre);
}

bool CQODefCalcTruck::MoveToLocation(bool forward, const CKr2DLocation& location, SSteeringRecord& steering) {
    CKr2DPoint centre;
    if (!steering.NextCentre(centre)) centre = GetStraightTurningCentre();
    double a = steering.angles && !steering.angles->empty() ? steering.angles->front().value : 0.0;
    CKr2DPoint p;
    GetSteeringReferencePoint(p);
    if (!forward) {
        a = NormalizeDiffAngle(-a);
        centre.y = -centre.y;
        p.y = -p.y;
    }
    const CKr2DLocation placed(location.x, location.y, NormalizeDiffAngle(location.heading - a));
    return SetPose(CMatrix3D(placed), CPoint3D(p.x, p.y, 0.0), centre);
}

bool CQODefCalcTruck::SteerTowards(SSteerRequest& request) {
    const double radius = request.lookAhead.GetLength();
    CKr2DPoint target;
    const CKr2DLocation& at = request.location;
    if (!request.polyline || request.polyline->size() < 2 ||
        !FindPathIntersection(at.GetPoint(), *request.polyline, request.segmentIndex, target, radius))
        return false;
    // The body runs from the target behind the steering point to the steering point; the steering
    // point's own heading against the body's gives the radius.
    const double body = target.GetDiffAngleTo(at.GetPoint()).value;
    const double steer = at.heading - body;
    double turning = kStraightTurningRadius;
    const double t = std::tan(steer);
    if (std::fabs(steer) >= 0.00001 && t != 0.0)
        turning = ClampRadius(request.lookAhead.x / t - request.lookAhead.y);
    const CKr2DLocation placed(at.x, at.y, body);
    if (!SetPose(CMatrix3D(placed), CPoint3D(request.lookAhead.x, request.lookAhead.y, 0.0),
                 CKr2DPoint(0.0, turning)))
        return false;
    const SQODefReferenceRecord& rear = m_data->rearReference;
    const double c = std::cos(body), s = std::sin(body);
    request.location = CKr2DLocation(rear.x, rear.y, 0.0).ToGlobal(CKr2DLocation(target.x, target.y, body));
    request.output = CKr2DPoint(-rear.x, turning).ToGlobal(target, c, s);
    return IsFinitePose(request.location) && IsFinitePose(request.output);
}

void CQODefCalcTruck::TransformPose(const CMatrix3D& m) {
    m_body.PreMultiply(m);
    if (!m_coupling.IsNull()) m_coupling.PreMultiply(m);
    for (CMatrix3D& t : m_firstSteering) t.PreMultiply(m);
    for (CMatrix3D& t : m_thirdSteering) t.PreMultiply(m);
}

bool CQODefCalcTruck::SetSteeringAngle(SSteeringRecord& steering) {
    AppendSteeringAngle(CKrDiffAngle(PlanHeading(m_coupling) - PlanHeading(m_body)), steering);
    if (steering.centres) steering.centres->push_back(m_centre);
    return true;
}

bool CQODefCalcTruck::SelectConfiguration(const SStoredPoseList& poses) {
    m_firstSteering.clear();
    m_thirdSteering.clear();
    m_centre = GetStraightTurningCentre();
    m_coupling = CMatrix3D();
    const int32_t unit = GetUnitCode() == 0 ? kUnitCodeAlone : GetUnitCode();
    if (!poses.records) return true;
    for (const SStoredPoseRecord& record : *poses.records) {
        if (record.unit != unit) continue;
        m_body = record.body;
        m_wheelSides = record.wheelSides;
        break;
    }
    return true;
}

bool CQODefCalcTruck::DrivePath(SDrivePathRequest& request) {
    m_firstSteering.clear();
    m_thirdSteering.clear();
    m_centre = GetStraightTurningCentre();
    m_coupling = CMatrix3D();
    if (!request.path) return false;
    const std::vector<SQODefWheelGroupEntry>& entries = m_wheelGroups;
    if (entries.empty()) return false;
    double distance = request.distance;
    bool beyond = false;
    CKr2DLocation front;
    if (!request.path->GetLocationAtDistance(distance, front, beyond, entries.front().halfLength))
        return false;
    if (!PlaceUnitOnPath(request, CPoint3D(), entries, front, m_body)) return false;

    m_wheelSides.clear();
    for (const SQODefWheelGroupEntry& e : entries)
        m_wheelSides.push_back(
            RolledWheelSide(*request.path, request.segmentIndex, m_body, e.position, e.y, e.halfLength));

    const SQODefReferenceRecord& rear = m_data->GetReferenceRecord(false, kLastUnit);
    if (m_data->head.propertyFlags & kHandsOnRearReference) {
        request.placement = CMatrix3D(m_body.TransformPoint(SQODefFloatPoint::GetPoint3D(rear)));
        request.value = rear.driveValue >= 0.0f ? rear.driveValue : 0.0;
    } else {
        request.placement = CEmptyMatrix();
        request.value = 0.0;
    }
    return HasFinitePose(*this) && IsFinitePose(request.placement);
}

bool CQODefCalcTruck::ResetPose(const CMatrix3D& placement) {
    DriveStraight(*this, CMatrix3D());
    TransformPose(placement);
    return HasFinitePose(*this);
}

bool CQODefCalcTruck::ReadPose(CQODefArchive& archive) {
    uint8_t version = 0;
    if (!archive.ReadByte(version) || version != 1) return false;
    float v[5];
    for (float& f : v) f = archive.ReadFloatOr(0.0f);
    CMatrix3D placement(v[0], v[1], 0.0);
    placement.RotateZ(v[2]);
    return SetPose(placement, CPoint3D(), CKr2DPoint(v[3], v[4]));
}

bool CQODefCalcTruck::WritePose(CQODefArchive& archive) const {
    archive.WriteByte(1);
    archive.WriteFloat(static_cast<float>(m_body.At(0, 3)));
    archive.WriteFloat(static_cast<float>(m_body.At(1, 3)));
    archive.WriteFloat(static_cast<float>(PlanHeading(m_body)));
    archive.WriteFloat(static_cast<float>(m_centre.x));
    archive.WriteFloat(static_cast<float>(m_centre.y));
    return true;
}

CMatrix3D CQODefCalcTruck::GetPoseMatrix(int32_t which) const {
    switch (which) {
    case kPoseBody:
    case kPoseBodyAlso:
        return m_body;
    case kPoseSteering:
        return m_coupling;
    case kPoseRearReference: {
        const SQODefReferenceRecord& rear = m_data->GetReferenceRecord(false, kLastUnit);
        return m_body.Multiply(CMatrix3D(rear.x, rear.y, rear.z));
    }
    default:
        return CMatrix3D();
    }
}

bool CQODefCalcTruck::GetLocation(int32_t, SCalcLocationRecord& out) const {
    out.location = CKr2DLocation(m_body.At(0, 3), m_body.At(1, 3), PlanHeading(m_body));
    out.turningCentre = m_centre;
    return true;
}

bool CQODefCalcTruck::GetPoseState(int32_t unit, SCalcPoseState& out) const {
    if (unit != kUnitCodeAlone) return false;
    out.body = m_body;
    out.turningCentre = m_centre;
    out.wheelSides = m_wheelSides;
    return true;
}

bool CQODefCalcTruck::Query(SCalcQuery& request) {
    switch (request.code) {
    case kQueryLastUnit:
        request.unit = kUnitCodeAlone;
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

bool CQODefCalcTruck::BuildDrawingItem(SSweptPathRequest& request) {
    const int32_t id = request.entry ? request.entry->m_id : 0;
    for (const SQODefTypedPoint& p : GetDimensionList().Points()) {
        if (static_cast<int64_t>(p.type) != id) continue;
        request.points[kSweptKeySingle] =
            LocalToGlobalPoint(request.location.heading, request.location.GetPoint(), CKr2DPoint(p.x, p.y));
        return true;
    }
    // An attribute the truck has no point for is not drawn (rather than at the truck's origin).
    return false;
}

bool CQODefCalcTruck::AppendPoseRecord(std::vector<SCalcPoseRecord>& out) const {
    out.push_back({GetUnitCode(), m_body, m_centre});
    return true;
}
