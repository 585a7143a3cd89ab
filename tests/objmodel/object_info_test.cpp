#include "objmodel/object_info.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "tests/support/archive_bytes.h"

namespace {

CQODefObjectInfo SampleHead() {
    CQODefObjectInfo h;
    h.objectId = 4711;
    h.text1 = "text one";
    h.designation = "B737-800";
    h.valueA = 1;
    h.valueB = 2;
    h.text2 = "text two";
    h.valueC = 3;
    h.idList1 = {10, 20, 30};
    h.valueD = 4;
    h.valueE = 5;
    h.date1.date = 45000.5;
    h.date2.date = 45001.25;
    h.guid.Bytes()[8] = 0x42;
    h.guid.Bytes()[0] = 0x11;
    SQODefHistoryEntry e;
    e.number = 7;
    e.kind = 2;
    e.date.date = 44000;
    e.text = "changed";
    e.date2.date = 44001;
    e.notes.push_back(CQODefHistoryNote{1, 2, 300, "a", "b", "c"});
    h.history = {e};
    h.flag = true;
    h.byte1 = 3;
    h.byte2 = 4;
    h.byte3 = 5;
    h.valueF = 11;
    h.propertyFlags = (1ull << 1) | (1ull << 22) | (1ull << 32);
    h.textPairs = {{"k", "v"}, {"x", ""}};
    h.idList2 = {99};
    h.idList3 = {1, 2};
    return h;
}

void ExpectSameStoredFields(const CQODefObjectInfo& a, const CQODefObjectInfo& b) {
    EXPECT_EQ(a.objectId, b.objectId);
    EXPECT_EQ(a.text1, b.text1);
    EXPECT_EQ(a.designation, b.designation);
    EXPECT_EQ(a.valueA, b.valueA);
    EXPECT_EQ(a.valueB, b.valueB);
    EXPECT_EQ(a.text2, b.text2);
    EXPECT_EQ(a.valueC, b.valueC);
    EXPECT_EQ(a.idList1, b.idList1);
    EXPECT_EQ(a.valueD, b.valueD);
    EXPECT_EQ(a.valueE, b.valueE);
    EXPECT_EQ(a.date1.date, b.date1.date);
    EXPECT_EQ(a.date2.date, b.date2.date);
    EXPECT_TRUE(a.guid == b.guid);
    ASSERT_EQ(a.history.size(), b.history.size());
    for (size_t i = 0; i < a.history.size(); ++i) {
        EXPECT_EQ(a.history[i].number, b.history[i].number);
        EXPECT_EQ(a.history[i].kind, b.history[i].kind);
        EXPECT_EQ(a.history[i].text, b.history[i].text);
        EXPECT_EQ(a.history[i].date2.date, b.history[i].date2.date);
        ASSERT_EQ(a.history[i].notes.size(), b.history[i].notes.size());
        EXPECT_EQ(a.history[i].notes[0].value, b.history[i].notes[0].value);
        EXPECT_EQ(a.history[i].notes[0].text3, b.history[i].notes[0].text3);
    }
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.byte1, b.byte1);
    EXPECT_EQ(a.byte2, b.byte2);
    EXPECT_EQ(a.byte3, b.byte3);
    EXPECT_EQ(a.valueF, b.valueF);
    EXPECT_EQ(a.propertyFlags, b.propertyFlags);
    EXPECT_EQ(a.textPairs, b.textPairs);
    EXPECT_EQ(a.idList2, b.idList2);
    EXPECT_EQ(a.idList3, b.idList3);
}

TEST(ObjectInfo, RoundTripsTheNewestVersion) {
    const CQODefObjectInfo h = SampleHead();
    CQODefArchive a;
    ASSERT_TRUE(h.Write(a));
    CQODefObjectInfo r;
    ASSERT_TRUE(r.Read(a));
    ExpectSameStoredFields(h, r);
    EXPECT_EQ(a.Remaining(), 0u);
}

TEST(ObjectInfo, PropertyFlagsAreStoredLowWordFirst) {
    CQODefObjectInfo h;
    h.propertyFlags = (1ull << 1) | (1ull << 22) | (1ull << 32);
    CQODefArchive a;
    h.Write(a);
    const std::vector<uint8_t> bytes = WrittenBytes(a);
    // tag, version, id chunk (tag 246, version 1, compact 0), value D, empty designation, value A,
    // empty id list 1, value E, then the flags.
    const std::vector<uint8_t> expected = {0x02, 0x00, 0x40, 0x00, 0x01, 0x00, 0x00, 0x00};
    bool found = false;
    for (size_t i = 0; i + expected.size() <= bytes.size(); ++i)
        if (std::equal(expected.begin(), expected.end(), bytes.begin() + i)) found = true;
    EXPECT_TRUE(found);
}

