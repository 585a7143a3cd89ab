#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "calc/calc_airplane.h"
#include "calc/calc_truck.h"
#include "calc/lower_layers.h"
#include "calc/swept_path_request.h"
#include "geometry/paths/path_segment.h"
#include "geometry/paths/radius_segments_calc.h"
#include "library/object_caches.h"
#include "library/object_library_reader.h"
#include "objmodel/class_factories.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/point_matchers.h"
#include "tests/support/test_files.h"
#include "tools/sample_library.h"

namespace {

constexpr double kDegree = kKrPi / 180.0;

// The sample airplanes of the repository's library description, loaded once per test process.
std::shared_ptr<const CQODefDataAirplane> SampleAirplane(unsigned id) {
    static const bool opened = [] {
        InitialiseLowerLayers();
        const std::string path = TestFile("sample.hgr3obj");
        std::string error;
        EXPECT_TRUE(WriteLibraryFromDescription(HANGREL_SAMPLE_DESCRIPTION, path, error)) << error;
        return CQODefDBReader::OpenLibrary(path, std::string());
    }();
    if (!opened) return nullptr;
    return std::dynamic_pointer_cast<const CQODefDataAirplane>(GetObjectData(id));
}

CQODefGadgetDataWheel Group(float x, float y) {
    CQODefGadgetDataWheel g;
    g.x = x;
    g.y = y;
    return g;
}

// wheelbase = nose-gear x = L; main gear at +-track / 2; further groups as given.
struct SAirplane : CQODefDataAirplane {
    SAirplane(float wheelbase, float maxSteering, float halfTrack,
              std::vector<CQODefGadgetDataWheel> more = {}) {
        SetMainFloat(0, wheelbase);
        SetMainFloat(1, maxSteering);
        SetMainFloat(3, wheelbase);
        SetMainFloat(8, halfTrack);
        wheelGroups.groups = {Group(wheelbase, 0.0f), Group(0.0f, halfTrack), Group(0.0f, -halfTrack)};
        for (const CQODefGadgetDataWheel& g : more) wheelGroups.groups.push_back(g);
    }
};

CKr2DPoint Origin(const CMatrix3D& m) { return CKr2DPoint(m.At(0, 3), m.At(1, 3)); }

TEST(AirplaneGear, SampleAirplanesTurnAboutTheCentreThatTheirWheelbaseAndNoseGearAngleGive) {
    // R = wheelbase / tan(angle): the centre on the line of turning (x = 0: the main-gear centre line, for
    // the aft-axle-steered 777 0.61 m ahead of it); the nose gear rolls on wheelbase / sin(angle) and
    // points square to its radius; the right main gear's centre stands at (gear x, -half track).
    const struct {
        unsigned id;
        double wheelbase, gearX, halfTrack, maxDegrees;
        double degrees, radius, noseRadius;
    } cases[] = {
        {1001, 15.6, 0.0, 2.86, 78, 10, 88.4720, 89.8368},
        {1001, 15.6, 0.0, 2.86, 78, 30, 27.0200, 31.2000},
        {1001, 15.6, 0.0, 2.86, 78, 50, 13.0900, 20.3644},
        {1001, 15.6, 0.0, 2.86, 78, 78, 3.3159, 15.9485},
        {1002, 12.64, 0.0, 3.795, 75, 10, 71.6850, 72.7909},
        {1002, 12.64, 0.0, 3.795, 75, 30, 21.8931, 25.2800},
        {1002, 12.64, 0.0, 3.795, 75, 75, 3.3869, 13.0859},
        {1004, 25.27, -0.61, 5.485, 70, 10, 143.3133, 145.5241},
        {1004, 25.27, -0.61, 5.485, 70, 30, 43.7689, 50.5400},
        {1004, 25.27, -0.61, 5.485, 70, 70, 9.1975, 26.8918},
    };
    for (const auto& c : cases) {
        const auto data = SampleAirplane(c.id);
        ASSERT_TRUE(data) << c.id;
        SCOPED_TRACE(testing::Message() << c.id << " at " << c.degrees << " deg");
        CQODefCalcAirplane calc(*data, 0);
        if (c.degrees == c.maxDegrees) ASSERT_TRUE(calc.ApplyMaxNoseGearAngle());
        else ASSERT_TRUE(calc.SetNoseGearAngle(CKrDiffPiAngle(c.degrees * kDegree)));
        const CCalcPlacement& p = calc.GetPlacement();
        const CKr2DPoint centre = p.turningCentre;
        EXPECT_NEAR(centre.x, 0.0, 1e-12);
        EXPECT_NEAR(centre.y, c.radius, 1e-4 * c.radius);
        EXPECT_TRUE(p.body.IsIdentity());

        EXPECT_TRUE(Near(Origin(p.noseGear), c.wheelbase, 0.0, 1e-5));
        EXPECT_NEAR(PlanHeading(p.noseGear), c.degrees * kDegree, 1e-6);
        EXPECT_NEAR(Origin(p.noseGear).DistanceTo(centre), c.noseRadius, 1e-4 * c.noseRadius);
        // The nose gear rolls square to its radius.
        const double toCentre = Origin(p.noseGear).GetDiffAngleTo(centre).value;
        EXPECT_NEAR(std::cos(toCentre - PlanHeading(p.noseGear)), 0.0, 1e-6);

        ASSERT_EQ(p.wheels.size(), 1u);  // the right main gear, the third wheel record
        EXPECT_NEAR(Origin(p.wheels[0]).DistanceTo(centre), std::hypot(c.gearX, c.radius + c.halfTrack),
                    1e-4 * c.radius);
        // The steering reference point (type 1) is the nose gear: its pose is the nose gear's.
        EXPECT_TRUE(Near(Origin(p.steering), c.wheelbase, 0.0, 1e-5));
        EXPECT_NEAR(PlanHeading(p.steering), c.degrees * kDegree, 1e-6);
    }
}

TEST(AirplaneGear, SampleAirplanesTurnOnTheManufacturersRadiiAtFullSteering) {
    // The manufacturers' turning radii at the largest nose-gear angle, measured from the turning centre to
    // the tyres' outside edges and rounded to 0.1 m; the sources are in the library description. R1 is
    // the inner main gear, R2 the outer, R3 the nose gear. Sample airplanes whose published table was not
    // found have no row here.
    const struct {
        unsigned id;
        double inner, outer, nose;
    } cases[] = {
        {1004, 2.7, 15.6, 27.6},  // B777-200 at 70 degrees
    };
    for (const auto& c : cases) {
        const auto data = SampleAirplane(c.id);
        ASSERT_TRUE(data) << c.id;
        SCOPED_TRACE(c.id);
        CQODefCalcAirplane calc(*data, 0);
        ASSERT_TRUE(calc.ApplyMaxNoseGearAngle());
        const CKr2DPoint centre = calc.GetPlacement().turningCentre;
        ASSERT_GT(centre.y, 0.0);  // a left turn: the right side is the outer one
        const auto sidePoints = [&calc, &centre](int32_t id) {
            CQODefDwoUserData entry;
            entry.m_id = id;
            entry.m_flag = 4;  // both sides
            SSweptPathRequest request;
            request.entry = &entry;
            request.location = CKr2DLocation(0.0, 0.0, 0.0);  // plan = airplane frame
            request.turningCentre = centre;
            EXPECT_TRUE(calc.BuildDrawingItem(request));
            return request.points;
        };
        const auto nose = sidePoints(43);  // the nose gear's outer tyre edges, steered
        ASSERT_EQ(nose.count(3), 1u);
        EXPECT_NEAR(nose.at(3).DistanceTo(centre), c.nose, 0.1);
        const auto gear = sidePoints(45);  // main-gear tyre edges: the inner side's edge as published
        ASSERT_EQ(gear.count(2), 1u);
        ASSERT_EQ(gear.count(3), 1u);
        // The radii are read on the line through the turning centre square to the airplane. The main gear's
        // tyres reach across that line (a gear with steered aft axles stands behind it, its front axle ahead
        // of it), so there the gear's tyre edges lie at their lateral distance from the centre.
        float front = -FLT_MAX, rear = FLT_MAX;
        for (const SQODefTyre& t : data->wheelGroups.groups[1].tyres) {
            front = std::max(front, data->wheelGroups.groups[1].x + t.x + t.length / 2.0f);
            rear = std::min(rear, data->wheelGroups.groups[1].x + t.x - t.length / 2.0f);
        }
        EXPECT_LE(rear, 0.0f);
        EXPECT_GE(front, 0.0f);
        const CKr2DPoint innerEdge = gear.at(2);
        EXPECT_NEAR(std::abs(centre.y - innerEdge.y), c.inner, 0.1);
        // The outer gear's edge on the same line; the swept outer tyres never come inside it.
        EXPECT_NEAR(std::abs(centre.y + innerEdge.y), c.outer, 0.1);
        EXPECT_GE(gear.at(3).DistanceTo(centre), std::abs(centre.y + innerEdge.y) - 1e-6);
    }
}

TEST(AirplaneGear, FurtherWheelsSteerByTheAckermannRelationUnlessTheSetFixesThem) {
    // Aft steered axles of a long-bodied gear: wheel at (x, y) steers atan(x / (R - y)), against the turn
    // behind the main-gear line.
    const SAirplane data(25.9f, 1.2f, 5.5f, {Group(-3.0f, 5.5f), Group(-3.0f, -5.5f), Group(2.0f, 0.0f)});
    const double radius = 30.0;
    const double angle = std::atan(25.9 / radius);
    const struct { double x, y; } wheels[] = {{0.0, -5.5}, {-3.0, 5.5}, {-3.0, -5.5}, {2.0, 0.0}};

    CQODefCalcAirplane calc(data, 0);
    ASSERT_TRUE(calc.SetNoseGearAngle(CKrDiffPiAngle(angle)));
    const CCalcPlacement& p = calc.GetPlacement();
    ASSERT_EQ(p.wheels.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Near(Origin(p.wheels[i]), wheels[i].x, wheels[i].y, 1e-6));
        EXPECT_NEAR(PlanHeading(p.wheels[i]), std::atan(wheels[i].x / (radius - wheels[i].y)), 1e-6);
    }
    // A right turn mirrors every angle.
    ASSERT_TRUE(calc.SetNoseGearAngle(CKrDiffPiAngle(-angle)));
    EXPECT_NEAR(PlanHeading(p.wheels[1]), -std::atan(-3.0 / (radius + 5.5)), 1e-6);

