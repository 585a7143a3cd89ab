#include "drawing/base/unit_shapes.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "drawing/contours/contour_offset.h"
#include "geometry/entities/arc_descriptor.h"

namespace {

constexpr double kShortestLine = 0.001;
// No wheel of a real vehicle lies farther than this from the vehicle's origin (metres).
constexpr double kFarthestWheel = 1000.0;

bool WithinReach(const CKr2DPoint& p) {
    return std::fabs(p.x) <= kFarthestWheel && std::fabs(p.y) <= kFarthestWheel;  // false for NaN
}

double Direction(const CKr2DPoint& from, const CKr2DPoint& to) {
    return std::atan2(to.y - from.y, to.x - from.x);
}

// b - a brought into [-pi, pi].
double SignedDifference(double a, double b) {
    double t = std::remainder(b - a, 2.0 * kKrPi);
    return t;
}

CKr2DPoint Along(const CKr2DPoint& centre, const CKr2DPoint& p, double newRadius, double radius) {
    const double f = newRadius / radius;
    return CKr2DPoint(centre.x + (p.x - centre.x) * f, centre.y + (p.y - centre.y) * f);
}

struct SOffsetLine {
    CKr2DPoint start, end, corner;  // corner: the unmoved start
    double direction = 0.0;
};

// A fillet of radius d about the corner from the end of one offset line to the start of the next, when the
// outline turns left there; its middle becomes a reference point. A turn too slight for a three-point arc
// to tell from a whole circle is joined by its chord.
void AddFillet(CBlockDescriptor& block, std::vector<CKr2DPoint>& references, const SOffsetLine& previous,
               const SOffsetLine& next) {
    if (SignedDifference(next.direction, previous.direction) >= 0.0) return;  // previous minus this
    const CKr2DLocation start(previous.end.x, previous.end.y, previous.direction);
    AddArcOrChord(block, start, next.start, next.corner);
    references.push_back(CBlockDescriptorArc_S_E_C(start, next.start, next.corner).GetThroughPoint());
}

}  // namespace

bool PrepareUnitOutline(CBlockDescriptor& outline, std::vector<CKr2DPoint>& references, double d, double c) {
    const double tolerance = c / 2.0;
    CBlockDescriptor grown;
    if (tolerance < d) {
        // At most a line and a fillet per entity and the closing pair: entity records are large, and a
        // growing vector copies every one it holds each time it moves.
        grown.m_entities.reserve(2 * outline.GetCount() + 2);
        bool haveFirst = false, previousIsLine = false;
        SOffsetLine first, previous;
        const auto growLine = [&](const CKr2DPoint& s, const CKr2DPoint& t) {
            if (s.DistanceTo(t) < kShortestLine) return;
            SOffsetLine line;
            line.direction = Direction(s, t);
            const double ox = d * std::sin(line.direction), oy = -d * std::cos(line.direction);
            line.start = CKr2DPoint(s.x + ox, s.y + oy);
            line.end = CKr2DPoint(t.x + ox, t.y + oy);
            line.corner = s;
            if (previousIsLine) AddFillet(grown, references, previous, line);
            grown.AddLine(line.start, line.end);
            if (!haveFirst) first = line;
            haveFirst = true;
            previous = line;
            previousIsLine = true;
        };
        for (size_t i = 0; i < outline.GetCount(); ++i) {
            const CCadEntity& e = outline.GetEntity(static_cast<int>(i));
            if (e.GetKind() == kEntityLine) {
                growLine(e.GetStartPoint(), e.GetEndPoint());
            } else if (e.GetKind() == kEntityArc) {
                const CBlockDescriptorArc arc(e.m_geometry.arc);
                const double r = arc.IsValid() ? arc.GetRadius() : 0.0;
                if (!(r > 0.0 && std::isfinite(r))) {
                    // Stored points in a row, or all in one, have no centre to grow about: drawn, they are
                    // the straight run from start to end, and so they grow.
                    growLine(arc.GetStart(), arc.GetEnd());
                    continue;
                }
                const CKr2DPoint& centre = arc.GetCentre();
                const double newRadius = arc.IsCounterClockwise() ? r + d : r - d;
                if (!(newRadius > 0.0)) continue;  // a clockwise arc no larger than the clearance vanishes
                grown.AddArc(Along(centre, arc.GetStart(), newRadius, r),
                             Along(centre, arc.GetThroughPoint(), newRadius, r),
                             Along(centre, arc.GetEnd(), newRadius, r));
                previousIsLine = false;
            } else if (e.GetKind() == kEntityCircle) {
                references.emplace_back(e.m_geometry.circle.centreX, e.m_geometry.circle.centreY);
            }
        }
        if (haveFirst && previousIsLine) AddFillet(grown, references, previous, first);
    } else {
        for (size_t i = 0; i < outline.GetCount(); ++i) {
            const CCadEntity& e = outline.GetEntity(static_cast<int>(i));
            if (e.GetKind() == kEntityCircle) {
                references.emplace_back(e.m_geometry.circle.centreX, e.m_geometry.circle.centreY);
            } else if (i > 0 && e.GetKind() == kEntityLine &&
                       outline.GetEntity(static_cast<int>(i) - 1).GetKind() == kEntityLine) {
                const CCadEntity& p = outline.GetEntity(static_cast<int>(i) - 1);
                const double turn = SignedDifference(Direction(e.GetStartPoint(), e.GetEndPoint()),
                                                     Direction(p.GetStartPoint(), p.GetEndPoint()));
                if (turn < -0.45 * kKrPi) references.push_back(e.GetStartPoint());
            }
        }
        grown = outline;
        grown.RemoveEntitiesOfType(kEntityCircle);
    }
    outline.Clear();
    if (grown.GetCount() == 0) return true;
    grown.AddClosingLine();
    outline.m_entities.reserve(grown.GetCount());
    grown.CopyAsLinesTo(outline, tolerance);
    return true;
}

