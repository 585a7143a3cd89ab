#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "archive/archive.h"
#include "calc/calc_combination.h"
#include "calc/calc_factories.h"
#include "calc/calc_trailer.h"
#include "calc/calc_truck.h"
#include "calc/lower_layers.h"
#include "calc/place_unit.h"
#include "calc/swept_path_request.h"
#include "geometry/paths/path_segment.h"
#include "geometry/paths/radius_segments_calc.h"
#include "objmodel/attribute_entry.h"
#include "tests/support/vehicle_fixtures.h"

namespace {

SQODefWheelGroupEntry Entry(double position, double half) {
    SQODefWheelGroupEntry e;
    e.position = e.storedX = position;
    e.halfLength = half;
    return e;
}

struct SPlaceCase {
    const char* name;
    std::vector<double> positions;  // front first
    double rise;                    // height gained per metre of profile
    bool placed;
};

TEST(PlaceUnitOnPath, StandsTheUnitOnItsWheelsAlongTheProfile) {
    const std::vector<SPlaceCase> cases = {
        {"two groups, level", {5.0, 0.0}, 0.0, true},
        {"two groups, slope", {5.0, 0.0}, 0.1, true},
        {"three groups, rear pair", {5.0, 1.3, 0.0}, 0.1, true},
        {"three groups, front pair", {5.3, 4.0, 0.0}, 0.0, true},
        {"three evenly spaced groups", {2.6, 1.3, 0.0}, 0.1, true},
        {"a single group", {0.0}, 0.1, true},
        {"two groups at one position", {0.0, 0.0}, 0.1, true},
        {"a rear pair at one position", {5.0, 0.0, 0.0}, 0.1, true},
        {"a middle pair at one position", {1.5, 1.3, 1.3, 0.0}, 0.1, true},
        {"no wheels", {}, 0.0, false},
    };
    for (const SPlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<SPathSegment> profile{
            SPathSegment(CKr2DPoint(0.0, 0.0), CKr2DPoint(100.0, 100.0 * c.rise))};
        CRadiusSegmentsCalc path(&profile);
        std::vector<SQODefWheelGroupEntry> entries;
        for (double p : c.positions) entries.push_back(Entry(p, 0.5));
        double distance = 50.0;
        bool beyond = false;
        CKr2DLocation front;
        ASSERT_TRUE(path.GetLocationAtDistance(distance, front, beyond, 0.5));
        SDrivePathRequest request;
        request.path = &path;
        CMatrix3D body(CEmptyMatrix{});
        ASSERT_EQ(PlaceUnitOnPath(request, CPoint3D(), entries, front, body), c.placed);
        if (!c.placed) {
            EXPECT_TRUE(body.IsNull());
            continue;
        }
        const double slope = std::atan(c.rise);
        // A single axle has nothing to pitch it; every other unit lies along the slope with each wheel
        // centre half a tyre above the profile (groups at one position share an axle).
        const bool oneAxle = entries.front().position == entries.back().position;
        EXPECT_NEAR(SideViewHeading(body), oneAxle ? 0.0 : slope, 1e-9);
        for (const SQODefWheelGroupEntry& e : entries) {
            const CPoint3D wheel = body.TransformPoint(CPoint3D(e.position, 0.0, e.halfLength));
            if (!oneAxle) {
                EXPECT_NEAR(wheel.z, wheel.x * c.rise + 0.5 * std::sqrt(1 + c.rise * c.rise), 1e-6);
            }
        }
    }
}

TEST(PlaceUnitOnPath, GuardedRatiosNeverGiveNaN) {
    struct S {
        double n, d, expected;
    };
    for (const S& s : std::vector<S>{{1.0, 2.0, std::asin(0.5)},
                                     {3.0, 2.0, kKrPi / 2},
                                     {-3.0, 2.0, -kKrPi / 2},
                                     {1.0, 0.0, kKrPi / 2},
                                     {-1.0, 0.0, -kKrPi / 2},
                                     {0.0, 0.0, 0.0}})
        EXPECT_DOUBLE_EQ(SafeAsinRatio(s.n, s.d), s.expected) << s.n << " / " << s.d;
}

// ---------------------------------------------------------------- truck and trailer alone

TEST(TruckCalculation, AttributeSetsAndPointsFollowTheData) {
    auto truck = MakeTruck(5.0f);
    CQODefCalcTruck calc(*truck, 1);
    const CQODefAttrTruckAndTrailer& set =
        static_cast<const CQODefAttrTruckAndTrailer&>(*calc.GetAttributes());
    EXPECT_EQ(set.m_entries.Find(326).m_displayState, 2);
    EXPECT_EQ(set.m_entries.Find(301).m_displayState, 1);
    EXPECT_EQ(set.m_entries.Find(302).m_displayState, 1);
    EXPECT_EQ(set.m_entries.Size(), 3u);
    EXPECT_EQ(set.GetMode(), 1);
    EXPECT_TRUE(calc.ComputeAttributes(4));
    EXPECT_EQ(set.GetMode(), 3);
    EXPECT_EQ(set.m_entries.Size(), 1u);
    EXPECT_TRUE(calc.ComputeAttributes(0));
    EXPECT_EQ(set.m_entries.Size(), 0u);

    auto unsteered = MakeTruck(5.0f);
    unsteered->axleGroups[0].groups.clear();
    CQODefCalcTruck rigid(*unsteered, 0);
    EXPECT_FLOAT_EQ(rigid.GetDimensionList().Points().front().x, -5.0f);

    SCalcPoseState state;
    EXPECT_FALSE(calc.GetPoseState(32, state));
    EXPECT_TRUE(calc.GetPoseState(16, state));
    const SQODefTypedPoint* point = nullptr;
    EXPECT_FALSE(calc.NextReferencePoint(true, 4, point));
}

TEST(TruckCalculation, SteeringFollowsTheTurningCentre) {
    auto truck = MakeTruck(5.0f);
    CQODefCalcTruck calc(*truck, 0);
    calc.SetFrontWheelAngle(0.00009);
    EXPECT_EQ(calc.GetTurningCentre().y, kStraightTurningRadius);
    CMatrix3D front = calc.GetFirstSteering().at(0);
    EXPECT_NEAR(std::atan2(front.At(1, 0), front.At(0, 0)), 0.0, 1e-12);

    calc.SetFrontWheelAngle(0.3);
    EXPECT_NEAR(calc.GetTurningCentre().y, 5.0 / std::tan(0.3), 1e-9);
    front = calc.GetFirstSteering().at(0);
    EXPECT_NEAR(std::atan2(front.At(1, 0), front.At(0, 0)), 0.3, 1e-9);
    // The coupling at the steering point (the front axle) takes the front wheel's heading.
    const CMatrix3D coupling = calc.GetPoseMatrix(2);
    EXPECT_NEAR(std::atan2(coupling.At(1, 0), coupling.At(0, 0)), 0.3, 1e-9);

    calc.SelectConfiguration(SStoredPoseList{});
    EXPECT_TRUE(calc.GetPoseMatrix(2).IsIdentity());
}

TEST(TruckCalculation, PoseRecordRoundTripsAndRefusesAnotherVersion) {
    auto truck = MakeTruck(5.0f);
    CQODefCalcTruck calc(*truck, 0);
    calc.SetFrontWheelAngle(0.2);
    calc.TransformPose(CMatrix3D(CKr2DLocation(12.5, -3.25, 0.75)));
    CQODefArchive out;
    ASSERT_TRUE(calc.WritePose(out));
    std::size_t n = 0;
    const uint8_t* bytes = out.WriteStream().GetBuffer(n);
    ASSERT_EQ(n, 21u);

    CQODefCalcTruck copy(*truck, 0);
    CQODefArchive in(bytes, n);
    ASSERT_TRUE(copy.ReadPose(in));
    SCalcLocationRecord a, b;
    ASSERT_TRUE(calc.GetLocation(kUnitCodeAlone, a));
    ASSERT_TRUE(copy.GetLocation(kUnitCodeAlone, b));
    EXPECT_NEAR(b.location.x, 12.5, 1e-5);
    EXPECT_NEAR(b.location.y, -3.25, 1e-5);
    EXPECT_NEAR(b.location.heading, a.location.heading, 1e-6);
    EXPECT_NEAR(b.turningCentre.y, a.turningCentre.y, 1e-3);

    std::vector<uint8_t> wrong(bytes, bytes + n);
    wrong[0] = 2;
    CQODefCalcTruck untouched(*truck, 0);
    CQODefArchive bad(wrong.data(), wrong.size());
    EXPECT_FALSE(untouched.ReadPose(bad));
    EXPECT_TRUE(untouched.GetBody().IsIdentity());
}

TEST(TrailerCalculation, UnitCodesAreCheckedAgainstTheUnits) {
    auto trailer = MakeTrailer();
    trailer->units.push_back(trailer->units.front());
    CQODefCalcTrailer calc(*trailer, 1);
    SCalcQuery query;
    ASSERT_TRUE(calc.Query(query));
    EXPECT_EQ(query.unit, 1);
    SCalcLocationRecord where;
    EXPECT_TRUE(calc.GetLocation(1, where));
    EXPECT_NEAR(where.location.x, -9.0, 1e-9);  // hanging 9 m behind the first unit's origin
    EXPECT_FALSE(calc.GetLocation(3, where));
    EXPECT_FALSE(calc.SetPose(5, CMatrix3D(), CPoint3D(1, 0, 0), false, {}, {}, {}));
    EXPECT_TRUE(calc.ComputeAttributes(4));
    EXPECT_EQ(static_cast<const CQODefAttrVehicle&>(*calc.GetAttributes()).m_entries.Size(), 0u);
    SSteeringRecord steering;
    EXPECT_FALSE(calc.SetSteeringAngle(steering));  // nothing tows it
}

TEST(TrailerCalculation, ACouplingWithoutWheelsRestsAtTheDefaultHeight) {
    auto trailer = MakeTrailer(3.0f);
    trailer->units.front().firstAxleGroups.groups.clear();
    CQODefCalcTrailer calc(*trailer, 0);
    const std::vector<SPathSegment> profile{SPathSegment(CKr2DPoint(-100.0, 0.0), CKr2DPoint(100.0, 0.0))};
    CRadiusSegmentsCalc path(&profile);
    SDrivePathRequest request;
    request.path = &path;
    ASSERT_TRUE(calc.DrivePath(request));
    // Coupled as if at (D, 0, 0) with D = front x - rear x = 4: the body rests at 0.5.
    const CMatrix3D body = calc.GetUnitPoses().front().body;
    EXPECT_NEAR(body.At(0, 3), 0.0, 1e-12);
    EXPECT_NEAR(body.At(2, 3), 0.5, 1e-12);
    EXPECT_NEAR(request.placement.At(0, 3), -1.0, 1e-12);
}

// ---------------------------------------------------------------- a road train on a polyline

double Radius(const CKr2DLocation& l, const CKr2DPoint& centre) { return l.GetPoint().DistanceTo(centre); }

TEST(CombinationCalculation, ARoadTrainFollowsAPolylineInsideItsTowingUnits) {
    InitialiseLowerLayers();
    auto data = MakeRoadTrain(2);
    auto made = CreateCalcFromData(*data);
    ASSERT_NE(made, nullptr);
    auto& train = dynamic_cast<CQODefCalcCombination&>(*made);
    ASSERT_EQ(train.GetUnits().size(), 3u);
    SCalcQuery last;
    ASSERT_TRUE(train.Query(last));
    EXPECT_EQ(last.unit, 48);

    const double radius = 20.0;
    const CKr2DPoint centre(40.0, radius);
    const STrack track = MakeTrack(40.0, radius, kKrPi, 0.25);
    // The history behind the front point, nearest first.
    const std::vector<CKr2DPoint> history(track.points.rbegin(), track.points.rend());
    const std::size_t n = track.points.size();
    const int32_t codes[3] = {16, 32, 48};
    double previous[3] = {0, 0, 0};
    bool first = true;
    std::size_t inside = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (k * 0.25 < 30.0) continue;  // enough path behind the train
        SSteerRequest request;
        request.polyline = &history;
        request.segmentIndex = static_cast<uint32_t>(n - 1 - k);
        request.lookAhead = CKr2DPoint(5.0, 0.0);
        request.location = CKr2DLocation(track.points[k].x, track.points[k].y, track.headings[k]);
        ASSERT_TRUE(train.SteerTowards(request)) << "step " << k;

        // The truck's steering point stays on the path.
        const CPoint3D steer = train.GetPoseMatrix(0).TransformPoint(CPoint3D(5.0, 0.0, 0.0));
        EXPECT_NEAR(steer.x, track.points[k].x, 1e-9);
        EXPECT_NEAR(steer.y, track.points[k].y, 1e-9);

        SCalcLocationRecord axle[3];
        for (int u = 0; u < 3; ++u) {
            ASSERT_TRUE(train.GetLocation(codes[u], axle[u]));
            if (!first) {
                const double turn = ReduceToPi(axle[u].location.heading - previous[u]);
                EXPECT_LT(std::fabs(turn), 0.05) << "unit " << u << " step " << k;
            }
            previous[u] = axle[u].location.heading;
        }
        first = false;
        // Well into the turn every rear axle runs inside the one ahead of it.
        if (k * 0.25 > 40.0 + 35.0) {
            ++inside;
            EXPECT_LE(Radius(axle[0].location, centre), radius + 1e-6);
            EXPECT_LE(Radius(axle[1].location, centre), Radius(axle[0].location, centre) + 1e-6);
            EXPECT_LE(Radius(axle[2].location, centre), Radius(axle[1].location, centre) + 1e-6);
            EXPECT_LT(Radius(axle[2].location, centre), radius - 0.1);
        }
    }
    EXPECT_GT(inside, 50u);

