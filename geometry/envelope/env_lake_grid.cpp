#include "geometry/envelope/env_lake_grid.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "geometry/entities/block_descriptor.h"
#include "geometry/entities/cad_entity.h"

CEnvLakeGrid::CEnvLakeGrid(const std::vector<SEnvStageEntry>* entries,
                           const std::vector<SEnvEdgeList>* edgeLists, const CKr2DPoint& extentMin,
                           const CKr2DPoint& extentMax, double cellSize)
    : m_entries(entries), m_edgeLists(edgeLists), m_cellSize(cellSize), m_line(this), m_circle(this),
      m_ellipse(this), m_lakeLine(this), m_lakeCircle(this) {
    // Unmeasured extents (still at +-DBL_MAX), NaN and coordinates far beyond any site never reach the
    // integer conversion: such a grid has no frame and draws nothing.
    const double c = cellSize;
    const bool usable = std::isfinite(c) && c > 0.0 && IsCellRange(extentMin.x / c) &&
                        IsCellRange(extentMin.y / c) && IsCellRange(extentMax.x / c) &&
                        IsCellRange(extentMax.y / c) && extentMin.x <= extentMax.x &&
                        extentMin.y <= extentMax.y;
    if (!usable) {
        SetSize(0, 0);
        return;
    }
    const int64_t imin = int64_t(RoundHalfAway(extentMin.x / c));
    const int64_t jmin = int64_t(RoundHalfAway(extentMin.y / c));
    const int64_t imax = int64_t(RoundHalfAway(extentMax.x / c));
    const int64_t jmax = int64_t(RoundHalfAway(extentMax.y / c));
    const int64_t width = imax + 2 * kMargin - imin;
    const int64_t height = jmax + 2 * kMargin - jmin;
    if (width > int64_t(kMaxSide) || height > int64_t(kMaxSide) ||
        !SetSize(uint32_t(width), uint32_t(height))) {
        SetSize(0, 0);
        return;
    }
    m_originI = int32_t(kMargin - imin);
    m_originJ = int32_t(kMargin - jmin);
    m_hasFrame = true;
}

bool CEnvLakeGrid::CellOf(double x, double y, int32_t& i, int32_t& j) const {
    const double u = x / m_cellSize, v = y / m_cellSize;
    if (!m_hasFrame || !IsCellRange(u) || !IsCellRange(v)) return false;
    const int64_t ci = int64_t(RoundHalfAway(u)) + m_originI;
    const int64_t cj = int64_t(RoundHalfAway(v)) + m_originJ;
    if (ci < INT32_MIN || ci > INT32_MAX || cj < INT32_MIN || cj > INT32_MAX) return false;
    i = int32_t(ci);
    j = int32_t(cj);
    return true;
}

void CEnvLakeGrid::SetPose(const SEnvPose& pose) {
    m_poseX = pose.x;
    m_poseY = pose.y;
    m_poseHeading = pose.heading;
    m_sine = std::sin(pose.heading);
    m_cosine = std::cos(pose.heading);
}

void CEnvLakeGrid::PlaceBodyPoint(double x, double y, double& wx, double& wy) const {
    wx = x * m_cosine - y * m_sine + m_poseX;
    wy = x * m_sine + y * m_cosine + m_poseY;
}

CKr2DPoint CEnvLakeGrid::Placed(const CKr2DPoint& p) const {
    double x = 0.0, y = 0.0;
    PlaceBodyPoint(p.x, p.y, x, y);
    return CKr2DPoint(x, y);
}

CAEnvLine* CEnvLakeGrid::SetUpLine(double x0, double y0, double x1, double y1, bool lake) {
    int32_t i0 = 0, j0 = 0, i1 = 0, j1 = 0;
    if (!CellOf(x0, y0, i0, j0) || !CellOf(x1, y1, i1, j1)) return nullptr;
    CAEnvLine& line = lake ? m_lakeLine : m_line;
    line.SetEnds(i0, j0, i1, j1);
    return &line;
}

