#include "objmodel/object_info.h"

#include <algorithm>

#include "archive/archive.h"

namespace {

// Counts of history entries, notes and change records are 16-bit and each element may be cut short to its
// defaults; once the archive has ended, further elements would all be defaults, so reading stops there
// rather than spinning through up to 65535 x 65535 empty notes claimed by damaged data.
bool Exhausted(CQODefArchive& archive) { return archive.Remaining() == 0; }

uint32_t ReadUInt32Plain(CQODefArchive& archive) {
    uint32_t v = 0;
    archive.ReadUInt32(v);
    return v;
}

std::string ReadStringPlain(CQODefArchive& archive) {
    std::string s;
    archive.ReadString(s);
    return s;
}

SQODefDateTime ReadDate(CQODefArchive& archive) { return SQODefDateTime{archive.ReadDoubleOr(0.0), 0}; }

double ReadDoublePlain(CQODefArchive& archive) {
    double v = 0.0;
    archive.ReadDouble(v);
    return v;
}

void ReadShortList(CQODefArchive& archive, std::vector<uint32_t>& list) {
    const uint16_t count = archive.ReadUInt16OrZero();
    list.assign(count, 0);
    for (auto& v : list) v = archive.ReadULongOrZero();
}

void WriteShortList(CQODefArchive& archive, const std::vector<uint32_t>& list) {
    archive.WriteUInt16(uint16_t(list.size()));
    for (uint32_t v : list) archive.WriteUInt32(v);
}

template <bool kBuild>
void ReadText(CQODefArchive& archive, std::string& text) {
    if constexpr (kBuild) {
        archive.ReadString(text);
    } else {
        archive.SkipString();
    }
}

// The history is stored inline, without a length to jump by: passing over it walks every entry and note.
// One walk serves both, so that passing over stops, on damaged data too, where building stops.
template <bool kBuild>
bool ReadHistoryChunk(CQODefArchive& archive, std::vector<SQODefHistoryEntry>& history) {
    history.clear();
    const int version =
        archive.ReadChunkHeader(CQODefObjectInfo::kHistoryTag, CQODefObjectInfo::kHistoryVersion);
    if (version == 0) return false;
    if (version == 1) {
        archive.SkipString();  // the oldest form, one text that nothing shows
        return true;
    }
    const uint16_t count = archive.ReadUInt16OrZero();
    for (uint16_t i = 0; i < count && !Exhausted(archive); ++i) {
        SQODefHistoryEntry entry;
        entry.number = ReadUInt32Plain(archive);
        entry.date.date = ReadDoublePlain(archive);
        ReadText<kBuild>(archive, entry.text);
        if (version >= 4) entry.kind = archive.ReadByteOr(0);
        if (version >= 5) entry.date2 = ReadDate(archive);
        const uint16_t notes = archive.ReadUInt16OrZero();
        for (uint16_t n = 0; n < notes && !Exhausted(archive); ++n) {
            CQODefHistoryNote note;
            note.kind = archive.ReadByteOr(0);
            note.secondCode = archive.ReadByteOr(0);
            ReadText<kBuild>(archive, note.text1);
            ReadText<kBuild>(archive, note.text2);
            ReadText<kBuild>(archive, note.text3);
            if (version >= 3) note.value = archive.ReadUInt16OrZero();
            if constexpr (kBuild) entry.notes.push_back(std::move(note));
        }
        if constexpr (kBuild) history.push_back(std::move(entry));
    }
    return true;
}

}  // namespace

void CQODefObjectInfo::Clear() {
    propertyFlags = 0;
    runtimeWords[0] = runtimeWords[1] = 0;
    flag = false;
    byte1 = byte2 = byte3 = 0;
    valueF = 0;
    valueB = 0;
    valueC = 0;
    history.clear();
    textPairs.clear();
    idList2.clear();
    idList3.clear();
}

bool CQODefObjectInfo::Read(CQODefArchive& archive) { return ReadFields(archive, true); }

bool CQODefObjectInfo::ReadWithoutHistory(CQODefArchive& archive) { return ReadFields(archive, false); }

bool CQODefObjectInfo::ReadFields(CQODefArchive& archive, bool buildHistory) {
    Clear();
    if (archive.ReadChunkHeader(kChunkTag, kChunkVersion) < kChunkVersion) return false;

    static_cast<void>(ReadObjectId(archive, objectId));  // a failed id chunk does not stop the record
    valueD = archive.ReadULongOrZero();
    designation = archive.ReadStringOr(std::string());
    valueA = archive.ReadULongOrZero();
    idList1.clear();
    size_t count = 0;
    if (archive.ReadCompactCount(count, 4)) {
        idList1.resize(count);
        for (auto& v : idList1) v = ReadUInt32Plain(archive);
    }
    valueE = archive.ReadULongOrZero();
    propertyFlags = archive.ReadUInt64OrZero();
    text1 = ReadStringPlain(archive);
    date1 = ReadDate(archive);
    date2 = ReadDate(archive);
    archive.ReadBool(flag);
    ReadShortList(archive, idList2);
    ReadShortList(archive, idList3);
    valueB = ReadUInt32Plain(archive);
    text2 = ReadStringPlain(archive);
    static_cast<void>(ReadGuid(archive.ReadStream(), guid));  // a damaged GUID stays unset
    // A failed history chunk does not stop the record either.
    static_cast<void>(buildHistory ? ReadHistoryChunk<true>(archive, history)
                                   : ReadHistoryChunk<false>(archive, history));
    archive.ReadByte(byte1);
    archive.ReadByte(byte2);
    archive.ReadByte(byte3);
    valueC = ReadUInt32Plain(archive);
    const uint8_t pairCount = archive.ReadByteOr(0);
    textPairs.resize(pairCount);
    for (auto& [first, second] : textPairs) {
        first = ReadStringPlain(archive);
        second = ReadStringPlain(archive);
    }
    valueF = archive.ReadUInt16OrZero();
    return true;
}