    // The pose records put a fresh train where this one stands.
    std::vector<SCalcPoseRecord> records;
    ASSERT_TRUE(train.AppendPoseRecord(records));
    ASSERT_EQ(records.size(), 3u);
    std::vector<SStoredPoseRecord> stored;
    for (const SCalcPoseRecord& r : records) stored.push_back({r.unit, r.body, CMatrix3D(), {}});
    CQODefCalcCombination copy(*data, 0);
    ASSERT_TRUE(copy.SelectConfiguration(SStoredPoseList{&stored}));
    for (int32_t code : codes) {
        SCalcLocationRecord a, b;
        ASSERT_TRUE(train.GetLocation(code, a));
        ASSERT_TRUE(copy.GetLocation(code, b));
        EXPECT_DOUBLE_EQ(a.location.x, b.location.x);
        EXPECT_DOUBLE_EQ(a.location.y, b.location.y);
        EXPECT_DOUBLE_EQ(a.location.heading, b.location.heading);
    }
}

TEST(CombinationCalculation, UnitsAreLinkedAndPlacedAsAChain) {
    InitialiseLowerLayers();
    auto data = MakeRoadTrain(2);
    CQODefCalcCombination train(*data, 1);
    const auto& units = train.GetUnits();
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[1]->GetTowingUnit(), units[0].get());
    EXPECT_EQ(units[1]->GetTowedUnit(), units[2].get());
    EXPECT_EQ(train.FindUnitRecord(35).get(), units[1].get());
    EXPECT_EQ(train.FindUnitRecord(80), nullptr);
    SCalcLocationRecord where;
    EXPECT_FALSE(train.GetLocation(64, where));
    // Straight behind one another: each trailer's drawbar on the hitch 1 m behind the unit ahead.
    const double expected[3] = {0.0, -1.0 - 8.0, -1.0 - 8.0 - 1.0 - 8.0};
    for (int u = 0; u < 3; ++u) {
        ASSERT_TRUE(train.GetLocation(16 * (u + 1), where));
        EXPECT_NEAR(where.location.x, expected[u], 1e-9);
        EXPECT_NEAR(where.location.y, 0.0, 1e-9);
    }
    EXPECT_TRUE(train.GetPoseMatrix(3).IsIdentity());
    EXPECT_NEAR(train.GetPoseMatrix(5).At(0, 3), expected[2], 1e-9);
}

