#include "objmodel/data_base.h"

#include <gtest/gtest.h>

#include <cstring>

#include "geometry/entities/block_descriptor.h"
#include "tests/support/archive_bytes.h"

namespace {

// A leaf with a small part of its own, as the kind-specific data classes have.
class CTestVehicleData : public CQODefDataVehicle {
public:
    static constexpr int kClassId = 990;
    int GetClassId() const override { return kClassId; }
    const char* GetClassName() const override { return "CTestVehicleData"; }
    std::string GetTypeName() const override { return "test"; }
    void WritePart(CQODefArchive& archive) const override { archive.WriteInt32(leafValue); }
    bool ReadPart(CQODefArchive& archive) override { return archive.ReadInt32(leafValue); }

    int32_t leafValue = 0;
};

TCQODefDataFactoryInstance<CTestVehicleData> g_testFactory;

void FillSample(CTestVehicleData& d) {
    d.head.objectId = 1234;
    d.head.designation = "Test truck";
    SQODefDrawingPart& part = d.drawingParts.parts[SQODefDrawingKey{7, 5}];
    part.value = {1, 2, 3, 4};
    part.reference = 99;
    SQODefDrawingElement line;
    line.type = SQODefDrawingElement::kLine;
    line.f[0] = 1.5f;
    line.f[3] = -2.25f;
    part.elements.elements.push_back(line);
    d.intProperties = {{2, 20}, {5, 50}};
    d.floatProperties = {{3, 0.5f}};
    d.textProperties = {{1, "kind text"}};
    d.typedPoints.Add(1, 0, 1.0f, 2.0f);
    d.userData.WriteInt32(0x01020304);
    d.leafValue = 77;
}

TEST(DataBase, VehicleRecordRoundTrip) {
    CTestVehicleData d;
    FillSample(d);
    CQODefArchive a;
    ASSERT_TRUE(WriteVehicleRecord(a, d));
    EXPECT_EQ(a.GetClassId(), CTestVehicleData::kClassId);
    EXPECT_EQ(PeekClassId(a), CTestVehicleData::kClassId);

    CTestVehicleData r;
    ASSERT_TRUE(ReadVehicleRecord(a, r));
    EXPECT_TRUE(r.loaded);
    EXPECT_EQ(r.head.designation, "Test truck");
    EXPECT_EQ(r.leafValue, 77);
    EXPECT_EQ(r.GetIntProperty(5), 50);
    EXPECT_TRUE(r.HasIntProperty(2));
    EXPECT_EQ(r.GetKind1Text("none"), "kind text");
    ASSERT_EQ(r.floatProperties.size(), 1u);
    EXPECT_EQ(r.floatProperties[0].value, 0.5f);
    EXPECT_TRUE(r.HasDrawingKey(SQODefDrawingKey{7, 5}));
    const SQODefDrawingPart& part = r.drawingParts.FindPart(7, 5);
    EXPECT_EQ(part.reference, 99);
    EXPECT_EQ(part.ValueAsInt(), 0x04030201);
    ASSERT_EQ(part.elements.elements.size(), 1u);
    EXPECT_EQ(part.elements.elements[0].f[3], -2.25f);
    EXPECT_EQ(r.typedPoints.Points().size(), 1u);
    int32_t user = 0;
    ASSERT_TRUE(r.GetUserData()->ReadInt32(user));
    EXPECT_EQ(user, 0x01020304);
    EXPECT_EQ(a.Remaining(), 0u);
}

TEST(DataBase, PropertyLookupStopsAtAGreaterId) {
    CTestVehicleData d;
    d.intProperties = {{2, 1}, {7, 2}, {5, 3}};
    EXPECT_EQ(d.GetIntProperty(5), 0);
    EXPECT_FALSE(d.HasIntProperty(5));
    EXPECT_EQ(d.GetIntProperty(7), 2);
    EXPECT_EQ(d.GetKind1Text("fallback"), "fallback");
}

TEST(DataBase, OnlyAFloatPropertyWritesPresenceAndCounts) {
    CTestVehicleData d;
    d.floatProperties = {{3, 1.0f}};
    CQODefArchive a;
    ASSERT_TRUE(WriteVehicleRecord(a, d));
    CQODefArchive head;
    d.head.Write(head);
    CQODefArchive parts;
    d.drawingParts.Write(parts);
    const std::vector<uint8_t> bytes = WrittenBytes(a);
    const size_t at = 6 + WrittenBytes(head).size() + WrittenBytes(parts).size();
    ASSERT_GT(bytes.size(), at + 12);
    const std::vector<uint8_t> expected = {1, 0, 0, 1, 0, 3, 0, 0, 0, 0x80, 0x3F, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + expected.size()), expected);
}

