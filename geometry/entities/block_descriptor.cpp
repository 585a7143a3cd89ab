/*
 * Implements the block of drawing entities. Every adder builds one geometry of a single kind and
 * ends in Append, which stamps the block's drawing-flags word on the new entity before storing it.
 * The pen, made of the position, style, layer and draw order fields, lets successive LineTo calls
 * chain lines end to end; DrawWalk and CopyAsLinesTo use it to turn sampled curves into runs of
 * lines. Whole-block methods rewrite each entity in place, and AppendBlock merges blocks by
 * walking the source with its cursor. The measuring methods start from DBL_MAX sentinels and widen
 * them entity by entity, using each arc's centre and radius to catch the points where it crosses
 * an axis direction.
 */
#include "geometry/entities/block_descriptor.h"

#include <cassert>
#include <cfloat>
#include <cmath>
#include <utility>

#include "geometry/entities/arc_descriptor.h"
#include "geometry/entities/arc_samplers.h"
#include "geometry/entities/polyline_arcs.h"

namespace {

// A full circle covers every direction; otherwise the counter-clockwise range from one angle to the other.
bool ArcCovers(const CBlockDescriptorArc& arc, double angle) {
    return arc.IsFullCircle() ||
           CKrAngle(angle).IsBetween(arc.GetStartAngle().value, arc.GetEndAngle().value);
}

// Draws a walk of points into the target as one run of lines from its first point.
template <typename Walk>
void DrawWalk(CBlockDescriptor& target, Walk& walk) {
    CKr2DPoint p;
    walk.GetFirstPoint(p);
    // MoveTo is called with its defaults, so every line of the walk gets the default style, an
    // empty layer name and draw order -1, whatever the pen held before.
    target.MoveTo(p);
    while (walk.GetNextPoint(p)) target.LineTo(p);
}

}  // namespace

CBlockDescriptor::CBlockDescriptor(size_t initialCapacity) : m_key(0u, 0, 0) {
    // After construction the key's kind is 0 and its text is empty, so a new block has no name;
    // AddBlockReference copies exactly that text as the reference name.
    m_key.m_kind = 0;
    m_key.m_text.clear();
    m_entities.reserve(initialCapacity);
}

// ---------------------------------------------------------------- adders

CCadEntity& CBlockDescriptor::Append(CCadEntity entity) {
    // A zero flags word leaves the entity's own flags as they came; any other value replaces them.
    if (m_drawingFlags != 0) entity.m_drawingFlags = m_drawingFlags;
    m_entities.push_back(std::move(entity));
    return m_entities.back();
}

CCadEntity& CBlockDescriptor::AddGeometry(const CCadEntityGeometry& geometry, const CCadStyle& style,
                                          const std::string& layerName) {
    return Append(CCadEntity(geometry, style, layerName));
}

void CBlockDescriptor::AddLine(const CKr2DPoint& from, const CKr2DPoint& to, const CCadStyle& style,
                               const std::string& layerName, int32_t drawOrder) {
    CCadEntityGeometry g;
    g.kind = kEntityLine;
    // The default of -1 is also what the pen and AddArea pass when no order is chosen.
    g.drawOrder = drawOrder;
    g.line = {from.x, from.y, to.x, to.y};
    AddGeometry(g, style, layerName);
}

void CBlockDescriptor::AddLineXY(double x1, double y1, double x2, double y2, const CCadStyle& style,
                                 const std::string& layerName) {
    AddLine(CKr2DPoint(x1, y1), CKr2DPoint(x2, y2), style, layerName);
}

void CBlockDescriptor::AddArc(const CKr2DPoint& start, const CKr2DPoint& through, const CKr2DPoint& end,
                              const CCadStyle& style, const std::string& layerName) {
    CCadEntityGeometry g;
    g.kind = kEntityArc;
    g.arc = {start.x, start.y, through.x, through.y, end.x, end.y};
    AddGeometry(g, style, layerName);
}