    CQODefAttrAirplane fixed;
    fixed.m_selection = 1;
    CQODefCalcAirplane fixedCalc(data, static_cast<const CQODefAttrAirplane&>(fixed));
    ASSERT_TRUE(fixedCalc.SetNoseGearAngle(CKrDiffPiAngle(angle)));
    for (const CMatrix3D& wheel : fixedCalc.GetPlacement().wheels) EXPECT_EQ(PlanHeading(wheel), 0.0);
    EXPECT_NEAR(PlanHeading(fixedCalc.GetPlacement().noseGear), angle, 1e-6);
}

TEST(AirplaneGear, TinyAnglesDriveStraightAndTwoWheelGroupsGiveNoWheelPoses) {
    SAirplane data(15.6f, 1.36f, 2.85f);
    CQODefCalcAirplane calc(data, 0);
    ASSERT_TRUE(calc.SetNoseGearAngle(CKrDiffPiAngle(0.00005)));
    const CCalcPlacement& p = calc.GetPlacement();
    EXPECT_TRUE(Near(p.turningCentre, 0.0, kStraightTurningRadius));
    EXPECT_TRUE(Near(Origin(p.noseGear), 15.6, 0.0, 1e-5));
    EXPECT_EQ(PlanHeading(p.noseGear), 0.0);
    ASSERT_EQ(p.wheels.size(), 1u);
    EXPECT_EQ(PlanHeading(p.wheels[0]), 0.0);

    data.wheelGroups.groups.resize(2);
    CQODefCalcAirplane twoGroups(data, 0);
    ASSERT_TRUE(twoGroups.SetNoseGearAngle(CKrDiffPiAngle(0.5)));
    EXPECT_TRUE(twoGroups.GetPlacement().wheels.empty());
}

