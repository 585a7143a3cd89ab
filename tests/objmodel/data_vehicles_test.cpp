// The data classes of every object kind: their stored parts through the factories (current and older
// versions), the values they answer, their wheel-group lists and the combination's units.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "calc/lower_layers.h"
#include "objmodel/data_airplane.h"
#include "objmodel/data_combination.h"
#include "objmodel/data_helicopter.h"
#include "objmodel/data_truck_trailer.h"
#include "tests/support/archive_bytes.h"

namespace {

class DataVehicles : public testing::Test {
protected:
    static void SetUpTestSuite() { InitialiseLowerLayers(); }
};

std::vector<std::uint8_t> RecordBytes(const CQODefDataVehicle& d) {
    CQODefArchive a;
    EXPECT_TRUE(WriteVehicleRecord(a, d));
    return WrittenBytes(a);
}

std::unique_ptr<CQODefDataVehicle> Load(const std::vector<std::uint8_t>& bytes) {
    CQODefArchive a(bytes.data(), bytes.size());
    return CreateDataFromArchive(a);
}

template <class T>
const T* As(const std::unique_ptr<CQODefDataVehicle>& object) {
    return dynamic_cast<const T*>(object.get());
}

// The record with its leaf part at an older version: the version word after the part's tag is replaced
// and the fields that version lacks (all at the end of the record) are cut off.
std::vector<std::uint8_t> OlderVersion(std::vector<std::uint8_t> bytes, std::uint16_t tag, std::uint16_t from,
                                       std::uint16_t to, std::size_t droppedTail) {
    const std::uint8_t pattern[] = {std::uint8_t(tag), std::uint8_t(tag >> 8), std::uint8_t(from),
                                    std::uint8_t(from >> 8)};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(pattern), std::end(pattern));
    EXPECT_NE(at, bytes.end());
    at[2] = std::uint8_t(to);
    at[3] = std::uint8_t(to >> 8);
    bytes.resize(bytes.size() - droppedTail);
    return bytes;
}

std::size_t StoredStringSize(const std::string& s) {
    CQODefArchive a;
    a.WriteString(s);
    return WrittenBytes(a).size();
}

CQODefGadgetDataWheel Group(float x, float y, std::vector<float> tyreLengths) {
    CQODefGadgetDataWheel g;
    g.x = x;
    g.y = y;
    for (float length : tyreLengths) {
        SQODefTyre t;
        t.flags = 1;
        t.length = length;
        t.width = 0.3f;
        g.tyres.push_back(t);
    }
    return g;
}

SQODefReferenceRecord Reference(float x, float compareValue, int code = 1) {
    SQODefReferenceRecord r;
    r.x = x;
    r.compareValue = compareValue;
    r.codeWord = static_cast<std::uint16_t>(code);
    return r;
}

SQODefLinkRecord Link(int code, float x) {
    SQODefLinkRecord l;
    l.codeWord = static_cast<std::uint16_t>(code);
    l.x = x;
    return l;
}

std::shared_ptr<CQODefDataTruck> SampleTruck() {
    auto t = std::make_shared<CQODefDataTruck>();
    t->head.objectId = 4100;
    t->head.designation = "Tractor";
    t->dimensions = {5.0f, 0.6f, 2.5f, 0.0f, 0.0f, 1.2f, 1.5f, 0.0f};
    t->simulationSteeringAngle = 0.5f;
    t->axleGroups[0].groups = {Group(0.0f, 0.0f, {1.0f})};
    t->axleGroups[1].groups = {Group(-5.0f, 0.0f, {1.0f, 1.2f}), Group(-6.3f, 0.0f, {1.0f})};
    t->axleGroups[2].groups = {Group(-5.0f, 1.0f, {0.9f})};  // same x as a group of list 2
    t->links = {Link(3, -5.5f)};
    t->rearReference = Reference(-5.4f, 0.0f);
    t->frontReference = Reference(1.1f, 0.0f, 2);
    t->truckRecord.valueA = 7;
    t->extraValue = 42;
    return t;
}

std::shared_ptr<CQODefDataTrailer> SampleTrailer(std::size_t unitCount) {
    auto t = std::make_shared<CQODefDataTrailer>();
    t->head.objectId = 4200;
    t->head.designation = "Trailer";
    t->pair = {1.0f, 2.0f};
    for (std::size_t i = 0; i < unitCount; ++i) {
        SQODefTrailerUnit u;
        const float n = static_cast<float>(i);
        u.frontReference = Reference(10.0f + n, i == 1 ? 0.0f : 0.7f + n / 10.0f);
        u.rearReference = Reference(-2.0f - n, 0.5f);
        u.firstAxleGroups.groups = {Group(-8.0f, 0.0f, {1.0f}), Group(-9.3f, 0.0f, {1.0f})};
        u.secondAxleGroups.groups = {Group(0.0f, 0.0f, {0.8f})};
        u.links = {Link(5 + static_cast<int>(i), n)};
        u.unitRecord.bytes[0] = static_cast<std::uint8_t>(0xA0 + i);
        u.valueP = 3.0f + n;
        u.valueQ = 4.0f + n;
        t->units.push_back(u);
    }
    return t;
}

