// The sample library built from its description in the repository: the same bytes every time, every
// object loadable with the figures of its description; descriptions that are wrong are refused.

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "calc/lower_layers.h"
#include "library/object_caches.h"
#include "library/object_library_reader.h"
#include "objmodel/data_airplane.h"
#include "objmodel/data_combination.h"
#include "objmodel/data_helicopter.h"
#include "objmodel/data_truck_trailer.h"
#include "platform/printengine/font_metrics.h"
#include "platform/printengine/print_document.h"
#include "report/page_data_sheet.h"
#include "report/page_helicopter.h"
#include "report/vpe_table.h"
#include "tests/report/fake_report_source.h"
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

Json::Value SampleDescription() {
    std::ifstream in(HANGREL_SAMPLE_DESCRIPTION);
    Json::Value root;
    Json::CharReaderBuilder reader;
    std::string errors;
    EXPECT_TRUE(Json::parseFromStream(reader, in, &root, &errors)) << errors;
    return root;
}

// The rows of an airplane's data sheet that have no member of their own, which the airplane's "sources"
// name as they name its members: those the sheet works out from the others (WorkedOutFigures) and cockpit
// to main gear, whose published figure the description's nose to cockpit is worked back from.
const std::set<std::string> kRowsWithoutMember = {"easaCodeLetter",        "noseToMainGear",
                                                  "cockpitToMainGear",     "mainGearWheelSpan",
                                                  "noseGearTurningRadius", "outerWingTurningRadius"};

// The figures of an object as its "sources" name them: every member but the object's own labels, each
// weight and each estimate, and an airplane's rows without a member.
std::vector<std::string> Figures(const Json::Value& o) {
    static const std::set<std::string> labels = {"kind",         "id",      "designation", "history",
                                                 "manufacturer", "name",    "threeViews",  "sources",
                                                 "estimate",     "weights", "pageNotes"};
    std::vector<std::string> figures;
    for (const std::string& key : o.getMemberNames())
        if (!labels.count(key)) figures.push_back(key);
    for (const char* group : {"weights", "estimate"})
        for (const std::string& key : o[group].getMemberNames()) figures.push_back(group + ("." + key));
    if (o["kind"].asString() == "airplane")
        figures.insert(figures.end(), kRowsWithoutMember.begin(), kRowsWithoutMember.end());
    return figures;
}

// The figures of each airplane that name no source: each has an entry in its "sources" that either names
// the document's section (as "2.2:", "4-2-0:", "4.2 figure", a book's "Table 2-3" or "Fig. 11.13"), a
// database's column (as 'column "TDG"') or says it is an estimate.
std::vector<std::string> FiguresWithoutSource(const Json::Value& root) {
    static const std::regex section(
        R"((\b\d+\.\d+(\.\d+)?|\b\d+-\d+-\d+)( figure|:)|Table \d+-\d+|Fig\. \d+\.\d+|column "\w+")");
    std::vector<std::string> missing;
    for (const Json::Value& o : root["objects"]) {
        if (o["kind"].asString() != "airplane") continue;
        const Json::Value& sources = o["sources"];
        const std::string id = o["id"].asString();
        if (!sources["document"].isString() || sources["document"].asString().empty())
            missing.push_back(id + " document");
        for (const std::string& figure : Figures(o)) {
            const Json::Value& source = sources[figure];
            const std::string text = source.isString() ? source.asString() : std::string();
            if (text.rfind("estimate", 0) != 0 && !std::regex_search(text, section))
                missing.push_back(id + " " + figure);
        }
    }
    return missing;
}

TEST(SampleLibrary, EveryAirplaneFigureNamesItsSectionOrIsMarkedAnEstimate) {
    Json::Value root = SampleDescription();
    EXPECT_EQ(FiguresWithoutSource(root), std::vector<std::string>());
    // A figure added without a source, one whose source names no section, and a lost document are found.
    Json::Value& a320 = root["objects"][1];
    ASSERT_EQ(a320["id"].asInt(), 1002);
    a320["turningCentreAheadOfMainGear"] = 0.5;
    a320["sources"]["wingspan"] = "Airbus";
    a320["sources"]["icaoType"] = "FAA database";  // a database names its column
    root["objects"][0]["sources"].removeMember("document");
    EXPECT_EQ(FiguresWithoutSource(root),
              (std::vector<std::string>{"1001 document", "1002 icaoType", "1002 turningCentreAheadOfMainGear",
                                        "1002 wingspan"}));
}