void CBlockDescriptor::AddArcByCentre(const CKr2DLocation& start, const CKr2DPoint& end,
                                      const CKr2DPoint& centre, const CCadStyle& style,
                                      const std::string& layerName) {
    // Only a three-point arc is stored: the helper derives the through point from the start, the
    // start's heading, the end and the centre, and the centre itself is not kept.
    const CKr2DPoint through = CBlockDescriptorArc_S_E_C(start, end, centre).GetThroughPoint();
    AddArc(start.GetPoint(), through, end, style, layerName);
}

void CBlockDescriptor::AddCircle(const CKr2DPoint& centre, double radius, const CCadStyle& style,
                                 const std::string& layerName) {
    CCadEntityGeometry g;
    g.kind = kEntityCircle;
    g.circle = {centre.x, centre.y, radius};
    AddGeometry(g, style, layerName);
}

void CBlockDescriptor::AddEllipticArc(const CKr2DPoint& centre, double majorRadius, double minorRadius,
                                      double majorAngle, double startAngle, double endAngle,
                                      const CCadStyle& style, const std::string& layerName) {
    // Only a too-large end is clamped, e.g. start 0 and end 7 exceed 2pi and the end becomes about
    // 6.2822; an end before the start is stored as given.
    if (endAngle - startAngle > kKr2Pi) endAngle = startAngle + kKr2Pi - 0.001;
    CCadEntityGeometry g;
    g.kind = kEntityEllipticArc;
    g.ellipse = {centre.x, centre.y, majorRadius, minorRadius, majorAngle, startAngle, endAngle};
    AddGeometry(g, style, layerName);
}

void CBlockDescriptor::AddTextWithCode(const CKr2DPoint& anchor, const std::string& text, double width,
                                       double height, double rotation, const CCadStyle& style,
                                       const std::string& layerName) {
    CCadEntityGeometry g;
    g.kind = kEntityText;
    // The width slot holds either a real width or one of the kTextCentred, kTextEndsAtAnchor and
    // kTextStartsAtAnchor codes, which is how AddText, AddTextRight and AddTextLeft choose the
    // alignment.
    g.text = {anchor.x, anchor.y, width, height, rotation, text};
    AddGeometry(g, style, layerName);
}

void CBlockDescriptor::AddText(const CKr2DPoint& anchor, const std::string& text, double height,
                               double rotation, const CCadStyle& style, const std::string& layerName) {
    AddTextWithCode(anchor, text, kTextCentred, height, rotation, style, layerName);
}

void CBlockDescriptor::AddTextRight(const CKr2DPoint& anchor, const std::string& text, double height,
                                    double rotation, const CCadStyle& style, const std::string& layerName) {
    AddTextWithCode(anchor, text, kTextEndsAtAnchor, height, rotation, style, layerName);
}

void CBlockDescriptor::AddTextLeft(const CKr2DPoint& anchor, const std::string& text, double height,
                                   double rotation, const CCadStyle& style, const std::string& layerName) {
    AddTextWithCode(anchor, text, kTextStartsAtAnchor, height, rotation, style, layerName);
}

void CBlockDescriptor::AddTextWithWidth(const CKr2DPoint& anchor, const std::string& text, double width,
                                        double height, double rotation, const CCadStyle& style,
                                        const std::string& layerName) {
    AddTextWithCode(anchor, text, width, height, rotation, style, layerName);
}

void CBlockDescriptor::AddBlockReference(const CBlockDescriptor& referenced, const CMatrix3D& transform,
                                         const CCadStyle& style, const std::string& layerName) {
    CCadEntityGeometry g;
    g.kind = kEntityBlockReference;
    // Only the referenced block's name is stored; its entities are not copied into this block.
    g.reference.name = referenced.m_key.m_text;
    g.reference.transform = transform;
    AddGeometry(g, style, layerName);
}

