#pragma once
// The swept-path record container that a view hands the swept-path and area operations of the vehicle
// drawings: the poses of every tracked unit (by track key, in ascending path-number order) and the cache of
// clearance items computed from them.

#include <cstdint>
#include <map>
#include <vector>

#include "drawing/support/support_records.h"
#include "geometry/values/geometry_values.h"

struct SSweptPathRecord {
    double x = 0.0;
    double y = 0.0;
    float heading = 0.0f;
    float auxiliaryX = 0.0f;  // a point the calculation reads with the pose (its turning centre)
    float auxiliaryY = 0.0f;
    // Bits 0-8 the path number, 9-12 a code, 13-15 three flags.
    uint16_t word = 0;
};

// One record as a pose.
struct SSweptPathPose {
    CKr2DLocation location;
    CKr2DPoint auxiliary;
    int32_t pathNumber = 0;
    int32_t code = 0;
    bool flags[3] = {false, false, false};
    bool last = false;  // the key's last record
};

class CSweptPathRecordContainer {
public:
    AreaItemCache itemCache;
    std::map<int32_t, std::vector<SSweptPathRecord>> records;
};

struct SSweptPathCursor {
    const std::vector<SSweptPathRecord>* records = nullptr;
    std::size_t index = 0;
};

// The records of one track key, one per call: restart looks the key up; false at the end or for a key
// without records. The cursor is the caller's, so walks may nest.
bool NextSweptPathRecord(bool restart, int32_t trackKey, SSweptPathPose& pose,
                         const CSweptPathRecordContainer& container, SSweptPathCursor& cursor);