CAEnvCurve* CEnvLakeGrid::SetUpArc(const CKr2DPoint& s, const CKr2DPoint& e, const CKr2DPoint& m, bool lake) {
    if (!m_hasFrame) return nullptr;
    const double c = m_cellSize;
    const double sx = s.x / c, sy = s.y / c, ex = e.x / c, ey = e.y / c, mx = m.x / c, my = m.y / c;
    const double r2 = (sx - mx) * (sx - mx) + (sy - my) * (sy - my);
    // An arc whose centre lies beyond every cell number is straight to well within a cell over the grid.
    if (!IsCellRange(mx) || !IsCellRange(my) || !IsCellRange(sx) || !IsCellRange(sy) || !IsCellRange(ex) ||
        !IsCellRange(ey) || !(r2 < 0x1p60)) {
        return SetUpLine(s.x, s.y, e.x, e.y, lake);
    }
    const int64_t ci = int64_t(RoundHalfAway(mx)), cj = int64_t(RoundHalfAway(my));
    const int64_t centreI = ci + m_originI, centreJ = cj + m_originJ;
    const int64_t xs = int64_t(RoundHalfAway(sx)) - ci, ys = int64_t(RoundHalfAway(sy)) - cj;
    const int64_t xe = int64_t(RoundHalfAway(ex)) - ci, ye = int64_t(RoundHalfAway(ey)) - cj;
    for (int64_t v : {centreI, centreJ, xs, ys, xe, ye}) {
        if (v < INT32_MIN || v > INT32_MAX) return nullptr;
    }
    CAEnvCircle& circle = lake ? m_lakeCircle : m_circle;
    // Rounded, not truncated: a radius of exactly 5 cells must not lose a unit of r^2 to floating noise.
    circle.SetArc(int32_t(centreI), int32_t(centreJ), std::llround(r2), int32_t(xs), int32_t(ys), int32_t(xe),
                  int32_t(ye));
    return &circle;
}

CAEnvCurve* CEnvLakeGrid::SetUpThreePointArc(const SThreePointArc& points, bool lake) {
    CBlockDescriptorArc arc(points);
    if (!arc.IsValid()) return nullptr;
    arc.MakeCounterClockwise();  // leaves a full circle as it is
    return SetUpArc(Placed(arc.GetStart()), Placed(arc.GetEnd()), Placed(arc.GetCentre()), lake);
}

CAEnvEllipse* CEnvLakeGrid::SetUpEllipse(const CKr2DPoint& centre, double a, double b, double rotation,
                                         double t1, double t2) {
    int32_t ci = 0, cj = 0;
    if (!CellOf(centre.x, centre.y, ci, cj)) return nullptr;
    m_ellipse.centreX = ci;  // the centre snaps to a cell
    m_ellipse.centreY = cj;
    m_ellipse.a = a / m_cellSize;
    m_ellipse.b = b / m_cellSize;
    m_ellipse.rotation = rotation;
    if (!IsCellRange(m_ellipse.a) || !IsCellRange(m_ellipse.b) || !m_ellipse.SetArc(t1, t2)) return nullptr;
    return &m_ellipse;
}

void CEnvLakeGrid::DrawBodyLine(double x0, double y0, double x1, double y1, bool lake) {
    const CKr2DPoint from = Placed(CKr2DPoint(x0, y0)), to = Placed(CKr2DPoint(x1, y1));
    if (CAEnvLine* line = SetUpLine(from.x, from.y, to.x, to.y, lake)) Emit(*line);
}

void CEnvLakeGrid::DrawBodyArc(const CKr2DPoint& s, const CKr2DPoint& e, const CKr2DPoint& m, bool lake) {
    if (CAEnvCurve* curve = SetUpArc(Placed(s), Placed(e), Placed(m), lake)) Emit(*curve);
}

void CEnvLakeGrid::DrawThreePointArc(const SThreePointArc& points, bool lake) {
    CBlockDescriptorArc arc(points);
    if (arc.IsFullCircle()) {
        // Start on end: walked from start to end it would be a single cell.
        if (arc.IsValid()) DrawBodyCircle(arc.GetCentre(), arc.GetRadius(), lake);
        return;
    }
    if (CAEnvCurve* curve = SetUpThreePointArc(points, lake)) Emit(*curve);
}

namespace {

// The circle is drawn as two arcs; the first also gives its seed row.
CKr2DPoint CircleArcStart(const CKr2DPoint& centre, double radius, int arc) {
    return CKr2DPoint(centre.x + (arc == 0 ? radius : -radius), centre.y);
}
CKr2DPoint CircleArcEnd(const CKr2DPoint& centre, double radius, int arc) {
    return CKr2DPoint(centre.x, centre.y + (arc == 0 ? -radius : radius));
}

bool IsDrawnRadius(double radius) { return std::isfinite(radius) && radius > 0.0; }

}  // namespace

