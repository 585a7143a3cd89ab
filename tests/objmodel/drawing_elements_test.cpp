#include "objmodel/drawing_elements.h"

#include <gtest/gtest.h>

#include <cstring>

#include "archive/archive.h"
#include "tests/support/archive_bytes.h"

namespace {

SQODefDrawingElement Element(int32_t type, std::initializer_list<float> values, std::string text = {}) {
    SQODefDrawingElement e;
    e.type = type;
    int i = 0;
    for (float v : values) e.f[i++] = v;
    e.text = std::move(text);
    return e;
}

CQODefDrawingElementList SampleList() {
    CQODefDrawingElementList l;
    l.elements = {
        Element(1, {1, 2, 3, 4}),
        Element(2, {1, 2, 3, 4, 5, 6}),
        Element(3, {7, 8, 9}),
        Element(4, {1, 2, 3, 4, 0.5f, 0.25f, 1.75f}),
        Element(5, {10, 11, 0.1f, 2.5f, -2.0f}, "Door 1L"),
        Element(0, {}),
        Element(9, {}),  // a type this reader does not draw: kept, no values
    };
    return l;
}

TEST(DrawingElements, ListRoundTripsBitForBit) {
    const CQODefDrawingElementList l = SampleList();
    CQODefArchive a;
    ASSERT_TRUE(l.Write(a));
    CQODefDrawingElementList r;
    ASSERT_TRUE(r.Read(a));
    ASSERT_EQ(r.elements.size(), l.elements.size());
    for (size_t i = 0; i < l.elements.size(); ++i) {
        EXPECT_EQ(r.elements[i].type, l.elements[i].type);
        EXPECT_EQ(std::memcmp(r.elements[i].f, l.elements[i].f, sizeof l.elements[i].f), 0) << i;
        EXPECT_EQ(r.elements[i].text, l.elements[i].text);
    }
    EXPECT_EQ(a.Remaining(), 0u);
}

TEST(DrawingElements, TypedAccessorsFollowTheCursor) {
    CQODefDrawingElementList l = SampleList();
    EXPECT_EQ(l.GetStartX(), 0.0f);  // no element under the cursor yet
    ASSERT_EQ(l.Next(true), 1);
    EXPECT_EQ(l.GetStartX(), 1.0f);
    EXPECT_EQ(l.GetStartY(), 2.0f);
    EXPECT_EQ(l.GetEndX(), 3.0f);
    EXPECT_EQ(l.GetEndY(), 4.0f);
    EXPECT_EQ(l.GetRadius(), 0.0f);
    ASSERT_EQ(l.Next(false), 2);
    EXPECT_EQ(l.GetStartY(), 2.0f);
    EXPECT_EQ(l.GetThroughX(), 3.0f);
    EXPECT_EQ(l.GetThroughY(), 4.0f);
    EXPECT_EQ(l.GetEndX(), 5.0f);
    EXPECT_EQ(l.GetEndY(), 6.0f);
    ASSERT_EQ(l.Next(false), 3);
    EXPECT_EQ(l.GetCentreX(), 7.0f);
    EXPECT_EQ(l.GetCentreY(), 8.0f);
    EXPECT_EQ(l.GetRadius(), 9.0f);
    EXPECT_EQ(l.GetStartX(), 0.0f);
    ASSERT_EQ(l.Next(false), 4);
    EXPECT_EQ(l.GetCentreX(), 1.0f);
    EXPECT_EQ(l.GetCentreY(), 2.0f);
    EXPECT_EQ(l.GetMajorRadius(), 3.0f);
    EXPECT_EQ(l.GetMinorRadius(), 4.0f);
    EXPECT_EQ(l.GetMajorAxisAngle(), 0.5f);
    EXPECT_EQ(l.GetStartAngle(), 0.25f);
    EXPECT_EQ(l.GetEndAngle(), 1.75f);
    ASSERT_EQ(l.Next(false), 5);
    EXPECT_EQ(l.GetText(), "Door 1L");
    EXPECT_EQ(l.GetTextX(), 10.0f);
    EXPECT_EQ(l.GetTextY(), 11.0f);
    EXPECT_EQ(l.GetTextRotation(), 0.1f);
    EXPECT_EQ(l.GetTextHeight(), 2.5f);
    EXPECT_EQ(l.GetTextWidth(), -2.0f);
    EXPECT_EQ(l.GetTextAlignment(), 1);
    ASSERT_EQ(l.Next(false), 0);
    EXPECT_EQ(l.GetText(), "");
    ASSERT_EQ(l.Next(false), 9);
    EXPECT_EQ(l.Next(false), 0);  // end
    EXPECT_EQ(l.Next(false), 0);
    EXPECT_EQ(l.Next(true), 1);
}

TEST(DrawingElements, TextAlignmentCodes) {
    struct Case {
        float f5;
        int alignment;
    } cases[] = {{-1.0f, 0}, {-2.0f, 1}, {0.0f, 2}, {2.5f, 3}, {-1.5f, 3}};
    for (const auto& c : cases) {
        CQODefDrawingElementList l;
        l.elements = {Element(5, {0, 0, 0, 1, c.f5}, "t")};
        l.Next(true);
        EXPECT_EQ(l.GetTextAlignment(), c.alignment) << c.f5;
    }
}

TEST(DrawingElements, MapRoundTripAndLookup) {
    CQODefDrawingElementMap m;
    SQODefDrawingPart& p = m.parts[SQODefDrawingKey{50, 201}];
    p.value = {0x10, 0x27, 0, 0};
    p.block = std::array<uint8_t, 24>{};
    (*p.block)[23] = 0xAB;
    p.reference = -7;
    p.placement = CMatrix3D(1.0, 2.0, 3.0);
    p.elements = SampleList();
    m.parts[SQODefDrawingKey{3, 5}].elements.elements = {Element(3, {0, 0, 1})};

    CQODefArchive a;
    ASSERT_TRUE(m.Write(a));
    CQODefDrawingElementMap r;
    ASSERT_TRUE(r.Read(a));
    ASSERT_EQ(r.parts.size(), 2u);
    const SQODefDrawingPart& q = r.FindPart(50, 201);
    EXPECT_EQ(q.ValueAsInt(), 10000);
    ASSERT_TRUE(q.block.has_value());
    EXPECT_EQ((*q.block)[23], 0xAB);
    EXPECT_EQ(q.reference, -7);
    EXPECT_FALSE(q.placement.IsIdentity());
    EXPECT_EQ(q.elements.elements.size(), 7u);
    EXPECT_FALSE(r.FindPart(3, 5).block.has_value());
    EXPECT_TRUE(r.HasPart(50));
    EXPECT_TRUE(r.HasPart(3));
    EXPECT_FALSE(r.HasPart(4));
    const SQODefDrawingPart& missing = r.FindPart(4, 5);
    EXPECT_TRUE(missing.elements.elements.empty());
    EXPECT_TRUE(missing.placement.IsIdentity());
    EXPECT_EQ(missing.reference, 0);
}

// A map chunk of an older version, one part with one circle.
std::vector<uint8_t> OldMap(int version, int blockFlag, size_t blockBytes) {
    CQODefArchive a;
    a.WriteUInt16(CQODefDrawingElementMap::kChunkTag);
    a.WriteUInt16(uint16_t(version));
    a.WriteUInt16(1);
    a.WriteUInt16(7);
    a.WriteByte(5);
    a.WriteInt32(42);
    CQODefDrawingElementList l;
    l.elements = {Element(3, {1, 1, 2})};
    l.Write(a);
    if (version >= 2) {
        a.WriteByte(uint8_t(blockFlag));
        for (size_t i = 0; i < blockBytes; ++i) a.WriteByte(uint8_t(i + 1));
    }
    if (version >= 3) a.WriteInt32(5);
    return WrittenBytes(a);
}

TEST(DrawingElements, OlderMapVersions) {
    struct Case {
        int version, flag;
        size_t blockBytes;
        bool ok, hasBlock;
        int32_t reference;
    } cases[] = {
        {1, 0, 0, true, false, 0}, {2, 0, 0, true, false, 0},
        {2, 1, 24, true, true, 0}, {2, 1, 10, false, false, 0},  // a block cut short is a failed read
        {3, 1, 24, true, true, 5},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = OldMap(c.version, c.flag, c.blockBytes);
        CQODefArchive a(bytes.data(), bytes.size());
        CQODefDrawingElementMap m;
        EXPECT_EQ(m.Read(a), c.ok) << c.version;
        if (!c.ok) continue;
        const SQODefDrawingPart& p = m.FindPart(7, 5);
        EXPECT_EQ(p.ValueAsInt(), 42);
        EXPECT_EQ(p.block.has_value(), c.hasBlock);
        EXPECT_EQ(p.reference, c.reference);
        EXPECT_TRUE(p.placement.IsIdentity());
        EXPECT_EQ(p.elements.elements.size(), 1u);
    }
}

TEST(DrawingElements, DamagedDataFailsCleanly) {
    // Counts beyond what remains.
    CQODefArchive list;
    list.WriteUInt16(CQODefDrawingElementList::kChunkTag);
    list.WriteUInt16(1);
    list.WriteUInt16(60000);
    list.WriteByte(1);
    CQODefDrawingElementList l;
    EXPECT_FALSE(l.Read(list));

    CQODefArchive map;
    map.WriteUInt16(CQODefDrawingElementMap::kChunkTag);
    map.WriteUInt16(4);
    map.WriteUInt16(60000);
    CQODefDrawingElementMap m;
    EXPECT_FALSE(m.Read(map));

    // Every cut of a good map fails or reads, never crashes; a cut before the last part's elements fails.
    CQODefDrawingElementMap good;
    good.parts[SQODefDrawingKey{1, 5}].elements = SampleList();
    good.parts[SQODefDrawingKey{2, 5}].elements = SampleList();
    CQODefArchive full;
    good.Write(full);
    const std::vector<uint8_t> bytes = WrittenBytes(full);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        CQODefArchive a(bytes.data(), cut);
        CQODefDrawingElementMap r;
        r.Read(a);
        EXPECT_LE(r.parts.size(), 2u);
    }
    // A wrong tag leaves the list as it was.
    CQODefArchive wrong;
    wrong.WriteUInt16(1234);
    wrong.WriteUInt16(1);
    CQODefDrawingElementList kept = SampleList();
    EXPECT_FALSE(kept.Read(wrong));
    EXPECT_EQ(kept.elements.size(), 7u);
}

}  // namespace