TEST(CombinationCalculation, MissingUnitDataFailsTheBuildCleanly) {
    InitialiseLowerLayers();
    auto data = MakeRoadTrain(1);
    data->units.push_back({77, "gone", nullptr, 0});
    EXPECT_EQ(CreateCalcFromData(*data), nullptr);
    CQODefCalcCombination train(*data, 1);
    EXPECT_FALSE(train.IsBuilt());
    SSteerRequest request;
    EXPECT_FALSE(train.SteerTowards(request));
    SCalcLocationRecord where;
    EXPECT_FALSE(train.GetLocation(16, where));
    EXPECT_FALSE(train.ResetPose(CMatrix3D()));
}

TEST(CombinationCalculation, UnitsExpandedOverAllLevelsAreBounded) {
    RegisterCalculationFactories();
    // Each level holds `width` copies of the level below; the innermost is a road train of two units.
    const auto nested = [](int levels, int width) {
        std::shared_ptr<const CQODefDataVehicle> level = MakeRoadTrain(1);
        for (int l = 0; l < levels; ++l) {
            auto outer = std::make_shared<CQODefDataCombination>();
            for (int k = 0; k < width; ++k) outer->units.push_back({0, "level", level, 0});
            level = outer;
        }
        return std::static_pointer_cast<const CQODefDataCombination>(level);
    };
    struct {
        int levels, width;
        bool built;
    } const cases[] = {
        {2, 10, true},    // 10 + 100 + 200 units
        {1, 341, true},   // 341 + 682 = 1023
        {1, 342, false},  // 342 + 684 = 1026
        {4, 255, false},  // 255 + ... + 255^4 x 2
    };
    for (const auto& c : cases) {
        const auto data = nested(c.levels, c.width);
        CQODefCalcCombination train(*data, 1);
        EXPECT_EQ(train.IsBuilt(), c.built) << c.levels << " x " << c.width;
        EXPECT_EQ(CreateCalcFromData(*data) != nullptr, c.built) << c.levels << " x " << c.width;
    }
}

