// The sample library built from its description in the repository: the same bytes every time, every
// object loadable with the figures of its description; descriptions that are wrong are refused.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "calc/lower_layers.h"
#include "library/object_caches.h"
#include "library/object_library_reader.h"
#include "objmodel/data_airplane.h"
#include "objmodel/data_combination.h"
#include "objmodel/data_truck_trailer.h"
#include "tests/support/test_files.h"
#include "tools/library_writer.h"
#include "tools/sample_library.h"

namespace {

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string& SampleLibrary() {
    static const std::string path = [] {
        InitialiseLowerLayers();
        const std::string p = TestFile("sample.hgr3obj");
        std::string error;
        EXPECT_TRUE(WriteLibraryFromDescription(HANGREL_SAMPLE_DESCRIPTION, p, error)) << error;
        return p;
    }();
    return path;
}

constexpr double kDegree = 3.141592653589793 / 180.0;

TEST(SampleLibrary, BuildsTheSameBytesEveryTime) {
    const std::string again = TestFile("sample-again.hgr3obj");
    std::string error;
    ASSERT_TRUE(WriteLibraryFromDescription(HANGREL_SAMPLE_DESCRIPTION, again, error)) << error;
    const std::string bytes = FileBytes(SampleLibrary());
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, FileBytes(again));
}