std::shared_ptr<CQODefDataHelicopter> SampleHelicopter() {
    auto h = std::make_shared<CQODefDataHelicopter>();
    h->head.objectId = 4300;
    h->reference = Reference(0.5f, 0.0f);
    h->wheelGroups.groups = {Group(2.0f, 1.0f, {0.5f})};
    for (std::size_t i = 0; i < h->dimensions.size(); ++i) h->dimensions[i] = 1.0f + static_cast<float>(i);
    h->dimensions[1] = 0.5f;
    h->extraWord = 0xDEADBEEF;
    return h;
}

std::shared_ptr<CQODefDataAirplane> SampleAirplane() {
    auto a = std::make_shared<CQODefDataAirplane>();
    a->head.objectId = 4400;
    a->head.propertyFlags = CQODefObjectInfo::kFlagAirplane;
    for (std::size_t k = 0; k < 39; ++k) a->SetMainFloat(k, 100.0f + static_cast<float>(k));
    a->SetMainFloat(6, 0.0f);
    a->mainBlock[CQODefDataAirplane::kRecordCountByte] = 5;
    a->SetSecondFloat(24, 24.5f);
    SQODefDoorRecord door;
    door.number = 1;
    door.x = 30.0f;
    door.text = "1L";
    a->doors = {door};
    SQODefServicePointPosition position;
    position.kind = 3;
    position.x = 12.0f;
    a->servicePointPositions = {position};
    a->wheelGroups.groups = {Group(15.0f, 0.0f, {1.0f, 1.4f}), Group(0.0f, 3.0f, {1.2f})};
    a->reference = Reference(15.0f, 0.0f);
    a->text1 = "one";
    a->text2 = "two";
    a->text3 = "three";
    a->flagRecords = {{7, 0xFFFFFFFFu, true, false, true}};
    return a;
}

TEST_F(DataVehicles, EveryKindIsCreatedFromItsRecord) {
    const struct {
        std::vector<std::uint8_t> record;
        int classId;
        const char* className;
        const char* typeName;
    } cases[] = {
        {RecordBytes(*SampleTruck()), 15, "CQODefDataTruck", "Vehicle"},
        {RecordBytes(*SampleTrailer(1)), 20, "CQODefDataTrailer", "Semi-trailer"},
        {RecordBytes(*SampleTrailer(3)), 20, "CQODefDataTrailer", "Trailer"},
        {RecordBytes(*SampleHelicopter()), 56, "CQODefDataHelicopter", "Helicopter"},
        {RecordBytes(*SampleAirplane()), 6, "CQODefDataAirplane", "Airplane"},
    };
    for (const auto& c : cases) {
        auto object = Load(c.record);
        ASSERT_TRUE(object) << c.className;
        EXPECT_TRUE(object->loaded);
        EXPECT_EQ(object->GetClassId(), c.classId);
        EXPECT_STREQ(object->GetClassName(), c.className);
        EXPECT_EQ(object->GetTypeName(), c.typeName);
        // Written again, the object gives the same bytes: nothing was lost or added.
        EXPECT_EQ(RecordBytes(*object), c.record) << c.className;
    }
}

TEST_F(DataVehicles, TruckFieldsAndValues) {
    auto object = Load(RecordBytes(*SampleTruck()));
    const auto* t = As<CQODefDataTruck>(object);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->extraValue, 42);
    EXPECT_EQ(t->truckRecord.valueA, 7u);
    EXPECT_EQ(t->frontReference.x, 1.1f);
    EXPECT_EQ(t->GetReferenceRecord(true, 16).x, 1.1f);
    EXPECT_EQ(t->GetReferenceRecord(false, 16).x, -5.4f);
    int owner = 0;
    EXPECT_EQ(t->FindLinkRecord(3, &owner).x, -5.5f);
    EXPECT_EQ(owner, 16);
    const struct {
        int id;
        double value;
    } values[] = {{3, 5.0f},  {4, 0.6f},  {6, 0.6f},
                  {5, 2.5f},  {7, 0.5f},  {8, double(1.2f) + 5.0 + double(1.5f)},
                  {15, 1.2f}, {21, 5.4f}, {99, 0.0}};
    for (const auto& v : values) EXPECT_DOUBLE_EQ(t->GetValue(v.id, 16), v.value) << v.id;

    SQODefKinematicParameters p;
    ASSERT_TRUE(t->GetKinematicParameters(p));
    EXPECT_DOUBLE_EQ(p.values[1], 0.5f);
    EXPECT_DOUBLE_EQ(p.values[2], 0.5f * 2.0 / 2.5f);
    EXPECT_DOUBLE_EQ(p.values[3], t->GetValue(8, 16));
    EXPECT_DOUBLE_EQ(p.values[4], 1.0);
    EXPECT_DOUBLE_EQ(p.values[6], double(1.2f) - 5.0);
    EXPECT_DOUBLE_EQ(p.values[7], 5.4f);

    CQODefGadgetDataWheel g;
    EXPECT_TRUE(t->GetWheelGroup(101, g));
    EXPECT_EQ(g.x, -6.3f);
    EXPECT_TRUE(t->GetWheelGroup(200, g));
    EXPECT_EQ(g.y, 1.0f);
    for (int number : {-1, 1, 102, 201}) EXPECT_FALSE(t->GetWheelGroup(number, g)) << number;
}