TEST(AirplaneGear, PlacingAtAHeadingKeepsTheNoseGearSteeringRelativeToTheBody) {
    const SAirplane data(12.6f, 1.3f, 3.8f);
    CQODefCalcAirplane calc(data, 0);
    std::vector<CKr2DPoint> centres{CKr2DPoint(0.0, 20.0)};
    SSteeringRecord record;
    record.centres = &centres;
    ASSERT_TRUE(calc.PlaceAtLocation(CKr2DLocation(100.0, 50.0, 2.0), CKr2DPoint(0.0, 0.0), 0, record));
    const CCalcPlacement& p = calc.GetPlacement();
    const double steer = std::atan(12.6 / 20.0);
    EXPECT_NEAR(PlanHeading(p.body), 2.0, 1e-12);
    EXPECT_NEAR(RelativeHeading(p.noseGear, p.body), steer, 1e-6);
    EXPECT_NEAR(RelativeHeading(p.steering, p.body), steer, 1e-6);
    EXPECT_TRUE(Near(Origin(p.steering), 100.0 + 12.6 * std::cos(2.0), 50.0 + 12.6 * std::sin(2.0), 1e-5));

    // Its steering state reads back as the angle of the steering point against the body.
    std::vector<CKrDiffAngle> angles;
    std::vector<CKr2DPoint> written;
    SSteeringRecord out;
    out.angles = &angles;
    out.centres = &written;
    ASSERT_TRUE(calc.SetSteeringAngle(out));
    ASSERT_EQ(angles.size(), 1u);
    EXPECT_NEAR(angles[0].value, -steer, 1e-6);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(Near(written[0], 0.0, 20.0));
}