TEST(ObjectInfo, RefusesOtherVersions) {
    struct Case {
        uint16_t tag, version;
        int32_t error;
    } cases[] = {
        {17323, 9, 0}, {17323, 11, CQODefArchive::kErrorVersion}, {17324, 10, CQODefArchive::kErrorTag}};
    for (const auto& c : cases) {
        CQODefArchive a;
        a.WriteUInt16(c.tag);
        a.WriteUInt16(c.version);
        a.WriteUInt32(0);
        CQODefObjectInfo h = SampleHead();
        EXPECT_FALSE(h.Read(a)) << c.version;
        if (c.error) {
            EXPECT_EQ(a.GetErrorCode(), c.error) << c.version;
        }
        EXPECT_EQ(h.designation, "B737-800");  // nothing read
        EXPECT_TRUE(h.history.empty());        // but cleared
    }
}

TEST(ObjectInfo, TruncatedRecordKeepsDefaultsAtEveryCut) {
    const CQODefObjectInfo h = SampleHead();
    CQODefArchive full;
    ASSERT_TRUE(h.Write(full));
    const std::vector<uint8_t> bytes = WrittenBytes(full);
    for (size_t cut = 4; cut < bytes.size(); ++cut) {
        CQODefArchive a(bytes.data(), cut);
        CQODefObjectInfo r;
        EXPECT_TRUE(r.Read(a)) << cut;  // only the header can fail
    }
}

TEST(ObjectInfo, ClearKeepsIdentity) {
    CQODefObjectInfo h = SampleHead();
    h.Clear();
    EXPECT_EQ(h.objectId, 4711u);
    EXPECT_EQ(h.designation, "B737-800");
    EXPECT_EQ(h.valueA, 1u);
    EXPECT_EQ(h.idList1.size(), 3u);
    EXPECT_EQ(h.valueB, 0u);
    EXPECT_EQ(h.valueC, 0u);
    EXPECT_EQ(h.propertyFlags, 0u);
    EXPECT_TRUE(h.history.empty());
    EXPECT_TRUE(h.textPairs.empty());
    EXPECT_TRUE(h.idList2.empty());
    EXPECT_TRUE(h.guid.IsSet());
}

TEST(ObjectInfo, OlderHistoryVersions) {
    {
        CQODefArchive a;
        a.WriteByte(241);
        a.WriteByte(1);
        a.WriteString("dropped");
        a.WriteByte(0xEE);
        CQODefObjectInfo h;
        ASSERT_TRUE(h.ReadHistory(a));
        EXPECT_TRUE(h.history.empty());
        EXPECT_EQ(a.Remaining(), 1u);  // the one string was consumed
    }
    {
        CQODefArchive a;
        a.WriteByte(241);
        a.WriteByte(3);
        a.WriteUInt16(1);
        a.WriteUInt32(9);
        a.WriteDouble(100.0);
        a.WriteString("v3");
        a.WriteUInt16(1);
        a.WriteByte(4);
        a.WriteByte(5);
        a.WriteString("t1");
        a.WriteString("t2");
        a.WriteString("t3");
        a.WriteUInt16(77);
        CQODefObjectInfo h;
        ASSERT_TRUE(h.ReadHistory(a));
        ASSERT_EQ(h.history.size(), 1u);
        EXPECT_EQ(h.history[0].number, 9u);
        EXPECT_EQ(h.history[0].kind, 0u);
        EXPECT_EQ(h.history[0].date2.date, 0.0);
        ASSERT_EQ(h.history[0].notes.size(), 1u);
        EXPECT_EQ(h.history[0].notes[0].kind, 4u);
        EXPECT_EQ(h.history[0].notes[0].value, 77);
        EXPECT_EQ(a.Remaining(), 0u);
    }
    {
        CQODefArchive a;
        a.WriteByte(241);
        a.WriteByte(6);
        CQODefObjectInfo h;
        EXPECT_FALSE(h.ReadHistory(a));
    }
}

TEST(ObjectInfo, ClaimedCountsBeyondTheDataStopAtItsEnd) {
    CQODefArchive a;
    a.WriteByte(241);
    a.WriteByte(5);
    a.WriteUInt16(0xFFFF);
    a.WriteUInt32(1);
    a.WriteDouble(2);
    a.WriteString("x");
    a.WriteByte(0);
    a.WriteDouble(3);
    a.WriteUInt16(0xFFFF);  // 65535 notes claimed, none there
    CQODefObjectInfo h;
    ASSERT_TRUE(h.ReadHistory(a));
    ASSERT_EQ(h.history.size(), 1u);
    EXPECT_TRUE(h.history[0].notes.empty());
}

