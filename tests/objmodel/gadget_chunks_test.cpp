#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "archive/archive.h"
#include "archive/object_guid.h"
#include "objmodel/data_truck_trailer.h"
#include "objmodel/gadget_service.h"
#include "objmodel/gadget_vehicle_records.h"
#include "objmodel/gadget_wheels.h"
#include "objmodel/typed_point_list.h"
#include "tests/support/archive_bytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

template <typename T>
Bytes Raw(const T& record) {
    const auto b = record.ToBytes();
    return Bytes(b.begin(), b.end());
}

// ---------------------------------------------------------------- round trips

TEST(GadgetChunks, TypedPointListRoundTripsWithItsStoredLayout) {
    CQODefTypedPointList list;
    list.Add(10, 3, 1.5f, -2.0f);
    list.Points().push_back({70, 0x30, 0.25f, 4.0f});  // a unit code kept whole
    CQODefArchive ar;
    ASSERT_TRUE(list.Write(ar));
    const Bytes bytes = WrittenBytes(ar);
    ASSERT_EQ(bytes.size(), 5u + 2 * 16);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 9),
              (Bytes{0x9C, 0x10, 0x01, 0x00, 0x02, 0x0A, 0x00, 0x00, 0x00}));
    CQODefTypedPointList back;
    ASSERT_TRUE(back.Read(ar));
    ASSERT_EQ(back.Points().size(), 2u);
    EXPECT_EQ(Raw(back.Points()[0]), Raw(list.Points()[0]));
    EXPECT_EQ(Raw(back.Points()[1]), Raw(list.Points()[1]));
}

TEST(GadgetChunks, WheelGroupsRoundTrip) {
    CQODefWheelGroupList list;
    CQODefGadgetDataWheel g;
    g.x = 12.5f;
    g.y = -1.0f;
    SQODefTyre t;
    t.flags = 0x11;
    t.spare = 0xBEEF;
    t.x = 0.5f;
    t.y = 1.25f;
    t.length = 1.1f;
    t.width = 0.4f;
    g.tyres = {t, t};
    list.groups = {g, CQODefGadgetDataWheel{}};
    CQODefArchive ar;
    ASSERT_TRUE(list.Write(ar));
    EXPECT_EQ(WrittenBytes(ar).size(), 4u + 1 + (8 + 1 + 2 * 20) + (8 + 1));
    CQODefWheelGroupList back;
    ASSERT_TRUE(back.Read(ar));
    ASSERT_EQ(back.groups.size(), 2u);
    EXPECT_EQ(back.groups[0].x, 12.5f);
    EXPECT_EQ(back.groups[0].y, -1.0f);
    ASSERT_EQ(back.groups[0].tyres.size(), 2u);
    EXPECT_EQ(Raw(back.groups[0].tyres[1]), Raw(t));
    EXPECT_TRUE(back.groups[1].tyres.empty());
}

TEST(GadgetChunks, ServiceArrangementsRoundTripWithTheirObjectIds) {
    CQODefGuid guid;
    ASSERT_TRUE(guid.FromText("A0A1A2A3A4A5A6A7A8A9AAABACADAEAF"));
    unsigned guidId = 0;
    ObjectIdFromGuid(guid, guidId);

    SQODefServiceArrangement r;
    r.key = 513;
    r.vehicleType = 31;
    r.location = CKr2DLocation(3.5, -7.25, 1.5);
    r.flag = true;
    r.objectIds = {17, guidId};
    r.byteList = {1, 2, 250};
    r.points = {CKr2DPoint(1, 2), CKr2DPoint(-0.5, 8)};
    CQODefServicePointList list;
    list.records = {r, SQODefServiceArrangement{}};
    CQODefArchive ar;
    ASSERT_TRUE(list.Write(ar));
    CQODefServicePointList back;
    ASSERT_TRUE(back.Read(ar));
    EXPECT_EQ(ar.Remaining(), 0u);
    ASSERT_EQ(back.records.size(), 2u);
    const SQODefServiceArrangement& b = back.records[0];
    EXPECT_EQ(b.key, 513);
    EXPECT_EQ(b.vehicleType, 31);
    EXPECT_EQ(b.location.x, 3.5);
    EXPECT_EQ(b.location.y, -7.25);
    EXPECT_EQ(b.location.heading, 1.5);
    EXPECT_TRUE(b.flag);
    EXPECT_EQ(b.objectIds, (std::vector<unsigned>{17, guidId}));
    EXPECT_EQ(b.byteList, r.byteList);
    ASSERT_EQ(b.points.size(), 2u);
    EXPECT_EQ(b.points[1].x, -0.5);
    EXPECT_EQ(b.points[1].y, 8.0);
    EXPECT_FALSE(back.records[1].flag);
    EXPECT_TRUE(back.records[1].objectIds.empty());
}