// What the history should say of a figure whose source is the text: an estimate where the text opens with
// the word "estimate" or is empty (no source named), derived where it opens with "derived", each giving the
// text after that word; else published, giving the whole text. Its first letter is capitalised.
std::pair<std::string, std::string> ExpectedNote(const std::string& source) {
    const bool estimate = source.empty() || std::regex_search(source, std::regex("^estimate\\b"));
    const bool derived = std::regex_search(source, std::regex("^derived\\b"));
    std::string detail = std::regex_replace(source, std::regex("^(estimate|derived)\\b[:, ]*"), "");
    if (!detail.empty()) detail[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(detail[0])));
    return {estimate ? "Estimate" : derived ? "Derived" : "Published", detail};
}

// The faults that "check" finds in each airplane and the helicopter of the description, as the library
// built from it holds them: the object's description, id and data.
using TObjectCheck =
    std::function<void(const Json::Value&, const std::string&,
                       const std::shared_ptr<const CQODefDataVehicle>&, std::vector<std::string>&)>;
std::vector<std::string> FaultsOfNotedObjects(const Json::Value& root, const std::string& library,
                                              const TObjectCheck& check) {
    std::vector<std::string> faults;
    if (!CQODefDBReader::OpenLibrary(library, std::string())) return {"cannot open " + library};
    for (const Json::Value& o : root["objects"]) {
        const std::string kind = o["kind"].asString(), id = o["id"].asString();
        if (kind != "airplane" && kind != "helicopter") continue;
        if (const auto data = GetObjectData(o["id"].asUInt())) check(o, id, data, faults);
        else faults.push_back(id + " not in the library");
    }
    CQODefDBReader::CloseLibrary();
    return faults;
}

// Where the history of each airplane and of the helicopter differs from what the sources of its figures
// say. Each figure has a note of its own, which the history dialog writes (no data-source key, a change
// text no other note of the object has, else the dialog shows only one of them); the notes' entry names
// the object's document as its source.
std::vector<std::string> HistoryMismatches(const Json::Value& root, const std::string& library) {
    return FaultsOfNotedObjects(
        root, library,
        [](const Json::Value& o, const std::string& id, const auto& data,
           std::vector<std::string>& mismatches) {
            std::multiset<std::pair<std::string, std::string>> expected;
            for (const std::string& figure : Figures(o))
                expected.insert(
                    ExpectedNote(o["sources"][figure].isString() ? o["sources"][figure].asString() : ""));
            std::set<std::string> changes;
            for (const SQODefHistoryEntry& entry : data->head.history) {
                if (!entry.notes.empty() && o["sources"]["document"].isString() &&
                    entry.text != o["sources"]["document"].asString())
                    mismatches.push_back(id + " source \"" + entry.text + "\"");
                for (const CQODefHistoryNote& note : entry.notes) {
                    if (!note.text1.empty() || !changes.insert(note.text2).second)
                        mismatches.push_back(id + " note the dialog leaves out: " + note.text2);
                    const std::size_t colon = note.text2.find(": ");
                    const auto found = expected.find({note.text2.substr(0, colon), note.text3});
                    if (colon == std::string::npos || found == expected.end())
                        mismatches.push_back(id + " note without its figure: " + note.text2 + " / " +
                                             note.text3);
                    else expected.erase(found);
                }
            }
            for (const auto& [status, detail] : expected)
                mismatches.push_back(id + " figure not noted: " + status + " / " + detail);
        });
}

// The history dialog tells a planner, for each airplane and the helicopter, which of its figures are
// published (with the document's section), which are derived from published ones and which are estimates,
// in the words of the figure's source; a figure whose source is not named is an estimate.
TEST(SampleLibrary, HistoryNotesEachFigureAsPublishedWithItsSourceOrAsAnEstimate) {
    Json::Value root = SampleDescription();
    EXPECT_EQ(HistoryMismatches(root, SampleLibrary()), std::vector<std::string>());
    Json::Value* helicopter = nullptr;
    for (Json::Value& o : root["objects"])
        if (o["kind"].asString() == "helicopter") helicopter = &o;
    ASSERT_TRUE(helicopter);
    // Figures whose source is not named, published ones before.
    ASSERT_TRUE((*helicopter)["sources"].isMember("icaoType"));
    (*helicopter)["sources"].removeMember("icaoType");
    ASSERT_TRUE(root["objects"][0]["sources"].isMember("wingspan"));
    root["objects"][0]["sources"].removeMember("wingspan");
    const std::string path = TestFile("unnamed-sources.json"), library = TestFile("unnamed-sources.hgr3obj");
    std::ofstream(path) << root;
    std::string error;
    ASSERT_TRUE(WriteLibraryFromDescription(path, library, error)) << error;
    EXPECT_EQ(HistoryMismatches(root, library), std::vector<std::string>());  // estimates without a text
}

// What a note quotes: a length (metres), an angle (degrees) or a mass in kilograms or in pounds, each
// within half the last digit it is given to. A mass in pounds never stands for one in kilograms: the
// documents publish both, and the kilograms are the figure.
enum class EMeasure { kLength, kAngle, kKilograms, kPounds };