TEST(SampleLibrary, EveryObjectLoadsWithItsFigures) {
    ASSERT_TRUE(CQODefDBReader::OpenLibrary(SampleLibrary(), std::string()));
    EXPECT_EQ(CQODefDBReader::GetReleaseNumber(), 1);
    // The change history: one release of 30 November 2026 and its data source.
    CQODefArchive history;
    ASSERT_TRUE(CQODefDBReader::ReadHistoryBlob(history));
    CQODefLibraryChanges changes;
    ASSERT_TRUE(changes.Read(history));
    ASSERT_EQ(changes.releases.size(), 1u);
    EXPECT_EQ(changes.releases[0].releaseNumber, 1u);
    EXPECT_EQ(changes.releases[0].date.date, 46356.0);
    ASSERT_EQ(changes.sources.size(), 1u);
    EXPECT_EQ(changes.sources[0].key, "APD");
    EXPECT_EQ(history.Remaining(), 0u);
    const struct {
        unsigned id;
        int codeLetter;          // head byte 1
        double wheelbase;        // value 3: from the nose gear to the line of the turning centre
        double steeringDegrees;  // value 4
        double noseTyreEdge;     // a4: half the nose tyres' spacing plus half a tyre's width
        double mainTyreEdge;     // a8: half the track, half the main tyres' spacing and half a width
        double publishedWheelbase;
    } airplanes[] = {
        {1001, 2, 15.60, 78, 0.38, 3.50, 15.60},
        {1002, 2, 12.64, 75, 0.375, 4.475, 12.64},
        {1003, 3, 22.76, 65, 0.53, 5.45, 22.76},
        {1004, 4, 25.27, 70, 0.665, 6.44,
         25.88},  // aft-axle steering: the centre 0.61 m ahead of the main gear
    };
    for (const auto& a : airplanes) {
        const auto data = std::dynamic_pointer_cast<const CQODefDataAirplane>(GetObjectData(a.id));
        ASSERT_TRUE(data) << a.id;
        EXPECT_EQ(data->GetTypeName(), "Airplane");
        ASSERT_EQ(data->head.history.size(), 2u) << a.id;  // new object; figures with their notes
        EXPECT_EQ(data->head.history[1].date.date, 46356.0);
        EXPECT_EQ(data->head.history[1].notes.size(), 2u);
        EXPECT_EQ(data->head.byte1, a.codeLetter) << a.id;
        EXPECT_NEAR(data->GetValue(3, 16), a.wheelbase, 1e-5) << a.id;
        EXPECT_NEAR(data->GetValue(9, 16), a.wheelbase, 1e-5) << a.id;  // the nose gear's x
        EXPECT_NEAR(data->GetValue(4, 16), a.steeringDegrees * kDegree, 1e-6) << a.id;
        EXPECT_GT(data->GetValue(13, 16), a.wheelbase);  // the nose gear's tyres reach past it
        EXPECT_NEAR(data->MainFloat(4), a.noseTyreEdge, 1e-5) << a.id;
        EXPECT_NEAR(data->MainFloat(8), a.mainTyreEdge, 1e-5) << a.id;
        // The main gear's centre line: behind the turning centre's line when aft axles steer, so that the
        // nose gear's x less it is the published wheelbase.
        EXPECT_NEAR(data->GetValue(9, 16) - data->GetValue(10, 16), a.publishedWheelbase, 1e-5) << a.id;
    }
    const auto b777 = std::dynamic_pointer_cast<const CQODefDataAirplane>(GetObjectData(1004));
    ASSERT_TRUE(b777);
    EXPECT_NEAR(b777->MainFloat(36) * 2.0, 60.93, 1e-5);                  // the span
    EXPECT_NEAR(b777->MainFloat(14) - b777->MainFloat(13), 63.73, 1e-4);  // the length
    ASSERT_EQ(b777->wheelGroups.groups.size(), 3u);
    EXPECT_NEAR(b777->wheelGroups.groups[0].x - b777->wheelGroups.groups[1].x, 25.88, 1e-5);  // wheelbase
    EXPECT_EQ(b777->wheelGroups.groups[1].tyres.size(), 6u);
    EXPECT_NEAR(b777->wheelGroups.groups[1].y - b777->wheelGroups.groups[2].y, 10.97, 1e-5);  // the track

    EXPECT_EQ(GetObjectData(2001)->GetTypeName(), "Helicopter");
    const auto truck = GetObjectData(3001);
    ASSERT_TRUE(truck);
    EXPECT_EQ(truck->GetTypeName(), "Vehicle");
    EXPECT_NEAR(truck->GetValue(3, 16), 3.6, 1e-6);
    EXPECT_EQ(GetObjectData(3101)->GetTypeName(), "Semi-trailer");
    const auto trailer = std::dynamic_pointer_cast<const CQODefDataTrailer>(GetObjectData(3102));
    ASSERT_TRUE(trailer);
    EXPECT_EQ(trailer->GetTypeName(), "Trailer");
    EXPECT_EQ(trailer->units.size(), 2u);
    EXPECT_EQ(trailer->CollectWheelGroups().size(), 5u);

    const auto combination = std::dynamic_pointer_cast<const CQODefDataCombination>(GetObjectData(4001));
    ASSERT_TRUE(combination);
    ASSERT_EQ(combination->GetUnitCount(), 2u);
    EXPECT_EQ(combination->GetUnitData(0), truck);
    EXPECT_EQ(combination->GetUnitData(1), GetObjectData(3101));
    EXPECT_NEAR(combination->GetValue(3, 32), 7.7, 1e-6);  // the semi-trailer's kingpin

    // Trucks meet airplanes with the middle of their body's rear (link 1) or front (link 2).
    const SQODefLinkRecord& front = truck->FindLinkRecord(2, nullptr);
    EXPECT_EQ(front.Code(), 2);
    EXPECT_NEAR(front.x, 3.6 + 1.45, 1e-6);
    EXPECT_NEAR(truck->FindLinkRecord(1, nullptr).x, -0.95, 1e-6);
    // The service arrangement: key, vehicle type, place, serving end, units with their copies, approach.
    const auto b737 = std::dynamic_pointer_cast<const CQODefDataAirplane>(GetObjectData(1001));
    ASSERT_TRUE(b737);
    const std::vector<SQODefServiceArrangement>& placed = b737->serviceArrangement.records;
    ASSERT_EQ(placed.size(), 4u);
    const SQODefServiceArrangement& train = placed[1];
    EXPECT_EQ(train.key, 2);
    EXPECT_EQ(train.vehicleType, 11);
    EXPECT_NEAR(train.location.x, b737->MainFloat(14) - 24.5, 1e-5);
    EXPECT_NEAR(train.location.y, -4.9, 1e-5);
    EXPECT_TRUE(train.flag);
    EXPECT_EQ(train.objectIds, (std::vector<unsigned>{3002, 3103}));
    EXPECT_EQ(train.byteList, (std::vector<std::uint8_t>{1, 3}));
    EXPECT_EQ(train.points.size(), 4u);
    EXPECT_FALSE(placed[2].flag);
    EXPECT_NEAR(placed[2].location.heading, -90.0 * kDegree, 1e-6);
    CQODefDBReader::CloseLibrary();
}