// Every unit of a trailer is a unit of the chain, and its wheel groups count as well: a few trailers of
// many units made tens of thousands of unit calculations from a combination of a few entries.
TEST(CombinationCalculation, TrailerUnitsAndWheelGroupsCountAgainstTheBounds) {
    RegisterCalculationFactories();
    struct {
        int trailers, units, groupsPerUnit;
        bool built;
    } const cases[] = {
        {4, 255, 1, true},   // 1 + 1,020 units
        {5, 205, 1, false},  // 1 + 1,025 units
        {1, 9, 510, false},  // 2 + 4,590 wheel groups
    };
    for (const auto& c : cases) {
        auto trailer = MakeTrailer();
        trailer->units[0].firstAxleGroups.groups.resize(std::min(c.groupsPerUnit, 255));
        trailer->units[0].secondAxleGroups.groups.resize(std::max(c.groupsPerUnit - 255, 0));
        trailer->units.assign(static_cast<std::size_t>(c.units), trailer->units[0]);
        auto data = MakeRoadTrain(0);
        for (int k = 0; k < c.trailers; ++k) data->units.push_back({0, "trailer", trailer, 0});
        CQODefCalcCombination train(*data, 1);
        EXPECT_EQ(train.IsBuilt(), c.built) << c.trailers << " x " << c.units << " x " << c.groupsPerUnit;
        EXPECT_EQ(CreateCalcFromData(*data) != nullptr, c.built) << c.trailers << " x " << c.units;
    }
}

}  // namespace

// ---------------------------------------------------------------- side view

namespace {

constexpr double kRise = 0.1;

struct SRamp {
    std::vector<SPathSegment> profile{SPathSegment(CKr2DPoint(-300.0, -30.0), CKr2DPoint(300.0, 30.0))};
    CRadiusSegmentsCalc path{&profile};
};

// Height of a wheel centre of the given half length above the ramp at x, measured square to the ramp.
double OnRamp(double x, double half) { return kRise * x + half * std::sqrt(1.0 + kRise * kRise); }

}  // namespace

TEST(CombinationSideView, ASemiTrailerHangsOnTheFifthWheelHandedOn) {
    InitialiseLowerLayers();
    auto truck = MakeTruck(5.0f);
    truck->head.propertyFlags |= 0x400;
    truck->rearReference.x = 0.5f;  // the fifth wheel, ahead of the rear axle
    truck->rearReference.z = 1.2f;
    truck->rearReference.driveValue = 0.0f;
    auto semi = MakeTrailer(6.0f);
    semi->units.front().frontReference.codeWord = 1;  // a kingpin
    semi->units.front().frontReference.z = 1.2f;
    auto data = std::make_shared<CQODefDataCombination>();
    data->units.push_back({0, "truck", truck, 0});
    data->units.push_back({0, "semi", semi, 0});
    CQODefCalcCombination train(*data, 1);
    ASSERT_TRUE(train.IsBuilt());

    SRamp ramp;
    SDrivePathRequest request;
    request.path = &ramp.path;
    request.distance = 300.0;
    ASSERT_TRUE(train.DrivePath(request));

    SCalcPoseState truckPose, semiPose;
    ASSERT_TRUE(train.GetPoseState(16, truckPose));
    ASSERT_TRUE(train.GetPoseState(32, semiPose));
    const CPoint3D fifthWheel = truckPose.body.TransformPoint(CPoint3D(0.5, 0.0, 1.2));
    const CPoint3D kingpin = semiPose.body.TransformPoint(CPoint3D(6.0, 0.0, 1.2));
    EXPECT_NEAR(kingpin.x, fifthWheel.x, 1e-6);
    EXPECT_NEAR(kingpin.z, fifthWheel.z, 1e-6);
    for (const CMatrix3D* body : {&truckPose.body, &semiPose.body}) {
        const CPoint3D axle = body->TransformPoint(CPoint3D(0.0, 0.0, 0.5));
        EXPECT_NEAR(axle.z, OnRamp(axle.x, 0.5), 1e-6);
    }
    EXPECT_EQ(semiPose.wheelSides.size(), 1u);
}