TEST(AirplaneGear, AsACombinationUnitItRecordsTheNoseGearAngleAndFollowsTheTowingUnit) {
    const SAirplane data(12.6f, 1.3f, 3.8f);
    CQODefCalcAirplane towing(data, 0);
    towing.TransformPose(CMatrix3D(CKr2DLocation(0.0, 0.0, 0.4)));
    CQODefCalcAirplane calc(data, 0);
    calc.SetUnitSelection(32, nullptr, nullptr);
    ASSERT_TRUE(calc.SetNoseGearAngle(CKrDiffPiAngle(0.3)));

    std::vector<CKrDiffAngle> angles{CKrDiffAngle(1.0)};
    std::vector<CKr2DPoint> centres;
    SSteeringRecord record;
    record.angles = &angles;
    record.centres = &centres;
    // Positioned by its nose gear (type 1, which a unit does not have): the body against the nose gear,
    // appended, and the centre.
    ASSERT_TRUE(calc.SetSteeringAngle(record));
    ASSERT_EQ(angles.size(), 2u);
    EXPECT_NEAR(angles[1].value, -0.3, 1e-6);
    EXPECT_EQ(centres.size(), 1u);
    // Positioned by its rear point (type 3): the steering point's angle goes in front as well.
    calc.OwnDriveParameters().steeringReferenceType = 3;
    ASSERT_TRUE(calc.SetNoseGearAngle(CKrDiffPiAngle(0.3)));
    ASSERT_TRUE(calc.SetSteeringAngle(record));
    EXPECT_EQ(angles.size(), 4u);
    EXPECT_EQ(angles[1].value, 1.0);
    EXPECT_EQ(centres.size(), 2u);

    // Towed: the nose gear stands at its point and carries the towing unit's heading.
    calc.SetUnitSelection(32, &towing, nullptr);
    ASSERT_TRUE(calc.SetNoseGearAngle(CKrDiffPiAngle(0.3)));
    EXPECT_NEAR(PlanHeading(calc.GetPlacement().noseGear), 0.4, 1e-12);
    EXPECT_TRUE(Near(Origin(calc.GetPlacement().noseGear), 12.6, 0.0, 1e-5));
    SCalcPoseState state;
    EXPECT_TRUE(calc.GetPoseState(32, state));  // a unit answers for any unit code
}