// A history chunk of the given stored version: `entries` entries of `notes` notes each, every field that
// version stores.
std::vector<uint8_t> HistoryChunk(int version, uint16_t entries, uint16_t notes) {
    CQODefArchive a;
    a.WriteByte(241);
    a.WriteByte(uint8_t(version));
    if (version == 1) {
        a.WriteString("the whole history as one text");
    } else {
        a.WriteUInt16(entries);
        for (uint16_t e = 0; e < entries; ++e) {
            a.WriteUInt32(e + 1u);
            a.WriteDouble(44000 + e);
            a.WriteString("entry " + std::to_string(e));
            if (version >= 4) a.WriteByte(2);
            if (version >= 5) a.WriteDouble(44001 + e);
            a.WriteUInt16(notes);
            for (uint16_t n = 0; n < notes; ++n) {
                a.WriteByte(1);
                a.WriteByte(3);
                a.WriteString("source key");
                a.WriteString("Wingspan");
                a.WriteString("60.30 m from the maker's manual");
                if (version >= 3) a.WriteUInt16(uint16_t(n));
            }
        }
    }
    return WrittenBytes(a);
}

// SampleHead's stored bytes with its history chunk replaced by `history`.
std::vector<uint8_t> HeadWithHistory(const std::vector<uint8_t>& history) {
    CQODefObjectInfo h = SampleHead();
    h.history.clear();
    CQODefArchive a;
    EXPECT_TRUE(h.Write(a));
    std::vector<uint8_t> bytes = WrittenBytes(a);
    const std::vector<uint8_t> empty = {241, 5, 0, 0};
    const auto at = std::search(bytes.begin(), bytes.end(), empty.begin(), empty.end());
    EXPECT_NE(at, bytes.end());
    EXPECT_EQ(std::search(at + 1, bytes.end(), empty.begin(), empty.end()), bytes.end());  // only one
    const auto offset = at - bytes.begin();
    bytes.erase(at, at + 4);
    bytes.insert(bytes.begin() + offset, history.begin(), history.end());
    return bytes;
}

// Reads the head both ways and holds the list's read to the full one but for the history: the same
// fields, answer, error and end. The read up to the property flags gives the full read's answer and the
// fields stored before them. The full read is answered.
CQODefObjectInfo ExpectSameButTheHistory(const std::vector<uint8_t>& bytes) {
    CQODefArchive fullArchive(bytes.data(), bytes.size()), listArchive(bytes.data(), bytes.size());
    CQODefObjectInfo full, listed;
    const bool read = full.Read(fullArchive);
    EXPECT_EQ(read, listed.ReadWithoutHistory(listArchive));
    EXPECT_EQ(fullArchive.Remaining(), listArchive.Remaining());
    EXPECT_EQ(fullArchive.GetErrorCode(), listArchive.GetErrorCode());
    EXPECT_TRUE(listed.history.empty());
    CQODefObjectInfo withoutHistory = full;
    withoutHistory.history.clear();
    ExpectSameStoredFields(withoutHistory, listed);

    CQODefArchive flagsArchive(bytes.data(), bytes.size());
    CQODefObjectInfo flagged;
    EXPECT_EQ(flagged.ReadUpToPropertyFlags(flagsArchive), read);
    EXPECT_EQ(flagged.objectId, full.objectId);
    EXPECT_EQ(flagged.valueD, full.valueD);
    EXPECT_EQ(flagged.designation, full.designation);
    EXPECT_EQ(flagged.valueA, full.valueA);
    EXPECT_EQ(flagged.idList1, full.idList1);
    EXPECT_EQ(flagged.valueE, full.valueE);
    EXPECT_EQ(flagged.propertyFlags, full.propertyFlags);
    return full;
}