struct SQuote {
    EMeasure measure;
    double value, tolerance;
};

// A number as written ("79,242", "2.59"): its value and half a unit of its last digit.
std::pair<double, double> Number(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    const std::size_t point = text.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
    return {std::stod(text), 0.5 * std::pow(10.0, -decimals)};
}

// Every quantity a text quotes with its unit: "51 ft 2 in", "2.59 to 2.74 m", "78 deg", "79,242 kg",
// "174,700 lb", and tyre sizes in inches ("H44.5x16.5-21": diameter and width).
std::vector<SQuote> Quotes(const std::string& text) {
    static const std::string n = R"((\d{1,3}(?:,\d{3})+|\d+(?:\.\d+)?))";
    static const std::regex feetAndInches("\\b" + n + " ft " + n + " in\\b");
    static const std::regex quantity("\\b" + n + "(?: to " + n + ")? (ft|in|m|kg|lb|deg)\\b");
    static const std::regex tyre(R"(\bH?(\d+(?:\.\d+)?)x(\d+(?:\.\d+)?)(?:R|-)\d+)");
    constexpr double kFoot = 0.3048, kInch = 0.0254;
    std::vector<SQuote> quotes;
    for (std::sregex_iterator m(text.begin(), text.end(), feetAndInches), end; m != end; ++m)
        quotes.push_back(
            {EMeasure::kLength, std::stod((*m)[1]) * kFoot + std::stod((*m)[2]) * kInch, kInch / 2});
    // The feet of "51 ft 2 in" are no figure of their own.
    const std::string rest = std::regex_replace(text, feetAndInches, ";");
    for (std::sregex_iterator m(rest.begin(), rest.end(), quantity), end; m != end; ++m) {
        const std::string unit = (*m)[3];
        const auto [measure, factor] = unit == "ft"   ? std::pair{EMeasure::kLength, kFoot}
                                       : unit == "in" ? std::pair{EMeasure::kLength, kInch}
                                       : unit == "m"  ? std::pair{EMeasure::kLength, 1.0}
                                       : unit == "kg" ? std::pair{EMeasure::kKilograms, 1.0}
                                       : unit == "lb" ? std::pair{EMeasure::kPounds, 1.0}
                                                      : std::pair{EMeasure::kAngle, 1.0};
        for (int i : {1, 2}) {
            if (!(*m)[i].matched) continue;
            const auto [value, half] = Number((*m)[i]);
            quotes.push_back({measure, value * factor, half * factor});
        }
    }
    for (std::sregex_iterator m(text.begin(), text.end(), tyre), end; m != end; ++m)
        for (int i : {1, 2}) {
            const auto [value, half] = Number((*m)[i]);
            quotes.push_back({EMeasure::kLength, value * kInch, half * kInch});
        }
    return quotes;
}

// Whether the text quotes the value, given to within "own" (a stored or shown figure's rounding).
bool Quotes(const std::string& text, EMeasure measure, double value, double own) {
    for (const SQuote& q : Quotes(text))
        if (q.measure == measure && std::fabs(q.value - value) <= q.tolerance + own) return true;
    return false;
}

// Whether the text has the word ("III", "B738", "M" of "Medium (M)").
bool HasWord(const std::string& text, const std::string& word) {
    std::string w;
    for (const char c : text + " ") {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            w += c;
        } else {
            if (w == word) return true;
            w.clear();
        }
    }
    return false;
}

// The rounding of a stored figure of the measure: lengths to the centimetre, angles and weights whole.
double Rounding(EMeasure measure) { return measure == EMeasure::kLength ? 0.005 : 0.0; }

