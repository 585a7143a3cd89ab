// Every kind of object through a fixture library written by the library writer, the factories and the
// caches: values as written, what is read once, units of combinations by unit id and by GUID id, objects
// that only the file holds data for, and the combinations that must fail: naming themselves, containing
// each other, missing a unit, or carrying a damaged inline unit.

#include <gtest/gtest.h>

#include "archive/object_guid.h"
#include "calc/lower_layers.h"
#include "library/object_caches.h"
#include "library/object_library_reader.h"
#include "objmodel/data_airplane.h"
#include "objmodel/data_combination.h"
#include "objmodel/data_helicopter.h"
#include "objmodel/data_truck_trailer.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/test_files.h"
#include "tools/library_writer.h"

namespace {

CQODefGuid MakeGuid(std::uint8_t seed) {
    std::array<std::uint8_t, CQODefGuid::kSize> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(seed + i + 1);
    return CQODefGuid(bytes);
}

unsigned GuidId(std::uint8_t seed) {
    unsigned id = 0;
    ObjectIdFromGuid(MakeGuid(seed), id);
    return id;
}

template <class T>
std::shared_ptr<T> Make(unsigned id, const std::string& designation) {
    auto d = std::make_shared<T>();
    d->head.objectId = id;
    d->head.designation = designation;
    return d;
}

std::shared_ptr<CQODefDataAirplane> Airplane(unsigned id) {
    auto a = Make<CQODefDataAirplane>(id, "Airplane " + std::to_string(id));
    a->head.propertyFlags = CQODefObjectInfo::kFlagAirplane;
    a->head.byte1 = 4;
    a->SetMainFloat(0, 25.9f);
    a->SetMainFloat(1, 1.2f);
    a->text1 = "text";
    CQODefGadgetDataWheel nose;
    nose.x = 25.9f;
    a->wheelGroups.groups = {nose};
    SQODefDrawingPart& part = a->drawingParts.parts[SQODefDrawingKey{1, 5}];
    SQODefDrawingElement circle;
    circle.type = SQODefDrawingElement::kCircle;
    circle.f[2] = 3.0f;
    part.elements.elements = {circle};
    return a;
}

std::shared_ptr<CQODefDataTruck> Truck(unsigned id) {
    auto t = Make<CQODefDataTruck>(id, "Truck " + std::to_string(id));
    t->dimensions = {3.6f, 0.78f, 0, 1.0f, 0, 5.05f, -0.95f, 2.55f};
    t->rearReference.x = 0.5f;
    t->rearReference.compareValue = 1.0f;
    t->rearReference.codeWord = 1;  // a record without a code is stored without its values
    return t;
}

std::shared_ptr<CQODefDataTruck> FlaggedTruck(unsigned id) {
    auto t = Truck(id);
    t->head.propertyFlags = (1ull << 22) | (1ull << 5);
    return t;
}

std::shared_ptr<CQODefDataTrailer> Trailer(unsigned id, std::size_t units) {
    auto t = Make<CQODefDataTrailer>(id, "Trailer " + std::to_string(id));
    for (std::size_t i = 0; i < units; ++i) {
        SQODefTrailerUnit u;
        u.frontReference.x = 7.7f - static_cast<float>(i);
        u.frontReference.compareValue = 1.5f;
        u.rearReference.x = -4.3f;
        u.frontReference.codeWord = u.rearReference.codeWord = 1;
        t->units.push_back(u);
    }
    return t;
}

std::shared_ptr<CQODefDataHelicopter> Helicopter(unsigned id) {
    auto h = Make<CQODefDataHelicopter>(id, "Helicopter " + std::to_string(id));
    h->head.propertyFlags = CQODefObjectInfo::kFlagHelicopter;
    h->dimensions[0] = 4.2f;
    return h;
}

SQODefCombinationUnit ById(unsigned id) {
    SQODefCombinationUnit u;
    u.objectId = id;
    u.name = "unit " + std::to_string(id);
    return u;
}

SQODefCombinationUnit Inline(std::shared_ptr<const CQODefDataVehicle> data) {
    SQODefCombinationUnit u;
    u.name = data->head.designation;
    u.data = std::move(data);
    return u;
}

std::shared_ptr<CQODefDataCombination> Combination(unsigned id, std::vector<SQODefCombinationUnit> units) {
    auto c = Make<CQODefDataCombination>(id, "Combination " + std::to_string(id));
    c->units = std::move(units);
    return c;
}

std::vector<std::uint8_t> Record(const CQODefDataVehicle& d) {
    CQODefArchive a;
    EXPECT_TRUE(WriteVehicleRecord(a, d));
    return WrittenBytes(a);
}

// The fixture library; every object is also kept as written, to compare with what loads.
struct SFixture {
    std::string path;
    std::map<unsigned, std::shared_ptr<const CQODefDataVehicle>> written;
};

const SFixture& Fixture() {
    static const SFixture fixture = [] {
        InitialiseLowerLayers();
        SFixture f;
        f.path = TestFile("caches.hgr3obj");
        const unsigned guidTruck = GuidId(10);
        const unsigned guidUnit = GuidId(20);  // only ever inside combination 5011
        auto unitTruck = Truck(180011);
        auto unitTrailer = Trailer(180012, 2);
        auto guidInline = Truck(guidUnit);
        const std::shared_ptr<const CQODefDataVehicle> objects[] = {
            Airplane(5001),
            Helicopter(5002),
            Truck(5003),
            Trailer(5004, 2),
            Combination(5005, {ById(5003), ById(5004)}),
            Combination(5006, {ById(5003), ById(5006)}),  // names itself
            Combination(5007, {ById(5003), ById(5008)}),  // contains 5008, which contains 5007
            Combination(5008, {ById(5003), ById(5007)}),
            Combination(5009, {ById(5003), ById(5999)}),  // 5999 is not in the library
            Combination(5011, {Inline(Truck(5003)), Inline(guidInline)}),
            Combination(5012, {ById(180012), ById(5001)}),  // a unit of another combination
            Combination(18001, {Inline(unitTruck), Inline(unitTrailer)}),
            Truck(20250),
            Truck(guidTruck),
            FlaggedTruck(5014)};
        CObjectLibraryWriter writer;
        EXPECT_TRUE(writer.Create(f.path)) << writer.GetErrorText();
        EXPECT_TRUE(writer.SetHeaderValue(1, "12"));
        for (const auto& o : objects) {
            EXPECT_TRUE(writer.AddObject(*o)) << writer.GetErrorText();
            f.written[o->head.objectId] = o;
        }
        // 5010: a combination whose inline unit is damaged; 5013: data that is no stored blob.
        auto damaged = Combination(5010, {Inline(Truck(5003))});
        std::vector<std::uint8_t> record = Record(*damaged);
        record[record.size() - 3] ^= 0xFF;  // inside the inline truck's part
        record.resize(record.size() - 40);
        CQODefArchive wrapped;
        EXPECT_TRUE(wrapped.WriteStoredBlob(record.data(), record.size(), CQODefArchive::kStoredBlobZlib));
        std::vector<std::uint8_t> head;
        EXPECT_TRUE(MakeHeadBytes(damaged->head, head));
        const std::vector<std::uint8_t> blob = WrittenBytes(wrapped);
        EXPECT_TRUE(writer.AddObjectRow("5010", "damaged", &head, &blob));
        const std::vector<std::uint8_t> garbage = {1, 2, 3};
        EXPECT_TRUE(writer.AddObjectRow("5013", "garbage", &garbage, &garbage));
        EXPECT_TRUE(writer.Finish()) << writer.GetErrorText();
        return f;
    }();
    return fixture;
}

class ObjectCaches : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CQODefDBReader::OpenLibrary(Fixture().path, std::string())); }
    void TearDown() override { CQODefDBReader::CloseLibrary(); }
};