TEST_F(DataVehicles, TruckWithoutValue5HasNoSteeringRatio) {
    auto t = SampleTruck();
    t->dimensions[2] = 0.0f;
    SQODefKinematicParameters p;
    t->GetKinematicParameters(p);
    EXPECT_EQ(p.values[2], 0.0);
}

TEST_F(DataVehicles, TruckWheelGroupsInDescendingOrderWithoutDuplicates) {
    const auto t = SampleTruck();
    const std::vector<SQODefWheelGroupEntry> entries = t->CollectWheelGroups();
    ASSERT_EQ(entries.size(), 3u);  // list 3's group at -5.0 is dropped
    EXPECT_EQ(entries[0].groupNumber, 0);
    EXPECT_EQ(entries[1].groupNumber, 100);
    EXPECT_DOUBLE_EQ(entries[1].halfLength, 0.6f);
    EXPECT_EQ(entries[2].groupNumber, 101);
    EXPECT_DOUBLE_EQ(entries[2].position, -6.3f);
}

TEST_F(DataVehicles, OlderTruckAndHelicopterParts) {
    // Truck version 1: no simulation steering angle and no extra value; value 7 then is 0.9 x d1.
    auto truck = Load(OlderVersion(RecordBytes(*SampleTruck()), CQODefDataTruck::kPartTag, 3, 1, 8));
    ASSERT_TRUE(truck);
    EXPECT_EQ(As<CQODefDataTruck>(truck)->extraValue, 0);
    EXPECT_DOUBLE_EQ(truck->GetValue(7, 16), 0.9 * 0.6f);

    // Helicopter version 1 ends after the dimensions.
    auto heli = Load(OlderVersion(RecordBytes(*SampleHelicopter()), CQODefDataHelicopter::kPartTag, 2, 1, 4));
    ASSERT_TRUE(heli);
    EXPECT_EQ(As<CQODefDataHelicopter>(heli)->extraWord, 0u);
    EXPECT_EQ(As<CQODefDataHelicopter>(heli)->dimensions[10], 11.0f);

    // Version 2 of the truck part, cut inside the 32 bytes of dimensions: refused.
    std::vector<std::uint8_t> cut =
        OlderVersion(RecordBytes(*SampleTruck()), CQODefDataTruck::kPartTag, 3, 3, 0);
    const std::uint8_t tag[] = {0xCB, 0x1A, 3, 0};
    cut.resize(static_cast<std::size_t>(std::search(cut.begin(), cut.end(), std::begin(tag), std::end(tag)) -
                                        cut.begin()) +
               4 + 31);
    EXPECT_EQ(Load(cut), nullptr);
}

TEST_F(DataVehicles, HelicopterValues) {
    auto object = Load(RecordBytes(*SampleHelicopter()));
    ASSERT_TRUE(object);
    EXPECT_EQ(As<CQODefDataHelicopter>(object)->extraWord, 0xDEADBEEFu);
    const struct {
        int id;
        double value;
    } values[] = {{3, 1.0}, {4, 0.5}, {6, 0.5}, {5, 3.0}, {7, 0.4}, {8, 0.0}};
    for (const auto& v : values) EXPECT_DOUBLE_EQ(object->GetValue(v.id, 16), v.value) << v.id;
    EXPECT_EQ(object->GetReferenceRecord(true, 16).x, 0.5f);
    const SQODefReferenceRecord& rear = object->GetReferenceRecord(false, 16);
    EXPECT_EQ(rear.z, -1.0f);
    EXPECT_EQ(rear.pitchPivot, -1.0f);
    EXPECT_EQ(rear.driveValue, -1.0f);
    CQODefGadgetDataWheel g;
    EXPECT_FALSE(object->GetWheelGroup(0, g));
    EXPECT_FALSE(object->HasCapability(0));
}

TEST_F(DataVehicles, HelicopterGearAndSecondRotorTests) {
    const struct {
        std::size_t groups;
        float wheel0, secondRotor;
        bool wheels, partSize;
    } cases[] = {
        {2, 2.5f, 0.0f, true, false},   // nose wheel ahead
        {2, -6.0f, 3.0f, true, true},   // tail wheel behind, a second rotor
        {2, 0.0f, 0.0f, false, false},  // two groups on skids
        {1, 2.5f, 0.0f, false, false},  // one group
        {3, 2.5f, 0.0f, false, false},
    };
    for (const auto& c : cases) {
        auto h = SampleHelicopter();
        h->wheelGroups.groups.assign(c.groups, Group(0.0f, 1.0f, {0.5f}));
        h->dimensions[CQODefDataHelicopter::kWheel0Position] = c.wheel0;
        h->dimensions[CQODefDataHelicopter::kSecondRotorPosition] = c.secondRotor;
        EXPECT_EQ(h->HasWheelGear(), c.wheels) << c.groups << " " << c.wheel0;
        EXPECT_EQ(h->HasPartSize(), c.partSize) << c.secondRotor;
    }
    auto h = SampleHelicopter();
    h->dimensions[CQODefDataHelicopter::kSkidLength] = 3.2f;
    h->dimensions[CQODefDataHelicopter::kSkidWidth] = 2.1f;
    EXPECT_EQ(h->GetPartSizePoint().x, 3.2f);
    EXPECT_EQ(h->GetPartSizePoint().y, 2.1f);
}

