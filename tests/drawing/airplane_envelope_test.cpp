#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "drawing/kinds/cad_airplane.h"
#include "tests/drawing/drawing_fixtures.h"

namespace {

constexpr double kCell = 0.1;
constexpr int kUnit = 0;

// One piece of a drive: a straight (radius 0) or a turn about a centre (radius positive to the left).
struct SPiece {
    double length;
    double radius;
};

// A turn of the drive, for the checks: its centre and the polar angles its poses pass through.
struct STurn {
    CKr2DPoint centre;
    double radius = 0.0;
    double fromAngle = 0.0, toAngle = 0.0;
};

struct SDrive {
    STrackSet tracks;
    std::vector<STurn> turns;
};

// Poses of the airplane frame's origin (on the main-gear centre line), `step` metres apart.
SDrive Drive(const std::vector<SPiece>& pieces, double step = 0.25) {
    SDrive drive;
    std::vector<STrackPose>& poses = drive.tracks.units[kUnit];
    double x = 0.0, y = 0.0, heading = 0.0;
    const auto add = [&](double radius) {
        STrackPose p;
        p.x = x, p.y = y, p.heading = heading;
        p.radius = radius == 0.0 ? kStraightTurningRadius : radius;
        poses.push_back(p);
    };
    add(0.0);
    for (const SPiece& piece : pieces) {
        const int n = static_cast<int>(std::ceil(piece.length / step));
        if (piece.radius == 0.0) {
            const double x0 = x, y0 = y;
            for (int k = 1; k <= n; ++k) {
                x = x0 + std::cos(heading) * piece.length * k / n;
                y = y0 + std::sin(heading) * piece.length * k / n;
                add(0.0);
            }
            continue;
        }
        const double r = piece.radius;
        STurn turn;
        turn.centre = CKr2DPoint(x - r * std::sin(heading), y + r * std::cos(heading));
        turn.radius = r;
        const double h0 = heading, sweep = piece.length / r;
        turn.fromAngle = std::atan2(y - turn.centre.y, x - turn.centre.x);
        turn.toAngle = turn.fromAngle + sweep;
        for (int k = 1; k <= n; ++k) {
            heading = h0 + sweep * k / n;
            x = turn.centre.x + r * std::sin(heading);
            y = turn.centre.y - r * std::cos(heading);
            add(r);
        }
        drive.turns.push_back(turn);
    }
    return drive;
}

// Every vertex and through point of the outline and its rings.
std::vector<CKr2DPoint> OutlinePoints(const CCadAreaWithAttr& area) {
    std::vector<CKr2DPoint> points;
    const auto collect = [&points](const CCadPolyLine& line) {
        CPoint3D through, point;
        for (unsigned i = 0; line.GetVertex3D(i, through, point); ++i) {
            points.emplace_back(point.x, point.y);
            points.emplace_back(through.x, through.y);
        }
    };
    collect(area.m_outline);
    for (const CCadPolyLine& ring : area.m_rings) collect(ring);
    return points;
}

// The steady-turn radius of a point of the airplane frame about the turn's centre, which lies at (0, R)
// in that frame.
double TurnRadius(const CKr2DPoint& p, double r) { return std::hypot(p.x, r - p.y); }

// The outline points well inside the turn each lie within one cell of one of the radii, and each radius
// is met by some point. `lead` is how far the traced point runs ahead of the frame's origin about the
// centre (radians): it enters and leaves the turn that much earlier.
void ExpectOnRadii(const std::vector<CKr2DPoint>& points, const STurn& turn, const std::vector<double>& radii,
                   double lead = 0.0) {
    const double margin = 0.35, shift = turn.radius > 0.0 ? lead : -lead;
    const double low = std::min(turn.fromAngle, turn.toAngle) + shift + margin;
    const double high = std::max(turn.fromAngle, turn.toAngle) + shift - margin;
    std::vector<int> met(radii.size(), 0);
    int inside = 0;
    for (const CKr2DPoint& p : points) {
        double angle = std::atan2(p.y - turn.centre.y, p.x - turn.centre.x);
        while (angle < low - M_PI) angle += 2.0 * M_PI;
        while (angle > high + M_PI) angle -= 2.0 * M_PI;
        if (angle < low || angle > high) continue;
        ++inside;
        const double distance = p.DistanceTo(turn.centre);
        double best = std::numeric_limits<double>::infinity();
        std::size_t nearest = 0;
        for (std::size_t k = 0; k < radii.size(); ++k)
            if (std::fabs(distance - radii[k]) < best) {
                best = std::fabs(distance - radii[k]);
                nearest = k;
            }
        EXPECT_LE(best, kCell) << "point (" << p.x << ", " << p.y << ") at " << distance;
        ++met[nearest];
    }
    EXPECT_GT(inside, 0);
    for (std::size_t k = 0; k < radii.size(); ++k) EXPECT_GT(met[k], 0) << "radius " << radii[k];
}

// The set-1 entry of the attribute (a shown and styled one when set 1 has none), named and at the test's
// resolution.
CQODefDwoUserData Entry(SPlane& plane, int32_t id, int32_t side) {
    CQODefDwoUserData entry = plane.Set().m_entries.Find(id);
    if (entry.m_id != id) {
        entry = CQODefDwoUserData(id);
        entry.m_displayState = 1;
        entry.m_group.m_style = CCadStyle(0xFF);
    }
    entry.m_label = "item";
    entry.m_items = {0};  // without the wing-tip zone, which the samples do not store
    entry.m_extraValue = static_cast<float>(kCell);
    entry.m_flag = side;
    return entry;
}

double Clearance(SPlane& plane, int32_t id) {
    SQODefTypedPoint code;
    code.type = static_cast<uint32_t>(id);
    return plane.calc->GetClearanceDistance(code);
}

const std::vector<std::vector<SPiece>>& Drives() {
    static const std::vector<std::vector<SPiece>> drives = {
        {{20.0, 0.0}, {40.0 * M_PI / 2, 40.0}, {20.0, 0.0}},                            // quarter turn
        {{20.0, 0.0}, {30.0 * M_PI, -30.0}, {20.0, 0.0}},                               // U-turn to the right
        {{10.0, 0.0}, {45.0 * M_PI / 2, 45.0}, {45.0 * M_PI / 2, -45.0}, {10.0, 0.0}},  // S-path
    };
    return drives;
}

// The band a point traces, on each side, runs on the steady-turn radii of the point and of the point moved
// out by its clearance. The main gear's two sides come from one call (side selector 4: two areas, marked 2
// and 3); the wing tip's, one side at a time (drawn by side, its attribute gives clearance areas instead).
TEST(AirplaneEnvelope, PointBandsFollowTheSteadyTurnRadiiOnEachSide) {
    enum EPoint { kMainGear, kWingTip };
    const struct {
        unsigned airplane;
        int32_t attribute;
        EPoint point;
    } cases[] = {{1001, 44, kMainGear}, {1002, 47, kWingTip}};
    for (const auto& c : cases) {
        SPlane plane(c.airplane);
        ASSERT_TRUE(plane.calc);
        CQODefCadAirplane cad(*plane.calc);
        const double d = Clearance(plane, c.attribute);
        ASSERT_GT(d, 0.0);
        const bool gear = c.point == kMainGear;
        const double x = gear ? plane.data->MainGearPosition() : plane.data->WingTipPosition();
        const double y = gear ? plane.data->HalfMainGearSpan() : plane.data->HalfWingspan();
        for (const std::vector<SPiece>& pieces : Drives()) {
            const SDrive drive = Drive(pieces);
            CAreaItemList areas;
            if (gear) {
                const CQODefDwoUserData entry = Entry(plane, c.attribute, 4);
                ASSERT_TRUE(cad.DrawSimulatedItem(drive.tracks, &entry, areas));
                ASSERT_EQ(areas.size(), 2u);
            } else {
                for (const int32_t side : {2, 3}) {
                    const CQODefDwoUserData entry = Entry(plane, c.attribute, side);
                    areas.push_back(std::make_shared<CCadAreaWithAttr>());
                    ASSERT_TRUE(
                        BuildTurningEnvelope(&entry, areas.back()->m_outline, drive.tracks, cad, nullptr));
                }
            }
            for (int k = 0; k < 2; ++k) {
                const double s = k == 0 ? 1.0 : -1.0;
                if (gear) {
                    EXPECT_EQ(areas[k]->m_value, k + 2);
                }
                for (const STurn& turn : drive.turns) {
                    SCOPED_TRACE(testing::Message() << "attribute " << c.attribute << " side " << k + 2
                                                    << " turn radius " << turn.radius);
                    ExpectOnRadii(OutlinePoints(*areas[k]), turn,
                                  {TurnRadius(CKr2DPoint(x, s * y), turn.radius),
                                   TurnRadius(CKr2DPoint(x, s * (y + d)), turn.radius)});
                }
            }
        }
    }
}

TEST(AirplaneEnvelope, NoseGearBandIsSteeredForTheTurningCentre) {
    SPlane plane(1003);
    ASSERT_TRUE(plane.calc);
    CQODefCadAirplane cad(*plane.calc);
    const CQODefDwoUserData entry = Entry(plane, 43, 4);
    const double d = Clearance(plane, 43);
    ASSERT_GT(d, 0.0);
    const double noseX = plane.data->NoseGearPosition(), lateral = plane.data->MainFloat(4);
    const SDrive drive = Drive(Drives()[0]);
    CAreaItemList areas;
    ASSERT_TRUE(cad.DrawSimulatedItem(drive.tracks, &entry, areas));
    ASSERT_EQ(areas.size(), 2u);
    const STurn& turn = drive.turns.front();
    // The gear's axle points at the centre: its ends lie nearer or farther by their lateral distance.
    const double gear = std::hypot(noseX, turn.radius), lead = std::atan2(noseX, turn.radius);
    ExpectOnRadii(OutlinePoints(*areas[0]), turn, {gear - lateral, gear - lateral - d}, lead);
    ExpectOnRadii(OutlinePoints(*areas[1]), turn, {gear + lateral, gear + lateral + d}, lead);
}

TEST(AirplaneEnvelope, UnusableResolutionsAreRefusedBeforeAnyCellSize) {
    SPlane plane(1001);
    ASSERT_TRUE(plane.calc);
    CQODefCadAirplane cad(*plane.calc);
    const SDrive drive = Drive(Drives()[0]);
    for (const int32_t id : {42, 44, 47}) {
        for (const float resolution : {0.0f, -0.1f, FLT_MAX, std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::quiet_NaN()}) {
            CQODefDwoUserData entry = Entry(plane, id, id == 42 ? 1 : 2);
            entry.m_extraValue = resolution;
            SEnvelopeShape shape;
            EXPECT_FALSE(cad.GetEnvelopeShape(kUnit, &entry, drive.tracks, shape)) << id << " " << resolution;
            EXPECT_EQ(shape.envelopeCellSize, 0.0);
        }
        SEnvelopeShape shape;
        CQODefDwoUserData entry = Entry(plane, id, id == 42 ? 1 : 2);
        EXPECT_TRUE(cad.GetEnvelopeShape(kUnit, &entry, drive.tracks, shape)) << id;
        // An empty item list asks for the wing-tip zone as well, which the sample lacks.
        entry.m_items.clear();
        EXPECT_EQ(cad.GetEnvelopeShape(kUnit, &entry, drive.tracks, shape), id != 42) << id;
    }
}

TEST(AirplaneEnvelope, WhatEachAttributeAnswersWithoutDrawing) {
    SPlane plane(1001);
    ASSERT_TRUE(plane.calc);
    CQODefCadAirplane cad(*plane.calc);
    const SDrive drive = Drive(Drives()[0]);
    const STrackSet none;
    CQODefDwoUserData unstyled = Entry(plane, 44, 4);
    unstyled.m_styles.erase(3);
    CQODefDwoUserData noEngineDistance = Entry(plane, 46, 4);
    noEngineDistance.m_value = FLT_MAX;
    struct SCase {
        CQODefDwoUserData entry;
        const STrackSet* tracks;
        bool answer;
    } const cases[] = {
        {Entry(plane, 45, 4), &drive.tracks, true},   // no envelope of its own
        {Entry(plane, 12, 1), &none, true},           // nothing to sweep
        {Entry(plane, 12, 1), &drive.tracks, false},  // the sample's contour has no near-end widths
        {Entry(plane, 46, 4), &none, true},
        {noEngineDistance, &none, false},
        {unstyled, &drive.tracks, true},              // no fill: not drawn
        {Entry(plane, 47, 4), &drive.tracks, false},  // the wing tip by side has its clearance areas
        {Entry(plane, 99, 4), &drive.tracks, false},
    };
    for (const SCase& c : cases) {
        CAreaItemList areas;
        EXPECT_EQ(cad.DrawSimulatedItem(*c.tracks, &c.entry, areas), c.answer) << c.entry.m_id;
        EXPECT_TRUE(areas.empty()) << c.entry.m_id;
    }
    // A drawing over a read-only calculation cannot ask for the clearance.
    const CQODefCadAirplane readOnly(static_cast<const CQODefCalcAirplane&>(*plane.calc));
    CAreaItemList areas;
    const CQODefDwoUserData gear = Entry(plane, 44, 4);
    EXPECT_FALSE(const_cast<CQODefCadAirplane&>(readOnly).DrawSimulatedItem(drive.tracks, &gear, areas));
}

TEST(AirplaneEnvelope, JetBlastContourIsSweptAsChordsClosedAtTheEngines) {
    auto data = SampleCopy(1001);
    ASSERT_TRUE(data);
    SQODefJetBlastContour contour;
    contour.header[0] = 2;  // setting 2, contour index 0
    contour.values1 = {-3.0f, 0.0f, 3.0f};
    contour.values2 = {-9.0f, 9.0f};
    contour.SetEnds(-20.0f, -60.0f);
    data->jetBlast.contours = {contour};
    data->drawingParts.parts[SQODefDrawingKey{20, 5}].elements.elements = {
        Line(-20.0f, 3.0f, -50.0f, 9.0f), Arc(-50.0f, 9.0f, -59.0f, 0.0f, -50.0f, -9.0f),
        Line(-50.0f, -9.0f, -20.0f, -3.0f)};
    SPlane plane(data);
    plane.Set().m_palette.m_number = 2;
    plane.Set().m_palette.m_selections.clear();
    CQODefCadAirplane cad(*plane.calc);
    CQODefDwoUserData entry = Entry(plane, 12, 1);
    entry.m_extraValue = 0.09f;
    SEnvelopeShape shape;
    ASSERT_TRUE(cad.GetEnvelopeShape(kUnit, &entry, STrackSet(), shape));
    EXPECT_GT(shape.body.GetCount(), 4u);
    for (const CCadEntity& e : shape.body.m_entities) EXPECT_EQ(e.GetKind(), kEntityLine);
    const CCadEntity& closing = shape.body.GetEntity(-1);
    EXPECT_EQ(closing.GetStartPoint().x, -20.0);
    EXPECT_EQ(closing.GetStartPoint().y, -3.0);
    EXPECT_EQ(closing.GetEndPoint().y, 3.0);
    ASSERT_EQ(shape.tracePoints.size(), 5u);
    EXPECT_EQ(shape.tracePoints[1].x, -20.0);
    EXPECT_EQ(shape.tracePoints[4].x, -60.0);
    EXPECT_EQ(shape.tracePoints[4].y, 9.0);
    EXPECT_EQ(shape.lakeCellSize, 1.5);
    EXPECT_EQ(shape.keepWholeOutline, 1);
    // Id 11 is contour index 1, which the airplane lacks.
    CQODefDwoUserData outer = Entry(plane, 11, 1);
    EXPECT_FALSE(cad.GetEnvelopeShape(kUnit, &outer, STrackSet(), shape));
}

TEST(AirplaneEnvelope, WholeOutlineIsGrownMirroredAndReachesBeyondItsEnds) {
    SPlane plane(1004);
    ASSERT_TRUE(plane.calc);
    CQODefCadAirplane cad(*plane.calc);
    const CQODefDwoUserData entry = Entry(plane, 48, 1);
    const double d = Clearance(plane, 48);
    ASSERT_GT(d, 0.0);
    SEnvelopeShape shape;
    ASSERT_TRUE(cad.GetEnvelopeShape(kUnit, &entry, STrackSet(), shape));
    CKr2DPoint min, max;
    ASSERT_TRUE(shape.body.GetExtents(min, max));
    EXPECT_NEAR(max.y, -min.y, 1e-6);
    EXPECT_NEAR(max.y, plane.data->HalfWingspan() + d, 0.05);
    // The references reach 2d + 2 beyond the grown outline's ends.
    EXPECT_NEAR(shape.endReference.x - shape.startReference.x, (max.x - min.x) + 2.0 * (2.0 * d + 2.0), 0.2);
    ASSERT_EQ(shape.tracePoints.size(), 2u);
    EXPECT_NEAR(shape.tracePoints[1].y, plane.data->HalfWingspan() + d, 1e-5);
    EXPECT_EQ(shape.keepWholeOutline, 1);
    EXPECT_EQ(shape.lakeCellSize, 1.0);
}

// The smallest distance from the turn's centre of the outline points well inside the turn.
double InnerRadius(const std::vector<CKr2DPoint>& points, const STurn& turn, double lead) {
    const double margin = 0.35;
    const double low = turn.fromAngle + lead + margin, high = turn.toAngle + lead - margin;
    double inner = std::numeric_limits<double>::infinity();
    for (const CKr2DPoint& p : points) {
        double angle = std::atan2(p.y - turn.centre.y, p.x - turn.centre.x);
        while (angle < low - M_PI) angle += 2.0 * M_PI;
        while (angle > high + M_PI) angle -= 2.0 * M_PI;
        if (angle >= low && angle <= high) inner = std::min(inner, p.DistanceTo(turn.centre));
    }
    return inner;
}

// Minimum turning radii published for the sample airplanes (metres; 0 where none was found), at the
// steering angle the figures are given for, as the notes of the sample's turning radii name them: nose
// gear R3 to the outside of its tyres, wing tip.
TEST(AirplaneEnvelope, TracedRadiiAtTheLargestSteeringAngleAgreeWithThePublishedFigures) {
    struct SPublished {
        unsigned id;
        double degrees, noseGear, wingTip;
    } const published[] = {
        {1002, 70.0, 0.0, 72.2 * 0.3048},
        {1003, 65.0, 0.0, 116.4 * 0.3048},
        {1004, 70.0, 27.6, 41.2},
    };
    for (const SPublished& figures : published) {
        SCOPED_TRACE(figures.id);
        SPlane plane(figures.id);
        ASSERT_TRUE(plane.calc);
        CQODefCadAirplane cad(*plane.calc);
        const CQODefDataAirplane& data = *plane.data;
        // A steady half turn to the left about the centre that the steering angle gives.
        const double r = data.SteeringWheelbase() / std::tan(figures.degrees * M_PI / 180.0);
        const SDrive drive = Drive({{r * M_PI, r}}, 0.1);
        const STurn& turn = drive.turns.front();
        // The outer side of the turn: its band's inner edge is the point's own path.
        if (figures.noseGear > 0.0) {
            const CQODefDwoUserData entry = Entry(plane, 43, 3);
            CAreaItemList areas;
            ASSERT_TRUE(cad.DrawSimulatedItem(drive.tracks, &entry, areas));
            ASSERT_EQ(areas.size(), 1u);
            const double traced =
                InnerRadius(OutlinePoints(*areas[0]), turn, std::atan2(data.NoseGearPosition(), r));
            EXPECT_NEAR(traced, figures.noseGear, 0.03 * figures.noseGear);
            RecordProperty("nose_gear_" + std::to_string(figures.id), std::to_string(traced));
        }
        const CQODefDwoUserData entry = Entry(plane, 47, 3);
        CCadAreaWithAttr area;
        ASSERT_TRUE(BuildTurningEnvelope(&entry, area.m_outline, drive.tracks, cad, nullptr));
        const double traced = InnerRadius(OutlinePoints(area), turn,
                                          std::atan2(data.WingTipPosition(), r + data.HalfWingspan()));
        EXPECT_NEAR(traced, figures.wingTip, 0.03 * figures.wingTip);
        RecordProperty("wing_tip_" + std::to_string(figures.id), std::to_string(traced));
    }
}

}  // namespace