TEST(SampleLibrary, WrongDescriptionsAreRefused) {
    const struct {
        const char* json;
        const char* error;  // found in the message
    } cases[] = {
        {"{", "cannot read"},
        {R"({"release": 1})", "\"objects\""},
        {R"({"release": 1, "objects": [{"kind": "boat", "id": 1, "designation": "x"}]})", "unknown kind"},
        {R"({"release": 1, "objects": [{"kind": "truck", "id": 1, "designation": "x"}]})",
         "must be a number"},
        {R"({"release": 1, "objects": [{"kind": "combination", "id": 1, "designation": "x",
             "units": [{"id": 2, "name": "a"}]}]})",
         "2 to 20 units"},
        {R"({"release": 1, "objects": [{"kind": "trailer", "id": 185000, "designation": "x", "units": []}]})",
         "object ids"},
        // Numbers that a float or a count cannot hold are refused, never converted.
        {R"({"release": 1, "objects": [{"kind": "trailer", "id": 1e300, "designation": "x", "units": []}]})",
         "\"id\" is out of range"},
        {R"({"release": 1e300, "objects": []})", "\"release\" is out of range"},
        {R"({"release": 5e9, "objects": []})", "\"release\" must be a whole number"},
        {R"({"release": 1, "objects": [{"kind": "combination", "id": 1, "designation": "x",
             "units": [{"id": -1e12, "name": "a"}, {"id": 2, "name": "b"}]}]})",
         "\"id\" must be a whole number"},
        {R"({"release": 1, "objects": [{"kind": "truck", "id": 1, "designation": "x", "wheelbase": 1e39}]})",
         "\"wheelbase\" is out of range"},
        {R"({"release": 1, "objects": [{"kind": "trailer", "id": 1, "designation": "x",
             "units": [{"couplingToAxleCentre": 7, "rearOverhang": 4, "maxArticulation": 90, "axles": 1e20}]}]})",
         "\"axles\" must be a whole number"},
        // Members of what is no object, and nesting deeper than the parser takes.
        {R"({"release": 1, "objects": [7]})", "\"kind\" must be a text"},
        // Histories: dates as the calendar has them, bounded lists.
        {R"({"release": 1, "history": {"releases": [{"number": 1, "date": "2026-02-30"}], "sources": []},
             "objects": []})",
         "\"date\" must be a date"},
        {R"({"release": 1, "history": {"releases": [], "sources": []}, "objects": []})", "1 to 100 releases"},
        {R"({"release": 1, "objects": [{"kind": "truck", "id": 1, "designation": "x",
             "history": [{"date": "1899-12-31"}]}]})",
         "\"date\" must be a date"},
        {R"({"release": 1, "objects": [{"kind": "truck", "id": 1, "designation": "x",
             "history": [{"date": "2026-01-01", "notes": [{"kind": 256}]}]}]})",
         "\"kind\" must be a whole number"},
        {R"({"release": 1, "objects": [{"kind": "airplane", "id": 1, "designation": "x", "codeLetter": "C",
             "faaDesignGroup": "III", "faaTaxiwayGroup": "3", "wheelbase": 15, "noseGear": [1]}]})",
         "must be a number"},
        // Page notes name their pages.
        {R"({"release": 1, "objects": [{"kind": "combination", "id": 1, "designation": "x",
             "units": [{"id": 2, "name": "a"}, {"id": 3, "name": "b"}], "pageNotes": {"text": "t"}}]})",
         "\"pageNotes\" must be a list"},
        {R"({"release": 1, "objects": [{"kind": "combination", "id": 1, "designation": "x",
             "units": [{"id": 2, "name": "a"}, {"id": 3, "name": "b"}],
             "pageNotes": [{"text": "t", "pages": ["general", "history"]}]}]})",
         "unknown page"},
        {R"({"release": 1, "objects": [{"kind": "combination", "id": 1, "designation": "x",
             "units": [{"id": 2, "name": "a"}, {"id": 3, "name": "b"}], "pageNotes": [{"text": "t"}]}]})",
         "must name the pages"},
    };
    const std::string deep = R"({"release": 1, "objects": )" + std::string(5000, '[');
    std::vector<std::pair<std::string, const char*>> all;
    for (const auto& c : cases) all.emplace_back(c.json, c.error);
    all.emplace_back(deep, "cannot read");
    for (const auto& [json, expected] : all) {
        const std::string path = TestFile("wrong.json");
        std::ofstream(path) << json;
        std::string error;
        const std::string library = TestFile("wrong.hgr3obj");
        EXPECT_FALSE(WriteLibraryFromDescription(path, library, error)) << json;
        EXPECT_NE(error.find(expected), std::string::npos) << error;
        EXPECT_FALSE(std::filesystem::exists(library)) << json;  // nothing half-written is left
    }
}

}  // namespace