TEST_F(DataVehicles, PartsOfTheSharedTagAreTold) {
    // The airplane's part (version 5) is too new for a helicopter, the helicopter's (version 2) too old
    // for an airplane: both are refused with the version error.
    std::vector<std::uint8_t> airplane = RecordBytes(*SampleAirplane());
    std::vector<std::uint8_t> helicopter = RecordBytes(*SampleHelicopter());
    const std::uint8_t classAt = 4;  // tag and version words, then the class id
    airplane[classAt] = CQODefDataHelicopter().GetClassId();
    helicopter[classAt] = CQODefDataAirplane().GetClassId();
    for (const auto* bytes : {&airplane, &helicopter}) {
        CQODefArchive a(bytes->data(), bytes->size());
        EXPECT_EQ(CreateDataFromArchive(a), nullptr);
        EXPECT_EQ(a.GetErrorCode(), CQODefArchive::kErrorVersion);
    }
}

TEST_F(DataVehicles, AirplaneFieldsAndValues) {
    auto object = Load(RecordBytes(*SampleAirplane()));
    const auto* a = As<CQODefDataAirplane>(object);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text1, "one");
    EXPECT_EQ(a->text2, "two");
    EXPECT_EQ(a->text3, "three");
    ASSERT_EQ(a->flagRecords.size(), 1u);
    EXPECT_EQ(a->flagRecords[0].value, 0xFFFFFFFFu);
    EXPECT_TRUE(a->flagRecords[0].flag3);
    EXPECT_FALSE(a->flagRecords[0].flag2);
    ASSERT_EQ(a->doors.size(), 1u);
    EXPECT_EQ(a->doors[0].text, "1L");
    ASSERT_EQ(a->servicePointPositions.size(), 1u);
    EXPECT_EQ(a->servicePointPositions[0].x, 12.0f);
    EXPECT_EQ(a->SecondFloat(24), 24.5f);
    EXPECT_EQ(a->GetRecordCount(), 3u);  // the count byte says 5; three are used
    EXPECT_EQ(a->GetRecord(2)[3], 100.0f + 34);
    const struct {
        int id;
        double value;
    } values[] = {{3, 100},  {4, 101},  {14, 101}, {5, 102},  {6, 101},    {7, 0.8 * 101}, {8, 117},
                  {9, 103},  {10, 107}, {11, 135}, {12, 136}, {13, 15.7f}, {15, 113},      {16, 112},
                  {17, 111}, {18, 5.0}, {19, 105}, {20, 6.0}, {21, 0.0}};
    for (const auto& v : values) EXPECT_DOUBLE_EQ(a->GetValue(v.id, 0x10000), v.value) << v.id;
    EXPECT_TRUE(a->HasCapability(0));
    EXPECT_TRUE(a->HasCapability(1));
    EXPECT_FALSE(a->HasCapability(2));

    SQODefKinematicParameters p;
    ASSERT_TRUE(a->GetKinematicParameters(p));
    EXPECT_DOUBLE_EQ(p.values[1], 117);
    EXPECT_DOUBLE_EQ(p.values[5], 15.7f);
    EXPECT_DOUBLE_EQ(p.values[13], 105);
    EXPECT_DOUBLE_EQ(p.values[20], 136);
    EXPECT_EQ(p.values[11], 0.0);
}

TEST_F(DataVehicles, AirplaneValuesOfEdgeCases) {
    auto a = SampleAirplane();
    a->SetMainFloat(6, 0.6f);
    EXPECT_DOUBLE_EQ(a->GetValue(6, 16), 0.6f);
    a->wheelGroups.groups[0].tyres.clear();
    EXPECT_EQ(a->GetValue(13, 16), 0.0);  // front reach of a group without tyres
    a->wheelGroups.groups.clear();
    EXPECT_EQ(a->GetValue(13, 16), 0.0);
}

TEST_F(DataVehicles, OlderAirplaneParts) {
    auto plain = SampleAirplane();
    plain->text1.clear();
    plain->text2.clear();
    plain->text3.clear();
    plain->flagRecords.clear();
    const std::size_t texts = 3 * StoredStringSize("");
    const std::vector<std::uint8_t> record = RecordBytes(*plain);

    auto v4 = Load(OlderVersion(record, CQODefDataAirplane::kPartTag, 5, 4, texts));
    ASSERT_TRUE(v4);
    auto v3 = Load(OlderVersion(record, CQODefDataAirplane::kPartTag, 5, 3, texts + 1));
    ASSERT_TRUE(v3);
    EXPECT_TRUE(As<CQODefDataAirplane>(v3)->flagRecords.empty());
    EXPECT_TRUE(As<CQODefDataAirplane>(v3)->text1.empty());
    EXPECT_EQ(v3->GetValue(3, 16), 100.0f);
    EXPECT_EQ(Load(OlderVersion(record, CQODefDataAirplane::kPartTag, 5, 2, texts + 1)), nullptr);
}