void CBlockDescriptor::AddBlockReferenceAt(const CBlockDescriptor& referenced, const CKr2DLocation& location,
                                           double scale, const CCadStyle& style,
                                           const std::string& layerName) {
    CMatrix3D transform;
    transform.Scale(scale, scale, scale, CPoint3D(0.0, 0.0, 0.0));
    transform.Translate(location.x, location.y, 0.0);
    transform.RotateZ(location.heading);
    AddBlockReference(referenced, transform, style, layerName);
}

void CBlockDescriptor::AddRectangle(const CKr2DPoint& corner1, const CKr2DPoint& corner2,
                                    const CCadStyle& style, const std::string& layerName) {
    const double x1 = corner1.x, y1 = corner1.y, x2 = corner2.x, y2 = corner2.y;
    // Four separate lines go round the corners in turn, each starting where the previous one
    // ended; e.g. corners (0,0) and (2,1) give (0,0)-(0,1), (0,1)-(2,1), (2,1)-(2,0), (2,0)-(0,0).
    AddLineXY(x1, y1, x1, y2, style, layerName);
    AddLineXY(x1, y2, x2, y2, style, layerName);
    AddLineXY(x2, y2, x2, y1, style, layerName);
    AddLineXY(x2, y1, x1, y1, style, layerName);
}

CCadPolyLine& CBlockDescriptor::AddPolyline(int16_t code, const std::string& text, double value,
                                            const CCadStyle& style, const std::string& layerName) {
    CCadEntityGeometry g;
    g.kind = kEntityPolyline;
    g.annotationCode = code;
    g.annotationValue = value;
    g.annotationText = text;
    // The answered polyline belongs to the new entity and starts without vertices; the annotation
    // code, value and text ride in its geometry.
    return AddGeometry(g, style, layerName).m_polyline;
}

CCadPolyLine& CBlockDescriptor::AddArea(const CCadStyle& fillStyle, const std::string& layerName,
                                        int32_t drawOrder) {
    CCadEntityGeometry g;
    g.kind = kEntityArea;
    g.drawOrder = drawOrder;
    // The area's pen is the default style; the given style becomes its fill only.
    CCadEntity area(g, CCadStyle(), layerName);
    area.m_fillStyle = fillStyle;
    return Append(std::move(area)).m_area.m_outline;
}

CCadEntity& CBlockDescriptor::AddEntityFromGeometry(const CCadEntityGeometry& geometry,
                                                    const CCadStyle& style, const std::string& layerName) {
    return AddGeometry(geometry, style, layerName);
}

CCadEntity& CBlockDescriptor::AddEntity(const CCadEntity& entity) { return Append(entity); }

void CBlockDescriptor::AddClosingLine() {
    // An empty block is left unchanged instead of reaching front() and back() on an empty vector.
    if (m_entities.empty()) return;
    // The closing line takes AddLine's defaults: default style, empty layer and draw order -1.
    AddLine(m_entities.back().GetEndPoint(), m_entities.front().GetStartPoint());
}

// ---------------------------------------------------------------- pen

void CBlockDescriptor::MoveTo(const CKr2DPoint& point, const CCadStyle& style, const std::string& layerName) {
    m_penPosition = point;
    m_penStyle = style;
    m_penLayerName = layerName;
    // The draw order returns to -1 on each MoveTo, so a value written into m_penDrawOrder lasts
    // only until the next MoveTo.
    m_penDrawOrder = -1;
}

void CBlockDescriptor::MoveToXY(double x, double y, const CCadStyle& style, const std::string& layerName) {
    MoveTo(CKr2DPoint(x, y), style, layerName);
}

void CBlockDescriptor::LineTo(const CKr2DPoint& point) {
    AddLine(m_penPosition, point, m_penStyle, m_penLayerName, m_penDrawOrder);
    // The pen advances to the new point, so the next LineTo starts where this line ended.
    m_penPosition = point;
}

void CBlockDescriptor::LineToXY(double x, double y) { LineTo(CKr2DPoint(x, y)); }

// ---------------------------------------------------------------- access