TEST(AirplaneGear, MovingBackwardsMirrorsTheAngleTheCentreAndTheReferencePoint) {
    const SAirplane data(10.0f, 1.3f, 3.0f);
    const struct {
        bool forward;
        double heading, centreY;
    } cases[] = {{true, 0.5 - 0.25, 40.0}, {false, 0.5 + 0.25, -40.0}};
    for (const auto& c : cases) {
        CQODefCalcAirplane calc(data, 0);
        std::vector<CKrDiffAngle> angles{CKrDiffAngle(0.25)};
        std::vector<CKr2DPoint> centres{CKr2DPoint(0.0, 40.0)};
        SSteeringRecord record;
        record.angles = &angles;
        record.centres = &centres;
        ASSERT_TRUE(calc.MoveToLocation(c.forward, CKr2DLocation(5.0, 6.0, 0.5), record));
        SCalcLocationRecord where;
        ASSERT_TRUE(calc.GetLocation(0, where));
        SCOPED_TRACE(c.forward);
        EXPECT_NEAR(where.location.heading, c.heading, 1e-12);
        EXPECT_TRUE(Near(where.turningCentre, 0.0, c.centreY));
        // The steering reference point (the nose gear, (10, 0)) stands on the location.
        EXPECT_TRUE(Near(where.location.GetPoint(), 5.0 - 10.0 * std::cos(c.heading),
                         6.0 - 10.0 * std::sin(c.heading), 1e-9));
    }
}

TEST(AirplaneGear, SteeringTowardsThePathPutsTheMainGearOnItAndTheNoseGearAlongIt) {
    const double L = 15.6;
    const SAirplane data(static_cast<float>(L), 1.36f, 2.85f);
    // The nose gear at the end of a quarter circle of radius 40 about the origin, rolling along it; the
    // polyline runs back along the circle from there.
    const double r = 40.0;
    std::vector<CKr2DPoint> trace;
    for (int i = 90; i >= 0; --i)
        trace.push_back(CKr2DPoint(r * std::cos(i * kDegree), r * std::sin(i * kDegree)));
    CQODefCalcAirplane calc(data, 0);
    SSteerRequest request;
    request.polyline = &trace;
    request.location = CKr2DLocation(0.0, r, kKrPi);  // at the top of the circle, rolling left
    ASSERT_TRUE(calc.SteerTowards(request));
    const CCalcPlacement& p = calc.GetPlacement();
    EXPECT_TRUE(Near(Origin(p.noseGear), 0.0, r, 1e-5));
    EXPECT_NEAR(CKrDiffPiAngle(PlanHeading(p.noseGear) - kKrPi).value, 0.0, 1e-5);
    // The main gear on the circle (drawn with 1-degree chords), a wheelbase behind: the body is a chord.
    EXPECT_NEAR(Origin(p.body).GetLength(), r, 0.005);
    EXPECT_NEAR(Origin(p.body).DistanceTo(Origin(p.noseGear)), L, 1e-5);
    // The chord leaves the tangent at asin(L / 2r), the nose gear's steering angle: R = L / tan of it.
    EXPECT_NEAR(p.turningCentre.y, L / std::tan(std::asin(L / (2.0 * r))), 0.05);

    // A path dead ahead: straight, never an infinite or undefined radius.
    const std::vector<CKr2DPoint> straight{CKr2DPoint(0.0, 0.0), CKr2DPoint(-100.0, 0.0)};
    SSteerRequest ahead;
    ahead.polyline = &straight;
    ahead.location = CKr2DLocation(0.0, 0.0, 0.0);
    ASSERT_TRUE(calc.SteerTowards(ahead));
    EXPECT_TRUE(Near(calc.GetPlacement().turningCentre, 0.0, kStraightTurningRadius));
    EXPECT_TRUE(Near(Origin(calc.GetPlacement().body), -L, 0.0, 1e-5));

    // Nothing found or too short a polyline: false, the pose stays.
    const CMatrix3D before = calc.GetPlacement().body;
    const std::vector<CKr2DPoint> onePoint{CKr2DPoint(0.0, 0.0)};
    const std::vector<CKr2DPoint> farAway{CKr2DPoint(500.0, 500.0), CKr2DPoint(500.0, 510.0)};
    for (const std::vector<CKr2DPoint>* polyline : {&onePoint, &farAway}) {
        SSteerRequest none;
        none.polyline = polyline;
        none.location = CKr2DLocation(0.0, 0.0, 0.0);
        EXPECT_FALSE(calc.SteerTowards(none));
    }
    EXPECT_TRUE(Near(Origin(calc.GetPlacement().body), Origin(before).x, Origin(before).y));
}