TEST_F(ObjectCaches, EveryKindLoadsAsWritten) {
    const struct {
        unsigned id;
        int classId;
        const char* typeName;
        double value3;
    } cases[] = {
        {5001, 6, "Airplane", 25.9f}, {5002, 56, "Helicopter", 4.2f}, {5003, 15, "Vehicle", 3.6f},
        {5004, 20, "Trailer", 7.7f},  {20250, 15, "Vehicle", 3.6f},   {GuidId(10), 15, "Vehicle", 3.6f},
    };
    for (const auto& c : cases) {
        const auto object = GetObjectData(c.id);
        ASSERT_TRUE(object) << c.id;
        EXPECT_EQ(object->GetClassId(), c.classId);
        EXPECT_EQ(object->GetTypeName(), c.typeName);
        EXPECT_DOUBLE_EQ(object->GetValue(3, 16), c.value3) << c.id;
        EXPECT_EQ(object->head.objectId, c.id);
        EXPECT_EQ(Record(*object), Record(*Fixture().written.at(c.id))) << c.id;
    }
    const auto airplane = std::dynamic_pointer_cast<const CQODefDataAirplane>(GetObjectData(5001));
    ASSERT_TRUE(airplane);
    EXPECT_EQ(airplane->text1, "text");
    EXPECT_EQ(airplane->head.byte1, 4);
    EXPECT_EQ(airplane->drawingParts.FindPart(1, 5).elements.elements.at(0).f[2], 3.0f);
}