std::string Text(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// The numbers of a figure that its note stands for: every number of its member but counts and the parts
// its note calls estimates (a nose gear's tyre spacing, a door's width and height).
void FigureNumbers(const Json::Value& v, const std::string& figure, const std::string& leaf,
                   std::vector<std::pair<std::string, double>>& numbers) {
    static const std::set<std::string> unquoted = {"noseGear.spacing", "doors.width", "doors.height"};
    if (v.isObject()) {
        for (const std::string& key : v.getMemberNames()) FigureNumbers(v[key], figure, key, numbers);
    } else if (v.isArray()) {
        for (const Json::Value& item : v) FigureNumbers(item, figure, leaf, numbers);
    } else if (v.isNumeric() && leaf != "tyres" && leaf != "number" && !unquoted.count(figure + "." + leaf)) {
        numbers.emplace_back(leaf, v.asDouble());
    }
}

// The figures a figure is derived from, which its note quotes, each with its measure: the steering wheelbase
// is the wheelbase less the turning centre's place ahead of the main gear. False for a figure not listed.
bool DerivedFrom(const std::string& figure, const Json::Value& o,
                 std::vector<std::pair<EMeasure, double>>& inputs) {
    const auto length = [&o](const char* key) { return std::pair{EMeasure::kLength, o[key].asDouble()}; };
    const std::pair steering{EMeasure::kLength,
                             o["wheelbase"].asDouble() - o["turningCentreAheadOfMainGear"].asDouble()};
    std::vector<std::pair<EMeasure, double>> angles;
    for (const char* key : {"noseGearSteering", "noseGearSteeringSymmetricThrust"})
        if (o.isMember(key)) angles.emplace_back(EMeasure::kAngle, o[key].asDouble());
    if (figure == "codeLetter" || figure == "easaCodeLetter") inputs = {length("wingspan")};
    else if (figure == "noseToMainGear" || figure == "cockpitFromNose")
        inputs = {length("noseGearFromNose"), length("wheelbase")};
    else if (figure == "mainGearWheelSpan")
        inputs = {length("mainGearTrack"),
                  {EMeasure::kLength, o["mainGear"]["spacing"].asDouble()},
                  {EMeasure::kLength, o["mainGear"]["width"].asDouble()}};
    else if (figure == "wingTipBehindMainGear") inputs = {length("wingspan"), steering};
    else if (figure == "noseGearTurningRadius") (inputs = angles).push_back(steering);
    else if (figure == "outerWingTurningRadius") {
        inputs = angles;
        inputs.insert(inputs.end(), {steering, length("wingspan"), length("wingTipBehindMainGear")});
    } else return false;
    return true;
}

// Each row of the data sheet and of the helicopter page, with the notes that stand for it: the first
// block of turning rows is at the angle on symmetric thrust where there is one.
const std::map<std::string, std::vector<std::string>> kRowNotes = {
    {"ICAO Code letter", {"ICAO code letter"}},
    {"EASA Code letter", {"EASA code letter"}},
    {"FAA ADG", {"FAA airplane design group"}},
    {"FAA TDG", {"FAA taxiway design group"}},
    {"IATA Type code", {"IATA type code"}},
    {"ICAO Designator", {"ICAO type designator"}},
    {"ICAO Wake Turbulence Category", {"Wake turbulence category"}},
    {"Overall length", {"Overall length"}},
    {"Wingspan", {"Wingspan"}},
    {"Tail height, min", {"Tail height"}},
    {"Tail height, max", {"Tail height"}},
    {"Wheelbase", {"Wheelbase"}},
    {"Nose to nose gear", {"Nose to nose gear"}},
    {"Nose to main gear center", {"Nose to main gear center"}},
    {"Cockpit to main gear center", {"Cockpit to main gear center"}},
    {"Main gear wheel span", {"Main gear wheel span"}},
    {"Outer engine span", {"Engines"}},
    {"Nose gear angle, max",
     {"Nose gear angle, max", "Nose gear angle with symmetric thrust, no differential braking"}},
    {"Nose gear turning radius, min", {"Nose gear turning radius, min"}},
    {"Outer wing turning radius, min", {"Outer wing turning radius, min"}},
    {"Maximum Taxi Weight (MTW)", {"Maximum taxi weight"}},
    {"Maximum Take-Off Weight (MTOW)", {"Maximum take-off weight"}},
    {"Maximum Landing Weight (MLW)", {"Maximum landing weight"}},
    {"Skid length", {"Skid length"}},
    {"Skid width", {"Skid width"}},
    {"Rotor diameter", {"Rotor diameter"}},
};

// Where the rows of an object's page and its notes part: a row without a note, or one whose published or
// derived note does not quote what the row shows (in metres, degrees and kilograms).
void RowFaults(const std::shared_ptr<const CQODefDataVehicle>& data,
               const std::map<std::string, std::pair<std::string, std::string>>& notes, const std::string& id,
               std::vector<std::string>& faults) {
    CFakeReportSource source;
    source.helicopter = std::dynamic_pointer_cast<const CQODefDataHelicopter>(data);
    if (!source.helicopter) source.shown = {data};
    CPrintDocument document(std::make_shared<CFixedFontMetrics>());
    CVpeTable table(document);
    if (!(source.helicopter ? FillHelicopterTable(table, source)
                            : FillDataSheetTable(table, source, false))) {
        faults.push_back(id + " has no page");
        return;
    }
    for (int r = 0; r < table.RowCount(); ++r) {
        const std::vector<std::string> row = table.RowBodies(r);
        if (!table.GetCell(r, 0).key.empty() || row.size() < 3 || row[2] == " ") continue;  // headings
        const std::string label = row[0].substr(std::min(row[0].find_first_not_of(' '), row[0].size()));
        const auto words = kRowNotes.find(label);
        std::vector<std::pair<std::string, std::string>> found;
        for (const std::string& w : words == kRowNotes.end() ? std::vector<std::string>() : words->second)
            if (notes.count(w)) found.push_back(notes.at(w));
        if (found.empty()) {
            faults.push_back(id + " " + label + ": no note");
            continue;
        }
        const std::string& shown = row[2];
        bool told = shown == "-";
        for (const auto& [status, text] : found) {
            if (status == "Estimate") told = true;
            else if (row[1] == "(m)" || row[1] == "(deg)" || row[1] == "(kg)") {
                const EMeasure measure = row[1] == "(m)"     ? EMeasure::kLength
                                         : row[1] == "(deg)" ? EMeasure::kAngle
                                                             : EMeasure::kKilograms;
                const auto [value, half] = Number(shown);
                told = told || Quotes(text, measure, value, measure == EMeasure::kKilograms ? 0.0 : half);
            } else {
                told = told || HasWord(text, shown);
            }
        }
        if (!told) faults.push_back(id + " " + label + ": " + shown + " not quoted");
    }
}

// Where the notes of the sample's airplanes and helicopter fail a planner: a row of the object's page
// without a note; a published or derived note that does not quote what the page shows, or the figure the
// object stores (weights in the document's kilograms); a derived note that does not quote each figure it
// is derived from; a published note of a figure that the builder records as worked out from the others.
std::vector<std::string> NoteFaults(const Json::Value& root, const std::string& library) {
    return FaultsOfNotedObjects(
        root, library,
        [](const Json::Value& o, const std::string& id, const auto& data, std::vector<std::string>& faults) {
            const std::vector<std::string> workedOut = WorkedOutFigures(o["kind"].asString());
            std::map<std::string, std::pair<std::string, std::string>> notes;  // figure: status, text
            for (const SQODefHistoryEntry& entry : data->head.history)
                for (const CQODefHistoryNote& note : entry.notes) {
                    const std::size_t colon = note.text2.find(": ");
                    if (colon != std::string::npos)
                        notes[note.text2.substr(colon + 2)] = {note.text2.substr(0, colon), note.text3};
                }
            RowFaults(data, notes, id, faults);
            for (const std::string& figure : Figures(o)) {
                const std::string text = o["sources"][figure].asString();
                const std::string status = ExpectedNote(text).first;
                if (status == "Published" &&
                    std::find(workedOut.begin(), workedOut.end(), figure) != workedOut.end())
                    faults.push_back(id + " " + figure + ": worked out, noted as published");
                if (status == "Estimate") continue;
                const std::size_t dot = figure.find('.');
                const Json::Value& v =
                    dot == std::string::npos ? o[figure] : o[figure.substr(0, dot)][figure.substr(dot + 1)];
                const EMeasure measure = figure.rfind("weights.", 0) == 0           ? EMeasure::kKilograms
                                         : figure.rfind("noseGearSteering", 0) == 0 ? EMeasure::kAngle
                                                                                    : EMeasure::kLength;
                std::vector<std::pair<std::string, double>> numbers;
                FigureNumbers(v, figure, figure, numbers);
                for (const auto& [leaf, value] : numbers)
                    if (!Quotes(text, measure, value, Rounding(measure)))
                        faults.push_back(id + " " + figure + ": " + leaf + " " + Text(value) + " not quoted");
                if (v.isString() && !HasWord(text, v.asString()))
                    faults.push_back(id + " " + figure + ": " + v.asString() + " not quoted");
                if (status != "Derived") continue;
                std::vector<std::pair<EMeasure, double>> inputs;
                if (!DerivedFrom(figure, o, inputs))
                    faults.push_back(id + " " + figure + ": derived from what?");
                for (const auto& [m, value] : inputs)
                    if (!Quotes(text, m, value, Rounding(m)))
                        faults.push_back(id + " " + figure + ": input " + Text(value) + " not quoted");
            }
        });
}

// Every row of each sample airplane's data sheet and of the helicopter's page has a note, and each note
// tells what the figure rests on: a published one quotes the document's figure, which is the one stored
// and shown (Boeing's kilograms as its tables give them, not the pounds converted); a derived one quotes
// the figures it is worked out from and what the page shows, where the document measures otherwise (the
// 777's nose gear radius R3 to the tyres' outside, the page's to the gear's centre).
TEST(SampleLibrary, EveryRowHasANoteThatQuotesWhatThePageShows) {
    const Json::Value sample = SampleDescription();
    EXPECT_EQ(NoteFaults(sample, SampleLibrary()), std::vector<std::string>());
    const struct {
        unsigned id;
        const char* figure;  // a member, a weight or the source of a row without a member
        Json::Value value;   // its new value; a text is the figure's new source
        const char* fault;
    } cases[] = {
        // The pounds converted and rounded up, one kilogram above the table.
        {1001, "weights.maxTaxi", 79243, "1001 Maximum Taxi Weight (MTW): 79,243 not quoted"},
        {1003, "length", 54.97, "1003 length: length 54.97 not quoted"},  // 180 ft 3 in is 54.94 m
        {1001, "noseToMainGear", "derived: 19.69 m", "1001 noseToMainGear: input 4.09 not quoted"},
        // The track and tyres added up, told as if a document printed the sum.
        {1001, "mainGearWheelSpan", "2.2: main gear wheel span 7.00 m",
         "1001 mainGearWheelSpan: worked out, noted as published"},
        // The document's radii to the tyres' outside told as if they were the page's.
        {1004, "noseGearTurningRadius",
         "derived: the effective wheelbase 25.27 m / sin a: 29.0 m at 64 deg, 27.6 m at 70 deg",
         "1004 Nose gear turning radius, min: 28.12 not quoted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        Json::Value root = sample;
        for (Json::Value& o : root["objects"]) {
            if (o["id"].asUInt() != c.id) continue;
            const std::string figure = c.figure;
            const std::size_t dot = figure.find('.');
            if (c.value.isString()) o["sources"][figure] = c.value;
            else if (dot == std::string::npos) o[figure] = c.value;
            else o[figure.substr(0, dot)][figure.substr(dot + 1)] = c.value;
        }
        const std::string path = TestFile("note-faults.json"), library = TestFile("note-faults.hgr3obj");
        std::ofstream(path) << root;
        std::string error;
        ASSERT_TRUE(WriteLibraryFromDescription(path, library, error)) << error;
        const std::vector<std::string> faults = NoteFaults(root, library);
        EXPECT_NE(std::find(faults.begin(), faults.end(), c.fault), faults.end())
            << ::testing::PrintToString(faults);
    }
}

// Each contour's speed level is the description's; for one speed take-off reaches further behind the
// tail than break-away and break-away further than idle, and for one setting a slower contour reaches
// further than a faster one.
TEST(SampleLibrary, JetBlastContoursKeepTheirSpeedLevelsInOrder) {
    ASSERT_TRUE(CQODefDBReader::OpenLibrary(SampleLibrary(), std::string()));
    const Json::Value root = SampleDescription();
    int airplanes = 0;
    for (const Json::Value& o : root["objects"]) {
        if (o["kind"].asString() != "airplane") continue;
        ++airplanes;
        const auto data =
            std::dynamic_pointer_cast<const CQODefDataAirplane>(GetObjectData(o["id"].asUInt()));
        ASSERT_TRUE(data);
        const Json::Value& described = o["estimate"]["jetBlast"];
        const std::vector<SQODefJetBlastContour>& contours = data->jetBlast.contours;
        ASSERT_EQ(contours.size(), described.size()) << o["id"];
        ASSERT_FALSE(contours.empty()) << o["id"];
        const double tail = data->NosePosition() - data->OverallLength();
        std::map<std::pair<int, int>, double> reach;  // (setting, level) to the length behind the tail
        for (size_t i = 0; i < contours.size(); ++i) {
            EXPECT_EQ(contours[i].Setting(), described[static_cast<int>(i)]["setting"].asInt());
            EXPECT_EQ(contours[i].Level(), described[static_cast<int>(i)]["level"].asInt());
            EXPECT_EQ(contours[i].PartNumber(), 200u + 10u * contours[i].Level() + contours[i].Setting());
            EXPECT_TRUE(data->drawingParts.FindPart(static_cast<int>(contours[i].PartNumber()), 5)
                            .elements.elements.size() > 0);
            reach[{contours[i].Setting(), contours[i].Level()}] = tail - contours[i].FarEndX();
        }
        for (const auto& [key, length] : reach) {
            EXPECT_GT(length, 0.0) << o["id"];
            const auto weaker = reach.find(std::make_pair(key.first - 1, key.second));
            const auto faster = reach.find(std::make_pair(key.first, key.second + 1));
            if (weaker != reach.end()) {
                EXPECT_GT(length, weaker->second) << o["id"] << " setting " << key.first;
            }
            if (faster != reach.end()) {
                EXPECT_GT(length, faster->second) << o["id"] << " level " << key.second;
            }
        }
        for (int setting = 1; setting <= 3; ++setting)  // every setting has a contour of the slowest level
            EXPECT_EQ(reach.count(std::make_pair(setting, 0)), 1u) << o["id"] << " setting " << setting;
    }
    EXPECT_EQ(airplanes, 5);
    CQODefDBReader::CloseLibrary();
}

// The places of the sample's servicing: every fuel point under the wing (inside the plan outline,
// outboard of the fuselage, so behind the wing's leading edge) and every vehicle train clear of the
// airplane along its approach, a dolly's half width to either side.
bool InsideOutline(const SQODefDrawingPart& outline, double x, double y) {
    bool inside = false;
    for (const SQODefDrawingElement& e : outline.elements.elements) {
        const double x1 = e.f[0], y1 = e.f[1];
        const double x2 = e.type == SQODefDrawingElement::kArc ? e.f[4] : e.f[2];
        const double y2 = e.type == SQODefDrawingElement::kArc ? e.f[5] : e.f[3];
        if ((y1 > y) != (y2 > y) && x < (x2 - x1) * (y - y1) / (y2 - y1) + x1) inside = !inside;
    }
    return inside;
}

TEST(SampleLibrary, FuelPointsLieUnderTheWingAndTrainsComeInClearOfTheAirplane) {
    ASSERT_TRUE(CQODefDBReader::OpenLibrary(SampleLibrary(), std::string()));
    for (const unsigned id : {1001u, 1002u, 1003u, 1004u, 1005u}) {
        const auto a = std::dynamic_pointer_cast<const CQODefDataAirplane>(GetObjectData(id));
        ASSERT_TRUE(a);
        const SQODefDrawingPart& outline = a->drawingParts.FindPart(1, 5);
        ASSERT_FALSE(outline.elements.elements.empty());
        int fuel = 0;
        for (const SQODefServicePointPosition& p : a->servicePointPositions) {
            if (p.kind != 4) continue;
            ++fuel;
            EXPECT_TRUE(InsideOutline(outline, p.x, p.y)) << id << " fuel point at " << p.x << ", " << p.y;
        }
        EXPECT_GE(fuel, 1) << id;
        int trains = 0;
        for (const SQODefServiceArrangement& r : a->serviceArrangement.records) {
            if (r.points.size() < 2) continue;
            ++trains;
            const double c = std::cos(r.location.heading), s = std::sin(r.location.heading);
            for (size_t i = 0; i + 1 < r.points.size(); ++i)
                for (double t = 0.0; t <= 1.0; t += 0.05) {
                    const double px = r.points[i].x + t * (r.points[i + 1].x - r.points[i].x);
                    const double py = r.points[i].y + t * (r.points[i + 1].y - r.points[i].y);
                    const double x = r.location.x + px * c - py * s, y = r.location.y + px * s + py * c;
                    for (const double side : {-0.8, 0.0, 0.8})
                        EXPECT_FALSE(InsideOutline(outline, x - side * s, y + side * c))
                            << id << " train " << r.key << " at " << x << ", " << y;
                }
        }
        EXPECT_EQ(trains, 1) << id;
    }
    CQODefDBReader::CloseLibrary();
}

// A contour without its speed level, or a second one of a setting and level, is refused: neither can be
// shown beside the others on the jet-blast page.
TEST(SampleLibrary, JetBlastContoursNeedAnOwnSpeedLevel) {
    const struct {
        const char* change;
        const char* error;
    } cases[] = {{"no level", "\"level\" must be a number"},
                 {"level 8", "\"level\" must be a whole number from 0 to 7"},
                 {"twice", "two jet-blast contours of one \"setting\" and \"level\""}};
    for (const auto& c : cases) {
        Json::Value root = SampleDescription();
        Json::Value& contours = root["objects"][0]["estimate"]["jetBlast"];
        const std::string change = c.change;
        if (change == "no level") contours[0].removeMember("level");
        else if (change == "level 8") contours[0]["level"] = 8;
        else contours.append(contours[0]);
        const std::string path = TestFile("contours.json");
        std::ofstream(path) << root;
        std::string error;
        EXPECT_FALSE(WriteLibraryFromDescription(path, TestFile("contours.hgr3obj"), error)) << c.change;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.change << ": " << error;
    }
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
        {R"({"release": 1, "objects": [{"kind": "combination", "id": 1, "designation": "x",
             "units": [{"id": 2, "name": "a"}, {"id": 3, "name": "b"}],
             "history": [{"date": "2026-01-01", "figureNotes": true}]}]})",
         "\"figureNotes\" are for airplanes and helicopters"},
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

