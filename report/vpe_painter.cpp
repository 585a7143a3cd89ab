#include "report/vpe_painter.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <string>
#include <utility>

#include "geometry/entities/arc_samplers.h"
#include "platform/printengine/print_document.h"

namespace {

constexpr int kSettingsNumber = 103423454;
constexpr int kFitSettingsNumber = kSettingsNumber + 1;
constexpr double kTolerancePageUnits = 0.8;

int Truncate(double v) {
    if (!(v == v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

void AppendPoint(std::vector<SPagePoint>& points, const SPagePoint& p) {
    if (points.empty() || !(points.back() == p)) points.push_back(p);
}

std::vector<std::string> TextLines(const std::string& value) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t pos; (pos = value.find("\\n", start)) != std::string::npos; start = pos + 2) {
        lines.push_back(value.substr(start, pos - start));
    }
    lines.push_back(value.substr(start));
    return lines;
}

// A positive height is in drawing units and scales with the drawing; otherwise it is minus the points.
int FontPoints(const SCadText& text, double scale) {
    return text.height > 0.0 ? Truncate(text.height * scale) * 72 / 254 : Truncate(-text.height);
}

// The box across the anchor by the text's width code: centred on it, starting or ending there; false for
// any other code.
bool BoxAcrossAnchor(double code, int width, int& left, int& right) {
    switch (Truncate(code)) {
    case 0:
        left = -(width / 2);
        right = left + width;
        return true;
    case -1:
        left = 0;
        right = width;
        return true;
    case -2:
        left = -width;
        right = 0;
        return true;
    default:
        return false;
    }
}

// The top of the lines from the anchor by the placement bits 12 and 13: above the anchor, centred on it
// or hanging below it.
int TopFromAnchor(uint32_t flags, int totalHeight) {
    const int placement = (flags >> 12) & 3;
    return placement == 0 ? -totalHeight : placement == 1 ? -(totalHeight / 2) : 0;
}

bool IsPointText(const CCadEntity& entity) {
    const SCadText& text = entity.m_geometry.text;
    int left = 0, right = 0;
    return entity.GetKind() == kEntityText && !(text.height > 0.0) && !(text.width > 0.0) &&
           BoxAcrossAnchor(text.width, 0, left, right);
}

// One axis of a drawing fitted with texts of a fixed page size: the drawing's span in drawing units and,
// per text, its anchor's distance from the drawing's first edge and its box's page offsets from the
// anchor.
struct SFitAxis {
    struct SItem {
        double at;
        int low, high;
    };
    double extent = 0.0;
    std::vector<SItem> items;

    // The page span of the drawing and its texts at a scale, from the drawing's first edge.
    void Span(double scale, double& first, double& last) const {
        first = 0.0;
        last = extent * scale;
        for (const SItem& item : items) {
            first = std::min(first, item.at * scale + item.low);
            last = std::max(last, item.at * scale + item.high);
        }
    }
    double Width(double scale) const {
        double first, last;
        Span(scale, first, last);
        return last - first;
    }
};

// The scales up to `upper` at which the axis fits into `room`. The width is the largest of lines minus
// the smallest of lines in the scale, so convex: the scales that fit form one interval, found around
// the scale of the narrowest span.
bool FittingScales(const SFitAxis& axis, double room, double upper, double& smallest, double& largest) {
    const auto fits = [&](double scale) { return axis.Width(scale) <= room; };
    double lo = 0.0, hi = upper;
    for (int i = 0; i < 100; ++i) {
        const double m1 = lo + (hi - lo) / 3.0, m2 = hi - (hi - lo) / 3.0;
        if (axis.Width(m1) < axis.Width(m2)) {
            hi = m2;
        } else {
            lo = m1;
        }
    }
    const double narrowest = (lo + hi) / 2.0;
    if (!fits(narrowest)) return false;
    // Between a scale that fits and one that does not, the last that fits.
    const auto edge = [&](double inside, double outside) {
        for (int i = 0; i < 60; ++i) {
            const double middle = (inside + outside) / 2.0;
            if (fits(middle)) {
                inside = middle;
            } else {
                outside = middle;
            }
        }
        return inside;
    };
    largest = fits(upper) ? upper : edge(narrowest, upper);
    smallest = fits(0.0) ? 0.0 : edge(narrowest, 0.0);
    return true;
}

}  // namespace

CVpePainter::CVpePainter(CPrintDocument& document) : m_document(document), m_pi(std::acos(-1.0)) {}

void CVpePainter::SetFrame(int x1, int y1, int x2, int y2) {
    m_verticalAlignment = 1;
    if (y2 < 0) {
        y2 = -y2;
        m_verticalAlignment = 0;
    } else if (y1 < 0) {
        y1 = -y1;
        m_verticalAlignment = 2;
    }
    m_horizontalAlignment = 1;
    if (x1 < 0) {
        x1 = -x1;
        m_horizontalAlignment = 2;
    } else if (x2 < 0) {
        x2 = -x2;
        m_horizontalAlignment = 0;
    }
    m_x1 = x1;
    m_y1 = y1;
    m_x2 = x2;
    m_y2 = y2;
}

void CVpePainter::SetBlock(const CBlockDescriptor& block) {
    m_ownBlock.Clear();
    m_block = &block;
    Fit();
}

void CVpePainter::SetBlock(CBlockDescriptor&& block) {
    m_ownBlock = std::move(block);
    m_block = &m_ownBlock;
    Fit();
}

void CVpePainter::Fit() {
    m_fitted = false;
    CKr2DPoint min, max;
    if (!m_block->GetExtents(min, max) || !CBlockDescriptor::AreExtentsSet(min, max)) return;
    const double w = max.x - min.x, h = max.y - min.y;
    const double fw = static_cast<double>(m_x2) - m_x1, fh = static_cast<double>(m_y2) - m_y1;
    if (!(fw > 0.0) || !(fh > 0.0)) return;
    // A block of no width or no height fits by its other axis alone.
    const double sx = w > 0.0 ? fw / w : HUGE_VAL;
    const double sy = h > 0.0 ? fh / h : HUGE_VAL;
    if (!std::isfinite(sx) && !std::isfinite(sy)) return;
    if (sy <= sx) {
        m_scale = sy;
        m_originY = m_y1;
        switch (m_horizontalAlignment) {
        case 0:
            m_originX = m_x1;
            break;
        case 1:
            m_originX = Truncate(m_x1 + (fw - w * m_scale) / 2.0);
            break;
        default:
            m_originX = Truncate(m_x2 - w * m_scale);
            break;
        }
    } else {
        m_scale = sx;
        m_originX = m_x1;
        switch (m_verticalAlignment) {
        case 0:
            m_originY = m_y1;
            break;
        case 1:
            m_originY = Truncate(m_y1 + (fh - h * m_scale) / 2.0);
            break;
        default:
            m_originY = Truncate(m_y2 - h * m_scale);
            break;
        }
    }
    if (!std::isfinite(m_scale) || !(m_scale > 0.0)) return;
    m_originX -= Truncate(min.x * m_scale);
    m_originY += Truncate(max.y * m_scale);
    m_fitted = true;
    // The block's extents give a text sized in points no page size, so such a text at the drawing's edge
    // (a dimension's value) stood past the frame and the page's margin.
    const std::vector<SPointText> texts = MeasurePointTexts();
    if (!texts.empty() && !InsideFrame(texts)) FitWithPointTexts(texts);
}

std::vector<CVpePainter::SPointText> CVpePainter::MeasurePointTexts() {
    // Measuring sets the font and moves the last object, which the page goes on from: both are put back.
    static constexpr int kLastEdges[] = {kPosLastLeft, kPosLastTop, kPosLastRight, kPosLastBottom};
    int last[4];
    for (int i = 0; i < 4; ++i) last[i] = m_document.GetPosition(kLastEdges[i]);
    std::vector<SPointText> texts;
    for (const CCadEntity& e : m_block->m_entities) {
        const SCadText& text = e.m_geometry.text;
        if (!IsPointText(e) || !std::isfinite(text.x) || !std::isfinite(text.y)) continue;
        if (texts.empty()) m_document.SaveSettings(kFitSettingsNumber);
        m_document.SetFont("Arial", FontPoints(text, m_scale));
        int width = 0, height = 0;
        MeasureLines(TextLines(text.value), width, height);
        SPointText placed{CKr2DPoint(text.x, text.y)};
        BoxAcrossAnchor(text.width, width, placed.left, placed.right);
        placed.top = TopFromAnchor(e.m_drawingFlags, height);
        placed.bottom = placed.top + height;
        texts.push_back(placed);
    }
    if (!texts.empty()) {
        m_document.RestoreSettings(kFitSettingsNumber);
        m_document.DiscardSettings(kFitSettingsNumber);
        for (int i = 0; i < 4; ++i) m_document.SetPosition(kLastEdges[i], last[i]);
    }
    return texts;
}

bool CVpePainter::InsideFrame(const std::vector<SPointText>& texts) const {
    for (const SPointText& text : texts) {
        const SPagePoint p = ToPage(text.anchor.x, text.anchor.y);
        if (p.x + text.left < m_x1 || p.x + text.right > m_x2 || p.y + text.top < m_y1 ||
            p.y + text.bottom > m_y2)
            return false;
    }
    return true;
}

void CVpePainter::FitWithPointTexts(const std::vector<SPointText>& texts) {
    // The drawing without those texts, whose extents in drawing units say nothing of their page size.
    CKr2DPoint min(DBL_MAX, DBL_MAX), max(-DBL_MAX, -DBL_MAX);
    for (const CCadEntity& e : m_block->m_entities)
        if (!IsPointText(e)) e.GrowExtents(min, max);
    if (!CBlockDescriptor::AreExtentsSet(min, max)) return;
    // Across: from the left edge. Down the page: from the top edge, so page offsets keep their sign.
    SFitAxis across, down;
    across.extent = max.x - min.x;
    down.extent = max.y - min.y;
    for (const SPointText& t : texts) {
        across.items.push_back({t.anchor.x - min.x, t.left, t.right});
        down.items.push_back({max.y - t.anchor.y, t.top, t.bottom});
    }
    // A few units inside the frame, for the truncations of page points.
    constexpr int kGuard = 3;
    const double roomAcross = static_cast<double>(m_x2) - m_x1 - 2 * kGuard;
    const double roomDown = static_cast<double>(m_y2) - m_y1 - 2 * kGuard;
    double smallAcross, largeAcross, smallDown, largeDown;
    // Never larger than the drawing alone is fitted; where the texts cannot fit, the drawing stays so.
    if (!FittingScales(across, roomAcross, m_scale, smallAcross, largeAcross) ||
        !FittingScales(down, roomDown, m_scale, smallDown, largeDown))
        return;
    const double scale = std::min(largeAcross, largeDown);
    if (!(scale > 0.0) || scale < std::max(smallAcross, smallDown)) return;

    const auto start = [](const SFitAxis& axis, double scale, double room, int alignment, int edge) {
        double first, last;
        axis.Span(scale, first, last);
        const double slack = room - (last - first);
        return edge + kGuard - first + (alignment == 0 ? 0.0 : alignment == 1 ? slack / 2.0 : slack);
    };
    m_scale = scale;
    m_originX =
        Truncate(start(across, scale, roomAcross, m_horizontalAlignment, m_x1)) - Truncate(min.x * scale);
    m_originY = Truncate(start(down, scale, roomDown, m_verticalAlignment, m_y1)) + Truncate(max.y * scale);
}

SPagePoint CVpePainter::ToPage(double x, double y) const {
    // In wide arithmetic, so that a wild coordinate of damaged data lands far off the page, not in an
    // overflow.
    const double px = static_cast<double>(m_originX) + Truncate(x * m_scale);
    const double py = static_cast<double>(m_originY) - Truncate(y * m_scale);
    return {Truncate(px), Truncate(py)};
}

uint32_t CVpePainter::ResolveColour(const CCadStyle& style) const {
    if (style.m_mode > 0) return style.m_rgb & 0xFFFFFF;
    // Not set by colour: an index mode names its palette entry, an unset style carries the index in
    // the place of its line pattern.
    const size_t index = style.m_mode < 0 && style.m_colourIndex >= 0
                             ? static_cast<size_t>(style.m_colourIndex)
                             : style.m_pattern;
    if (m_palette && index < m_palette->size()) return (*m_palette)[index] & 0xFFFFFF;
    return 0;
}

void CVpePainter::Grow(const SPagePoint& p) {
    m_minX = std::min(m_minX, p.x);
    m_minY = std::min(m_minY, p.y);
    m_maxX = std::max(m_maxX, p.x);
    m_maxY = std::max(m_maxY, p.y);
}

void CVpePainter::WritePoints(const std::vector<SPagePoint>& points) {
    if (points.size() < 2) return;
    const int polyline = m_document.BeginPolyline(static_cast<int>(points.size()));
    for (const SPagePoint& p : points) {
        m_document.AddPolylinePoint(polyline, p.x, p.y);
        Grow(p);
    }
}

void CVpePainter::ArcPoints(const CBlockDescriptorArc& source, std::vector<SPagePoint>& points) const {
    CBlockDescriptorArc arc = source;
    if (!arc.CalcCentre()) {
        // No centre (points on one line): the chord from start to end.
        AppendPoint(points, ToPage(arc.GetStart().x, arc.GetStart().y));
        AppendPoint(points, ToPage(arc.GetEnd().x, arc.GetEnd().y));
        return;
    }
    SampleArc(arc.GetCentre(), arc.GetStart(), arc.GetEnd(), !arc.IsFullCircle() && !arc.IsCounterClockwise(),
              points);
}

void CVpePainter::SampleArc(const CKr2DPoint& centre, const CKr2DPoint& start, const CKr2DPoint& end,
                            bool clockwise, std::vector<SPagePoint>& points) const {
    // The sampler walks counter-clockwise: a clockwise arc is walked from its end and given back from
    // its start.
    SArcSampler sampler(centre, clockwise ? end : start, clockwise ? start : end,
                        kTolerancePageUnits / m_scale);
    std::vector<CKr2DPoint> samples;
    CKr2DPoint p;
    sampler.GetFirstPoint(p);
    samples.push_back(p);
    while (sampler.GetNextPoint(p)) samples.push_back(p);
    if (clockwise) std::reverse(samples.begin(), samples.end());
    for (const CKr2DPoint& s : samples) AppendPoint(points, ToPage(s.x, s.y));
}

void CVpePainter::PolylinePoints(const CCadPolyLine& polyline, std::vector<SPagePoint>& points) const {
    CPoint3D through, point, previous;
    for (unsigned i = 0; polyline.GetVertex3D(i, through, point); ++i) {
        if (i > 0 && (through.x != point.x || through.y != point.y)) {
            SThreePointArc three{previous.x, previous.y, through.x, through.y, point.x, point.y};
            ArcPoints(CBlockDescriptorArc(three), points);
        } else {
            AppendPoint(points, ToPage(point.x, point.y));
        }
        previous = point;
    }
}

void CVpePainter::MeasureLines(const std::vector<std::string>& lines, int& width, int& height) {
    width = height = 0;
    for (const std::string& line : lines) {
        m_document.MeasureTextBox(kPosMarginLeft, kPosMarginTop, kPosFree, kPosFree, line);
        height += m_document.GetPosition(kPosLastHeight);
        width = std::max(width, m_document.GetPosition(kPosLastWidth));
    }
}

void CVpePainter::WriteText(const CCadEntity& entity) {
    const SCadText& text = entity.m_geometry.text;
    const std::vector<std::string> lines = TextLines(text.value);
    m_document.SetFont("Arial", FontPoints(text, m_scale));
    int totalHeight = 0, width = 0;
    MeasureLines(lines, width, totalHeight);
    const SPagePoint anchor = ToPage(text.x, text.y);
    int left = 0, right = 0;
    if (text.width > 0.0) {
        const int half = Truncate(text.width * m_scale) / 2;
        left = anchor.x - half;
        right = anchor.x + half;
    } else if (BoxAcrossAnchor(text.width, width, left, right)) {
        left += anchor.x;
        right += anchor.x;
    }
    if (left < m_document.GetPosition(kPosMarginLeft)) {
        left = m_document.GetPosition(kPosMarginLeft);
        right = kPosFree;
    }
    const int top = anchor.y + TopFromAnchor(entity.m_drawingFlags, totalHeight);
    m_document.SetTextAngle(Truncate(text.rotation * 1800.0 / m_pi));
    m_document.SetPosition(kPosLastBottom, top);
    for (const std::string& line : lines) {
        m_document.WriteTextBox(left, kPosLastBottom, right, kPosFree, "[N L\t]" + line);
    }
    Grow({left, top});
    Grow({right == kPosFree ? m_document.GetPosition(kPosLastRight) : right,
          m_document.GetPosition(kPosLastBottom)});
}

bool CVpePainter::WriteEntity(const CCadEntity& entity) {
    const uint32_t flags = entity.m_drawingFlags;
    m_document.SetPenWidth((flags & (1u << 14)) ? static_cast<int>(flags & 0xFF) : 1);
    m_document.SetPenStyle((flags & (1u << 15)) ? static_cast<int>((flags >> 8) & 7) : 0);
    if (flags & (1u << 11)) {
        m_document.SetFillMode(0);
        m_document.SetFillColour(0xFFFFFF);
    } else {
        m_document.SetFillMode(1);
    }
    m_document.SetPenColour(ResolveColour(entity.m_penStyle));

    const CCadEntityGeometry& g = entity.m_geometry;
    std::vector<SPagePoint> points;
    switch (g.kind) {
    case kEntityLine: {
        const SPagePoint a = ToPage(g.line.fromX, g.line.fromY);
        const SPagePoint b = ToPage(g.line.toX, g.line.toY);
        if (a == b) return true;
        m_document.DrawLine(a.x, a.y, b.x, b.y);
        Grow(a);
        Grow(b);
        return true;
    }
    case kEntityArc: {
        CBlockDescriptorArc arc(g.arc);
        if (!arc.IsFullCircle() && arc.CalcCentre() && !arc.IsCounterClockwise()) arc.Reverse();
        ArcPoints(arc, points);
        WritePoints(points);
        return true;
    }
    case kEntityCircle: {
        // A full turn from the point straight below the centre.
        const CKr2DPoint centre(g.circle.centreX, g.circle.centreY);
        const CKr2DPoint start(centre.x, centre.y - g.circle.radius);
        SampleArc(centre, start, start, false, points);
        WritePoints(points);
        return true;
    }
    case kEntityEllipticArc: {
        SEllipseArcSampler sampler;
        sampler.Init(g.ellipse.centreX, g.ellipse.centreY, g.ellipse.majorRadius, g.ellipse.minorRadius,
                     g.ellipse.majorAngle, g.ellipse.startAngle, g.ellipse.endAngle,
                     kTolerancePageUnits / m_scale);
        CKr2DPoint p;
        sampler.GetFirstPoint(p);
        AppendPoint(points, ToPage(p.x, p.y));
        while (sampler.GetNextPoint(p)) AppendPoint(points, ToPage(p.x, p.y));
        WritePoints(points);
        return true;
    }
    case kEntityText:
        WriteText(entity);
        return true;
    case kEntityPolyline: {
        PolylinePoints(entity.m_polyline, points);
        if (points.empty()) return true;
        m_document.DrawPolyline(points.data(), static_cast<int>(points.size()));
        for (const SPagePoint& p : points) Grow(p);
        return true;
    }
    case kEntityArea: {
        PolylinePoints(entity.m_area.m_outline, points);
        if (points.empty()) return true;
        if (!(points.back() == points.front())) points.push_back(points.front());
        m_document.DrawPolyline(points.data(), static_cast<int>(points.size()));
        for (const SPagePoint& p : points) Grow(p);
        const CCadStyle& fill = entity.m_fillStyle;
        if (fill.m_mode > 0 || (fill.m_mode < 0 && fill.m_colourIndex >= 0)) {
            const int mode = m_document.GetFillMode();
            const uint32_t colour = m_document.GetFillColour();
            m_document.SetFillMode(0);
            m_document.SetFillColour(ResolveColour(fill));
            m_document.DrawPolyline(points.data(), static_cast<int>(points.size()));
            m_document.SetFillMode(mode);
            m_document.SetFillColour(colour);
        }
        return true;
    }
    default:
        return false;
    }
}

bool CVpePainter::Paint() {
    m_minX = m_minY = INT_MAX;
    m_maxX = m_maxY = -INT_MAX;
    if (!m_block) return true;
    if (!m_fitted) {
        // Nothing to scale by: nothing is written, and the answer still tells of unwritable entities.
        for (const CCadEntity& e : m_block->m_entities) {
            if (e.GetKind() == kEntityBlockReference || e.GetKind() > kEntityArea) return false;
        }
        return true;
    }
    m_document.SaveSettings(kSettingsNumber);
    bool ok = true;
    for (const CCadEntity& e : m_block->m_entities) {
        if (e.m_geometry.drawOrder >= 0 || e.GetKind() == kEntityArea) ok = WriteEntity(e) && ok;
    }
    for (const CCadEntity& e : m_block->m_entities) {
        if (e.m_geometry.drawOrder >= 0 || e.GetKind() != kEntityArea) ok = WriteEntity(e) && ok;
    }
    m_document.RestoreSettings(kSettingsNumber);
    m_document.DiscardSettings(kSettingsNumber);
    // Nothing drawn leaves the last object as it was.
    if (m_minX <= m_maxX) {
        m_document.SetPosition(kPosLastLeft, m_minX);
        m_document.SetPosition(kPosLastTop, m_minY);
        m_document.SetPosition(kPosLastBottom, m_maxY);
        m_document.SetPosition(kPosLastRight, m_maxX);
    }
    return ok;
}