TEST(GadgetChunks, JetBlastContoursRoundTrip) {
    SQODefJetBlastContour c;
    for (std::size_t i = 0; i < c.header.size(); ++i) c.header[i] = static_cast<std::uint8_t>(0x21 + i);
    c.values1 = {1.0f, 2.5f, -3.0f};
    c.values2 = {};
    CQODefJetBlastList list;
    list.contours = {c, SQODefJetBlastContour{}};
    CQODefArchive ar;
    ASSERT_TRUE(list.Write(ar));
    CQODefJetBlastList back;
    ASSERT_TRUE(back.Read(ar));
    ASSERT_EQ(back.contours.size(), 2u);
    EXPECT_EQ(back.contours[0].header, c.header);
    EXPECT_EQ(back.contours[0].Setting(), 1);
    EXPECT_EQ(back.contours[0].Level(), 2);
    EXPECT_EQ(back.contours[0].values1, c.values1);
    EXPECT_TRUE(back.contours[0].values2.empty());
}

TEST(GadgetChunks, RawRecordListsRoundTripByteForByte) {
    SQODefLinkRecord link;
    link.x = 1.5f;
    link.value1 = 0xDEADBEEF;
    link.codeWord = 0x8003;
    link.spare = 7;
    SQODefServicePointPosition position;
    position.kind = 14;
    position.spare = 0x1234;
    position.x = -3.0f;
    position.values = {1.0f, 2.0f, 3.0f};
    SQODefDoorRecord door;
    door.byte0 = 9;
    door.number = 12;
    door.spare1 = {1, 2, 3, 4, 5, 6};
    door.y = 2.5f;
    door.spare2 = {8, 7, 6, 5, 4, 3, 2, 1};
    door.y2 = -1.0f;
    door.text = "Door 2L, Überflügel";

    CQODefArchive ar;
    ASSERT_TRUE(WriteLinkRecords(ar, {link}));
    ASSERT_TRUE(WriteServicePointPositions(ar, {position, position}));
    ASSERT_TRUE(WriteDoorRecords(ar, {door}));

    std::vector<SQODefLinkRecord> links;
    std::vector<SQODefServicePointPosition> positions;
    std::vector<SQODefDoorRecord> doors;
    ASSERT_TRUE(ReadLinkRecords(ar, links));
    ASSERT_TRUE(ReadServicePointPositions(ar, positions));
    ASSERT_TRUE(ReadDoorRecords(ar, doors));
    EXPECT_EQ(ar.Remaining(), 0u);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(Raw(links[0]), Raw(link));
    EXPECT_EQ(links[0].Code(), 3);
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_EQ(Raw(positions[1]), Raw(position));
    ASSERT_EQ(doors.size(), 1u);
    EXPECT_EQ(Raw(doors[0]), Raw(door));
    EXPECT_EQ(doors[0].text, door.text);
}

TEST(GadgetChunks, ReferenceRecord) {
    SQODefReferenceRecord r;
    r.x = 1.0f;
    r.y = 2.0f;
    r.z = 0.5f;
    r.pitchPivot = 3.0f;
    r.pitch = 0.1f;
    r.compareValue = 4.0f;
    r.codeWord = 0x0102;
    r.word2 = 77;
    r.driveValue = 6.5f;
    CQODefArchive ar;
    r.Write(ar);
    EXPECT_EQ(WrittenBytes(ar).size(), 4u + 1 + 28 + 4);
    SQODefReferenceRecord back;
    ASSERT_TRUE(back.Read(ar));
    EXPECT_EQ(back.HeadBytes(), r.HeadBytes());
    EXPECT_EQ(back.driveValue, 6.5f);

    // Version 1 has no last float: it reads as -1.
    Bytes v1 = {0x3B, 0x51, 0x01, 0x00, 0x01};
    const auto head = r.HeadBytes();
    v1.insert(v1.end(), head.begin(), head.end());
    CQODefArchive older(v1.data(), v1.size());
    SQODefReferenceRecord fromV1;
    fromV1.driveValue = 9.0f;
    ASSERT_TRUE(fromV1.Read(older));
    EXPECT_EQ(fromV1.HeadBytes(), r.HeadBytes());
    EXPECT_EQ(fromV1.driveValue, -1.0f);
}