std::string FileOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// An empty folder of the test's own, holding an old library file that a failed build must not touch.
std::filesystem::path FolderWithOldLibrary(const std::string& name) {
    const std::filesystem::path folder = TestFile(name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "ObjectLibrary.hgr3obj") << "the old library";
    return folder;
}

// Every figure is checked against its range before it is converted: weights are whole numbers an integer
// holds, angles lie within their geometry, and other figures stay far enough inside a float that the
// sums made of them do too. A refused build leaves the path as it was.
TEST(SampleLibrary, FiguresOutsideTheirRangeAreRefused) {
    const struct {
        unsigned id;
        std::vector<std::string> member;  // a number is an index into a list
        double value;
        const char* error;
    } cases[] = {
        {1001, {"weights", "maxTakeOff"}, 1e30, "\"maxTakeOff\" must be a whole number from 0 to 2147483647"},
        {1001, {"weights", "operatingEmpty"}, -1.0, "\"operatingEmpty\" must be a whole number from 0 to"},
        {1001, {"noseGearSteering"}, 1e20, "\"noseGearSteering\" must be an angle from 0 to 90 degrees"},
        {1001, {"length"}, 3e38, "\"length\" is out of range"},
        {1001,
         {"estimate", "serviceArrangement", "0", "heading"},
         400.0,
         "\"heading\" must be an angle from -360 to 360 degrees"},
        {3001, {"maxSteering"}, -5.0, "\"maxSteering\" must be an angle from 0 to 90 degrees"},
        {3101,
         {"units", "0", "maxArticulation"},
         1e20,
         "\"maxArticulation\" must be an angle from 0 to 180 degrees"},
    };
    const std::filesystem::path folder = FolderWithOldLibrary("figures");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.member.back());
        Json::Value root = SampleDescription();
        Json::Value* member = nullptr;
        for (Json::Value& o : root["objects"])
            if (o["id"].asUInt() == c.id) member = &o;
        ASSERT_TRUE(member);
        for (const std::string& key : c.member) {
            member = std::isdigit(static_cast<unsigned char>(key[0])) ? &(*member)[std::stoi(key)]
                                                                      : &(*member)[key];
            ASSERT_FALSE(member->isNull());
        }
        *member = c.value;
        const std::string path = TestFile("figures.json");
        std::ofstream(path) << root;
        std::string error;
        EXPECT_FALSE(WriteLibraryFromDescription(path, (folder / "ObjectLibrary.hgr3obj").string(), error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(FileOf(folder / "ObjectLibrary.hgr3obj"), "the old library");
        EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"ObjectLibrary.hgr3obj"});
    }
}

