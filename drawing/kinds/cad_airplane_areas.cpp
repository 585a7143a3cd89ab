// The clearance areas of the wing-tip clearance attributes: the band between the swept path of the
// airplane's outline (attribute 42) and that of the clearance, side by side, each path computed once per
// attribute, side, selected value and path number and kept in the caller's container.

#include <memory>
#include <vector>

#include "drawing/kinds/cad_airplane.h"
#include "objmodel/attribute_entry.h"

namespace {

constexpr int32_t kOutlinePath = 42;

bool IsClearanceId(int32_t id) { return id >= 47 && id <= 49; }

// The polyline's points in drawing coordinates, from its origin on.
std::vector<CKr2DPoint> PlacedPoints(const CCadPolyLine& line) {
    std::vector<CKr2DPoint> points;
    CPoint3D through, point;
    for (unsigned i = 0; line.GetVertex3D(i, through, point); ++i) points.emplace_back(point.x, point.y);
    return points;
}

}  // namespace

bool CQODefCadAirplane::StoreSweptPaths(const CQODefDwoUserData& entry, CSweptPathRecordContainer& container,
                                        int32_t side, int32_t value, uint32_t path) {
    if (container.itemCache.Has(entry.m_id, side, value, path)) return true;
    CQODefDwoUserData sided(entry);
    sided.m_flag = side;
    CPolylineItemList lines;
    if (!DrawSweptPathItem(container, sided, path, lines)) return false;
    // Paths of another value that nothing replaces would be read as this value's.
    const auto stored = container.itemCache.m_entries.find({entry.m_id, side});
    if (lines.empty() && stored != container.itemCache.m_entries.end() && stored->second.stamp != value)
        container.itemCache.m_entries.erase(stored);
    for (const std::shared_ptr<CCadPolyLineWithAttr>& line : lines)
        container.itemCache.Store(line, entry.m_id, value, path, path);
    return true;
}

bool CQODefCadAirplane::BuildClearanceArea(const CQODefDwoUserData& entry,
                                           CSweptPathRecordContainer& container, int32_t side, uint32_t path,
                                           CAreaItemList& areas) {
    const int32_t value = GetLeafCalcAttributes().GetSelectedValue(entry.m_id);
    CQODefDwoUserData outlineEntry(kOutlinePath);
    outlineEntry.m_extraValue = entry.m_extraValue;
    if (!StoreSweptPaths(entry, container, side, value, path) ||
        !StoreSweptPaths(outlineEntry, container, side, value, path))
        return false;
    CPolylineItemList inner, outer;
    container.itemCache.Collect(kOutlinePath, side, path, inner);
    container.itemCache.Collect(entry.m_id, side, path, outer);
    if (inner.size() != outer.size()) return true;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        std::vector<CKr2DPoint> ring = PlacedPoints(*inner[i]);
        const std::vector<CKr2DPoint> back = PlacedPoints(*outer[i]);
        if (ring.empty() || back.empty()) continue;
        ring.insert(ring.end(), back.rbegin(), back.rend());
        ring.push_back(ring.front());
        auto area = std::make_shared<CCadAreaWithAttr>();
        area->m_value = side;
        const CKr2DPoint origin = ring.front();
        area->m_outline.m_placement = CMatrix3D(origin.x, origin.y, 0.0);
        for (std::size_t k = 1; k < ring.size(); ++k)
            area->m_outline.AddVertex(ring[k].x - origin.x, ring[k].y - origin.y);
        areas.push_back(std::move(area));
    }
    return true;
}

bool CQODefCadAirplane::DrawAreaItem(CSweptPathRecordContainer& container, const CQODefDwoUserData& entry,
                                     uint32_t path, CAreaItemList& areas) {
    if (!IsClearanceId(entry.m_id) || entry.m_flag == 1) return false;
    if (!IsStyleSet(entry.GetStyle(3))) return true;
    // A side whose paths cannot be traced draws nothing; the other side still may.
    if (entry.m_flag == 2 || entry.m_flag == 4) (void)BuildClearanceArea(entry, container, 2, path, areas);
    if (entry.m_flag == 3 || entry.m_flag == 4) (void)BuildClearanceArea(entry, container, 3, path, areas);
    return true;
}