namespace {

SQODefDrawingElement Line(float x) {
    SQODefDrawingElement e;
    e.type = SQODefDrawingElement::kLine;
    e.f[0] = x;
    e.f[2] = x + 1.0f;
    return e;
}

bool AddTo(const std::string& name, const CQODefDataTruck& truck, std::string& error) {
    CObjectLibraryWriter writer;
    const bool ok = writer.Create(TestFile(name)) && writer.AddObject(truck) && writer.Finish();
    error = writer.GetErrorText();
    return ok;
}

TEST(LibraryWriter, RefusesWhatTheStoredFormsCannotHold) {
    // Counts are stored in 16 bits (text pairs of the head in 8), part numbers and service keys in 16,
    // sub-numbers, element types, history kinds and service-vehicle types in 8: more is refused, never cut
    // or renumbered.
    using Make = std::shared_ptr<CQODefDataVehicle> (*)();
    const struct {
        const char* what;
        Make make;
    } cases[] = {
        {"70,000 elements in one part",
         [] {
             auto t = std::make_shared<CQODefDataTruck>();
             t->drawingParts.parts[{7, 0}].elements.elements.assign(70000, Line(1.0f));
             return std::shared_ptr<CQODefDataVehicle>(t);
         }},
        {"70,000 parts",
         [] {
             auto t = std::make_shared<CQODefDataTruck>();
             for (int i = 0; i < 70000; ++i) t->drawingParts.parts[{i % 60000, i / 60000}];
             return std::shared_ptr<CQODefDataVehicle>(t);
         }},
        {"part number 70,000",
         [] {
             auto t = std::make_shared<CQODefDataTruck>();
             t->drawingParts.parts[{70000, 0}];
             return std::shared_ptr<CQODefDataVehicle>(t);
         }},
        {"part number -1",
         [] {
             auto t = std::make_shared<CQODefDataTruck>();
             t->drawingParts.parts[{-1, 0}];
             return std::shared_ptr<CQODefDataVehicle>(t);
         }},
        {"sub-number 300",
         [] {
             auto t = std::make_shared<CQODefDataTruck>();
             t->drawingParts.parts[{7, 300}];
             return std::shared_ptr<CQODefDataVehicle>(t);
         }},
        {"element type 257",
         [] {
             auto t = std::make_shared<CQODefDataTruck>();
             SQODefDrawingElement e = Line(1.0f);
             e.type = 257;  // would come back as a line
             t->drawingParts.parts[{7, 0}].elements.elements.push_back(e);
             return std::shared_ptr<CQODefDataVehicle>(t);
         }},
        {"70,000 properties",
         [] {
             auto t = std::make_shared<CQODefDataTruck>();
             t->intProperties.assign(70000, {1, 2});
             return std::shared_ptr<CQODefDataVehicle>(t);
         }},
        {"300 text pairs in the head",
         [] {
             auto t = std::make_shared<CQODefDataTruck>();
             t->head.textPairs.assign(300, {"a", "b"});
             return std::shared_ptr<CQODefDataVehicle>(t);
         }},
        {"history kind 300",
         [] {
             auto t = std::make_shared<CQODefDataTruck>();
             t->head.history.emplace_back().kind = 300;
             return std::shared_ptr<CQODefDataVehicle>(t);
         }},
        {"service key 70,000",
         [] {
             auto a = std::make_shared<CQODefDataAirplane>();
             a->serviceArrangement.records.emplace_back().key = 70000;
             return std::shared_ptr<CQODefDataVehicle>(a);
         }},
    };
    for (const auto& c : cases) {
        const std::shared_ptr<CQODefDataVehicle> object = c.make();
        object->head.objectId = 3999;
        CObjectLibraryWriter writer;
        ASSERT_TRUE(writer.Create(TestFile("too-much.hgr3obj")));
        EXPECT_FALSE(writer.AddObject(*object)) << c.what;
        EXPECT_NE(writer.GetErrorText().find("3999"), std::string::npos)
            << c.what << ": " << writer.GetErrorText();
    }
}

TEST(LibraryWriter, StoresTheLargestCountsAndKeysWhole) {
    SampleLibrary();  // factories and caches installed
    CQODefDataTruck truck;
    truck.head.objectId = 3999;
    std::vector<SQODefDrawingElement>& elements = truck.drawingParts.parts[{65535, 255}].elements.elements;
    for (int i = 0; i < 65535; ++i) elements.push_back(Line(static_cast<float>(i)));
    std::string error;
    ASSERT_TRUE(AddTo("largest.hgr3obj", truck, error)) << error;

    ASSERT_TRUE(CQODefDBReader::OpenLibrary(TestFile("largest.hgr3obj"), std::string()));
    const auto data = GetObjectData(3999);
    ASSERT_TRUE(data);
    const std::vector<SQODefDrawingElement>& read = data->drawingParts.FindPart(65535, 255).elements.elements;
    ASSERT_EQ(read.size(), 65535u);
    EXPECT_EQ(read.back().f[0], 65534.0f);
    CQODefDBReader::CloseLibrary();
}

}  // namespace