TEST(CombinationSideView, AFullTrailerSettlesItsDrawbarOnTheHitch) {
    InitialiseLowerLayers();
    auto truck = MakeTruck(5.0f);
    truck->head.propertyFlags |= 0x400;
    truck->rearReference.z = 0.8f;
    // A dolly with its drawbar 4 m ahead of its turntable, and the body behind it.
    auto trailer = std::make_shared<CQODefDataTrailer>();
    SQODefTrailerUnit dolly;
    dolly.firstAxleGroups.groups.push_back(WheelGroup(0.0f));
    dolly.frontReference.x = 4.0f;
    dolly.frontReference.z = 0.8f;
    dolly.frontReference.pitchPivot = 0.0f;
    dolly.frontReference.codeWord = 2;
    SQODefTrailerUnit body;
    body.firstAxleGroups.groups.push_back(WheelGroup(-6.0f));
    body.frontReference.x = 0.0f;
    trailer->units = {dolly, body};
    auto data = std::make_shared<CQODefDataCombination>();
    data->units.push_back({0, "truck", truck, 0});
    data->units.push_back({0, "full trailer", trailer, 0});
    CQODefCalcCombination train(*data, 1);
    ASSERT_TRUE(train.IsBuilt());

    SRamp ramp;
    SDrivePathRequest request;
    request.path = &ramp.path;
    request.distance = 300.0;
    ASSERT_TRUE(train.DrivePath(request));

    SCalcPoseState truckPose, dollyPose;
    ASSERT_TRUE(train.GetPoseState(16, truckPose));
    ASSERT_TRUE(train.GetPoseState(32, dollyPose));
    const CPoint3D hitch = truckPose.body.TransformPoint(CPoint3D(-1.0, 0.0, 0.8));
    const CPoint3D pivot = dollyPose.second.GetOrigin();
    EXPECT_NEAR(hitch.DistanceTo(pivot), 4.0, 0.01);
    // The drawbar frame points from the turntable at the hitch.
    const CPoint3D along = dollyPose.second.TransformPoint(CPoint3D(4.0, 0.0, 0.0));
    EXPECT_NEAR(along.x, hitch.x, 0.02);
    EXPECT_NEAR(along.z, hitch.z, 0.02);
    const CPoint3D axle = dollyPose.body.TransformPoint(CPoint3D(0.0, 0.0, 0.5));
    EXPECT_NEAR(axle.z, OnRamp(axle.x, 0.5), 1e-6);
}

namespace {

// A road train steered into the turn of a track, as the drawing code leaves it.
std::unique_ptr<CQODefCalcCombination> SteeredTrain(const CQODefDataCombination& data, double along) {
    auto train = std::make_unique<CQODefCalcCombination>(data, 1);
    const STrack track = MakeTrack(40.0, 20.0, kKrPi, 0.25);
    const std::vector<CKr2DPoint> history(track.points.rbegin(), track.points.rend());
    const std::size_t n = track.points.size();
    for (std::size_t k = 120; k < n && k * 0.25 <= along; ++k) {
        SSteerRequest request;
        request.polyline = &history;
        request.segmentIndex = static_cast<uint32_t>(n - 1 - k);
        request.lookAhead = CKr2DPoint(5.0, 0.0);
        request.location = CKr2DLocation(track.points[k].x, track.points[k].y, track.headings[k]);
        if (!train->SteerTowards(request)) return nullptr;
    }
    return train;
}

}  // namespace

TEST(CombinationCalculation, TheSteeringRecordPlacesTheTrainAgainAsItStood) {
    InitialiseLowerLayers();
    auto data = MakeRoadTrain(2);
    auto train = SteeredTrain(*data, 60.0);
    ASSERT_NE(train, nullptr);
    std::vector<CKrDiffAngle> angles;
    std::vector<CKr2DPoint> centres;
    SSteeringRecord record{&angles, &centres};
    ASSERT_TRUE(train->SetSteeringAngle(record));
    ASSERT_EQ(angles.size(), 3u);
    ASSERT_EQ(centres.size(), 3u);

    SCalcLocationRecord truck;
    ASSERT_TRUE(train->GetLocation(16, truck));
    CQODefCalcCombination copy(*data, 1);
    record.Rewind();
    ASSERT_TRUE(copy.PlaceAtLocation(truck.location, CKr2DPoint(0.0, 0.0), 16, record));
    for (int32_t code : {16, 32, 48}) {
        SCalcLocationRecord a, b;
        ASSERT_TRUE(train->GetLocation(code, a));
        ASSERT_TRUE(copy.GetLocation(code, b));
        EXPECT_NEAR(a.location.x, b.location.x, 1e-9) << code;
        EXPECT_NEAR(a.location.y, b.location.y, 1e-9) << code;
        EXPECT_NEAR(ReduceToPi(a.location.heading - b.location.heading), 0.0, 1e-9) << code;
    }
}