TEST_F(DataVehicles, TrailerUnitsAndSelectors) {
    auto object = Load(RecordBytes(*SampleTrailer(3)));
    const auto* t = As<CQODefDataTrailer>(object);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->units.size(), 3u);
    EXPECT_EQ(t->units[2].valueP, 5.0f);
    EXPECT_EQ(t->units[2].valueQ, 6.0f);
    EXPECT_EQ(t->GetUnitRecordOf(1).bytes[0], 0xA1);
    EXPECT_EQ(t->GetUnit(7).frontReference.x, 12.0f);  // past the end: the last unit
    const struct {
        int id;
        int selector;
        double value;
    } values[] = {
        {3, 16, 10.0f},     {3, 33, 11.0f},     {3, 0x1000F, 12.0f},
        {3, 20, 0.0},       {4, 0x10000, 0.7f},  // the low four bits select unit 0
        {4, 0x1000F, 0.5f},  // last unit: its front value 0.9 is not below the rear value 0.5 of unit 1
        {6, 1, 0.5f},        // unit 1: its own front value is 0, so the rear value of unit 0
        {5, 16, 0.0},
    };
    for (const auto& v : values)
        EXPECT_DOUBLE_EQ(t->GetValue(v.id, v.selector), v.value) << v.id << " " << v.selector;

    const struct {
        bool front;
        int selector;
        float x;
    } references[] = {{true, 0x10000, 10.0f},  {true, 2, 12.0f},        {true, 9, 12.0f}, {false, 1, -3.0f},
                      {false, 0x10000, -4.0f}, {false, 0x1000F, -4.0f}, {false, 9, -4.0f}};
    for (const auto& r : references)
        EXPECT_EQ(t->GetReferenceRecord(r.front, r.selector).x, r.x) << r.front << " " << r.selector;
    EXPECT_EQ(t->GetUnitRecord(0x10000).bytes[0], 0xA2);
    EXPECT_EQ(t->GetUnitRecord(1).bytes[0], 0xA1);

    int owner = 0;
    EXPECT_EQ(t->FindLinkRecord(6, &owner).x, 1.0f);
    EXPECT_EQ(owner, 17);
    EXPECT_EQ(t->FindLinkRecord(9, &owner).Code(), 0);

    CQODefGadgetDataWheel g;
    EXPECT_TRUE(t->GetWheelGroup(201, g));
    EXPECT_EQ(g.x, -9.3f);
    EXPECT_TRUE(t->GetWheelGroup(10100, g));
    EXPECT_EQ(g.tyres[0].length, 0.8f);
    for (int number : {-1, 300, 102, 10101}) EXPECT_FALSE(t->GetWheelGroup(number, g)) << number;

    SQODefKinematicParameters p;
    ASSERT_TRUE(t->GetKinematicParameters(p));
    EXPECT_DOUBLE_EQ(p.values[1], 0.7f);
    EXPECT_DOUBLE_EQ(p.values[2], 1.4f);
    const double unit1[] = {11.0f, 0.0, 3.0f, 5.0f};
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(p.values[9 + i], unit1[i]) << i;
}

TEST_F(DataVehicles, TrailerWheelGroupsCarryTheUnitOffset) {
    const std::vector<SQODefWheelGroupEntry> entries = SampleTrailer(2)->CollectWheelGroups();
    // Unit 1 sits at unit 0's rear reference (-2) minus its own front reference x (11): offset -13.
    const struct {
        double position;
        int unit;
        int number;
    } expected[] = {{0.0, 0, 10000},   {-8.0, 0, 0},    {-9.3f, 0, 1},
                    {-13.0, 1, 10100}, {-21.0, 1, 100}, {-13.0 - 9.3f, 1, 101}};
    ASSERT_EQ(entries.size(), std::size(expected));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_DOUBLE_EQ(entries[i].position, expected[i].position) << i;
        EXPECT_EQ(entries[i].unitIndex, expected[i].unit) << i;
        EXPECT_EQ(entries[i].groupNumber, expected[i].number) << i;
    }
}

TEST_F(DataVehicles, OlderTrailerUnitsHaveNoValuesPAndQ) {
    auto object = Load(OlderVersion(RecordBytes(*SampleTrailer(1)), CQODefDataTrailer::kPartTag, 2, 1, 8));
    ASSERT_TRUE(object);
    EXPECT_EQ(As<CQODefDataTrailer>(object)->units[0].valueP, 0.0f);
    EXPECT_EQ(As<CQODefDataTrailer>(object)->units[0].valueQ, 0.0f);
}

TEST_F(DataVehicles, TrailerWithoutUnitsAnswersDefaults) {
    const CQODefDataTrailer t;
    EXPECT_EQ(t.GetValue(3, 16), 0.0);
    EXPECT_EQ(t.GetReferenceRecord(false, 0x10000).z, -1.0f);
    EXPECT_EQ(t.GetUnitFirstRef(0).z, -1.0f);
    SQODefKinematicParameters p;
    EXPECT_TRUE(t.GetKinematicParameters(p));
    EXPECT_EQ(p.values[5], 0.0);
}