TEST(AirplaneGear, ZeroWheelbaseSteersToAFiniteCentre) {
    const SAirplane data(0.0f, 1.3f, 3.0f);
    CQODefCalcAirplane calc(data, 0);
    const std::vector<CKr2DPoint> path{CKr2DPoint(0.0, -10.0), CKr2DPoint(5.0, 10.0)};
    for (double heading : {0.0, 1.0, kKrPi / 2}) {
        SSteerRequest request;
        request.polyline = &path;
        request.location = CKr2DLocation(0.0, 0.0, heading);
        calc.SteerTowards(request);
        EXPECT_TRUE(std::isfinite(calc.GetPlacement().turningCentre.y)) << heading;
        EXPECT_TRUE(std::isfinite(PlanHeading(calc.GetPlacement().noseGear))) << heading;
    }
    ASSERT_TRUE(calc.SetNoseGearAngle(CKrDiffPiAngle(0.7)));
    EXPECT_TRUE(Near(calc.GetPlacement().turningCentre, 0.0, 0.0));
}

TEST(AirplaneGear, PoseRecordRoundTripsAndACutRecordIsRefused) {
    const SAirplane data(15.6f, 1.36f, 2.85f);
    CQODefCalcAirplane calc(data, 0);
    std::vector<CKr2DPoint> centres{CKr2DPoint(0.0, -30.0)};
    SSteeringRecord record;
    record.centres = &centres;
    ASSERT_TRUE(calc.PlaceAtLocation(CKr2DLocation(12.5, -7.25, -1.5), CKr2DPoint(0.0, 0.0), 0, record));
    CQODefArchive written;
    ASSERT_TRUE(calc.WritePose(written));
    const std::vector<uint8_t> bytes = WrittenBytes(written);
    ASSERT_EQ(bytes.size(), 21u);

    CQODefCalcAirplane restored(data, 0);
    CQODefArchive full(bytes.data(), bytes.size());
    ASSERT_TRUE(restored.ReadPose(full));
    SCalcLocationRecord where;
    ASSERT_TRUE(restored.GetLocation(0, where));
    EXPECT_TRUE(Near(where.location.GetPoint(), 12.5, -7.25, 1e-6));
    EXPECT_NEAR(where.location.heading, -1.5, 1e-6);
    EXPECT_TRUE(Near(where.turningCentre, 0.0, -30.0));
    EXPECT_NEAR(PlanHeading(restored.GetPlacement().noseGear) + 1.5, std::atan2(-15.6, 30.0), 1e-5);

    // Cut anywhere, a wrong leading byte, or nothing at all: false and the pose stays.
    std::vector<std::vector<uint8_t>> broken;
    for (std::size_t n = 0; n < bytes.size(); ++n) broken.emplace_back(bytes.begin(), bytes.begin() + n);
    std::vector<uint8_t> marker = bytes;
    marker[0] = 2;
    broken.push_back(marker);
    for (const std::vector<uint8_t>& b : broken) {
        CQODefCalcAirplane target(data, 0);
        CQODefArchive in(b.data(), b.size());
        EXPECT_FALSE(target.ReadPose(in)) << b.size();
        EXPECT_TRUE(target.GetPlacement().body.IsIdentity()) << b.size();
        EXPECT_TRUE(Near(target.GetPlacement().turningCentre, 0.0, kStraightTurningRadius));
    }
}