TEST(CombinationCalculation, MovingBackwardsMirrorsTheRecordedSteeringOnly) {
    InitialiseLowerLayers();
    auto data = MakeRoadTrain(2);
    std::vector<CKrDiffAngle> angles{CKrDiffAngle(0.0), CKrDiffAngle(0.3), CKrDiffAngle(-0.2)};
    std::vector<CKr2DPoint> centres(3, GetStraightTurningCentre());
    SSteeringRecord record{&angles, &centres};
    const CKr2DLocation at(10.0, 5.0, 0.0);
    CQODefCalcCombination ahead(*data, 1), back(*data, 1);
    ASSERT_TRUE(ahead.MoveToLocation(true, at, record));
    record.Rewind();
    ASSERT_TRUE(back.MoveToLocation(false, at, record));
    EXPECT_DOUBLE_EQ(angles[1].value, 0.3);  // the record itself is left as it was
    for (int32_t code : {16, 32, 48}) {
        SCalcLocationRecord a, b;
        ASSERT_TRUE(ahead.GetLocation(code, a));
        ASSERT_TRUE(back.GetLocation(code, b));
        // Mirror images about the line through the location along its heading.
        EXPECT_NEAR(a.location.x, b.location.x, 1e-9) << code;
        EXPECT_NEAR(a.location.y - at.y, at.y - b.location.y, 1e-9) << code;
        EXPECT_NEAR(ReduceToPi(a.location.heading + b.location.heading), 0.0, 1e-9) << code;
    }
}

TEST(TrailerCalculation, SideViewPitchAboutThePivot) {
    InitialiseLowerLayers();
    struct SCase {
        const char* name;
        int mode;    // 3 asks for pitch
        bool towed;  // behind the test truck, whose hitch stands 1.0 high
        float pivotX;
        double heading;  // expected side-view heading of the side frame
    };
    const std::vector<SCase> cases = {
        {"pitch not asked for", 1, false, 1.0f, 0.0},
        {"alone: the stored pitch", 3, false, 1.0f, 0.1},
        {"towed: toward the hitch", 3, true, 1.0f, std::asin(-0.2 / 7.0)},
        {"towed, pivot at the coupling", 3, true, 8.0f, -kKrPi / 2.0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto trailer = MakeTrailer(8.0f);
        SQODefReferenceRecord& front = trailer->units.front().frontReference;
        front.pitchPivot = c.pivotX;
        front.z = 1.2f;
        front.pitch = 0.1f;
        CQODefAttrCombination set;
        set.m_flag = true;  // keeps the set as given
        set.SetMode(c.mode);
        auto data = std::make_shared<CQODefDataCombination>();
        if (c.towed) data->units.push_back({0, "truck", MakeTruck(), 0});
        data->units.push_back({0, "trailer", trailer, 0});
        CQODefCalcCombination train(*data, set);
        ASSERT_TRUE(train.IsBuilt());
        SCalcPoseState pose;
        ASSERT_TRUE(train.GetPoseState(c.towed ? 32 : 16, pose));
        if (c.mode != 3) {
            const CMatrix3D identity;
            for (int i = 0; i < 16; ++i) EXPECT_EQ(pose.second.Values()[i], identity.Values()[i]) << i;
            continue;
        }
        const CPoint3D pivot = pose.body.TransformPoint(CPoint3D(c.pivotX, 0.0, 1.2));
        EXPECT_NEAR(pose.second.GetOrigin().DistanceTo(pivot), 0.0, 1e-6);
        EXPECT_NEAR(SideViewHeading(pose.second), c.heading, 1e-6);
    }
}

TEST(TruckCalculation, MoveToLocationPutsTheSteeringPointThere) {
    auto data = MakeTruck(5.0f);
    const CKr2DLocation at(3.0, 4.0, 0.5);
    for (bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "forward" : "backward");
        std::vector<CKrDiffAngle> angles{CKrDiffAngle(0.2)};
        std::vector<CKr2DPoint> centres{CKr2DPoint(0.0, 12.0)};
        SSteeringRecord record{&angles, &centres};
        CQODefCalcTruck truck(*data, 0);
        ASSERT_TRUE(truck.MoveToLocation(forward, at, record));
        const CPoint3D steer = truck.GetBody().TransformPoint(CPoint3D(5.0, 0.0, 0.0));
        EXPECT_NEAR(steer.x, at.x, 1e-9);
        EXPECT_NEAR(steer.y, at.y, 1e-9);
        SCalcLocationRecord where;
        ASSERT_TRUE(truck.GetLocation(kUnitCodeAlone, where));
        EXPECT_NEAR(where.location.heading, forward ? 0.3 : 0.7, 1e-9);
        EXPECT_DOUBLE_EQ(where.turningCentre.y, forward ? 12.0 : -12.0);
    }
}