bool CQODefObjectInfo::Write(CQODefArchive& archive) const {
    // Counts stored in 16 (text pairs: 8) bits: a record with more cannot be stored whole, and a cut one
    // would be lost data; the same for codes stored in one byte.
    bool fits = idList2.size() <= UINT16_MAX && idList3.size() <= UINT16_MAX &&
                history.size() <= UINT16_MAX && textPairs.size() <= UINT8_MAX;
    for (const SQODefHistoryEntry& e : history) {
        fits = fits && e.notes.size() <= UINT16_MAX && e.kind <= UINT8_MAX;  // kinds and codes: one byte
        for (const CQODefHistoryNote& note : e.notes)
            fits = fits && note.kind <= UINT8_MAX && note.secondCode <= UINT8_MAX;
    }
    if (!fits) return false;
    archive.WriteChunkHeader(kChunkTag, kChunkVersion);
    const bool idWritten = WriteObjectId(archive, objectId);
    archive.WriteUInt32(valueD);
    archive.WriteString(designation);
    archive.WriteUInt32(valueA);
    archive.WriteCompactUInt(uint32_t(idList1.size()));
    for (uint32_t v : idList1) archive.WriteUInt32(v);
    archive.WriteUInt32(valueE);
    archive.WriteUInt32(uint32_t(propertyFlags));
    archive.WriteUInt32(uint32_t(propertyFlags >> 32));
    archive.WriteString(text1);
    archive.WriteDouble(date1.date);
    archive.WriteDouble(date2.date);
    archive.WriteBool(flag);
    WriteShortList(archive, idList2);
    WriteShortList(archive, idList3);
    archive.WriteUInt32(valueB);
    archive.WriteString(text2);
    WriteGuid(archive.WriteStream(), guid);
    WriteHistory(archive);
    archive.WriteByte(byte1);
    archive.WriteByte(byte2);
    archive.WriteByte(byte3);
    archive.WriteUInt32(valueC);
    archive.WriteByte(uint8_t(textPairs.size()));
    for (const auto& [first, second] : textPairs) {
        archive.WriteString(first);
        archive.WriteString(second);
    }
    archive.WriteUInt16(valueF);
    return idWritten;
}

bool CQODefObjectInfo::ReadHistory(CQODefArchive& archive) {
    return ReadHistoryChunk<true>(archive, history);
}

void CQODefObjectInfo::WriteHistory(CQODefArchive& archive) const {
    archive.WriteChunkHeader(kHistoryTag, kHistoryVersion);
    archive.WriteUInt16(uint16_t(history.size()));
    for (const SQODefHistoryEntry& e : history) {
        archive.WriteUInt32(e.number);
        archive.WriteDouble(e.date.date);
        archive.WriteString(e.text);
        archive.WriteByte(uint8_t(e.kind));
        archive.WriteDouble(e.date2.date);
        archive.WriteUInt16(uint16_t(e.notes.size()));
        for (const CQODefHistoryNote& note : e.notes) {
            archive.WriteByte(uint8_t(note.kind));
            archive.WriteByte(uint8_t(note.secondCode));
            archive.WriteString(note.text1);
            archive.WriteString(note.text2);
            archive.WriteString(note.text3);
            archive.WriteUInt16(note.value);
        }
    }
}

void SQODefFlagTest::TestFlag22(SQODefFlagTest& term) {
    const uint8_t bit = term.head && (term.head->propertyFlags & (1ull << 22)) ? 1 : 0;
    term.result = term.mode ? uint8_t(term.result & bit) : uint8_t(term.result | bit);
}

bool CQODefLibraryChanges::Read(CQODefArchive& archive) {
    releases.clear();
    sources.clear();
    const int version = archive.ReadChunkHeader(kChunkTag, kChunkVersion);
    if (version == 0) return false;
    const uint16_t releaseCount = archive.ReadUInt16OrZero();
    for (uint16_t i = 0; i < releaseCount && !Exhausted(archive); ++i) {
        SQODefReleaseRecord r;
        r.value = ReadUInt32Plain(archive);
        r.releaseNumber = ReadUInt32Plain(archive);
        r.text = ReadStringPlain(archive);
        r.date.date = ReadDoublePlain(archive);
        r.name = ReadStringPlain(archive);
        releases.push_back(std::move(r));
    }
    if (version >= 2) {
        const uint16_t sourceCount = archive.ReadUInt16OrZero();
        for (uint16_t i = 0; i < sourceCount && !Exhausted(archive); ++i) {
            SQODefSourceRecord s;
            s.key = ReadStringPlain(archive);
            s.date.date = ReadDoublePlain(archive);
            s.text1 = ReadStringPlain(archive);
            s.kind = archive.ReadByteOr(0);
            s.text2 = ReadStringPlain(archive);
            s.text3 = ReadStringPlain(archive);
            sources.push_back(std::move(s));
        }
    }
    return true;
}
