#include "drawing/gadgets/gadget_drawings.h"

#include <cmath>
#include <utility>

#include "drawing/kinds/part_drawing.h"
#include "geometry/entities/polyline_arcs.h"
#include "objmodel/name_tables.h"
#include "objmodel/object_info.h"

namespace {

constexpr int kShown = 2;
constexpr double kLabelRotation = 1.5 * kKrPi;  // -pi/2 in [0, 2pi)

// A disc as an area whose outline is two half arcs.
void AddDisc(CBlockDescriptor& block, const CKr2DPoint& centre, double radius, const CCadStyle& fill,
             const std::string& layer) {
    CCadPolyLine& outline = block.AddArea(fill, layer, -1);
    outline.m_placement.SetTranslation(centre.x + radius, centre.y);
    AppendArcVertex(kKrPi / 2.0, radius, outline.m_vertices, -2.0 * radius, 0.0);
    AppendArcVertex(-kKrPi / 2.0, radius, outline.m_vertices, 0.0, 0.0);
}

bool IsOptionalType(int type) {
    return type == 2 || type == 5 || type == 9 || type == 11 || type == 13 || type == 15 || type == 17;
}

CKr2DPoint Polar(const CKr2DPoint& centre, double radius, double angle) {
    return CKr2DPoint(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle));
}

// Turns the filled chain into an area of the output.
void AddFilledContour(const CBlockDescriptor& chain, const CCadStyle& fill, CBlockDescriptor& out) {
    CBlockDescriptor ordered;
    std::string message;
    if (chain.SortContour(message, ordered, false, 0.01) != 0) ordered = chain;
    if (ordered.GetCount() == 0) return;
    ordered.AddClosingLine();
    CCadPolyLine outline;
    outline.BuildFromBlock(ordered);
    out.AddArea(fill, std::string(), -1) = outline;
}

}  // namespace

std::string ServicePointLabel(const SQODefServicePointPosition& position) {
    return ServicePointTypeToLabel(position.kind);
}

bool CQODefGadgetCadServicePoint::Draw(const CQODefGadgetUserDataServicePointList& entries,
                                       CBlockDescriptor& out) {
    const double s = m_scale;
    const CCadStyle unset;
    for (const SQODefServicePointPosition& position : *m_positions) {
        const CQODefAttrShowStateEntry* entry = nullptr;
        for (const CQODefAttrShowStateEntry& e : entries.Entries())
            if (e.m_kind == position.kind) {
                entry = &e;
                break;
            }
        if (!entry || entry->m_displayState != kShown) continue;
        const double r = entry->m_value > 0.0 ? entry->m_value / 2.0 : 0.2;
        const double R = 2.5 * r;
        const std::string& layer = entry->m_label;
        const std::string label = ServicePointLabel(position);
        const CKr2DPoint centre(0.0, 0.0);
        CBlockDescriptor symbol;
        if (!entry->GetStyle(2).IsSet()) {
            if (entry->GetStyle(4).IsSet()) AddDisc(symbol, centre, r * s, entry->GetStyle(4), layer);
            if (IsOptionalType(position.kind)) {
                for (double a : {0.0, kKrPi / 2.0, kKrPi, 1.5 * kKrPi})
                    symbol.AddArc(
                        Polar(centre, r * s, a + kKrPi / 7.0), Polar(centre, r * s, a + kKrPi / 4.0),
                        Polar(centre, r * s, a + kKrPi / 2.0 - kKrPi / 7.0), entry->GetStyle(1), layer);
            } else {
                symbol.AddCircle(centre, r * s, entry->GetStyle(1), layer);
            }
            const double factor = label.size() <= 1 ? 1.0 : (label.size() == 2 ? 0.95 : 0.85);
            symbol.AddText(centre, label, r * s * factor, kLabelRotation, entry->GetStyle(3), layer);
        } else {
            const double theta = position.values[2];
            CBlockDescriptor pointer;
            CKr2DPoint end = centre;
            if (theta >= 0.0) {
                pointer.AddCircle(centre, r * s, entry->GetStyle(2), layer);
                pointer.AddCircle(centre, r * s / 2.0, entry->GetStyle(2), layer);
                pointer.AddLine(Polar(centre, r * s, theta), Polar(centre, (R + r) * s, theta),
                                entry->GetStyle(2), layer, -1);
                const CKr2DPoint anchor((r + R / 2.0) * s, (r / 2.0) * s);
                const double c = std::cos(theta), sn = std::sin(theta);
                pointer.AddTextWithWidth(
                    CKr2DPoint(anchor.x * c - anchor.y * sn, anchor.x * sn + anchor.y * c),
                    m_callback->GetObjectHead().text1, R * s, r * s, theta, entry->GetStyle(3), layer);
                end = Polar(centre, (2.0 * R + r) * s, theta);
            }
            if (entry->GetStyle(4).IsSet()) {
                AddDisc(symbol, end, R * s, entry->GetStyle(4), layer);
                AddDisc(symbol, centre, r * s, entry->GetStyle(4), layer);
            }
            symbol.AppendBlock(std::move(pointer), unset);
            symbol.AddCircle(end, R * s, entry->GetStyle(1), layer);
            symbol.AddTextWithWidth(end, label, R * s, R * s, kLabelRotation, entry->GetStyle(3), layer);
        }
        symbol.Transform(CMatrix3D(position.x, position.y, 0.0));
        out.AppendBlock(std::move(symbol), unset);
    }
    return true;
}