TEST_F(ObjectCaches, CombinationLoadsItsUnits) {
    const auto object = GetObjectData(5005);
    const auto* c = dynamic_cast<const CQODefDataCombination*>(object.get());
    ASSERT_TRUE(c);
    ASSERT_EQ(c->GetUnitCount(), 2u);
    EXPECT_EQ(c->GetUnitData(0), GetObjectData(5003));  // the same shared object as the cache's
    EXPECT_EQ(c->GetUnitData(1), GetObjectData(5004));
    std::vector<int> codes;
    SQODefUnitCursor cursor;
    int code = 0;
    std::shared_ptr<const CQODefDataVehicle> data;
    while (c->EnumerateUnits(cursor, true, code, data)) codes.push_back(code);
    EXPECT_EQ(codes, std::vector<int>({16, 32, 33}));
    EXPECT_DOUBLE_EQ(c->GetValue(3, 32), 7.7f);
    EXPECT_DOUBLE_EQ(c->GetValue(4, 32), 1.0f);  // the truck's rear value is below the trailer's front value
    EXPECT_EQ(c->GetTypeName(), "Combination");
}

TEST_F(ObjectCaches, WhatWasReadOnceIsKept) {
    const auto first = GetObjectData(5002);
    ASSERT_TRUE(first);
    EXPECT_EQ(GetObjectData(5002), first);  // the same object: built once
    CQODefObjectInfo head;
    ASSERT_TRUE(GetObjectInfo(5004, head));
    // From here on only the caches can answer: the rows are gone from the in-memory copy.
    ASSERT_GE(GlobalSQLite().Exec("DELETE FROM memDB.tObjData"), 0);
    CQODefObjectInfo again;
    ASSERT_TRUE(GetObjectInfo(5002, again));  // from the data object
    EXPECT_EQ(again.designation, "Helicopter 5002");
    ASSERT_TRUE(GetObjectInfo(5004, again));  // from the head cache
    EXPECT_EQ(again.designation, "Trailer 5004");
}

TEST_F(ObjectCaches, UnitIdsAnswerTheUnitOfTheirCombination) {
    const auto unit = GetObjectData(180012);
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->GetClassId(), 20);
    EXPECT_EQ(unit->head.objectId, 180012u);
    const auto combination = GetObjectData(18001);
    ASSERT_TRUE(combination);
    EXPECT_EQ(combination->GetClassId(), 5);
    ASSERT_GE(GlobalSQLite().Exec("DELETE FROM memDB.tObjData"), 0);
    EXPECT_EQ(GetObjectData(180012), unit);
    CQODefObjectInfo head;
    ASSERT_TRUE(GetObjectInfo(180012, head));
    EXPECT_EQ(head.designation, "Trailer 180012");
    EXPECT_EQ(GetObjectData(180011)->GetClassId(), 15);  // found among the cached combinations
    EXPECT_EQ(GetObjectData(18001), combination);
}