TEST(TruckCalculation, DrawingItemsCarryTheAttributePointIntoThePlan) {
    auto data = MakeTruck(5.0f);
    CQODefCalcTruck truck(*data, 1);
    struct SCase {
        int32_t id;
        bool found;
        double x, y;  // expected plan point with the truck at (10, 0) heading +y
    };
    for (const SCase& c :
         std::vector<SCase>{{326, true, 10.0, 5.0}, {302, true, 10.0, 0.0}, {999, false, 0, 0}}) {
        CQODefDwoUserData entry(c.id);
        SSweptPathRequest request;
        request.entry = &entry;
        request.location = CKr2DLocation(10.0, 0.0, kKrPi / 2.0);
        EXPECT_EQ(truck.BuildDrawingItem(request), c.found) << c.id;
        if (!c.found) {
            EXPECT_TRUE(request.points.empty());
            continue;
        }
        ASSERT_EQ(request.points.count(kSweptKeySingle), 1u);
        EXPECT_NEAR(request.points[kSweptKeySingle].x, c.x, 1e-9);
        EXPECT_NEAR(request.points[kSweptKeySingle].y, c.y, 1e-9);
    }
}

// A towed reference type whose point the unit lacks: the all-zero point stands in, so the coupling is placed
// at the unit's origin, turned round, as for every kind of unit.
TEST(VehicleCalculation, ACouplingOfAMissingTowedPointTurnsRoundAtTheOrigin) {
    auto truck = MakeTruck(5.0f);
    auto trailer = MakeTrailer();
    CQODefCalcTruck truckCalc(*truck, 0);
    CQODefCalcTrailer trailerCalc(*trailer, 0);
    // The trailer has a point of type 100 (its drawbar coupling); 62 is towed as well.
    const std::pair<CQODefCalcVehicle*, int32_t> types[] = {{&truckCalc, 100}, {&trailerCalc, 62}};
    for (const auto& [calc, type] : types) {
        calc->OwnDriveParameters().steeringReferenceType = type;
        ASSERT_EQ(calc->FindSteeringReferencePoint().type, 0) << type;
    }
    truckCalc.SetFrontWheelAngle(0.0);
    ASSERT_TRUE(trailerCalc.SetPose(0, CMatrix3D(), CPoint3D(), false, {}, {}, {}));
    for (const CQODefCalcVehicle* calc : {static_cast<const CQODefCalcVehicle*>(&truckCalc),
                                          static_cast<const CQODefCalcVehicle*>(&trailerCalc)}) {
        const CMatrix3D coupling = calc->GetPoseMatrix(2);
        EXPECT_NEAR(std::fabs(std::atan2(coupling.At(1, 0), coupling.At(0, 0))), kKrPi, 1e-9);
        EXPECT_NEAR(coupling.At(0, 3), 0.0, 1e-12);
        EXPECT_NEAR(coupling.At(1, 3), 0.0, 1e-12);
    }
}

// The side-view angle a matrix caches is minus its slope, so a trailer hung on a given coupling takes the
// slope as the negated angle. On a ramp steeper than 45 degrees the other sign would turn the search for the
// rear wheels ahead of the coupling.
TEST(TrailerSideView, ACouplingOnARampHangsTheTrailerDownhillBehindIt) {
    auto semi = MakeTrailer(6.0f);
    semi->units.front().frontReference.codeWord = 1;  // a kingpin
    semi->units.front().frontReference.z = 1.2f;
    // A dolly with its drawbar 4 m ahead of its turntable, and the body behind it.
    auto full = std::make_shared<CQODefDataTrailer>();
    SQODefTrailerUnit dolly;
    dolly.firstAxleGroups.groups.push_back(WheelGroup(0.0f));
    dolly.frontReference.x = 4.0f;
    dolly.frontReference.z = 0.8f;
    dolly.frontReference.pitchPivot = 0.0f;
    dolly.frontReference.codeWord = 2;
    SQODefTrailerUnit body;
    body.firstAxleGroups.groups.push_back(WheelGroup(-6.0f));
    full->units = {dolly, body};

    for (const double rise : {0.1, 1.7}) {
        const std::vector<SPathSegment> profile{
            SPathSegment(CKr2DPoint(-100.0, -100.0 * rise), CKr2DPoint(100.0, 100.0 * rise))};
        CRadiusSegmentsCalc path(&profile);
        for (const auto& [name, data, height] :
             {std::tuple{"semi-trailer on its kingpin", semi, 1.2}, std::tuple{"full trailer", full, 0.8}}) {
            SCOPED_TRACE(std::string(name) + ", rise " + std::to_string(rise));
            // The coupling stands square to the ramp, as the towing unit's pitched frame leaves it.
            const double slope = std::atan(rise);
            CMatrix3D coupling(10.0 - height * std::sin(slope), 0.0, 10.0 * rise + height * std::cos(slope));
            coupling.RotateY(-slope);
            CQODefCalcTrailer calc(*data, 0);
            SDrivePathRequest request;
            request.path = &path;
            request.placement = coupling;
            ASSERT_TRUE(calc.DrivePath(request));
            SCalcPoseState pose;
            ASSERT_TRUE(calc.GetPoseState(0, pose));
            const CPoint3D axle = pose.body.TransformPoint(CPoint3D(0.0, 0.0, 0.5));
            EXPECT_LT(axle.x, coupling.At(0, 3));
            EXPECT_NEAR(axle.z, rise * axle.x + 0.5 * std::sqrt(1.0 + rise * rise), 1e-6);
        }
    }
}

