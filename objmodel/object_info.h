#pragma once
// The head record of a library object: identifier, designation, classification and the history of its
// changes. It is stored alone in the library (so lists and searches need not decode object data) and
// again inside every data object. Also the library-wide change records kept once per library.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "archive/object_guid.h"

class CQODefArchive;

// A date and time as days since 30 December 1899, with a status (0 valid).
struct SQODefDateTime {
    double date = 0.0;
    int32_t status = 0;
};

class CQODefHistoryNote {
public:
    uint32_t kind = 0;        // stored as one byte
    uint32_t secondCode = 0;  // stored as one byte
    uint16_t value = 0;
    std::string text1;
    std::string text2;
    std::string text3;
};

// One change of an object.
struct SQODefHistoryEntry {
    uint32_t number = 0;
    uint32_t kind = 0;  // stored as one byte
    SQODefDateTime date;
    std::vector<CQODefHistoryNote> notes;
    std::string text;
    SQODefDateTime date2;
};

class CQODefObjectInfo {
public:
    static constexpr uint16_t kChunkTag = 17323;
    static constexpr int kChunkVersion = 10;
    static constexpr uint16_t kHistoryTag = 241;
    static constexpr int kHistoryVersion = 5;

    // Property flag bits.
    static constexpr uint64_t kFlagAirplane = 1ull << 0;
    static constexpr uint64_t kFlagHelicopter = 1ull << 1;
    static constexpr uint64_t kFlagSideView = 1ull << 22;  // the side view of a ground vehicle may be drawn
    static constexpr uint64_t kFlagHiddenFromHistory = 1ull << 32;

    CQODefObjectInfo() { Clear(); }

    // Zeroes the classification and run-time fields and empties history, text pairs and id lists 2 and 3;
    // id, texts, values A, D, E, id list 1, dates and GUID keep their values.
    void Clear();

    // Fails only on the chunk header (another tag, or a version other than 10); a record cut short keeps
    // the defaults of the fields that are missing.
    bool Read(CQODefArchive& archive);
    // The same record with its history passed over instead of built (left empty), for lists and searches,
    // which never show it: a head's history notes are most of its bytes. Every other field, the answer
    // and where the archive stops are those of Read, also for a damaged or cut-short history.
    bool ReadWithoutHistory(CQODefArchive& archive);
    // Only the fields stored up to the property flags and the flags themselves, for a test on the flags
    // of many heads (the later fields are left as Clear leaves them). The answer is that of Read, and so
    // is every field read: the fields are stored one after the other, and none depends on a later one.
    bool ReadUpToPropertyFlags(CQODefArchive& archive);
    // False when the object id names no GUID-table entry (the record is then incomplete).
    bool Write(CQODefArchive& archive) const;
    [[nodiscard]] bool ReadHistory(CQODefArchive& archive);
    void WriteHistory(CQODefArchive& archive) const;

    unsigned objectId = 0;
    std::string text1;
    std::string designation;
    uint32_t valueA = 0;
    uint32_t valueB = 0;
    std::string text2;
    uint32_t valueC = 0;
    std::vector<uint32_t> idList1;
    uint32_t valueD = 0;
    uint32_t valueE = 0;
    SQODefDateTime date1;
    SQODefDateTime date2;
    CQODefGuid guid;
    std::vector<SQODefHistoryEntry> history;
    bool flag = false;
    uint8_t byte1 = 0;    // ICAO/EASA code-letter index
    uint8_t byte2 = 0;    // FAA airplane design group index
    uint8_t byte3 = 0;    // FAA taxiway design group index
    uint16_t valueF = 0;  // classification code
    uint64_t propertyFlags = 0;
    uint32_t runtimeWords[2] = {0, 0};  // copied with the record, never stored
    std::vector<std::pair<std::string, std::string>> textPairs;
    std::vector<uint32_t> idList2;
    std::vector<uint32_t> idList3;

private:
    enum class EDepth { kWhole, kWithoutHistory, kUpToPropertyFlags };
    bool ReadFields(CQODefArchive& archive, EDepth depth);
};

// One term of an object filter: the result byte becomes result AND bit 22 of the property flags when the
// mode byte is set, result OR bit 22 otherwise.
struct SQODefFlagTest {
    const CQODefObjectInfo* head = nullptr;
    uint8_t result = 0;
    uint8_t mode = 0;

    static void TestFlag22(SQODefFlagTest& term);
};

// The library's own change records (chunk 99), read for the change-history view.
struct SQODefReleaseRecord {
    uint32_t releaseNumber = 0;
    std::string text;
    uint32_t value = 0;
    SQODefDateTime date;
    std::string name;
};

struct SQODefSourceRecord {
    SQODefDateTime date;
    std::string text1;
    std::string text2;
    std::string text3;
    std::string key;
    uint32_t kind = 0;
};

class CQODefLibraryChanges {
public:
    static constexpr uint16_t kChunkTag = 99;
    static constexpr int kChunkVersion = 2;

    bool Read(CQODefArchive& archive);

    std::vector<SQODefReleaseRecord> releases;
    std::vector<SQODefSourceRecord> sources;
};