CCadEntity& CBlockDescriptor::GetEntity(int index) {
    assert(!m_entities.empty() && index >= -1 && index < static_cast<int>(m_entities.size()));
    // Index -1 picks the last entity, e.g. with three entities -1 and 2 answer the same one.
    return index == -1 ? m_entities.back() : m_entities[static_cast<size_t>(index)];
}

const CCadEntity& CBlockDescriptor::GetEntity(int index) const {
    // The const overload reuses the non-const one, which only reads the vector.
    return const_cast<CBlockDescriptor*>(this)->GetEntity(index);
}

int CBlockDescriptor::ResetCursor() {
    m_cursor = 0;
    // Answering the count lets a caller loop exactly that many GetNextEntity calls, as AppendBlock
    // does.
    return static_cast<int>(m_entities.size());
}

CCadEntity* CBlockDescriptor::GetNextEntity() {
    // A negative cursor, or one past the end, answers null rather than indexing.
    if (m_cursor < 0 || static_cast<size_t>(m_cursor) >= m_entities.size()) return nullptr;
    // Post-increment: the current entity is answered and the cursor moves on to the next.
    return &m_entities[static_cast<size_t>(m_cursor++)];
}

// ---------------------------------------------------------------- whole-block changes

void CBlockDescriptor::SetKey(const CCadBlockKey& key) {
    m_key = key;
    m_drawingFlags = 0;
}

void CBlockDescriptor::Clear() {
    m_entities.clear();
    m_drawingFlags = 0;
}

void CBlockDescriptor::ResetWithKey(const CCadBlockKey& key) {
    m_key = key;
    // Unlike SetKey and Clear, the drawing-flags word is kept here, so later adders still stamp
    // it.
    m_entities.clear();
}

void CBlockDescriptor::SetLayerName(const std::string& name) {
    for (CCadEntity& e : m_entities) e.m_layerName = name;
}

void CBlockDescriptor::SetStyleName(const std::string& name) {
    for (CCadEntity& e : m_entities) e.m_styleName = name;
}

void CBlockDescriptor::SetPenStyle(const CCadStyle& style) {
    for (CCadEntity& e : m_entities) e.m_penStyle = style;
}

void CBlockDescriptor::SetPolylineValue(double value) {
    // Every entity gets the value whatever its kind, not only polylines; the same holds for
    // SetPolylineCode below.
    for (CCadEntity& e : m_entities) e.m_geometry.annotationValue = value;
}

void CBlockDescriptor::SetPolylineCode(int16_t code) {
    for (CCadEntity& e : m_entities) e.m_geometry.annotationCode = code;
}

void CBlockDescriptor::SetLineWeight(int16_t weight) {
    for (CCadEntity& e : m_entities) e.m_lineWeight = weight;
}

void CBlockDescriptor::RemoveEntitiesOfType(int32_t kind) {
    // The remaining entities keep their order.
    std::erase_if(m_entities, [kind](const CCadEntity& e) { return e.GetKind() == kind; });
}

CCadEntity CBlockDescriptor::ExtractCircle(const CCadStyle& style) {
    // An unset style matches circles of any style.
    const bool anyStyle = !style.IsNotUnset();
    for (auto it = m_entities.begin(); it != m_entities.end(); ++it) {
        if (it->GetKind() != kEntityCircle || !(anyStyle || it->m_penStyle == style)) continue;
        // The circle is moved out before erase, so the answered entity owns its data and the
        // vector closes the gap behind it.
        CCadEntity circle = std::move(*it);
        m_entities.erase(it);
        return circle;
    }
    // Only the first match is removed; with none, the block is unchanged and a default entity is
    // answered.
    return CCadEntity();
}

