#include "drawing/support/support_records.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

bool HasEntities(const CBlockDescriptor& block) { return block.GetCount() > 0; }

bool HasMainValue(const CQODefDwoUserData& entry) { return entry.m_group.m_value >= 0.0f; }

bool HasDistanceValue(const CQODefDwoUserData& entry) {
    return entry.m_value != FLT_MAX && entry.m_value >= 0.0f;
}

bool IsPathResolution(float resolution) {
    return resolution > 0.0f && std::isfinite(resolution) && resolution != kUnsetFloat;
}

bool IsRangeComplete(const SQODefValueRange& range) {
    for (float v : range.m_values)
        if (v == FLT_MAX) return false;
    return true;
}

int UnitCountMinusOne(const std::vector<SQODefTrailerUnit>& units) {
    return static_cast<int>(std::min<std::size_t>(units.size(), INT_MAX)) - 1;
}

const SQODefValueRange& FindValueRange(uint8_t key, const SQODefValueRangeMap& ranges) {
    static const SQODefValueRange unset;
    const auto it = ranges.find(key);
    return it != ranges.end() ? it->second : unset;
}

bool NextTrackPoseRecord(bool restart, int32_t key, const CTrackPoseRecordMap& map, STrackPoseCursor& cursor,
                         STrackPoseRecord& out) {
    if (restart) {
        const auto it = map.find(key);
        cursor.records = it != map.end() ? &it->second : nullptr;
        cursor.index = 0;
    }
    if (!cursor.records || cursor.index >= cursor.records->size()) return false;
    out = (*cursor.records)[cursor.index++];
    return true;
}

bool NextMainGearGroup(CQODefGadgetDataWheel& out, CQODefWheelGroupList& groups, bool restart) {
    return CQODefGadgetDataWheel::NextFromList(2, out, groups, restart);
}

bool AreaItemCache::Has(int32_t attributeId, int32_t marker, int32_t stamp, uint32_t path) const {
    const auto it = m_entries.find({attributeId, marker});
    if (it == m_entries.end() || it->second.stamp != stamp) return false;
    for (const SAreaItemRange& range : it->second.ranges)
        if (range.Contains(path)) return !range.items.empty();
    return false;
}

bool AreaItemCache::Collect(int32_t attributeId, int32_t marker, uint32_t path,
                            std::vector<std::shared_ptr<CCadPolyLineWithAttr>>& out) const {
    std::vector<int> markers;
    if (!ExpandGroupId(marker, markers)) markers.assign(1, marker);
    bool any = false;
    for (int m : markers) {
        const auto it = m_entries.find({attributeId, m});
        if (it == m_entries.end()) continue;
        for (const SAreaItemRange& range : it->second.ranges) {
            if (!range.Contains(path)) continue;
            out.insert(out.end(), range.items.begin(), range.items.end());
            any = true;
        }
    }
    return any;
}

bool AreaItemCache::Store(const std::shared_ptr<CCadPolyLineWithAttr>& item, int32_t attributeId,
                          int32_t stamp, uint32_t lowest, uint32_t highest) {
    const std::pair<int32_t, int32_t> key(attributeId, item->m_number);
    const auto it = m_entries.find(key);
    if (it != m_entries.end() && it->second.stamp == stamp) {
        for (SAreaItemRange& range : it->second.ranges) {
            if (range.lowest == lowest && range.highest == highest) {
                range.items.push_back(item);
                return true;
            }
        }
        it->second.ranges.push_back(SAreaItemRange{lowest, highest, {item}});
        return true;
    }
    SAreaItemEntry entry;
    entry.stamp = stamp;
    entry.ranges.push_back(SAreaItemRange{lowest, highest, {item}});
    m_entries[key] = std::move(entry);
    return false;
}
