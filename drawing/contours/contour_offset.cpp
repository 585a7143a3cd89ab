#include "drawing/contours/contour_offset.h"

#include <cmath>

#include "geometry/entities/arc_descriptor.h"
#include "geometry/values/angles.h"

namespace {

constexpr double kJoinGap = 0.0001;
// A line shorter than this has no direction of its own: its offset would stand on an arbitrary side of the
// chain and the next join would start there. It is passed over; the gap it leaves is below any cell.
constexpr double kShortestLine = 0.001;
constexpr double kTwoPi = 2.0 * kKrPi;

CKr2DPoint Turned(double x, double y, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return CKr2DPoint(x * c - y * s, x * s + y * c);
}

CKr2DPoint Plus(const CKr2DPoint& a, const CKr2DPoint& b) { return CKr2DPoint(a.x + b.x, a.y + b.y); }

double Direction(const CKr2DPoint& from, const CKr2DPoint& to) {
    double a = std::atan2(to.y - from.y, to.x - from.x);
    return a < 0.0 ? a + kTwoPi : a;
}

// The counter-clockwise turn from one direction to another, in [0, 2pi).
double CounterClockwiseTurn(double from, double to) {
    double t = std::fmod(to - from, kTwoPi);
    return t < 0.0 ? t + kTwoPi : t;
}

// The signed turn in [-pi, pi].
double SignedTurn(double from, double to) {
    const double t = CounterClockwiseTurn(from, to);
    return t > kKrPi ? t - kTwoPi : t;
}

bool IsChainEntity(const CCadEntity& e) {
    if (e.GetKind() == kEntityArc) return true;
    return e.GetKind() == kEntityLine && e.GetStartPoint().DistanceTo(e.GetEndPoint()) >= kShortestLine;
}

}  // namespace

void AddArcOrChord(CBlockDescriptor& block, const CKr2DLocation& start, const CKr2DPoint& end,
                   const CKr2DPoint& centre) {
    const CKr2DPoint from = start.GetPoint();
    if (std::fabs(from.x - end.x) >= 0.001 || std::fabs(from.y - end.y) >= 0.001)
        block.AddArcByCentre(start, end, centre);
    else if (from.DistanceTo(end) > 0.0) block.AddLine(from, end);
}

bool OffsetChain(const CBlockDescriptor& source, bool withoutCaps, CBlockDescriptor& destination, double d) {
    destination.Clear();
    const bool caps = !withoutCaps;
    const CCadStyle unset;
    const std::string layer;
    // The chain runs from its first line or arc to its last; circles, texts and the like add nothing.
    int firstChain = -1, lastChain = -1;
    for (int i = 0; i < static_cast<int>(source.GetCount()); ++i)
        if (IsChainEntity(source.GetEntity(i))) {
            if (firstChain < 0) firstChain = i;
            lastChain = i;
        }
    if (firstChain < 0) return true;

    const CCadEntity& first = source.GetEntity(firstChain);
    const CKr2DPoint S = first.GetStartPoint(), E = first.GetEndPoint();
    CKr2DPoint P;
    double direction = 0.0;
    CKr2DPoint previousEnd = S;
    bool afterLine = true;
    int next = firstChain + 1;
    if (first.GetKind() == kEntityArc) {
        // A leading arc grows concentrically like any other: the offset of its chord would cut into the
        // clearance by the arc's rise. With caps the cap joins it from the centre line, as a join would.
        P = CKr2DPoint(S.x + d, S.y);
        direction = kKrPi / 2.0;
        afterLine = false;
        next = firstChain;
    } else {
        const double a = Direction(S, E);
        const CKr2DPoint W = Turned(0.0, -d, a);
        if (caps) AddArcOrChord(destination, CKr2DLocation(S.x + d, S.y, kKrPi / 2.0), Plus(S, W), S);
        destination.AddLine(Plus(S, W), Plus(E, W), unset, layer, -1);
        P = Plus(E, W);
        direction = a;
        previousEnd = E;
    }

    for (int i = next; i < static_cast<int>(source.GetCount()); ++i) {
        const CCadEntity& e = source.GetEntity(i);
        if (!IsChainEntity(e)) continue;
        const bool last = caps && i == lastChain;
        if (e.GetKind() == kEntityLine) {
            const CKr2DPoint L0 = e.GetStartPoint(), L1 = e.GetEndPoint();
            const double b = Direction(L0, L1);
            const CKr2DPoint w = Turned(0.0, -d, b);
            const CKr2DPoint Q0 = Plus(L0, w);
            CKr2DPoint Q1 = Plus(L1, w);
            // The last line of a capped chain ends where its offset meets the horizontal through its end;
            // an offset running parallel to that horizontal never meets it and keeps its own end.
            const double c = std::cos(b + kKrPi / 2.0);
            if (last && w.y <= 0.0 && std::fabs(c) > 1e-12) Q1 = CKr2DPoint(L1.x - d / c, L1.y);
            const double ccw = CounterClockwiseTurn(direction, b);
            bool join = false;
            // A line going straight on meets the previous offset where it ended: no join.
            if (afterLine)
                join = SignedTurn(direction, b) >= 0.0 && ccw < kKrPi && P.DistanceTo(Q0) > kJoinGap;
            else join = P.DistanceTo(Q0) > kJoinGap && ccw < kKrPi;
            if (join) AddArcOrChord(destination, CKr2DLocation(P.x, P.y, direction), Q0, L0);
            destination.AddLine(Q0, Q1, unset, layer, -1);
            if (last && L1.y < Q1.y)
                AddArcOrChord(destination, CKr2DLocation(Q1.x, Q1.y, b), CKr2DPoint(L1.x - d, L1.y), L1);
            P = Q1;
            direction = b;
            previousEnd = L1;
            afterLine = true;
        } else {
            CBlockDescriptorArc arc(e.m_geometry.arc);
            if (!arc.IsCounterClockwise() && !arc.IsFullCircle()) arc.Reverse();
            const CKr2DPoint start = arc.GetStart(), end = arc.GetEnd();
            if (end.DistanceTo(previousEnd) < start.DistanceTo(previousEnd)) {
                // Run through clockwise: only its chord counts.
                const double c = Direction(end, start);
                const CKr2DPoint w = Turned(d, 0.0, c - kKrPi / 2.0);
                destination.AddLine(Plus(end, w), Plus(start, w), unset, layer, -1);
                P = Plus(start, w);
                direction = c;
                previousEnd = start;
                afterLine = true;
                continue;
            }
            const double startAngle = arc.GetStartAngle().value, endAngle = arc.GetEndAngle().value;
            const CKr2DPoint Q0 = Plus(start, Turned(d, 0.0, startAngle));
            const double heading = startAngle + kKrPi / 2.0;
            const bool joined = i > firstChain || caps;
            if (joined && P.DistanceTo(Q0) > kJoinGap && CounterClockwiseTurn(direction, heading) < kKrPi)
                AddArcOrChord(destination, CKr2DLocation(P.x, P.y, direction), Q0, start);
            const CKr2DPoint Q1 = Plus(end, Turned(d, 0.0, endAngle));
            destination.AddArcByCentre(CKr2DLocation(Q0.x, Q0.y, heading), Q1, arc.GetCentre(), unset, layer);
            P = Q1;
            direction = endAngle + kKrPi / 2.0;
            previousEnd = end;
            afterLine = false;
        }
    }
    return true;
}