TEST(DataBase, OlderRecordVersionsHaveNoPropertyLists) {
    for (int version : {1, 2}) {
        CTestVehicleData d;
        FillSample(d);
        CQODefArchive a;
        a.WriteUInt16(CQODefDataVehicle::kRecordTag);
        a.WriteUInt16(uint16_t(version));
        a.WriteUInt16(CTestVehicleData::kClassId);
        d.head.Write(a);
        if (version == 1) a.WriteString("dropped");
        d.drawingParts.Write(a);
        static_cast<const CQODefDataVehicle&>(d).Write(a);
        CTestVehicleData r;
        r.intProperties = {{1, 1}};
        ASSERT_TRUE(ReadVehicleRecord(a, r)) << version;
        EXPECT_TRUE(r.intProperties.empty());
        EXPECT_TRUE(r.textProperties.empty());
        EXPECT_EQ(r.leafValue, 77);
    }
}

TEST(DataBase, FailuresReportTheirPart) {
    CTestVehicleData d;
    FillSample(d);
    CQODefArchive good;
    ASSERT_TRUE(WriteVehicleRecord(good, d));
    const std::vector<uint8_t> bytes = WrittenBytes(good);

    {  // another class id
        std::vector<uint8_t> b = bytes;
        b[4] = 1;
        CQODefArchive a(b.data(), b.size());
        CTestVehicleData r;
        EXPECT_FALSE(ReadVehicleRecord(a, r));
        EXPECT_EQ(a.GetErrorCode(), CQODefArchive::kErrorClassId);
        EXPECT_FALSE(r.loaded);
    }
    {  // a broken head chunk
        std::vector<uint8_t> b = bytes;
        b[6] = 0;
        CQODefArchive a(b.data(), b.size());
        CTestVehicleData r;
        EXPECT_FALSE(ReadVehicleRecord(a, r));
        EXPECT_EQ(a.GetErrorCode(), CQODefArchive::kErrorPartFailed);
        EXPECT_EQ(a.GetErrorText(), "ObjInfo");
    }
    // Cut at every byte: never a crash. Every cut before the typed points fails; the typed-point records
    // and the leaf's own part read what they can with defaults, as their formats allow.
    const size_t tail = 4 + 5 + 16;  // leaf value, user-data list, one typed point
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        CQODefArchive a(bytes.data(), cut);
        CTestVehicleData r;
        const bool read = ReadVehicleRecord(a, r);
        if (cut < bytes.size() - tail) {
            EXPECT_FALSE(read) << "cut at " << cut;
            EXPECT_FALSE(r.loaded) << "cut at " << cut;
        }
    }
}

TEST(DataBase, PeekClassIdLeavesTheCursor) {
    CQODefObjectInfo head;
    CQODefArchive a;
    head.Write(a);
    EXPECT_EQ(PeekClassId(a), 0);
    EXPECT_EQ(a.GetErrorCode(), CQODefArchive::kErrorNone);
    CQODefObjectInfo r;
    EXPECT_TRUE(r.Read(a));  // still at the start
}

TEST(ClassFactories, CreateByTheRecordsClassId) {
    RegisterDataFactory(CTestVehicleData::kClassId, g_testFactory);
    EXPECT_EQ(FindDataFactory(CTestVehicleData::kClassId), &g_testFactory);
    EXPECT_EQ(FindDataFactory(8), nullptr);

    CQODefArchive a;
    CTestVehicleData d;
    FillSample(d);
    ASSERT_TRUE(WriteVehicleRecord(a, d));
    std::unique_ptr<CQODefDataVehicle> made = CreateDataFromArchive(a);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetClassId(), CTestVehicleData::kClassId);
    EXPECT_EQ(made->head.designation, "Test truck");

    CQODefArchive empty;
    EXPECT_EQ(CreateDataFromArchive(empty), nullptr);  // class id 0: no record
    CQODefArchive cut(WrittenBytes(a).data(), 20);
    EXPECT_EQ(CreateDataFromArchive(cut), nullptr);  // the record fails: nothing kept
}

}  // namespace