void CEnvLakeGrid::DrawBodyCircle(const CKr2DPoint& centre, double radius, bool lake) {
    if (!IsDrawnRadius(radius)) return;
    for (int arc : {0, 1})
        DrawBodyArc(CircleArcStart(centre, radius, arc), CircleArcEnd(centre, radius, arc), centre, lake);
}

void CEnvLakeGrid::DrawBodyEllipse(const CKr2DPoint& centre, double a, double b, double rotation, double t1,
                                   double t2) {
    if (CAEnvEllipse* ellipse = SetUpEllipse(Placed(centre), a, b, rotation + m_poseHeading, t1, t2)) {
        Emit(*ellipse);
    }
}

void CEnvLakeGrid::DrawTraceLine(double x, double y, const SEnvPose& from, const SEnvPose& to, bool lake) {
    const double c0 = std::cos(from.heading), s0 = std::sin(from.heading);
    const double c1 = std::cos(to.heading), s1 = std::sin(to.heading);
    DrawWorldLine(x * c0 - y * s0 + from.x, x * s0 + y * c0 + from.y, x * c1 - y * s1 + to.x,
                  x * s1 + y * c1 + to.y, lake);
}

bool CEnvLakeGrid::DrawWorldLine(double x0, double y0, double x1, double y1, bool lake) {
    CAEnvLine* line = SetUpLine(x0, y0, x1, y1, lake);
    if (!line) return false;
    Emit(*line);
    return std::llabs(int64_t(line->x1) - line->x0) > 1 || std::llabs(int64_t(line->y1) - line->y0) > 1;
}

int32_t CEnvLakeGrid::SeedRowOfLine(double x0, double y0, double x1, double y1) {
    const CKr2DPoint from = Placed(CKr2DPoint(x0, y0)), to = Placed(CKr2DPoint(x1, y1));
    const CAEnvLine* line = SetUpLine(from.x, from.y, to.x, to.y, false);
    return line ? line->GetSeedRow() : -1;
}

int32_t CEnvLakeGrid::SeedRowOfThreePointArc(const SThreePointArc& arc) {
    const CAEnvCurve* curve = SetUpThreePointArc(arc, false);
    return curve ? curve->GetSeedRow() : -1;
}

int32_t CEnvLakeGrid::SeedRowOfEllipse(const CKr2DPoint& centre, double a, double b, double rotation,
                                       double t1, double t2) {
    const CAEnvEllipse* ellipse = SetUpEllipse(Placed(centre), a, b, rotation + m_poseHeading, t1, t2);
    return ellipse ? ellipse->GetSeedRow() : -1;
}

int32_t CEnvLakeGrid::SeedRowOfCircle(const CKr2DPoint& centre, double radius) {
    if (!IsDrawnRadius(radius)) return -1;
    const CAEnvCurve* curve = SetUpArc(Placed(CircleArcStart(centre, radius, 0)),
                                       Placed(CircleArcEnd(centre, radius, 0)), Placed(centre), false);
    return curve ? curve->GetSeedRow() : -1;
}

void CEnvLakeGrid::DrawLineEntity(const CCadEntity& entity, bool lake) {
    const SCadLine& l = entity.m_geometry.line;
    DrawBodyLine(l.fromX, l.fromY, l.toX, l.toY, lake);
}

void CEnvLakeGrid::DrawArcEntity(const CCadEntity& entity, bool lake) {
    DrawThreePointArc(entity.m_geometry.arc, lake);
}

void CEnvLakeGrid::DrawEllipseEntity(const CCadEntity& entity) {
    const SCadEllipticArc& e = entity.m_geometry.ellipse;
    DrawBodyEllipse(CKr2DPoint(e.centreX, e.centreY), e.majorRadius, e.minorRadius, e.majorAngle,
                    e.startAngle, e.endAngle);
}

void CEnvLakeGrid::DrawCircleEntity(const CCadEntity& entity) {
    const SCadCircle& c = entity.m_geometry.circle;
    DrawBodyCircle(CKr2DPoint(c.centreX, c.centreY), c.radius);
}

