#include "calc/calc_base.h"

#include <cmath>

#include "geometry/paths/intersection_list.h"
#include "geometry/paths/path_segment.h"
#include "geometry/paths/radius_segments_calc.h"
#include "objmodel/attribute_entry.h"
#include "objmodel/attribute_sets.h"
#include "objmodel/data_base.h"

// ---------------------------------------------------------------- steering record

bool SSteeringRecord::NextCentre(CKr2DPoint& centre) {
    if (!centres || centreCursor >= centres->size()) return false;
    centre = (*centres)[centreCursor++];
    return true;
}

bool SSteeringRecord::NextAngle(CKrDiffAngle& angle) {
    if (!angles || angleCursor >= angles->size()) return false;
    angle = (*angles)[angleCursor++];
    return true;
}

// ---------------------------------------------------------------- vehicle

CQODefCalcVehicle::CQODefCalcVehicle(const CQODefDataVehicle& data)
    : CQODefCalcBase(data), m_vehicleData(&data), m_drive(&m_ownDrive) {}

bool CQODefCalcVehicle::CollectAttributeEntries(CQODefDwoUserDataList& out) const {
    if (m_readSet) {
        for (const CQODefDwoUserDataPtr& entry : m_readSet->m_entries.Entries())
            if (entry->m_displayState == 2) *out.FindOrAdd(entry->m_id) = *entry;
    }
    return out.Size() > 0;
}

bool CQODefCalcVehicle::GetNextUnit(int32_t& cursor, CQODefCalcVehicle*& out) {
    if (cursor != 0) return false;
    cursor = 1;
    out = this;
    return true;
}

namespace {

bool PassesReferenceFilter(uint32_t type, int32_t filter) {
    switch (filter) {
    case 4:
        return type == 13;
    case 1:
        return type < 71 || type > 75;
    case 0:
        return type != 20 && type != 80 && type != 81 && type != 111;
    default:
        return true;
    }
}

}  // namespace

bool CQODefCalcVehicle::NextReferencePoint(bool restart, int32_t filter, const SQODefTypedPoint*& out) {
    const std::vector<SQODefTypedPoint>& points = GetReferencePointList().Points();
    if (restart) m_referenceCursor = 0;
    while (m_referenceCursor < points.size()) {
        const SQODefTypedPoint& point = points[m_referenceCursor++];
        if (IsDefinedPointType(point.type) && PassesReferenceFilter(point.type, filter)) {
            out = &point;
            return true;
        }
    }
    return false;
}

bool CQODefCalcVehicle::UpdateServicePoints() {
    if (!m_writtenSet) return false;
    RemoveEntriesWithoutDimension();
    return true;
}

void CQODefCalcVehicle::RemoveEntriesWithoutDimension() {
    if (!m_writtenSet) return;
    const std::vector<SQODefTypedPoint>& dimensions = GetDimensionList().Points();
    std::vector<int32_t> missing;
    for (const CQODefDwoUserDataPtr& entry : m_writtenSet->m_entries.Entries()) {
        bool found = false;
        for (const SQODefTypedPoint& point : dimensions)
            if (static_cast<int64_t>(point.type) == entry->m_id) {
                found = true;
                break;
            }
        if (!found) missing.push_back(entry->m_id);
    }
    for (int32_t id : missing) m_writtenSet->m_entries.Remove(id);
}

const CQODefTypedPointList& CQODefCalcVehicle::GetReferencePointList() {
    if (!m_referencePointsBuilt) {
        m_referencePoints.Points().clear();
        // A vehicle whose points cannot be computed lists none: the list stays empty, which callers read.
        static_cast<void>(GetReferencePoints(m_referencePoints));
        m_referencePointsBuilt = true;
    }
    return m_referencePoints;
}

const CQODefTypedPointList& CQODefCalcVehicle::GetDimensionList() {
    if (!m_dimensionsBuilt) {
        m_dimensions.Points().clear();
        static_cast<void>(
            GetDimensionValues(m_dimensions));  // as the reference points: empty when not computed
        m_dimensions.Merge(m_vehicleData->typedPoints);
        m_dimensionsBuilt = true;
    }
    return m_dimensions;
}

const SQODefTypedPoint& CQODefCalcVehicle::FindReferencePoint(int32_t type) {
    static const SQODefTypedPoint none;
    for (const SQODefTypedPoint& point : GetReferencePointList().Points())
        if (static_cast<int64_t>(point.type) == type) return point;
    return none;
}

const SQODefTypedPoint& CQODefCalcVehicle::FindSteeringReferencePoint() {
    return FindReferencePoint(m_drive->steeringReferenceType);
}

const SQODefTypedPoint& CQODefCalcVehicle::FindSecondReferencePoint() {
    return FindReferencePoint(m_drive->secondReferenceType);
}