namespace {

TEST(DataBase, DrawStoredElementsAddsOneEntityPerDrawableElement) {
    CTestVehicleData d;
    SQODefDrawingPart& part = d.drawingParts.parts[SQODefDrawingKey{3, 5}];
    auto add = [&part](int32_t type, std::initializer_list<float> values, std::string text = {}) {
        SQODefDrawingElement e;
        e.type = type;
        int i = 0;
        for (float v : values) e.f[i++] = v;
        e.text = std::move(text);
        part.elements.elements.push_back(e);
    };
    add(1, {0, 0, 4, 0});
    add(2, {0, 0, 1, 1, 2, 0});
    add(3, {5, 5, 2});
    add(4, {0, 0, 3, 1, 0.5f, 0, 1});
    add(0, {});
    add(9, {});
    add(5, {1, 1, 0, 2, -1.0f}, "left");
    add(5, {1, 1, 0, 2, -2.0f}, "right");
    add(5, {1, 1, 0, 2, 0.0f}, "centred");
    add(5, {1, 1, 0, 2, 2.5f}, "boxed");

    CBlockDescriptor block;
    ASSERT_TRUE(d.DrawStoredElements(3, block));
    ASSERT_EQ(block.GetCount(), 8u);  // types 0 and 9 are skipped
    const int32_t kinds[] = {kEntityLine, kEntityArc,  kEntityCircle, kEntityEllipticArc,
                             kEntityText, kEntityText, kEntityText,   kEntityText};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(block.GetEntity(i).GetKind(), kinds[i]) << i;
        EXPECT_TRUE(block.GetEntity(i).m_layerName.empty());
    }
    EXPECT_EQ(block.GetEntity(2).m_geometry.circle.radius, 2.0);
    EXPECT_EQ(block.GetEntity(4).m_geometry.text.value, "left");
    EXPECT_NE(block.GetEntity(4).m_geometry.text.width, block.GetEntity(5).m_geometry.text.width);
    // The width codes of the placements: starts at the anchor, ends at it, centred.
    EXPECT_EQ(block.GetEntity(4).m_geometry.text.width, -1.0);
    EXPECT_EQ(block.GetEntity(5).m_geometry.text.width, -2.0);
    EXPECT_EQ(block.GetEntity(6).m_geometry.text.width, 0.0);
    EXPECT_EQ(block.GetEntity(7).m_geometry.text.width, 2.5);

    CBlockDescriptor untouched;
    EXPECT_FALSE(d.DrawStoredElements(4, untouched));  // no part (4, 5): nothing drawn
    EXPECT_EQ(untouched.GetCount(), 0u);
}

}  // namespace

namespace {

TEST(DataBase, NoteEntriesHoldATextIdAndThePagesInTheirBits) {
    const struct {
        uint32_t textId, pages;
        bool ok;
        uint32_t value;
    } cases[] = {
        {7, SQODefNoteEntry::kGeneralPage, true, 0x01000007},
        {0xFFFFFF, SQODefNoteEntry::kDoorsPage | SQODefNoteEntry::kJetBlastPage, true, 0x0AFFFFFF},
        {0x1000000, SQODefNoteEntry::kGeneralPage, false, 0},  // the id takes more than 24 bits
        {1, 0x100, false, 0},                                  // the pages more than 8
    };
    for (const auto& c : cases) {
        SQODefNoteEntry entry;
        ASSERT_EQ(SQODefNoteEntry::Make(c.textId, c.pages, entry), c.ok) << c.textId << " " << c.pages;
        EXPECT_EQ(entry.value, c.value);
        if (!c.ok) continue;
        EXPECT_EQ(entry.TextId(), c.textId);
        EXPECT_EQ(entry.Pages(), c.pages);
    }
    // A data object's notes are its head record's second id list, kept in order.
    CTestVehicleData d;
    d.head.idList2 = {0x01000007, 0x02000008};
    EXPECT_EQ(d.GetNoteEntries(), d.head.idList2);
}

}  // namespace
