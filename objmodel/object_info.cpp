#include "objmodel/object_info.h"

#include <algorithm>

#include "archive/archive.h"
#include "objmodel/raw_record.h"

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

// The reads of the history walk on the archive, as every other field is read; texts are built or passed
// over.
template <bool kBuild>
class CArchiveHistorySource {
public:
    explicit CArchiveHistorySource(CQODefArchive& archive) : m_archive(archive) {}
    bool Exhausted() const { return m_archive.Remaining() == 0; }
    uint32_t UInt32() { return ReadUInt32Plain(m_archive); }
    double Double() { return ReadDoublePlain(m_archive); }
    SQODefDateTime DateOrZero() { return ReadDate(m_archive); }
    uint8_t ByteOrZero() { return m_archive.ReadByteOr(0); }
    uint16_t UInt16OrZero() { return m_archive.ReadUInt16OrZero(); }
    void Text(std::string& text) {
        if constexpr (kBuild) m_archive.ReadString(text);
        else m_archive.SkipString();
    }

private:
    CQODefArchive& m_archive;
};

// The same reads straight on the bytes of a binary archive, for passing over: a note is then a few
// comparisons instead of a dozen calls through the stream, which made most of a list row's cost. Each
// read moves as far as the stream's read does: a fixed-size value takes what is there of it, a value with
// a default takes nothing unless it is whole, and a text is passed over as SkipString does. Nothing is
// built from what is passed over: values come out as zeros, texts are not touched.
class CBytesHistorySource {
public:
    CBytesHistorySource(const uint8_t* begin, size_t size)
        : m_begin(begin), m_at(begin), m_end(begin + size) {}
    size_t Consumed() const { return static_cast<size_t>(m_at - m_begin); }
    bool Exhausted() const { return m_at == m_end; }
    uint32_t UInt32() {
        Take(4);
        return 0;
    }
    double Double() {
        Take(8);
        return 0.0;
    }
    SQODefDateTime DateOrZero() {
        TakeWhole(8);
        return SQODefDateTime{};
    }
    uint8_t ByteOrZero() {
        TakeWhole(1);
        return 0;
    }
    uint16_t UInt16OrZero() {
        if (Left() < 2) return 0;
        const uint16_t value = LoadRawU16(m_at);
        m_at += 2;
        return value;
    }
    void Text(std::string&) {
        if (Left() < 4) {
            m_at = m_end;
            return;
        }
        const uint32_t stored = LoadRawU32(m_at);
        m_at += 4;
        // A negative count (top bit set) or one beyond the end takes only the count.
        if (stored <= static_cast<uint32_t>(INT32_MAX) && stored <= Left()) m_at += stored;
    }

private:
    size_t Left() const { return static_cast<size_t>(m_end - m_at); }
    void Take(size_t width) { m_at += std::min(width, Left()); }
    void TakeWhole(size_t width) {
        if (Left() >= width) m_at += width;
    }

    const uint8_t* m_begin;
    const uint8_t* m_at;
    const uint8_t* m_end;
};

// The entries of a history chunk of the given version (2 to 5), built into the history or, passing over,
// read into one scratch entry and note that are never kept. The history is stored inline, without a length
// to jump by: passing over walks every entry and note. One walk serves every source, so that passing over
// stops, on damaged data too, where building stops.
template <bool kBuild, class Source>
void WalkHistoryEntries(Source& in, int version, std::vector<SQODefHistoryEntry>& history) {
    SQODefHistoryEntry scratchEntry;
    CQODefHistoryNote scratchNote;
    const uint16_t count = in.UInt16OrZero();
    for (uint16_t i = 0; i < count && !in.Exhausted(); ++i) {
        SQODefHistoryEntry& entry = kBuild ? history.emplace_back() : scratchEntry;
        entry.number = in.UInt32();
        entry.date.date = in.Double();
        in.Text(entry.text);
        if (version >= 4) entry.kind = in.ByteOrZero();
        if (version >= 5) entry.date2 = in.DateOrZero();
        const uint16_t notes = in.UInt16OrZero();
        for (uint16_t n = 0; n < notes && !in.Exhausted(); ++n) {
            CQODefHistoryNote& note = kBuild ? entry.notes.emplace_back() : scratchNote;
            note.kind = in.ByteOrZero();
            note.secondCode = in.ByteOrZero();
            in.Text(note.text1);
            in.Text(note.text2);
            in.Text(note.text3);
            if (version >= 3) note.value = in.UInt16OrZero();
        }
    }
}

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
    if (kBuild || archive.ReadStream().IsTextMode()) {
        CArchiveHistorySource<kBuild> in(archive);
        WalkHistoryEntries<kBuild>(in, version, history);
        return true;
    }
    size_t size = 0;
    const uint8_t* bytes = archive.ReadStream().GetReadPointer(size);
    CBytesHistorySource in(bytes, size);
    WalkHistoryEntries<false>(in, version, history);
    archive.ReadBytes(nullptr, in.Consumed());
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

bool CQODefObjectInfo::Read(CQODefArchive& archive) { return ReadFields(archive, EDepth::kWhole); }

bool CQODefObjectInfo::ReadWithoutHistory(CQODefArchive& archive) {
    return ReadFields(archive, EDepth::kWithoutHistory);
}

bool CQODefObjectInfo::ReadUpToPropertyFlags(CQODefArchive& archive) {
    return ReadFields(archive, EDepth::kUpToPropertyFlags);
}

bool CQODefObjectInfo::ReadFields(CQODefArchive& archive, EDepth depth) {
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
    if (depth == EDepth::kUpToPropertyFlags) return true;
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
    static_cast<void>(depth == EDepth::kWhole ? ReadHistoryChunk<true>(archive, history)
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