// Closing the library or opening another leaves nothing of it in the caches: a second library with
// other objects under the same ids answers its own, and what it lacks is not found.
TEST_F(ObjectCaches, ASecondLibraryFindsNothingOfTheFirst) {
    const std::string second = TestFile("second.hgr3obj");
    {
        CObjectLibraryWriter writer;
        ASSERT_TRUE(writer.Create(second)) << writer.GetErrorText();
        ASSERT_TRUE(writer.AddObject(*Truck(5001)));
        ASSERT_TRUE(writer.Finish()) << writer.GetErrorText();
    }
    ASSERT_EQ(GetObjectData(5001)->GetClassId(), 6);
    ASSERT_TRUE(GetObjectData(5005));
    ASSERT_TRUE(GetObjectData(180012));
    CQODefObjectInfo head;
    ASSERT_TRUE(GetObjectInfo(5004, head));

    ASSERT_TRUE(CQODefDBReader::OpenLibrary(second, std::string()));
    const auto truck = GetObjectData(5001);
    ASSERT_TRUE(truck);
    EXPECT_EQ(truck->GetClassId(), 15);
    EXPECT_FALSE(GetObjectInfo(5004, head));
    for (unsigned id : {5002u, 5005u, 180012u, 180011u}) EXPECT_EQ(GetObjectData(id), nullptr) << id;

    CQODefDBReader::CloseLibrary();
    EXPECT_EQ(GetObjectData(5001), nullptr);
    EXPECT_FALSE(GetObjectInfo(5001, head));
}

TEST_F(ObjectCaches, UnitOfAnotherCombinationByItsUnitId) {
    const auto object = GetObjectData(5012);
    const auto* c = dynamic_cast<const CQODefDataCombination*>(object.get());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetUnitData(0)->head.objectId, 180012u);
    EXPECT_EQ(c->GetTypeName(), "Airplane combination");
}

TEST_F(ObjectCaches, GuidUnitOfACachedCombinationNeedsNoRow) {
    const unsigned unitId = GuidId(20);
    EXPECT_EQ(GetObjectData(unitId), nullptr);  // no row of its own, and no combination loaded yet
    ASSERT_TRUE(GetObjectData(5011));
    const auto unit = GetObjectData(unitId);
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->head.objectId, unitId);
}

TEST_F(ObjectCaches, BrokenObjectsFailCleanlyAndAreAskedForAgain) {
    for (unsigned id : {5006u, 5007u, 5008u, 5009u, 5010u, 5013u, 7777u, 0u})
        EXPECT_EQ(GetObjectData(id), nullptr) << id;
    CQODefObjectInfo head;
    EXPECT_FALSE(GetObjectInfo(5013, head));  // a head that does not decode
    EXPECT_FALSE(GetObjectInfo(7777, head));
    EXPECT_FALSE(GetObjectInfo(0, head));
    EXPECT_TRUE(GetObjectInfo(5009, head));  // its head is fine, only its data fails
    // Their units were loaded and are kept; the failed objects themselves are not.
    EXPECT_TRUE(GetObjectData(5003));
    CQODefDBReader::CloseLibrary();
    EXPECT_EQ(GetObjectData(5009), nullptr);
}

TEST_F(ObjectCaches, TemporaryCombinationAppendsLoadedUnits) {
    const std::uint64_t shared = (1ull << 22) | (1ull << 23) | (1ull << 24);
    CQODefDataTempCombination c;
    EXPECT_STREQ(c.GetClassName(), "CQODefDataCombination");
    EXPECT_FALSE(c.AppendUnits(5999, 1));  // not in the library: nothing appended
    EXPECT_EQ(c.GetUnitCount(), 0u);
    ASSERT_TRUE(c.AppendUnits(5003, 1));  // no flags: all three shared bits stay
    EXPECT_EQ(c.head.propertyFlags & shared, shared);
    ASSERT_TRUE(c.AppendUnits(5014, 2));  // only bit 22 of the three
    EXPECT_EQ(c.head.propertyFlags & shared, 1ull << 22);
    ASSERT_TRUE(c.AppendUnits(GuidId(10), 1));  // a GUID id: the unit carries the data, id 0
    ASSERT_EQ(c.GetUnitCount(), 4u);
    EXPECT_EQ(c.units[1].objectId, 5014u);
    EXPECT_EQ(c.units[3].objectId, 0u);
    EXPECT_EQ(c.units[3].data, GetObjectData(GuidId(10)));
    for (const SQODefCombinationUnit& u : c.units) EXPECT_EQ(u.flag, 1);
    ASSERT_TRUE(c.AppendUnits(5001, 1));
    EXPECT_EQ(c.GetTypeName(), "Airplane combination");
}