TEST(GadgetChunks, ReferenceRecordWithoutCodeIsOneByteAndReadsBackWithItsCodeCleared) {
    SQODefReferenceRecord none;
    none.x = 5.0f;
    none.codeWord = 0x0100;  // code bits 0
    CQODefArchive ar;
    none.Write(ar);
    EXPECT_EQ(WrittenBytes(ar), (Bytes{0x3B, 0x51, 0x02, 0x00, 0x00}));

    SQODefReferenceRecord target;
    target.x = 8.0f;
    target.codeWord = 0x01E5;
    ASSERT_TRUE(target.Read(ar));
    EXPECT_EQ(target.codeWord, 0x01E0);
    EXPECT_EQ(target.x, 8.0f);
}

TEST(GadgetChunks, ReferenceRecordPoints) {
    SQODefReferenceRecord r;
    r.x = 1.5f, r.y = 2.5f, r.z = 3.5f, r.pitchPivot = 4.5f;
    const CPoint2D flat = SQODefFloatPoint::GetPoint2D(r);
    const CPoint3D point = SQODefFloatPoint::GetPoint3D(r);
    EXPECT_EQ(flat.x, 1.5);
    EXPECT_EQ(flat.y, 2.5);
    EXPECT_EQ(point.x, 1.5);
    EXPECT_EQ(point.y, 2.5);
    EXPECT_EQ(point.z, 3.5);
    // The pitch point of a trailer's side view takes its x from the fourth float instead.
    const CPoint3D pitch = SQODefGeometryRecord::GetPoint3D(r);
    EXPECT_EQ(pitch.x, 4.5);
    EXPECT_EQ(pitch.y, 2.5);
    EXPECT_EQ(pitch.z, 3.5);
}

TEST(GadgetChunks, UnitRecord) {
    SQODefUnitRecord unit;
    for (std::size_t i = 0; i < unit.bytes.size(); ++i) unit.bytes[i] = static_cast<std::uint8_t>(i * 7);
    CQODefArchive ar;
    unit.Write(ar);
    SQODefUnitRecord back;
    ASSERT_TRUE(back.Read(ar));
    EXPECT_EQ(back.bytes, unit.bytes);

    Bytes shortForm = {0xAF, 0xBD, 0x01, 0x00};
    shortForm.resize(shortForm.size() + 23, 0x11);
    CQODefArchive cut(shortForm.data(), shortForm.size());
    SQODefUnitRecord untouched;
    EXPECT_FALSE(untouched.Read(cut));
    EXPECT_EQ(untouched.bytes, SQODefUnitRecord{}.bytes);
}