// A record cut anywhere gives no object, or one of its own class that writes again; never a crash.
TEST_F(DataVehicles, RecordsCutAnywhereNeverCrash) {
    for (const std::vector<std::uint8_t>& record :
         {RecordBytes(*SampleTruck()), RecordBytes(*SampleTrailer(2)), RecordBytes(*SampleHelicopter()),
          RecordBytes(*SampleAirplane())}) {
        CQODefArchive whole(record.data(), record.size());
        const std::unique_ptr<CQODefDataVehicle> complete = CreateDataFromArchive(whole);
        ASSERT_TRUE(complete);
        const int classId = complete->GetClassId();
        for (std::size_t cut = 0; cut < record.size(); ++cut) {
            CQODefArchive a(record.data(), cut);
            const std::unique_ptr<CQODefDataVehicle> made = CreateDataFromArchive(a);
            if (cut == 0) {
                EXPECT_FALSE(made);
            }
            if (!made) continue;
            EXPECT_EQ(made->GetClassId(), classId) << cut;
            CQODefArchive again;
            EXPECT_TRUE(WriteVehicleRecord(again, *made)) << cut;
        }
    }
}

// ---- combinations of inline units

SQODefCombinationUnit Inline(std::shared_ptr<const CQODefDataVehicle> data, const std::string& name) {
    SQODefCombinationUnit u;
    u.name = name;
    u.data = std::move(data);
    return u;
}

std::shared_ptr<CQODefDataCombination> SampleCombination(std::shared_ptr<const CQODefDataVehicle> last) {
    auto truck = SampleTruck();
    truck->head.propertyFlags = (1ull << 22) | (1ull << 24) | (1ull << 5);
    auto c = std::make_shared<CQODefDataCombination>();
    c->head.objectId = 4500;
    c->head.designation = "Truck and trailer";
    c->units = {Inline(truck, "tractor"), Inline(std::move(last), "tail")};
    return c;
}

TEST_F(DataVehicles, CombinationOfInlineUnits) {
    auto object = Load(RecordBytes(*SampleCombination(SampleTrailer(2))));
    const auto* c = As<CQODefDataCombination>(object);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetTypeName(), "Combination");
    EXPECT_FALSE(c->HasCapability(0));
    EXPECT_TRUE(c->HasCapability(2));
    ASSERT_EQ(c->GetUnitCount(), 2u);
    EXPECT_EQ(c->units[1].name, "tail");
    EXPECT_EQ(c->GetUnitDataBySelector(0x10000)->GetClassId(), 20);
    EXPECT_EQ(c->FindUnitData(4200), c->GetUnitData(1));
    EXPECT_EQ(c->FindUnitData(4201), nullptr);
    // Bits 22 and 24 stay, as every unit with flags has them; bit 23 goes.
    EXPECT_EQ(c->head.propertyFlags & ((1ull << 22) | (1ull << 23) | (1ull << 24)),
              (1ull << 22) | (1ull << 24));

    for (bool expand : {true, false}) {
        std::vector<int> codes;
        SQODefUnitCursor cursor;
        int code = 0;
        std::shared_ptr<const CQODefDataVehicle> data;
        while (c->EnumerateUnits(cursor, expand, code, data)) {
            codes.push_back(code);
            // A walk inside the walk keeps its own cursor.
            SQODefKinematicParameters p;
            c->GetKinematicParameters(p);
        }
        EXPECT_EQ(codes, expand ? std::vector<int>({16, 32, 33}) : std::vector<int>({16, 32}));
    }

    const struct {
        int id;
        int selector;
        double value;
    } values[] = {
        {3, 16, 5.0f},
        {3, 32, 10.0f},
        {3, 33, 11.0f},
        {4, 16, 0.6f},
        {4, 32, 0.0f},  // the trailer's front
                        // value 0.7 is not
                        // below the truck's
                        // rear value 0
        {4, 33, 0.5f},  // sub-unit 1 of the trailer: the trailer's own answer
        {5, 16, 2.5f},
        {5, 32, 0.0},
        {7, 0x10000, 0.0},
        {7, 32, 0.0},
        {9, 16, 0.0},
        {3, 0, 0.0},
        {3, 48, 0.0},
    };
    for (const auto& v : values)
        EXPECT_DOUBLE_EQ(c->GetValue(v.id, v.selector), v.value) << v.id << " " << v.selector;
    EXPECT_EQ(c->GetReferenceRecord(true, 32).x, 10.0f);
    EXPECT_EQ(c->GetReferenceRecord(false, 0x10000).x, -3.0f);
    EXPECT_EQ(c->GetUnitRecord(0x10000).bytes[0], 0xA1);
    int owner = 0;
    EXPECT_EQ(c->FindLinkRecord(6, &owner).x, 1.0f);
    EXPECT_EQ(owner, 32);  // the trailer answers for all its units

    SQODefKinematicParameters p;
    ASSERT_TRUE(c->GetKinematicParameters(p));
    EXPECT_DOUBLE_EQ(p.values[4], 3.0);     // three entries
    EXPECT_DOUBLE_EQ(p.values[5], 5.0f);    // the truck's double 5
    EXPECT_DOUBLE_EQ(p.values[9], 10.0f);   // trailer unit 0's group
    EXPECT_DOUBLE_EQ(p.values[13], 11.0f);  // trailer unit 1's group
    EXPECT_DOUBLE_EQ(p.values[16], 5.0f);
}

TEST_F(DataVehicles, CombinationEndingInAnAirplane) {
    auto object = Load(RecordBytes(*SampleCombination(SampleAirplane())));
    ASSERT_TRUE(object);
    EXPECT_EQ(object->GetTypeName(), "Airplane combination");
    EXPECT_TRUE(object->HasCapability(0));
}