// An element takes one byte on file and a whole record in memory: an object whose elements would take
// far more memory than its stored bytes allow fails to load, cleanly; as many elements carrying values
// load.
TEST(ObjectCachesMemory, ObjectsBeyondTheirMemoryBudgetFailCleanly) {
    Fixture();  // registers the factories
    auto empties = Airplane(7001);
    for (int p = 0; p < 3; ++p)
        empties->drawingParts.parts[SQODefDrawingKey{p, 5}].elements.elements.resize(65535);
    auto lines = Airplane(7002);
    std::vector<SQODefDrawingElement>& elements =
        lines->drawingParts.parts[SQODefDrawingKey{1, 5}].elements.elements;
    elements.resize(65535);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        elements[i].type = SQODefDrawingElement::kLine;
        for (int k = 0; k < 4; ++k)
            elements[i].f[k] = static_cast<float>((i * 7919 + k * 104729) % 100003) * 0.01f;
    }
    const std::string path = TestFile("memory-budget.hgr3obj");
    {
        CObjectLibraryWriter writer;
        ASSERT_TRUE(writer.Create(path)) << writer.GetErrorText();
        ASSERT_TRUE(writer.AddObject(*empties));
        ASSERT_TRUE(writer.AddObject(*lines));
        ASSERT_TRUE(writer.Finish()) << writer.GetErrorText();
    }
    ASSERT_TRUE(CQODefDBReader::OpenLibrary(path, std::string()));
    EXPECT_EQ(GetObjectData(7001), nullptr);
    const auto loaded = std::dynamic_pointer_cast<const CQODefDataAirplane>(GetObjectData(7002));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->drawingParts.FindPart(1, 5).elements.elements.size(), 65535u);
    CQODefDBReader::CloseLibrary();
}

// A small library whose combination names one trailer of 255 units again and again: the units the
// combination expands to are counted when it is loaded, each trailer unit on its own.
TEST(ObjectCachesMemory, CombinationsOfManyUnitTrailersAreRefusedAtLoad) {
    Fixture();  // registers the factories
    std::vector<SQODefCombinationUnit> past = {ById(8001)};
    past.insert(past.end(), 254, ById(8002));
    std::vector<SQODefCombinationUnit> within = {ById(8001)};
    within.insert(within.end(), 4, ById(8002));
    const std::string path = TestFile("many-unit-trailers.hgr3obj");
    {
        CObjectLibraryWriter writer;
        ASSERT_TRUE(writer.Create(path)) << writer.GetErrorText();
        ASSERT_TRUE(writer.AddObject(*Truck(8001)));
        ASSERT_TRUE(writer.AddObject(*Trailer(8002, 255)));
        ASSERT_TRUE(writer.AddObject(*Combination(8003, past)));
        ASSERT_TRUE(writer.AddObject(*Combination(8004, within)));
        ASSERT_TRUE(writer.Finish()) << writer.GetErrorText();
    }
    ASSERT_TRUE(CQODefDBReader::OpenLibrary(path, std::string()));
    EXPECT_EQ(GetObjectData(8003), nullptr);  // 1 + 254 x 255 units
    const auto loaded = std::dynamic_pointer_cast<const CQODefDataCombination>(GetObjectData(8004));
    ASSERT_TRUE(loaded);  // 1 + 4 x 255 units
    EXPECT_EQ(loaded->GetUnitCount(), 5u);
    CQODefDBReader::CloseLibrary();
}

}  // namespace
