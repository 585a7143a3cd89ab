#pragma once
// Small tests, look-ups and walks that the kind drawings share, and the item cache of the swept-path
// record container (clearance areas computed once per attribute, marker and range of path numbers).
// Every walk keeps its position in a cursor of the caller, so walks may nest.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/entities/block_descriptor.h"
#include "geometry/entities/cad_entity.h"
#include "geometry/values/geometry_values.h"
#include "objmodel/attribute_entry.h"
#include "objmodel/data_truck_trailer.h"
#include "objmodel/gadget_wheels.h"
#include "objmodel/show_state_records.h"

bool HasEntities(const CBlockDescriptor& block);
// The entry's main value (its display group's value, -1 when unset) is given: 0 or more.
bool HasMainValue(const CQODefDwoUserData& entry);
// The entry's value is a distance: set and not negative.
bool HasDistanceValue(const CQODefDwoUserData& entry);
// A path resolution (cell size and simplification tolerance) that can be used: positive, finite and set.
bool IsPathResolution(float resolution);
// None of the four values is unset.
bool IsRangeComplete(const SQODefValueRange& range);
// The index of the last unit of a trailer's units; -1 when it has none.
int UnitCountMinusOne(const std::vector<SQODefTrailerUnit>& units);
// The range under the key; a range with every value unset when the map lacks it.
const SQODefValueRange& FindValueRange(uint8_t key, const SQODefValueRangeMap& ranges);

// One stored pose of a track: a location, a value and a number.
struct STrackPoseRecord {
    CKr2DLocation location;
    double value = 0.0;
    int32_t number = 0;
};
using CTrackPoseRecordMap = std::map<int32_t, std::vector<STrackPoseRecord>>;

struct STrackPoseCursor {
    const std::vector<STrackPoseRecord>* records = nullptr;
    std::size_t index = 0;
};

// The records of one key, one per call: restart looks the key up (missing: false) and starts at the first.
// False at the end.
bool NextTrackPoseRecord(bool restart, int32_t key, const CTrackPoseRecordMap& map, STrackPoseCursor& cursor,
                         STrackPoseRecord& out);

// The main gears that have their own transforms: the groups from the third on, one per call (the list's
// own cursor keeps the position). False at the end, at once for fewer than three groups.
bool NextMainGearGroup(CQODefGadgetDataWheel& out, CQODefWheelGroupList& groups, bool restart);

// The items computed for one attribute and marker at one stamp (the selected value they were computed
// for), each for a range of path numbers.
struct SAreaItemRange {
    uint32_t lowest = 0;
    uint32_t highest = 0;
    std::vector<std::shared_ptr<CCadPolyLineWithAttr>> items;

    bool Contains(uint32_t path) const { return lowest <= path && path <= highest; }
};

struct SAreaItemEntry {
    int32_t stamp = 0;
    std::vector<SAreaItemRange> ranges;
};

class AreaItemCache {
public:
    // The entry exists with the stamp and its first range holding the path number has an item.
    bool Has(int32_t attributeId, int32_t marker, int32_t stamp, uint32_t path) const;
    // Appends the items of every range holding the path number, for the marker or, for a group marker
    // (4, 7, 14), for each of its members; stamps are not compared. True when any range held the path.
    bool Collect(int32_t attributeId, int32_t marker, uint32_t path,
                 std::vector<std::shared_ptr<CCadPolyLineWithAttr>>& out) const;
    // Files the item under (attribute id, the item's marker). With the same stamp the item joins the range
    // of exactly these bounds, or a new range (true); otherwise the entry is replaced by one holding only
    // this item (false).
    bool Store(const std::shared_ptr<CCadPolyLineWithAttr>& item, int32_t attributeId, int32_t stamp,
               uint32_t lowest, uint32_t highest);

    std::map<std::pair<int32_t, int32_t>, SAreaItemEntry> m_entries;
};