int CBlockDescriptor::AppendBlock(CBlockDescriptor& source, const CCadStyle& style) {
    // The count is taken first, so that a block appended to itself is copied once.
    const int count = source.ResetCursor();
    // Room for all first, which also keeps the source's entities in place when it is this block.
    m_entities.reserve(m_entities.size() + static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // GetNextEntity cannot answer null here, as the loop stops at the count the reset
        // answered.
        CCadEntity copy = *source.GetNextEntity();
        if (style.IsNotUnset()) copy.m_penStyle = style;
        // Append stamps this block's drawing flags on each copy, not the source's flags.
        Append(std::move(copy));
    }
    return count;
}

int CBlockDescriptor::AppendBlock(CBlockDescriptor&& source, const CCadStyle& style) {
    // A block moved into itself goes through the copying overload, since otherwise the clear below
    // would remove its own entities.
    if (&source == this) return AppendBlock(source, style);
    const int count = static_cast<int>(source.m_entities.size());
    m_entities.reserve(m_entities.size() + source.m_entities.size());
    for (CCadEntity& entity : source.m_entities) {
        if (style.IsNotUnset()) entity.m_penStyle = style;
        Append(std::move(entity));
    }
    source.m_entities.clear();
    // The emptied source also gets its cursor rewound, so a later walk of it answers null at once.
    source.ResetCursor();
    return count;
}

void CBlockDescriptor::Transform(const CMatrix3D& matrix) {
    CMatrix3D t(matrix);
    // Only the rotation about z and the translation column are read for the simple kinds, so
    // radii, ellipse radii and text heights are not scaled here.
    t.CalcRotationAngles();
    const double a = t.GetRotationAngle(2);
    const double c = std::cos(a), s = std::sin(a);
    const CKr2DPoint origin(t.At(0, 3), t.At(1, 3));
    auto move = [&](double& x, double& y) {
        CKr2DPoint p(x, y);
        origin.LocalToGlobal(c, s, p);
        x = p.x;
        y = p.y;
    };
    for (CCadEntity& e : m_entities) {
        CCadEntityGeometry& g = e.m_geometry;
        switch (g.kind) {
        case kEntityLine:
            move(g.line.fromX, g.line.fromY);
            move(g.line.toX, g.line.toY);
            break;
        case kEntityArc:
            move(g.arc.startX, g.arc.startY);
            move(g.arc.throughX, g.arc.throughY);
            move(g.arc.endX, g.arc.endY);
            break;
        case kEntityEllipticArc:
            move(g.ellipse.centreX, g.ellipse.centreY);
            // The ellipse keeps its start and end angles; turning its major axis by the same angle
            // rotates the whole arc.
            g.ellipse.majorAngle += a;
            break;
        case kEntityCircle:
            move(g.circle.centreX, g.circle.centreY);
            break;
        case kEntityText:
            move(g.text.x, g.text.y);
            g.text.rotation += a;
            break;
        case kEntityBlockReference:
            // A reference composes the whole matrix with its own, scale included.
            g.reference.transform.PreMultiply(matrix);
            break;
        case kEntityPolyline:
            e.m_polyline.Transform(matrix);
            break;
        case kEntityArea:
            e.m_area.Transform(matrix);
            break;
        // Any other kind keeps its geometry unchanged.
        default:
            break;
        }
    }
}

void CBlockDescriptor::Mirror(int mode) {
    double sx = 1.0, sy = 1.0;
    switch (mode) {
    case 0:
        sy = -1.0;
        break;
    case 1:
        sx = -1.0;
        break;
    case 2:
        sx = sy = -1.0;
        break;
    default:
        // An unknown mode returns before touching any entity.
        return;
    }
    for (CCadEntity& e : m_entities) e.Scale(sx, sy);
}

void CBlockDescriptor::MirroredCopy(int mode, const CBlockDescriptor& source) {
    // Mirroring a block onto itself skips the self-assignment and mirrors in place.
    if (this != &source) *this = source;
    Mirror(mode);
}