TEST_F(DataVehicles, CombinationValue4OfALaterUnitComesFromTheRearOfTheOneAhead) {
    auto truck = SampleTruck();
    truck->rearReference.compareValue = 0.45f;
    auto trailer = SampleTrailer(1);
    const struct {
        float ownFront;
        double expected;
    } cases[] = {{0.0f, 0.45f}, {0.3f, 0.3f}, {0.6f, 0.45f}};
    for (const auto& k : cases) {
        trailer->units[0].frontReference.compareValue = k.ownFront;
        CQODefDataCombination c;
        c.units = {Inline(truck, "a"), Inline(trailer, "b")};
        EXPECT_DOUBLE_EQ(c.GetValue(4, 32), k.expected) << k.ownFront;
    }
}

// A combination record written at version 1: raw 32-bit unit ids.
class CCombinationVersion1 : public CQODefDataCombination {
public:
    void WritePart(CQODefArchive& archive) const override {
        archive.WriteChunkHeader(kPartTag, 1);
        archive.WriteByte(static_cast<std::uint8_t>(units.size()));
        for (const SQODefCombinationUnit& u : units) {
            archive.WriteByte(u.flag);
            archive.WriteUInt32(u.objectId);
            archive.WriteString(u.name);
            if (u.data) WriteVehicleRecord(archive, *u.data);
        }
    }
};

TEST_F(DataVehicles, Version1UnitIdsOfGuidRangeAreReadInline) {
    CCombinationVersion1 c;
    SQODefCombinationUnit u = Inline(SampleTruck(), "inline");
    u.objectId = 1234567;  // not a library id: read as 0, the data follows inline
    u.flag = 1;
    c.units = {u};
    auto object = Load(RecordBytes(c));
    const auto* read = As<CQODefDataCombination>(object);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->GetUnitCount(), 1u);
    EXPECT_EQ(read->units[0].objectId, 0u);
    EXPECT_EQ(read->units[0].flag, 1);
    EXPECT_EQ(read->GetUnitData(0)->GetClassId(), 15);
}

TEST_F(DataVehicles, MalformedCombinationsFailCleanly) {
    std::shared_ptr<const CQODefDataVehicle> inner = SampleTruck();
    for (int depth = 1; depth <= CQODefDataCombination::kMaxNesting; ++depth) {
        auto outer = std::make_shared<CQODefDataCombination>();
        outer->units = {Inline(inner, "nested")};
        inner = outer;
    }
    const std::vector<std::uint8_t> deepest = RecordBytes(*inner);
    EXPECT_TRUE(Load(deepest)) << "nesting up to the bound is read";
    CQODefDataCombination tooDeep;
    tooDeep.units = {Inline(inner, "one more")};
    {
        const std::vector<std::uint8_t> record = RecordBytes(tooDeep);
        CQODefArchive a(record.data(), record.size());
        EXPECT_EQ(CreateDataFromArchive(a), nullptr);
        EXPECT_EQ(a.GetErrorText(), "Unit");
    }

    // An inline unit that is no data record, and units by id while no library is open.
    CQODefDataCombination byId;
    SQODefCombinationUnit missing;
    missing.objectId = 987;
    byId.units = {missing};
    EXPECT_EQ(Load(RecordBytes(byId)), nullptr);

    std::vector<std::uint8_t> record =
        RecordBytes(*SampleCombination(std::make_shared<CQODefDataHelicopter>()));
    const std::uint8_t recordTag[] = {0x1F, 0x27, 3, 0};  // 10015, version 3: the first inline unit
    auto at = std::search(record.begin() + 4, record.end(), std::begin(recordTag), std::end(recordTag));
    ASSERT_NE(at, record.end());
    at[0] = 0;
    EXPECT_EQ(Load(record), nullptr);

    // Cuts anywhere: never a crash, never a combination with a unit missing.
    const std::vector<std::uint8_t> whole = RecordBytes(*SampleCombination(SampleTrailer(2)));
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        CQODefArchive a(whole.data(), cut);
        auto object = CreateDataFromArchive(a);
        if (const auto* c = As<CQODefDataCombination>(object)) {
            for (std::size_t i = 0; i < c->GetUnitCount(); ++i) EXPECT_TRUE(c->GetUnitData(i)) << cut;
        }
    }
}