bool CQODefGadgetCadJetblast::Draw(CBlockDescriptor& out, const SQODefPaletteDisplay& settings,
                                   bool inlineParts) {
    if (settings.m_displayState != kShown) return true;
    const CCadStyle unset;
    CBlockDescriptor collected;
    for (const SQODefJetBlastContour& contour : m_contours->contours) {
        if (contour.Setting() != settings.m_number) continue;
        const std::size_t k = static_cast<std::size_t>(contour.Level());
        // The settings hold fewer styles than a contour can name: a higher index stays unstyled.
        const CCadStyle style = k < settings.m_styles.size() ? settings.m_styles[k] : unset;
        const uint32_t part = contour.PartNumber();
        CBlockDescriptor work;
        if (inlineParts) {
            bool found = false;
            const CBlockDescriptor& stored = m_callback->GetPartBlock(part, 5, found);
            if (!found) return false;
            work = stored;
        } else {
            AddPartReference(work, m_callback->GetObjectIdRef(), static_cast<int>(part), 5);
        }
        if (settings.m_level >= 255) {
            work.SetPenStyle(style);
        } else {
            CBlockDescriptor filled;
            if (inlineParts) {
                FillContourAreas(style, work, filled);
            } else {
                bool found = false;
                const CBlockDescriptor& stored = m_callback->GetPartBlock(part, 5, found);
                if (!found) return false;
                CCadStyle fill = style;
                fill.m_extra = settings.m_level;
                FillContourAreas(fill, stored, filled);
            }
            work.SetPenStyle(CCadStyle(0x050505));
            work.AppendBlock(std::move(filled), unset);
        }
        collected.AppendBlock(std::move(work), unset);
    }
    collected.SetLayerName(settings.m_label);
    out.AppendBlock(std::move(collected), unset);
    return true;
}

bool FillContourAreas(const CCadStyle& fill, const CBlockDescriptor& contour, CBlockDescriptor& out) {
    CEntityChainList chains;
    contour.BuildChains(chains, 0.01);
    CBlockDescriptor crossing;
    std::vector<CKr2DPoint> ends;  // ascending y; equal y keep their order of arrival
    const auto insert = [&ends](const CKr2DPoint& p) {
        auto it = ends.begin();
        while (it != ends.end() && it->y <= p.y) ++it;
        ends.insert(it, p);
    };
    for (const CEntityChain& chain : chains) {
        CBlockDescriptor work;
        for (ChainItem item : chain) work.AddEntity(contour.GetChainEntity(item));
        if (work.GetCount() == 0) continue;
        const CKr2DPoint start = work.GetEntity(0).GetStartPoint(), end = work.GetEntity(-1).GetEndPoint();
        if (start.y * end.y < 0.0) {
            work.ResetCursor();
            crossing.AppendBlock(work, CCadStyle());
            insert(start);
            insert(end);
        } else {
            AddFilledContour(work, fill, out);
        }
    }
    // Closed loops form no chain: each run of such entities, in stored order, is a contour of its own.
    CBlockDescriptor loop;
    for (std::size_t i = 0; i < contour.GetCount(); ++i) {
        if (CBlockDescriptor::IsInChains(chains, i)) continue;
        const CCadEntity& e = contour.GetEntity(static_cast<int>(i));
        if (e.GetKind() != kEntityLine && e.GetKind() != kEntityArc) continue;
        loop.AddEntity(e);
        if (loop.GetEntity(0).GetStartPoint().DistanceTo(e.GetEndPoint()) < 0.01) {
            CCadPolyLine outline;
            if (outline.BuildFromBlock(loop)) out.AddArea(fill, std::string(), -1) = outline;
            loop = CBlockDescriptor();
        }
    }
    if (ends.size() > 2)
        for (std::size_t i = 2; i + 1 < ends.size(); i += 2) crossing.AddLine(ends[i], ends[i + 1]);
    if (crossing.GetCount() > 0) AddFilledContour(crossing, fill, out);
    return true;
}