// A hostile trailer of 255 units of 255 wheel groups each: its groups are collected once for the calculation
// and not again at every step, so steering it step by step stays linear in the groups.
TEST(TrailerCalculation, ATrailerOfManyWheelGroupsSteersStepByStep) {
    auto trailer = std::make_shared<CQODefDataTrailer>();
    for (int i = 0; i < 255; ++i) {
        SQODefTrailerUnit unit;
        // Units after the first share one offset: distinct group positions keep every entry.
        for (int g = 0; g < 255; ++g)
            unit.firstAxleGroups.groups.push_back(WheelGroup(-0.001f * (255 * i + g)));
        unit.frontReference.x = 10.0f;
        unit.frontReference.codeWord = 2;
        unit.rearReference.x = -3.0f;
        unit.rearReference.codeWord = 1;
        trailer->units.push_back(unit);
    }
    CQODefCalcTrailer calc(*trailer, 0);
    for (int step = 0; step < 200; ++step) {
        const std::vector<CKrDiffAngle> angles(255, CKrDiffAngle(0.001 * step));
        ASSERT_TRUE(calc.SetPose(0, CMatrix3D(CKr2DLocation(0.5 * step, 0.0, 0.0)), CPoint3D(), false, angles,
                                 {}, {}));
    }
    ASSERT_EQ(calc.GetUnitPoses().size(), 255u);
    const SCalcMatrixSet& last = calc.GetUnitPoses().back();
    EXPECT_EQ(last.wheelSides.size(), 255u);
    EXPECT_NEAR(last.wheelSides.back().At(0, 3), -13.0 - 0.001f * (255 * 255 - 1), 1e-3);
    // Every unit turned 0.199 from the one ahead.
    EXPECT_NEAR(std::remainder(PlanHeading(last.body) - 254 * 0.199, 2 * kKrPi), 0.0, 1e-6);
}

// Objects or requests with numbers that are not finite: every pose operation answers false rather than a
// pose at infinity.
TEST(VehicleCalculation, NonFiniteNumbersFailThePoseOperations) {
    const double inf = INFINITY, nan = NAN;
    const std::vector<CKr2DPoint> line{CKr2DPoint(-100.0, 0.0), CKr2DPoint(100.0, 0.0)};
    const auto steer = [&line](CQODefCalcVehicle& calc, CKr2DLocation at, CKr2DPoint lookAhead) {
        SSteerRequest request;
        request.polyline = &line;
        request.location = at;
        request.lookAhead = lookAhead;
        return calc.SteerTowards(request);
    };
    const auto move = [](CQODefCalcVehicle& calc, CKr2DLocation at) {
        SSteeringRecord steering;
        return calc.MoveToLocation(true, at, steering);
    };
    const auto sane = [] { return MakeTruck(5.0f); };
    const auto infiniteWheelbase = [] {
        auto t = MakeTruck(5.0f);
        t->dimensions[0] = INFINITY;
        return t;
    };
    const auto wheelAtInfinity = [] {
        auto t = MakeTruck(5.0f);
        t->axleGroups[0].groups.front().x = INFINITY;
        return t;
    };
    struct {
        const char* name;
        std::shared_ptr<CQODefDataTruck> (*make)();
        bool (*op)(CQODefCalcVehicle&, decltype(steer)&, decltype(move)&);
        bool answer;
    } const truckCases[] = {
        {"sane truck steers", +sane,
         [](auto& c, auto& s, auto&) {
             return s(c, {0, 0, 0.1}, {5, 0});
         },
         true},
        {"sane truck moves", +sane,
         [](auto& c, auto&, auto& m) {
             return m(c, {1, 2, 0.3});
         },
         true},
        {"infinite wheelbase steers", +infiniteWheelbase,
         [](auto& c, auto& s, auto&) {
             return s(c, {0, 0, 0.1}, {5, 0});
         },
         false},
        {"infinite wheelbase moves", +infiniteWheelbase,
         [](auto& c, auto&, auto& m) {
             return m(c, {1, 2, 0.3});
         },
         false},
        {"wheel at infinity moves", +wheelAtInfinity,
         [](auto& c, auto&, auto& m) {
             return m(c, {1, 2, 0.3});
         },
         false},
        {"look-ahead at infinity", +sane,
         [](auto& c, auto& s, auto&) {
             return s(c, {0, 0, 0.1}, {INFINITY, 0});
         },
         false},
        {"location not a number", +sane,
         [](auto& c, auto&, auto& m) {
             return m(c, {NAN, 2, 0.3});
         },
         false},
    };
    for (const auto& c : truckCases) {
        const auto data = c.make();
        CQODefCalcTruck calc(*data, 0);
        EXPECT_EQ(c.op(calc, steer, move), c.answer) << c.name;
    }

    auto trailer = MakeTrailer();
    trailer->units.front().frontReference.x = static_cast<float>(inf);
    CQODefCalcTrailer trailerCalc(*trailer, 0);
    EXPECT_FALSE(steer(trailerCalc, {0, 0, 0.1}, {5, 0}));
    EXPECT_FALSE(
        trailerCalc.SetPose(0, CMatrix3D(CKr2DLocation(nan, 0.0, 0.0)), CPoint3D(), false, {}, {}, {}));
}