namespace {

bool InRange(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

// Outward: away from the axis the coordinate is measured from.
double MovedOutward(double v, double offset) { return v >= 0.0 ? v + offset : v - offset; }

}  // namespace

CKr2DPoint& CQODefCalcVehicle::GetSteeringReferencePoint(CKr2DPoint& out) {
    const int32_t type = m_drive->steeringReferenceType;
    const bool bySecond = InRange(type, 11, 15) || type == 40 || type == 41 || InRange(type, 71, 77);
    if (!bySecond) {
        const SQODefTypedPoint& p = FindSteeringReferencePoint();
        out = CKr2DPoint(p.x, p.y);
        return out;
    }
    const SQODefTypedPoint& p = FindSecondReferencePoint();
    double x = p.x, y = p.y;
    const int32_t second = m_drive->secondReferenceType;
    if (p.type != 0) {
        if (InRange(second, 14, 17) || InRange(second, 72, 79)) y = MovedOutward(y, m_drive->offset);
        else if (second == 18 || second == 20 || second == 80) x = MovedOutward(x, m_drive->offset);
    }
    out = CKr2DPoint(x, y);
    return out;
}

int32_t CQODefCalcVehicle::GetLastUnitCode() {
    SCalcQuery query;
    query.code = kQueryLastUnit;
    return Query(query) ? query.unit : 0;
}

int32_t CQODefCalcVehicle::GetSteeringUnitCode() {
    const int32_t type = m_drive->steeringReferenceType;
    if (type == 3 || type == 4 || type == 42 || type == 62 || type == 100) return GetLastUnitCode();
    return kUnitCodeAlone;
}

double CQODefCalcVehicle::GetFirstAxleOffset() {
    SCalcQuery query;
    query.code = kQueryFirstAxleX;
    return Query(query) ? query.value : 0.0;
}

void CQODefCalcVehicle::AppendSteeringAngle(const CKrDiffAngle& angle, SSteeringRecord& steering) {
    if (!steering.angles) return;
    std::vector<CKrDiffAngle>& angles = *steering.angles;
    if (angles.empty()) angles.push_back(angle);
    else if (steering.firstAngleWritten) angles.front() = angle;
    else angles.insert(angles.begin(), angle);
    steering.firstAngleWritten = true;
}

void CQODefCalcVehicle::SetUnitSelection(int32_t unitCode, CQODefCalcVehicle* towing,
                                         CQODefCalcVehicle* towed) {
    m_unitCode = unitCode;
    m_towing = towing;
    m_towed = towed;
    m_dimensions.Points().clear();
    m_dimensionsBuilt = false;
    m_referencePoints.Points().clear();
    m_referencePointsBuilt = false;
    m_referenceCursor = 0;
}

// ---------------------------------------------------------------- free functions

namespace {

// The hit to take: the first one, or of two circle hits the farther (or nearer) along.
const SIntersection& PickHit(const SIntersectionList& list, bool circle, bool farther) {
    if (!circle || list.hits.size() < 2) return list.hits.front();
    const SIntersection& a = list.hits[0];
    const SIntersection& b = list.hits[1];
    return (b.along > a.along) == farther ? b : a;
}

}  // namespace

bool FindPathIntersection(const CKr2DPoint& centre, const std::vector<CKr2DPoint>& polyline, uint32_t& index,
                          CKr2DPoint& out, double radius) {
    if (static_cast<std::size_t>(index) + 1 >= polyline.size()) return false;
    const bool circle = radius != 0.0;
    double heading = 0.0;
    for (std::size_t i = index; i + 1 < polyline.size(); ++i) {
        const CKr2DPoint& p = polyline[i];
        const CKr2DPoint& q = polyline[i + 1];
        const double dx = q.x - p.x, dy = q.y - p.y;
        heading = std::atan2(dy, dx);
        const double length = (dx == 0.0 && dy == 0.0) ? 0.0 : std::hypot(dx, dy);
        const CKr2DLocation start(p.x, p.y, heading);
        SIntersectionList list;
        if (circle) IntersectSegmentWithCircle(list, start, centre, length, radius);
        else
            IntersectSegmentWithLine(list, start, CKr2DLocation(centre.x, centre.y, heading + kKrPi / 2.0),
                                     length);
        if (list.KeepOnSegment() == 0) continue;
        const SIntersection& hit = PickHit(list, circle, true);
        // A crossing with the line abreast of the centre lies square to the heading by construction, so
        // only a circle crossing is tested for lying ahead (the test would refuse every abreast point).
        if (!circle || CKr2DLocation(centre.x, centre.y, heading).GetSignedDistanceTo(hit.point) > 0.0) {
            index = i == 0 ? 0 : static_cast<uint32_t>(i - 1);
            out = hit.point;
            return true;
        }
    }
    const CKr2DPoint& last = polyline.back();
    const CKr2DLocation ray(last.x, last.y, heading);
    SIntersectionList list;
    if (circle) IntersectRayWithCircle(list, ray, centre, radius);
    else IntersectRayWithLine(list, ray, CKr2DLocation(centre.x, centre.y, heading + kKrPi / 2.0));
    if (list.KeepOnSegment() == 0) return false;
    out = PickHit(list, circle, false).point;
    return true;
}

bool IsFinitePose(const CMatrix3D& m) {
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            if (!std::isfinite(m.At(row, col))) return false;
    return true;
}

bool IsFinitePose(const CKr2DLocation& l) {
    return std::isfinite(l.x) && std::isfinite(l.y) && std::isfinite(l.heading);
}

bool IsFinitePose(const CKr2DPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool HasFinitePose(const CQODefCalcVehicle& calculation) {
    for (int32_t which = 0; which <= 5; ++which)
        if (!IsFinitePose(calculation.GetPoseMatrix(which))) return false;
    return true;
}

bool DriveStraight(CQODefCalcVehicle& calculation, const CMatrix3D& placement) {
    const double a = calculation.GetFirstAxleOffset();
    const CMatrix3D back = placement.Multiply(CMatrix3D(a - 200.0, 0.0, 0.0));
    const CMatrix3D ahead = placement.Multiply(CMatrix3D(200.0 - a, 0.0, 0.0));
    const std::vector<SPathSegment> path{
        SPathSegment(CKr2DPoint(back.At(0, 3), back.At(2, 3)), CKr2DPoint(ahead.At(0, 3), ahead.At(2, 3)))};
    CRadiusSegmentsCalc calculator(&path);
    SDrivePathRequest request;
    request.path = &calculator;
    request.distance = 200.0;
    request.segmentIndex = 0;
    return calculation.DrivePath(request);
}