int CBlockDescriptor::CopyAsLinesTo(CBlockDescriptor& target, double tolerance) const {
    for (const CCadEntity& e : m_entities) {
        const CCadEntityGeometry& g = e.m_geometry;
        switch (g.kind) {
        case kEntityLine:
            // Lines are copied whole with their style and layer, while the curves below are drawn
            // through the target's pen and so get default style and layer; texts, references,
            // polylines and areas are not copied at all.
            target.AddEntity(e);
            break;
        case kEntityArc: {
            CBlockDescriptorArc arc(g.arc);
            if (!arc.IsValid()) {
                // Three points in a row: the arc is the straight run from its start to its end.
                target.MoveTo(arc.GetStart());
                target.LineTo(arc.GetEnd());
                break;
            }
            // Turning the arc counter-clockwise lets the sampler walk it from start to end in the
            // positive direction.
            arc.MakeCounterClockwise();
            // A whole circle goes once round from its start, whichever side of it its end lies within
            // 0.001, and then to its end.
            const bool full = arc.IsFullCircle();
            SArcSampler walk(arc.GetCentre(), arc.GetStart(), full ? arc.GetStart() : arc.GetEnd(),
                             tolerance);
            DrawWalk(target, walk);
            // The end is joined only when it differs from the start.
            if (full && arc.GetEnd().DistanceTo(arc.GetStart()) > 0.0) target.LineTo(arc.GetEnd());
            break;
        }
        case kEntityEllipticArc: {
            const SCadEllipticArc& el = g.ellipse;
            SEllipseArcSampler walk;
            walk.Init(el.centreX, el.centreY, el.majorRadius, el.minorRadius, el.majorAngle, el.startAngle,
                      el.endAngle, tolerance);
            DrawWalk(target, walk);
            break;
        }
        case kEntityCircle: {
            const CKr2DPoint centre(g.circle.centreX, g.circle.centreY);
            // The walk starts at the circle's point of angle 0, e.g. centre (1,1) radius 2 starts
            // at (3,1).
            const CKr2DPoint start(centre.x + g.circle.radius, centre.y);
            SArcSampler walk(centre, start, start, tolerance);
            DrawWalk(target, walk);
            // The ring is closed back to the starting point.
            target.LineTo(start);
            break;
        }
        default:
            break;
        }
    }
    // The result is always 0.
    return 0;
}

// ---------------------------------------------------------------- measuring

bool CBlockDescriptor::GetExtents(CKr2DPoint& min, CKr2DPoint& max) const {
    min = CKr2DPoint(DBL_MAX, DBL_MAX);
    max = CKr2DPoint(-DBL_MAX, -DBL_MAX);
    for (const CCadEntity& e : m_entities) e.GrowExtents(min, max);
    // With no entity, or none that widens them, min.x stays DBL_MAX above max.x = -DBL_MAX and the
    // answer is false; a single point (1,2) would give min = max = (1,2) and true.
    return AreExtentsSet(min, max);
}

bool CBlockDescriptor::AreExtentsSet(const CKr2DPoint& min, const CKr2DPoint& max) {
    return min.x <= max.x && min.y <= max.y;
}