void AddWheelExtentToShape(const CQODefWheelGroupList& groups, SEnvelopeShape& shape, double margin) {
    CKr2DPoint min, max;
    if (!GetWheelGroupsExtent(groups, min, max)) return;
    if (margin > 0.0) {
        min.y -= margin;
        max.y += margin;
    }
    shape.body.AddRectangle(CKr2DPoint(min.x, max.y), CKr2DPoint(max.x, min.y));
    for (const CKr2DPoint& p : {CKr2DPoint(min.x, min.y), CKr2DPoint(max.x, max.y), CKr2DPoint(min.x, max.y),
                                CKr2DPoint(max.x, min.y)})
        shape.tracePoints.push_back(p);
}

void AddWheelGroupShapes(const CQODefWheelGroupList& groups, SEnvelopeShape& shape, double m) {
    std::map<long long, std::vector<double>> axleLines;  // x in whole millimetres -> group centres y
    CBlockDescriptor& body = shape.body;
    for (const CQODefGadgetDataWheel& group : groups.groups) {
        CKr2DPoint min, max;
        if (!group.GetExtent(min, max, true)) continue;
        // Damaged tyre data (a position that is not a number, or near the float maximum) gives no shape: its
        // centre would not even make an axle key.
        if (!WithinReach(min) || !WithinReach(max)) continue;
        const double cx = (min.x + max.x) / 2.0, cy = (min.y + max.y) / 2.0, a = (max.y - min.y) / 2.0;
        body.AddArc(CKr2DPoint(cx - a, cy + m), CKr2DPoint(cx, cy + a + m), CKr2DPoint(cx + a, cy + m));
        if (m > 0.0) body.AddLine(CKr2DPoint(cx - a, cy - m), CKr2DPoint(cx - a, cy + m));
        body.AddArc(CKr2DPoint(cx + a, cy - m), CKr2DPoint(cx, cy - a - m), CKr2DPoint(cx - a, cy - m));
        if (m > 0.0) body.AddLine(CKr2DPoint(cx + a, cy + m), CKr2DPoint(cx + a, cy - m));
        const double t = cy > 0.0 ? 0.375 * kKrPi : 1.375 * kKrPi;
        for (double angle : {t, t + kKrPi / 8.0, t + kKrPi / 4.0})
            shape.tracePoints.emplace_back(cx + a * std::cos(angle), cy + a * std::sin(angle));
        axleLines[static_cast<long long>(std::trunc(cx * 1000.0))].push_back(cy);
    }
    for (auto& [key, ys] : axleLines) {
        if (ys.size() < 2) continue;
        std::sort(ys.begin(), ys.end());
        // The key counts millimetres: a bar 4 cm wide along the axle line.
        const double x = static_cast<double>(key) / 1000.0;
        body.AddRectangle(CKr2DPoint(x - 0.02, ys.front()), CKr2DPoint(x + 0.02, ys.back()));
    }
}