TEST(AirplaneGear, PoseSlots) {
    const SAirplane data(15.6f, 1.36f, 2.85f);
    CQODefCalcAirplane calc(data, 0);
    ASSERT_TRUE(calc.SetNoseGearAngle(CKrDiffPiAngle(0.4)));
    const CKr2DPoint centre = calc.GetPlacement().turningCentre;

    calc.TransformPose(CMatrix3D());
    EXPECT_TRUE(calc.GetPlacement().body.IsIdentity());
    calc.TransformPose(CMatrix3D(CKr2DLocation(3.0, 4.0, 0.5)));
    const CCalcPlacement& p = calc.GetPlacement();
    EXPECT_TRUE(Near(Origin(p.body), 3.0, 4.0, 1e-12));
    EXPECT_NEAR(PlanHeading(p.noseGear), 0.9, 1e-6);
    EXPECT_NEAR(PlanHeading(p.steering), 0.9, 1e-6);
    EXPECT_TRUE(Near(Origin(p.wheels[0]), 3.0 + 2.85 * std::sin(0.5), 4.0 - 2.85 * std::cos(0.5), 1e-6));
    EXPECT_TRUE(Near(p.turningCentre, centre.x, centre.y));

    // Index 1 is the body, not the nose gear; 3 and -1 the identity.
    EXPECT_TRUE(Near(Origin(calc.GetPoseMatrix(1)), 3.0, 4.0, 1e-12));
    EXPECT_NEAR(PlanHeading(calc.GetPoseMatrix(2)), 0.9, 1e-6);
    EXPECT_TRUE(calc.GetPoseMatrix(3).IsIdentity());
    EXPECT_TRUE(calc.GetPoseMatrix(-1).IsIdentity());

    SCalcPoseState state;
    EXPECT_FALSE(calc.GetPoseState(32, state));
    ASSERT_TRUE(calc.GetPoseState(16, state));
    EXPECT_TRUE(Near(Origin(state.body), 3.0, 4.0, 1e-12));
    EXPECT_TRUE(state.wheelSides.empty());
    std::vector<SCalcPoseRecord> records;
    ASSERT_TRUE(calc.AppendPoseRecord(records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(Near(records[0].turningCentre, centre.x, centre.y));

    ASSERT_TRUE(calc.ResetPose(CMatrix3D(CKr2DLocation(1.0, 0.0, 0.0))));
    EXPECT_TRUE(Near(Origin(p.noseGear), 16.6, 0.0, 1e-5));
    EXPECT_TRUE(p.wheels.empty());
    EXPECT_TRUE(p.steering.IsIdentity());
    EXPECT_FALSE(calc.SelectConfiguration(SStoredPoseList()));
}

TEST(AirplaneGear, DrivePathStandsTheNoseGearOnTheProfile) {
    const SAirplane data(10.0f, 1.3f, 3.0f);
    CQODefCalcAirplane calc(data, 0);
    const struct {
        CKr2DPoint from, to;
        bool backward;
    } cases[] = {{CKr2DPoint(0.0, 0.0), CKr2DPoint(100.0, 0.0), false},
                 {CKr2DPoint(100.0, 0.0), CKr2DPoint(0.0, 0.0), true}};
    for (const auto& c : cases) {
        const std::vector<SPathSegment> path{SPathSegment(c.from, c.to)};
        CRadiusSegmentsCalc calculator(&path);
        SDrivePathRequest request;
        request.path = &calculator;
        request.distance = 30.0;
        ASSERT_TRUE(calc.DrivePath(request));
        const CCalcPlacement& p = calc.GetPlacement();
        SCOPED_TRACE(c.backward);
        // Side view: along the path in x, height in z.
        EXPECT_NEAR(p.noseGear.At(0, 3), c.backward ? 70.0 : 30.0, 1e-9);
        EXPECT_NEAR(p.noseGear.At(2, 3), 0.0, 1e-9);
        EXPECT_NEAR(p.body.At(0, 3), c.backward ? 80.0 : 20.0, 1e-9);
        // Backwards the body is turned round to face along the path, and stays upright.
        EXPECT_NEAR(p.body.At(0, 0), c.backward ? -1.0 : 1.0, 1e-9);
        EXPECT_NEAR(p.body.At(2, 2), 1.0, 1e-9);
        EXPECT_TRUE(Near(p.turningCentre, 0.0, kStraightTurningRadius));
    }
    // A given placement is taken as the nose gear's.
    SDrivePathRequest placed;
    placed.placement = CMatrix3D(5.0, 0.0, 1.0);
    ASSERT_TRUE(calc.DrivePath(placed));
    EXPECT_NEAR(calc.GetPlacement().body.At(0, 3), -5.0, 1e-9);
    // Neither a placement nor a path: nothing to stand on.
    SDrivePathRequest empty;
    EXPECT_FALSE(calc.DrivePath(empty));
}

}  // namespace