// The lake stage draws lines and three-point arcs only; the envelope stage also elliptic arcs and circles.
int CEnvLakeGrid::DrawBodyEntities(const CBlockDescriptor& body, bool lake) {
    for (const CCadEntity& entity : body.m_entities) {
        switch (entity.GetKind()) {
        case kEntityLine:
            DrawLineEntity(entity, lake);
            break;
        case kEntityArc:
            DrawArcEntity(entity, lake);
            break;
        case kEntityEllipticArc:
            if (!lake) DrawEllipseEntity(entity);
            break;
        case kEntityCircle:
            if (!lake) DrawCircleEntity(entity);
            break;
        default:
            break;
        }
    }
    return int(body.m_entities.size());
}

int CEnvLakeGrid::DrawTracePaths(const SEnvStageEntry& entry, size_t k, bool lake) {
    if (!entry.poses || !entry.tracePoints || k + 1 >= entry.poses->size()) return 0;
    const std::vector<SEnvPose>& poses = *entry.poses;
    for (const auto& [x, y] : *entry.tracePoints) DrawTraceLine(x, y, poses[k], poses[k + 1], lake);
    return int(entry.tracePoints->size());
}

int32_t CEnvLakeGrid::SeedRowOfEntity(const CCadEntity& entity) {
    const CCadEntityGeometry& g = entity.m_geometry;
    switch (g.kind) {
    case kEntityLine:
        return SeedRowOfLine(g.line.fromX, g.line.fromY, g.line.toX, g.line.toY);
    case kEntityArc:
        return SeedRowOfThreePointArc(g.arc);
    case kEntityEllipticArc:
        return SeedRowOfEllipse(CKr2DPoint(g.ellipse.centreX, g.ellipse.centreY), g.ellipse.majorRadius,
                                g.ellipse.minorRadius, g.ellipse.majorAngle, g.ellipse.startAngle,
                                g.ellipse.endAngle);
    case kEntityCircle:
        return SeedRowOfCircle(CKr2DPoint(g.circle.centreX, g.circle.centreY), g.circle.radius);
    default:
        return -1;
    }
}

void ComputeSweptExtents(const std::vector<SEnvStageEntry>& entries,
                         const std::vector<SEnvEdgeList>& edgeLists, CKr2DPoint& min, CKr2DPoint& max) {
    min = CKr2DPoint(DBL_MAX, DBL_MAX);
    max = CKr2DPoint(-DBL_MAX, -DBL_MAX);
    auto widen = [&](double x, double y) {
        // A point that is not finite cannot widen a box; it would only poison it.
        if (std::isfinite(x) && std::isfinite(y)) CKr2DPoint(x, y).UpdateExtent(min, max);
    };
    for (const SEnvStageEntry& entry : entries) {
        if (!entry.poses) continue;
        CKr2DPoint bmin, bmax;
        const bool hasBody =
            entry.body && !entry.body->m_entities.empty() && entry.body->GetExtents(bmin, bmax);
        const double cornerX[4] = {bmin.x, bmax.x, bmin.x, bmax.x};
        const double cornerY[4] = {bmin.y, bmax.y, bmax.y, bmin.y};
        for (const SEnvPose& pose : *entry.poses) {
            const double c = std::cos(pose.heading), s = std::sin(pose.heading);
            auto place = [&](double x, double y) { widen(x * c - y * s + pose.x, x * s + y * c + pose.y); };
            if (hasBody) {
                for (int k = 0; k < 4; ++k) place(cornerX[k], cornerY[k]);
            }
            if (entry.tracePoints) {
                for (const auto& [x, y] : *entry.tracePoints) place(x, y);
            }
        }
    }
    for (const SEnvEdgeList& list : edgeLists) {
        for (const SEnvEdgeSegment& segment : list) {
            widen(segment.x0, segment.y0);
            widen(segment.x1, segment.y1);
        }
    }
}

CEnvEnvelopeGrid::CEnvEnvelopeGrid(const std::vector<SEnvStageEntry>* entries,
                                   const std::vector<SEnvEdgeList>* edgeLists, const CKr2DPoint& extentMin,
                                   const CKr2DPoint& extentMax, const std::vector<SEnvLakeRecord*>& lakes,
                                   double cellSize)
    : CEnvLakeGrid(entries, edgeLists, extentMin, extentMax, cellSize), m_lakes(lakes) {
    for (SEnvLakeRecord* lake : m_lakes) {
        if (!CellOf(lake->seed.x, lake->seed.y, lake->seedI, lake->seedJ)) lake->seedI = lake->seedJ = -1;
    }
}