TEST(GadgetChunks, TruckSubRecordStoresOnlyWhatIsSet) {
    struct Case {
        std::uint32_t a, b;
        std::vector<std::int32_t> values;
        Bytes afterHeader;
    };
    const Case cases[] = {
        {0, 7, {}, {0x01, 0x07, 0x00, 0x00, 0x00}},
        {0, 0, {}, {0x00}},
        {0x01020304, 0, {}, {0x02, 0x04, 0x03, 0x02, 0x01}},
        {1, 2, {5, -3}, {0x07, 0x02, 0x01, 0x05, 0x81, 0x03, 0x02, 0, 0, 0, 0x01, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SQODefTruckSubRecord r;
        r.valueA = c.a;
        r.valueB = c.b;
        r.values = c.values;
        CQODefArchive ar;
        ASSERT_TRUE(r.Write(ar));
        Bytes expected = {0xCB, 0x5A, 0x01, 0x00};
        expected.insert(expected.end(), c.afterHeader.begin(), c.afterHeader.end());
        EXPECT_EQ(WrittenBytes(ar), expected);
        SQODefTruckSubRecord back;
        back.valueA = back.valueB = 99;
        back.values = {1};
        ASSERT_TRUE(back.Read(ar));
        EXPECT_EQ(back.valueA, c.a);
        EXPECT_EQ(back.valueB, c.b);
        EXPECT_EQ(back.values, c.values);
    }
}

// ---------------------------------------------------------------- failures and short archives

TEST(GadgetChunks, WrongTagOrVersionFailsAndKeepsTheContainer) {
    const Bytes other = {0x00, 0x00, 0x01, 0x00, 0x01};
    const Bytes newer4252 = {0x9C, 0x10, 0x02, 0x00, 0x00};
    for (const Bytes& stored : {other, newer4252}) {
        CQODefArchive ar(stored.data(), stored.size());
        CQODefTypedPointList list;
        list.Add(10, 0, 1.0f, 1.0f);
        EXPECT_FALSE(list.Read(ar));
        EXPECT_EQ(list.Points().size(), 1u);
    }
    CQODefArchive ar(other.data(), other.size());
    std::vector<SQODefLinkRecord> links(2);
    EXPECT_FALSE(ReadLinkRecords(ar, links));
    EXPECT_EQ(links.size(), 2u);
}

TEST(GadgetChunks, ShortArchivesGiveZeroElements) {
    // Typed point list claiming 3 points with one and a half stored.
    SQODefTypedPoint p{12, 1, 2.0f, 3.0f};
    Bytes stored = {0x9C, 0x10, 0x01, 0x00, 0x03};
    const Bytes raw = Raw(p);
    stored.insert(stored.end(), raw.begin(), raw.end());
    stored.insert(stored.end(), raw.begin(), raw.begin() + 8);
    CQODefArchive ar(stored.data(), stored.size());
    CQODefTypedPointList list;
    ASSERT_TRUE(list.Read(ar));
    ASSERT_EQ(list.Points().size(), 3u);
    EXPECT_EQ(Raw(list.Points()[0]), raw);
    EXPECT_EQ(Raw(list.Points()[1]), Raw(SQODefTypedPoint{}));
    EXPECT_EQ(Raw(list.Points()[2]), Raw(SQODefTypedPoint{}));

    // Service arrangements claiming two records, the archive ending after the first key.
    const Bytes services = {0x32, 0x01, 0x02, 0x05, 0x00};
    CQODefArchive sar(services.data(), services.size());
    CQODefServicePointList slist;
    ASSERT_TRUE(slist.Read(sar));
    ASSERT_EQ(slist.records.size(), 2u);
    EXPECT_EQ(slist.records[0].key, 5);
    EXPECT_EQ(slist.records[1].key, 0);
    EXPECT_TRUE(slist.records[1].points.empty());
}

TEST(GadgetChunks, CountsBeyondTheDataAreRefused) {
    // A jet-blast contour whose value list claims far more floats than the archive holds.
    Bytes jet = {0x90, 0xAC, 0x01, 0x00, 0x01, 0x00};
    jet.resize(jet.size() + 16, 0x12);
    jet.insert(jet.end(), {0x04, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0});
    CQODefArchive ar(jet.data(), jet.size());
    CQODefJetBlastList list;
    EXPECT_FALSE(list.Read(ar));

    // A header cut short.
    Bytes cut = {0x90, 0xAC, 0x01, 0x00, 0x01, 0x00, 1, 2, 3};
    CQODefArchive cutAr(cut.data(), cut.size());
    EXPECT_FALSE(list.Read(cutAr));

    // Object ids claiming more chunks than fit.
    const Bytes services = {0x32, 0x01, 0x01, 0x05, 0x00, 0x03, 0, 0,    0,    0,   0,
                            0,    0,    0,    0,    0,    0,    0, 0x00, 0x01, 0xC8};
    CQODefArchive sar(services.data(), services.size());
    CQODefServicePointList slist;
    EXPECT_FALSE(slist.Read(sar));
}

TEST(GadgetChunks, ListsTooLongForTheirByteCountAreNotWritten) {
    CQODefArchive ar;
    CQODefTypedPointList points;
    for (int i = 0; i < 256; ++i) points.Add(10, 0, 0.0f, 0.0f);
    EXPECT_FALSE(points.Write(ar));
    CQODefWheelGroupList wheels;
    wheels.groups.resize(1);
    wheels.groups[0].tyres.resize(256);
    EXPECT_FALSE(wheels.Write(ar));
    EXPECT_FALSE(WriteLinkRecords(ar, std::vector<SQODefLinkRecord>(256)));
    EXPECT_FALSE(WriteServicePointPositions(ar, std::vector<SQODefServicePointPosition>(300)));
    EXPECT_FALSE(WriteDoorRecords(ar, std::vector<SQODefDoorRecord>(256)));
    SQODefTruckSubRecord truck;
    truck.values.resize(256);
    EXPECT_FALSE(truck.Write(ar));
    CQODefServicePointList services;
    services.records.resize(1);
    services.records[0].objectIds = {0xFFFFFFF0u};  // names no GUID
    EXPECT_FALSE(services.Write(ar));
    EXPECT_TRUE(WrittenBytes(ar).empty());

    points.Points().resize(255);
    EXPECT_TRUE(points.Write(ar));
}

}  // namespace