void CBlockDescriptor::GetHorizontalExtremes(CKr2DPoint& left, CKr2DPoint& right) const {
    // With no entity both stay at their sentinels.
    left = CKr2DPoint(DBL_MAX, DBL_MAX);
    right = CKr2DPoint(-DBL_MAX, -DBL_MAX);
    auto take = [&](const CKr2DPoint& p) {
        if (p.x < left.x) left = p;
        if (p.x > right.x) right = p;
    };
    for (const CCadEntity& e : m_entities) {
        const CCadEntityGeometry& g = e.m_geometry;
        switch (g.kind) {
        case kEntityArc: {
            CBlockDescriptorArc arc(g.arc);
            // An arc whose three points are in a row adds nothing here, not even its ends.
            if (!arc.IsValid()) break;
            arc.MakeCounterClockwise();
            const CKr2DPoint& c = arc.GetCentre();
            const double r = arc.GetRadius();
            if (ArcCovers(arc, 0.0) && c.x + r > right.x) right = CKr2DPoint(c.x + r, c.y);
            // For example, centre (0,0), radius 2, from 90 to 270 degrees covers pi, so left
            // becomes (-2,0); it does not cover 0, so right comes only from its ends (0,2) and
            // (0,-2).
            if (ArcCovers(arc, kKrPi) && c.x - r < left.x) left = CKr2DPoint(c.x - r, c.y);
            // The ends still count on the side the arc does not round.
            take(arc.GetStart());
            take(arc.GetEnd());
            break;
        }
        case kEntityCircle: {
            const SCadCircle& c = g.circle;
            // A circle counts at its leftmost and rightmost points, both at the height of its
            // centre.
            if (c.centreX - c.radius < left.x) left = CKr2DPoint(c.centreX - c.radius, c.centreY);
            if (c.centreX + c.radius > right.x) right = CKr2DPoint(c.centreX + c.radius, c.centreY);
            break;
        }
        case kEntityPolyline:
            ExtendBoundsByVertices(left, right, e.m_polyline);
            break;
        case kEntityArea:
            ExtendBoundsByVertices(left, right, e.m_area.m_outline);
            break;
        default:
            // Every other kind counts only by its start and end points.
            take(e.GetStartPoint());
            take(e.GetEndPoint());
            break;
        }
    }
}

void CBlockDescriptor::GetVerticalExtreme(CKr2DPoint& point, int& index) const {
    // The sentinels make the first point taken win both comparisons.
    CKr2DPoint low(DBL_MAX, DBL_MAX), high(-DBL_MAX, -DBL_MAX);
    int lowIndex = -1, highIndex = -1;
    for (size_t i = 0; i < m_entities.size(); ++i) {
        const CCadEntity& e = m_entities[i];
        const int at = static_cast<int>(i);
        // Near ties in height (within 0.01) go to the point with the smaller x.
        auto take = [&](const CKr2DPoint& p) {
            // For example, low at (5, 1.000) and a new point (2, 1.005) differ by less than 0.01
            // in height, so the smaller x wins and (2, 1.005) becomes low.
            if (std::fabs(p.y - low.y) < 0.01 ? p.x < low.x : p.y < low.y) {
                low = p;
                lowIndex = at;
            }
            if (std::fabs(p.y - high.y) < 0.01 ? p.x < high.x : p.y > high.y) {
                high = p;
                highIndex = at;
            }
        };
        switch (e.GetKind()) {
        case kEntityCircle:
        case kEntityText:
        case kEntityPolyline:
        case kEntityArea:
            // These kinds give no point at all.
            continue;
        case kEntityArc: {
            CBlockDescriptorArc arc(e.m_geometry.arc);
            if (!arc.IsValid()) break;
            arc.MakeCounterClockwise();
            const CKr2DPoint& c = arc.GetCentre();
            const double r = arc.GetRadius();
            // The top of the arc's circle replaces high when the arc covers straight up, without
            // the near-tie rule used for the ends.
            if (ArcCovers(arc, kKrPi / 2) && c.y + r > high.y) {
                high = CKr2DPoint(c.x, c.y + r);
                highIndex = at;
            }
            if (ArcCovers(arc, 1.5 * kKrPi) && c.y - r < low.y) {
                low = CKr2DPoint(c.x, c.y - r);
                lowIndex = at;
            }
            take(arc.GetStart());
            take(arc.GetEnd());
            continue;
        }
        default:
            take(e.GetStartPoint());
            take(e.GetEndPoint());
            continue;
        }
        break;  // an arc that cannot be solved ends the scan
    }
    // The side farther from the x axis wins and equal distances go to high: e.g. high.y 3 and
    // low.y -5 answer low. With no point, both sentinels have equal magnitude, so high is answered
    // with index -1.
    if (std::fabs(high.y) < std::fabs(low.y)) {
        point = low;
        index = lowIndex;
    } else {
        point = high;
        index = highIndex;
    }
}