TEST(ObjectInfo, ReadWithoutHistoryReadsEveryOtherFieldAsTheFullRead) {
    const auto damaged = [](std::vector<uint8_t> history, size_t at, std::vector<uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), history.begin() + long(at));
        return history;
    };
    // Where the counts of a chunk of version 5 with one entry of one note sit: after tag, version, entry
    // count, number and date the entry's text (a count, the 0 marker, "entry 0"), kind and second date,
    // then the note count, the note's two codes and its first text.
    const std::vector<uint8_t> one = HistoryChunk(5, 1, 1);
    constexpr size_t kEntryText = 2 + 2 + 4 + 8, kNoteCount = kEntryText + 4 + 8 + 1 + 8,
                     kNoteText = kNoteCount + 2 + 2;
    const struct {
        const char* name;
        std::vector<uint8_t> history;
        int entries;  // the full read's, -1 for damaged data (the rest of the head is then read from it)
    } cases[] = {
        {"version 1", HistoryChunk(1, 0, 0), 0},
        {"version 2", HistoryChunk(2, 2, 3), 2},
        {"version 3", HistoryChunk(3, 2, 3), 2},
        {"version 4", HistoryChunk(4, 2, 3), 2},
        {"version 5", HistoryChunk(5, 3, 4), 3},
        {"no entries", HistoryChunk(5, 0, 0), 0},
        {"more entries claimed than stored", damaged(one, 2, {0xFF, 0xFF}), -1},
        {"more notes claimed than stored", damaged(one, kNoteCount, {0x09, 0x00}), -1},
        {"a text longer than what remains", damaged(one, kNoteText, {0xFF, 0xFF, 0xFF, 0x7F}), -1},
        {"a text of negative length", damaged(one, kEntryText, {0xFB, 0xFF, 0xFF, 0xFF}), -1},
        {"a text of no length, its bytes read as what follows", damaged(one, kNoteText, {0, 0, 0, 0}), -1},
        {"another tag", damaged(one, 0, {240}), -1},
        {"version 0", damaged(one, 1, {0}), -1},
        {"a version too new", damaged(one, 1, {6}), -1},
    };
    CQODefObjectInfo expected = SampleHead();
    expected.history.clear();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> head = HeadWithHistory(c.history);
        const CQODefObjectInfo full = ExpectSameButTheHistory(head);
        if (c.entries < 0) continue;
        EXPECT_EQ(full.history.size(), size_t(c.entries));
        CQODefObjectInfo listed;
        CQODefArchive a(head.data(), head.size());
        ASSERT_TRUE(listed.ReadWithoutHistory(a));
        ExpectSameStoredFields(expected, listed);
        EXPECT_EQ(a.Remaining(), 0u);
    }
}

TEST(ObjectInfo, ReadWithoutHistoryOfAHeadCutShortAtEveryByte) {
    // Every stored version: each stores other fields, which the passing over must step as the full read.
    for (int version = 1; version <= CQODefObjectInfo::kHistoryVersion; ++version) {
        const std::vector<uint8_t> head = HeadWithHistory(HistoryChunk(version, 2, 2));
        for (size_t cut = 0; cut < head.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << "version " << version << ", cut at " << cut);
            ExpectSameButTheHistory(std::vector<uint8_t>(head.begin(), head.begin() + long(cut)));
        }
    }
}

TEST(ObjectInfo, FlagTest22) {
    CQODefObjectInfo with, without;
    with.propertyFlags = 1ull << 22;
    struct Case {
        const CQODefObjectInfo* head;
        uint8_t start, mode, expected;
    } cases[] = {
        {&with, 1, 1, 1}, {&without, 1, 1, 0}, {&without, 1, 0, 1}, {&with, 0, 0, 1}, {&without, 0, 0, 0}};
    for (const auto& c : cases) {
        SQODefFlagTest t{c.head, c.start, c.mode};
        SQODefFlagTest::TestFlag22(t);
        EXPECT_EQ(t.result, c.expected);
    }
}

TEST(LibraryChanges, ReadsBothVersions) {
    for (int version : {1, 2}) {
        CQODefArchive a;
        a.WriteByte(99);
        a.WriteByte(uint8_t(version));
        a.WriteUInt16(1);
        a.WriteUInt32(5);   // value
        a.WriteUInt32(42);  // release number
        a.WriteString("release text");
        a.WriteDouble(45000);
        a.WriteString("name");
        if (version == 2) {
            a.WriteUInt16(1);
            a.WriteString("key");
            a.WriteDouble(45001);
            a.WriteString("s1");
            a.WriteByte(3);
            a.WriteString("s2");
            a.WriteString("s3");
        }
        CQODefLibraryChanges c;
        ASSERT_TRUE(c.Read(a)) << version;
        ASSERT_EQ(c.releases.size(), 1u);
        EXPECT_EQ(c.releases[0].releaseNumber, 42u);
        EXPECT_EQ(c.releases[0].value, 5u);
        EXPECT_EQ(c.releases[0].name, "name");
        ASSERT_EQ(c.sources.size(), version == 2 ? 1u : 0u);
        if (version == 2) {
            EXPECT_EQ(c.sources[0].key, "key");
            EXPECT_EQ(c.sources[0].kind, 3u);
            EXPECT_EQ(c.sources[0].text3, "s3");
        }
        EXPECT_EQ(a.Remaining(), 0u);
    }
    CQODefArchive bad;
    bad.WriteByte(99);
    bad.WriteByte(3);
    CQODefLibraryChanges c;
    EXPECT_FALSE(c.Read(bad));
}

}  // namespace