// A trailer unit counts as a unit of the combination, and every wheel group counts: a combination of a
// few trailers of many units (or many groups) expands far beyond its own unit count.
TEST_F(DataVehicles, CombinationsBeyondTheExpansionBoundsFailTheirRead) {
    const auto trailer = [](std::size_t unitCount, std::size_t groupsPerUnit) {
        auto t = std::make_shared<CQODefDataTrailer>();
        SQODefTrailerUnit u;
        for (std::size_t g = 0; g < groupsPerUnit; ++g)
            (g < 255 ? u.firstAxleGroups : u.secondAxleGroups).groups.push_back(Group(-8.0f, 0.0f, {1.0f}));
        t->units.assign(unitCount, u);
        return t;
    };
    const struct {
        std::size_t trailers, units, groupsPerUnit;
        bool read;
    } cases[] = {
        {4, 255, 1, true},   // 1 + 1,020 units, 4 + 1,020 groups
        {5, 205, 1, false},  // 1 + 1,025 units
        {1, 8, 510, true},   // 9 units, 4 + 4,080 groups
        {1, 9, 510, false},  // 4 + 4,590 groups
        {2, 0, 0, true},     // a trailer without units counts as one unit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.trailers) + " x " + std::to_string(c.units) + " units x " +
                     std::to_string(c.groupsPerUnit) + " groups");
        auto combination = SampleCombination(trailer(c.units, c.groupsPerUnit));
        for (std::size_t k = 1; k < c.trailers; ++k) combination->units.push_back(combination->units.back());
        EXPECT_EQ(combination->IsWithinExpansionBounds(), c.read);
        const std::vector<std::uint8_t> record = RecordBytes(*combination);
        CQODefArchive a(record.data(), record.size());
        EXPECT_EQ(CreateDataFromArchive(a) != nullptr, c.read);
        if (!c.read) {
            EXPECT_EQ(a.GetErrorText(), "Unit");
        }
    }
    // Nested combinations count their units at every level.
    std::shared_ptr<const CQODefDataVehicle> level = trailer(255, 1);
    for (int depth = 0; depth < 2; ++depth) {
        auto outer = std::make_shared<CQODefDataCombination>();
        outer->units.assign(3, Inline(level, "level"));
        level = outer;
    }
    const std::vector<std::uint8_t> nested = RecordBytes(*level);  // 3 + 9 x 255 units
    EXPECT_EQ(Load(nested), nullptr);
}

TEST_F(DataVehicles, PartsThatCannotBeStoredFailTheWrite) {
    auto trailer = std::make_shared<CQODefDataTrailer>();
    trailer->units.resize(256);  // the unit count is one byte
    auto airplane = SampleAirplane();
    airplane->flagRecords.resize(256);
    auto withoutData = std::make_shared<CQODefDataCombination>();
    withoutData->units.resize(1);  // an inline unit needs its data
    const std::shared_ptr<const CQODefDataVehicle> cases[] = {trailer, airplane, withoutData,
                                                              SampleCombination(trailer)};
    for (const auto& d : cases) {
        CQODefArchive a;
        EXPECT_FALSE(WriteVehicleRecord(a, *d)) << d->GetClassName();
    }
}

TEST_F(DataVehicles, CombinationWithoutUnitsAnswersDefaults) {
    const CQODefDataCombination c;
    EXPECT_EQ(c.GetValue(3, 0x10000), 0.0);
    EXPECT_EQ(c.GetReferenceRecord(true, 16).z, -1.0f);
    EXPECT_EQ(c.GetUnitRecord(0x10000).bytes[0], 0);
    EXPECT_EQ(c.GetTypeName(), "Combination");
    SQODefKinematicParameters p;
    EXPECT_TRUE(c.GetKinematicParameters(p));
    EXPECT_EQ(p.values[4], 0.0);
}

}  // namespace

// Sorting the collected groups gives what inserting them one by one does (descending positions, the first of
// equal positions kept), on a trailer with many ties between units.
TEST_F(DataVehicles, WheelGroupsOfManyUnitsOrderAsInsertedOneByOne) {
    auto t = std::make_shared<CQODefDataTrailer>();
    std::uint32_t state = 7;
    auto next = [&state](int range) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(range));
    };
    for (int i = 0; i < 40; ++i) {
        SQODefTrailerUnit u;
        u.frontReference = Reference(static_cast<float>(next(4)), 0.5f);
        u.rearReference = Reference(-static_cast<float>(next(4)), 0.5f);
        for (int g = 0; g < 30; ++g) {
            u.firstAxleGroups.groups.push_back(Group(-0.5f * next(20), 0.0f, {1.0f}));
            u.secondAxleGroups.groups.push_back(Group(-0.5f * next(20), 0.0f, {0.8f}));
        }
        t->units.push_back(u);
    }
    std::vector<SQODefWheelGroupEntry> inserted;
    for (std::size_t i = 0; i < t->units.size(); ++i) {
        const double offset =
            i == 0 ? 0.0 : double(t->units[i - 1].rearReference.x) - t->units[i].frontReference.x;
        const int base = 100 * static_cast<int>(i);
        auto insert = [&](const CQODefGadgetDataWheel& group, int number) {
            const SQODefWheelGroupEntry e = MakeWheelGroupEntry(group, offset, static_cast<int>(i), number);
            auto at = inserted.begin();
            while (at != inserted.end() && at->position > e.position) ++at;
            if (at == inserted.end() || at->position != e.position) inserted.insert(at, e);
        };
        for (int g = 0; g < 30; ++g) insert(t->units[i].firstAxleGroups.groups[size_t(g)], base + g);
        for (int g = 0; g < 30; ++g) insert(t->units[i].secondAxleGroups.groups[size_t(g)], 10000 + base + g);
    }
    const std::vector<SQODefWheelGroupEntry> collected = t->CollectWheelGroups();
    ASSERT_EQ(collected.size(), inserted.size());
    for (std::size_t k = 0; k < collected.size(); ++k) {
        EXPECT_EQ(collected[k].position, inserted[k].position) << k;
        EXPECT_EQ(collected[k].groupNumber, inserted[k].groupNumber) << k;
        EXPECT_EQ(collected[k].unitIndex, inserted[k].unitIndex) << k;
    }
}