// A refused object is told by its own reason, not by the first refused object's; the library is then
// not completed, and neither a refused nor an abandoned library leaves a file (not even an empty one) or
// takes the place of the old one. A finished library replaces the old file and keeps its mode, without the
// set-user-id and set-group-id bits.
TEST(LibraryWriter, FailuresTellTheirOwnReasonAndLeaveTheOldFile) {
    SampleLibrary();  // factories and caches installed
    const std::filesystem::path folder = FolderWithOldLibrary("writer-failures");
    const std::string path = (folder / "ObjectLibrary.hgr3obj").string();
    std::filesystem::permissions(path, std::filesystem::perms(06640));
    CQODefDataTruck tooManyProperties;
    tooManyProperties.head.objectId = 3998;
    tooManyProperties.intProperties.assign(70000, {1, 2});
    CQODefDataTruck good;
    good.head.objectId = 3999;
    CQODefDataTruck tooManyTextPairs;
    tooManyTextPairs.head.objectId = 4000;
    tooManyTextPairs.head.textPairs.assign(300, {"a", "b"});
    {
        CObjectLibraryWriter writer;
        ASSERT_TRUE(writer.Create(path)) << writer.GetErrorText();
        EXPECT_FALSE(writer.AddObject(tooManyProperties));
        EXPECT_NE(writer.GetErrorText().find("3998"), std::string::npos) << writer.GetErrorText();
        EXPECT_TRUE(writer.AddObject(good)) << writer.GetErrorText();
        EXPECT_FALSE(writer.AddObject(tooManyTextPairs));
        EXPECT_NE(writer.GetErrorText().find("4000"), std::string::npos) << writer.GetErrorText();
        EXPECT_EQ(FileOf(path), "the old library");
        EXPECT_FALSE(writer.Finish());
        EXPECT_NE(writer.GetErrorText().find("3998"), std::string::npos) << writer.GetErrorText();
    }
    EXPECT_EQ(FileOf(path), "the old library");
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"ObjectLibrary.hgr3obj"});
    {
        CObjectLibraryWriter abandoned;
        ASSERT_TRUE(abandoned.Create((folder / "abandoned.hgr3obj").string()));
        EXPECT_TRUE(abandoned.AddObject(good));
    }
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"ObjectLibrary.hgr3obj"});

    CObjectLibraryWriter writer;
    ASSERT_TRUE(writer.Create(path) && writer.AddObject(good) && writer.Finish()) << writer.GetErrorText();
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"ObjectLibrary.hgr3obj"});
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
    ASSERT_TRUE(CQODefDBReader::OpenLibrary(path, std::string()));
    EXPECT_TRUE(GetObjectData(3999));
    CQODefDBReader::CloseLibrary();
}

}  // namespace
