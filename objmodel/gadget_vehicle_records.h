#pragma once
// Small vehicle sub-records: links, the reference (coupling) record, the trailer unit record and the
// truck sub-record.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geometry/values/transform_matrix.h"

class CQODefArchive;

struct SQODefLinkRecord {
    static constexpr std::size_t kStoredSize = 20;

    float x = 0.0f;
    float y = 0.0f;
    std::uint32_t value1 = 0;
    std::uint32_t value2 = 0;
    std::uint16_t codeWord = 0;  // bits 0-4: link code, 0 = no link
    std::uint16_t spare = 0;

    int Code() const { return codeWord & 0x1F; }
    std::array<std::uint8_t, kStoredSize> ToBytes() const;
    static SQODefLinkRecord FromBytes(const std::uint8_t* bytes);
};

// The first record with the code, else a process-wide all-zero record (no link).
const SQODefLinkRecord& FindLinkRecordByCode(const std::vector<SQODefLinkRecord>& links, int code);

// Chunk 155. The count is one byte: the writer refuses (false, nothing written) more than 255 records.
[[nodiscard]] bool ReadLinkRecords(CQODefArchive& archive, std::vector<SQODefLinkRecord>& links);
bool WriteLinkRecords(CQODefArchive& archive, const std::vector<SQODefLinkRecord>& links);

struct SQODefReferenceRecord {
    static constexpr std::size_t kStoredHead = 28;  // bytes 0-27 stored raw; the last float follows

    float x = 0.0f;  // coupling or reference point of the unit
    float y = 0.0f;
    float z = -1.0f;
    float pitchPivot = -1.0f;  // when 0 or more: the point about which a trailer's side view pitches
    float pitch = 0.0f;        // pitch angle of a trailer without towing unit
    float compareValue = 0.0f;
    std::uint16_t codeWord = 0;  // bits 0-4: reference code, 0 = no reference
    std::uint16_t word2 = 0;
    float driveValue = -1.0f;  // handed on in a drive request

    int Code() const { return codeWord & 0x1F; }
    void ClearCode() { codeWord &= static_cast<std::uint16_t>(~0x1Fu); }
    std::array<std::uint8_t, kStoredHead> HeadBytes() const;
    void SetHeadFromBytes(const std::uint8_t* bytes);

    // Chunk 20795: a record without reference code is stored as the single byte 0 and reads back with
    // its code cleared and its other fields as they were.
    bool Read(CQODefArchive& archive);
    void Write(CQODefArchive& archive) const;
};

// The point of a reference record: its first two or three floats (x, y, z).
struct SQODefFloatPoint {
    static CPoint2D GetPoint2D(const SQODefReferenceRecord& record) { return CPoint2D(record.x, record.y); }
    static CPoint3D GetPoint3D(const SQODefReferenceRecord& record) {
        return CPoint3D(record.x, record.y, record.z);
    }
};

// a's compare value when it is non-zero and smaller than b's, otherwise b's.
float CompareReferenceValue(const SQODefReferenceRecord& a, const SQODefReferenceRecord& b);

struct SQODefUnitRecord {
    static constexpr std::size_t kStoredSize = 24;
    std::array<std::uint8_t, kStoredSize> bytes{};

    // Chunk 48559; false when fewer than 24 bytes remain for the record.
    bool Read(CQODefArchive& archive);
    void Write(CQODefArchive& archive) const;
};

struct SQODefTruckSubRecord {
    std::uint32_t valueA = 0;
    std::uint32_t valueB = 0;
    std::vector<std::int32_t> values;

    // Chunk 23243: only the non-zero values and a non-empty list are stored. The list's count is one
    // byte: Write refuses (false, nothing written) more than 255 values.
    bool Read(CQODefArchive& archive);
    bool Write(CQODefArchive& archive) const;
};
