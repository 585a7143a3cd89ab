// The document: its settings read with their corrections and written back, the regulation it sets, the
// hints its commands send, selection in single and compare mode, the top bar it describes and the search.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <fstream>
#include <json/json.h>

#include "app/document/tarvik_doc.h"
#include "calc/lower_layers.h"
#include "library/object_caches.h"
#include "library/object_library_reader.h"
#include "objmodel/class_factories.h"
#include "objmodel/regulations.h"
#include "platform/registry/registry_store.h"
#include "report/report_document.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_settings.h"
#include "tests/support/test_files.h"
#include "tools/sample_library.h"

namespace {

// Records, in order, each hint the document sends through OnUpdate and each page it asks the view
// to show, so a test can compare the whole sequence with an expected vector; tests clear hints
// just before the step they check.
class CHintRecorder : public IDocumentView {
public:
    void OnUpdate(int hint) override { hints.push_back(hint); }
    void ShowPreviewPage(int page) override { pages.push_back(page); }
    std::vector<int> hints;
    std::vector<int> pages;
};

// Six airplanes (the sample's first airplane under six ids) and the sample helicopter.
const std::string& FixtureLibrary() {
    // Built once per test program in a function-local static, so every suite that calls this gets
    // the same library path; the lower layers are initialised before the library is written.
    static const std::string path = [] {
        InitialiseLowerLayers();
        Json::Value description;
        std::ifstream(HANGREL_SAMPLE_DESCRIPTION) >> description;
        Json::Value objects(Json::arrayValue);
        Json::Value airplane, helicopter;
        // Only the first object of each kind is kept: after it is taken the isNull check fails, so
        // later airplanes or helicopters in the sample are skipped.
        for (const Json::Value& object : description["objects"]) {
            if (object["kind"] == "airplane" && airplane.isNull()) airplane = object;
            if (object["kind"] == "helicopter" && helicopter.isNull()) helicopter = object;
        }
        // One page note: its text and an array of the page names it belongs to; one note can sit
        // on several pages.
        const auto note = [](const char* text, std::initializer_list<const char*> pages) {
            Json::Value n;
            n["text"] = text;
            for (const char* page : pages) n["pages"].append(page);
            return n;
        };
        // Ids 1101 to 1106, named "Jet 1" to "Jet 6". Each copy drops the sample's own notes, so
        // only 1101 carries notes: one on the general page and one shared by doors and jet blast.
        for (int i = 1; i <= 6; ++i) {
            Json::Value copy = airplane;
            copy["id"] = 1100 + i;
            copy["designation"] = "Jet " + std::to_string(i);
            copy.removeMember("pageNotes");
            if (i == 1) {
                copy["pageNotes"].append(note("Note: first on the general page", {"general"}));
                copy["pageNotes"].append(note("Doors and jet blast", {"doors", "jetBlast"}));
            }
            objects.append(copy);
        }
        // The helicopter's notes are replaced by a single one on the general page.
        helicopter["pageNotes"] = Json::Value(Json::arrayValue);
        helicopter["pageNotes"].append(note("Rotor clearance", {"general"}));
        objects.append(helicopter);
        description["objects"] = objects;
        const std::string json = TestFile("doc-fixture.json");
        std::ofstream(json) << description;
        const std::string library = TestFile("doc-fixture.hgr3obj");
        std::string error;
        // EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
        // void, and this lambda returns the path.
        EXPECT_TRUE(WriteLibraryFromDescription(json, library, error)) << error;
        return library;
    }();
    return path;
}

// The library is opened once for the whole suite; each test gets its own CTempSettingsFolder, so
// its user settings start empty.
class DocumentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        TestApplication();
        ASSERT_TRUE(CQODefDBReader::OpenLibrary(FixtureLibrary(), std::string()));
    }

    // Opens the user settings file anew on each call, so a CTarvikDoc made afterwards reads
    // whatever Store wrote before it.
    CRegistryFile UserFile() { return CRegistryFile(m_folder.UserPath(), true); }
    // Writes a number under the document's settings key; ASSERT works here because the helper
    // returns void.
    void Store(const std::string& name, std::uint32_t value) {
        CRegistryFile file = UserFile();
        ASSERT_TRUE(file.SetValue(CTarvikDoc::SettingsKey(), name, SRegValue::FromNumber(value)));
    }
    // nullopt when the document's key holds no value of that name, so a test can tell a missing
    // value from a stored zero.
    std::optional<std::uint32_t> Stored(const std::string& name) {
        CRegistryFile file = UserFile();
        const auto value = file.Query(CTarvikDoc::SettingsKey(), name);
        if (!value) return std::nullopt;
        return value->number;
    }

    CTempSettingsFolder m_folder;
};

// With nothing stored, every getter gives its default: five compare colours, the last 0, and a
// palette of two entries.
TEST_F(DocumentTest, EmptySettingsGiveTheDefaults) {
    CRegistryFile file = UserFile();
    CTarvikDoc doc(file);
    EXPECT_EQ(doc.GetRegulation(), 1);
    EXPECT_EQ(doc.GetDistanceUnit(), 1);
    EXPECT_EQ(doc.GetSpeedUnit(), 11);
    EXPECT_EQ(doc.GetWeightUnit(), 0);
    EXPECT_TRUE(doc.IsCompareFilled());
    const TColourRef compare[] = {0x0000C0, 0x00C000, 0xFF0000, 0xFF00FF, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(doc.GetCompareColour(i), compare[i]) << i;
    EXPECT_EQ(doc.GetFillColour(), 0xC0C0C0u);
    EXPECT_EQ(doc.GetAirplaneColour(), 0u);
    EXPECT_EQ(doc.GetViewModeList(), (std::vector<int>{1, 3, 4, 5, 2}));
    EXPECT_EQ(doc.GetCurrentPageKey(), 1);
    EXPECT_EQ(doc.GetAlignment(), 1);
    EXPECT_EQ(doc.GetZoomMode(), 1);
    EXPECT_TRUE(doc.IsNothingShown());
    EXPECT_EQ(doc.GetPalette(), (std::vector<TColourRef>{0xFFFFFF, 0xE6E6E6}));
}

// Each case writes one value and then reads it through a new document. DistUnit keeps 2 and 5 but
// turns 0, 3 and 6 into 1; VelUnit keeps 13 but turns 10 and 14 into 11; CompareFilled keeps 0 and
// 1 and turns 2 into 0, not 1.
TEST_F(DocumentTest, StoredValuesAreCorrectedAsTheyAreRead) {
    struct SCase {
        const char* name;
        std::uint32_t stored;
        int expected;
    };
    const SCase cases[] = {
        {"DistUnit", 3, 1},      {"DistUnit", 0, 1},      {"DistUnit", 6, 1},      {"DistUnit", 2, 2},
        {"DistUnit", 5, 5},      {"VelUnit", 14, 11},     {"VelUnit", 10, 11},     {"VelUnit", 13, 13},
        {"CompareFilled", 2, 0}, {"CompareFilled", 0, 0}, {"CompareFilled", 1, 1},
    };
    for (const SCase& c : cases) {
        Store(c.name, c.stored);
        CRegistryFile file = UserFile();
        CTarvikDoc doc(file);
        const std::string name = c.name;
        // The getter is chosen by the setting's name; the bool is compared as 0 or 1.
        const int got = name == "DistUnit"  ? doc.GetDistanceUnit()
                        : name == "VelUnit" ? doc.GetSpeedUnit()
                                            : static_cast<int>(doc.IsCompareFilled());
        EXPECT_EQ(got, c.expected) << c.name << " stored " << c.stored;
    }
}

// The values are written when the document is destroyed at the end of the inner block. Values
// never changed are written too: FillColor was never stored yet reads back as its default
// 0xC0C0C0.
TEST_F(DocumentTest, ValuesAreWrittenBackWhenTheDocumentGoes) {
    Store("AirplaneColor", 0x123456);
    {
        CRegistryFile file = UserFile();
        CTarvikDoc doc(file);
        EXPECT_EQ(doc.GetAirplaneColour(), 0x123456u);
        doc.SetUnits(2, 13, 1);
        doc.SetCompareColour(4, 0x00ABCDEF);
        doc.SetCompareFilled(false);
        doc.SetStoredRegulation(2);
    }
    EXPECT_EQ(Stored("DistUnit"), 2u);
    EXPECT_EQ(Stored("VelUnit"), 13u);
    EXPECT_EQ(Stored("WeightUnit"), 1u);
    // Compare colour index 4 is stored under CompareColor5: setting names count from one.
    EXPECT_EQ(Stored("CompareColor5"), 0x00ABCDEFu);
    EXPECT_EQ(Stored("CompareFilled"), 0u);
    EXPECT_EQ(Stored("Regulation"), 2u);
    EXPECT_EQ(Stored("AirplaneColor"), 0x123456u);
    EXPECT_EQ(Stored("FillColor"), 0xC0C0C0u);
}

// The document falls back to its defaults (distance unit 1), and its changes are not written over
// the file it could not read.
TEST_F(DocumentTest, ADamagedSettingsFileIsNeverOverwritten) {
    CTempSettingsFolder::Write(m_folder.UserPath(), "{ not json");
    {
        CRegistryFile file = UserFile();
        CTarvikDoc doc(file);
        EXPECT_EQ(doc.GetDistanceUnit(), 1);
        doc.SetUnits(2, 12, 1);
    }
    EXPECT_EQ(CTempSettingsFolder::Read(m_folder.UserPath()), "{ not json");
}

// Stored regulation 0 sets current code 1 (FAA), 1 sets 0 (ICAO), 2 sets 4 (EASA); 7 gives current
// code 0 and an empty name in the status pane.
TEST_F(DocumentTest, TheStoredRegulationSetsTheCurrentCodeAndTheStatusText) {
    struct SCase {
        int stored;
        int current;
        const char* pane;
    };
    const SCase cases[] = {{0, 1, "Regulation: FAA"},
                           {1, 0, "Regulation: ICAO"},
                           {2, 4, "Regulation: EASA"},
                           {7, 0, "Regulation: "}};
    CRegistryFile file = UserFile();
    CTarvikDoc doc(file);
    for (const SCase& c : cases) {
        doc.SetStoredRegulation(c.stored);
        EXPECT_EQ(GetCurrentRegulation(), c.current) << c.stored;
        EXPECT_EQ(doc.GetStatusPaneText(StatusPane::kRegulation), c.pane);
    }
    doc.SetUnits(2, 13, 0);
    EXPECT_EQ(doc.GetStatusPaneText(StatusPane::kUnits),
              "Units: " + GetLengthUnitName(2) + " - " + GetSpeedUnitName(13));
    // After SetUnits(2, 13, 0), index 0 gives the distance unit and index 2 the speed unit; index
    // 1 gives 20, index 3 gives 40, and index 9 gives 1.
    EXPECT_EQ(doc.GetUnit(0), 2);
    EXPECT_EQ(doc.GetUnit(2), 13);
    EXPECT_EQ(doc.GetUnit(1), 20);
    EXPECT_EQ(doc.GetUnit(3), 40);
    EXPECT_EQ(doc.GetUnit(9), 1);
}

TEST_F(DocumentTest, CommandsSendTheirHints) {
    struct SCase {
        int command;
        int hint;
    };
    // View commands send hint 1, zoom commands 2, and the compare-fill and alignment commands 5;
    // each command sends exactly one hint.
    const SCase cases[] = {
        {DocumentCommand::kViewGeneral, 1},
        {DocumentCommand::kViewJetBlast, 1},
        {DocumentCommand::kViewDoors, 1},
        {DocumentCommand::kViewServicePoints, 1},
        {DocumentCommand::kViewServiceArrangement, 1},
        {DocumentCommand::kZoomWidth, 2},
        {DocumentCommand::kZoomHeight, 2},
        {DocumentCommand::kCompareFillToggle, 5},
        {DocumentCommand::kAlignNose, 5},
        {DocumentCommand::kAlignNoseGear, 5},
        {DocumentCommand::kAlignMainGearCentre, 5},
    };
    CRegistryFile file = UserFile();
    CTarvikDoc doc(file);
    CHintRecorder view;
    doc.AddView(&view);
    for (const SCase& c : cases) {
        view.hints.clear();
        EXPECT_TRUE(doc.OnCommand(c.command));
        EXPECT_EQ(view.hints, std::vector<int>{c.hint}) << c.command;
    }
    // The last alignment command leaves alignment 2, and the one toggle turns the default filled
    // compare off.
    EXPECT_EQ(doc.GetAlignment(), 2);
    EXPECT_FALSE(doc.IsCompareFilled());
    view.hints.clear();
    // An unknown command id returns false. Hints 15 and -1 reach no view, so the recorder stays
    // empty.
    EXPECT_FALSE(doc.OnCommand(32786));
    doc.UpdateAllViews(13 + 2);
    doc.UpdateAllViews(-1);
    EXPECT_TRUE(view.hints.empty());
    doc.RemoveView(&view);
}

TEST_F(DocumentTest, ViewModeCommandsFollowThePageList) {
    CRegistryFile file = UserFile();
    CTarvikDoc doc(file);
    CHintRecorder view;
    doc.AddView(&view);
    // General runs on over two pages of the report (a small paper): jet blast starts on the fourth.
    doc.SetPageList({{1, "General", 1}, {3, "Doors", 3}, {2, "Jet blast impact length", 4}});
    EXPECT_TRUE(doc.GetCommandState(DocumentCommand::kViewDoors).enabled);
    EXPECT_FALSE(doc.GetCommandState(DocumentCommand::kViewServicePoints).enabled);
    EXPECT_TRUE(doc.OnCommand(DocumentCommand::kViewJetBlast));
    EXPECT_EQ(view.pages, std::vector<int>{4});
    EXPECT_TRUE(doc.GetCommandState(DocumentCommand::kViewJetBlast).checked);
    EXPECT_FALSE(doc.GetCommandState(DocumentCommand::kViewGeneral).checked);
    doc.OnTabChanged(2);
    // In compare mode (tab 2) the doors view is disabled even though it is in the list.
    EXPECT_FALSE(doc.GetCommandState(DocumentCommand::kViewDoors).enabled);
    doc.RemoveView(&view);
}

TEST_F(DocumentTest, CompareModeHoldsFiveAirplanesAndTogglesThem) {
    CRegistryFile file = UserFile();
    CTarvikDoc doc(file);
    CHintRecorder view;
    doc.AddView(&view);
    doc.OnTabChanged(2);
    ASSERT_TRUE(doc.IsCompareMode());
    // Six toggled selections keep only five: the sixth, 1106, is not added.
    for (unsigned id = 1101; id <= 1106; ++id) doc.SelectObject(id, true);
    ASSERT_EQ(doc.GetShownCount(), 5);
    EXPECT_FALSE(doc.IsObjectShown(1106));
    doc.SelectObject(1103, false);  // without toggle nothing changes
    EXPECT_EQ(doc.GetShownCount(), 5);
    view.hints.clear();
    // Toggling a shown object removes it with hint 0; the rest close up to 1101, 1102, 1104, 1105,
    // so index 2 is 1104, and an index past the end gives 0.
    doc.SelectObject(1103, true);
    EXPECT_EQ(view.hints, std::vector<int>{0});
    ASSERT_EQ(doc.GetShownCount(), 4);
    EXPECT_EQ(doc.GetShownObjectId(0), 1101u);
    EXPECT_EQ(doc.GetShownObjectId(2), 1104u);
    EXPECT_EQ(doc.GetShownObjectId(9), 0u);
    doc.SelectObject(999999, true);  // not in the library: nothing is added
    EXPECT_EQ(doc.GetShownCount(), 4);
    doc.OnTabChanged(1);  // back to one object: the first one stays
    EXPECT_FALSE(doc.IsCompareMode());
    EXPECT_EQ(doc.GetShownCount(), 1);
    EXPECT_EQ(doc.GetShownObjectId(0), 1101u);
    doc.RemoveView(&view);
}

// Selecting the object already shown sends nothing, so three distinct selections give three 0
// hints. A helicopter is held apart from the airplanes: GetShownObjects is empty while
// GetShownObjectId(0) still returns its id.
TEST_F(DocumentTest, SingleModeReplacesTheObjectAndTakesHelicoptersApart) {
    CRegistryFile file = UserFile();
    CTarvikDoc doc(file);
    CHintRecorder view;
    doc.AddView(&view);
    doc.SelectObject(1101, false);
    doc.SelectObject(1101, false);  // the object already shown sends nothing
    EXPECT_EQ(view.hints, std::vector<int>{0});
    EXPECT_EQ(doc.GetCurrentObjectTitle(), "Jet 1");
    doc.SelectObject(2001, false);
    EXPECT_TRUE(doc.GetShownHelicopter());
    EXPECT_TRUE(doc.GetShownObjects().empty());
    EXPECT_EQ(doc.GetShownObjectId(0), 2001u);
    doc.SelectObject(1102, false);
    EXPECT_FALSE(doc.GetShownHelicopter());
    EXPECT_EQ(doc.GetShownObjectId(0), 1102u);
    EXPECT_EQ(view.hints, (std::vector<int>{0, 0, 0}));
    doc.RemoveView(&view);
}

TEST_F(DocumentTest, TabChangesSendTheirHints) {
    CRegistryFile file = UserFile();
    CTarvikDoc doc(file);
    CHintRecorder view;
    doc.AddView(&view);
    struct SStep {
        int tab;
        std::vector<int> hints;
    };
    // Leaving for the File tab sends 7; returning sends 8 and then 1; switching between single and
    // compare sends 6; the current tab or a nonexistent one sends nothing.
    const SStep steps[] = {
        {1, {}},      // already in single mode
        {0, {7}},     // File
        {1, {8, 1}},  // back to the overview
        {2, {6}},     // compare
        {0, {7}},     // File
        {2, {8, 1}},  // back to compare
        {1, {6}},     // single again
        {5, {}},      // no such tab
    };
    for (const SStep& step : steps) {
        view.hints.clear();
        doc.OnTabChanged(step.tab);
        EXPECT_EQ(view.hints, step.hints) << "tab " << step.tab;
    }
    doc.RemoveView(&view);
}

TEST_F(DocumentTest, TheTopBarFollowsTheModes) {
    CRegistryFile file = UserFile();
    CTarvikDoc doc(file);
    STopBarState state = doc.GetTopBarState();
    EXPECT_FALSE(state.viewModes.enabled);
    EXPECT_FALSE(state.historyVisible);
    EXPECT_FALSE(state.compareFill.visible);

    doc.SelectObject(1101, false);
    doc.SetPageList({{1, "General", 1}, {3, "Doors", 2}, {2, "Jet", 3}});
    // 3 matches the Doors entry's key, so index 1 is selected. The items take their texts from the
    // keys, not from the titles: the list says "Jet" and the bar shows "Jet blast".
    doc.ShowReportPage(3);
    state = doc.GetTopBarState();
    EXPECT_EQ(state.viewModes.items,
              (std::vector<STopBarItem>{{"General", 1}, {"Doors", 3}, {"Jet blast", 2}}));
    EXPECT_EQ(state.viewModes.selected, 1);
    EXPECT_TRUE(state.viewModes.enabled);
    EXPECT_EQ(state.zoom.items, (std::vector<STopBarItem>{{"Zoom width", 0}, {"Zoom height", 1}}));
    EXPECT_EQ(state.zoom.selected, 1);
    EXPECT_TRUE(state.historyVisible);

    // A custom percent goes in front as "Zoom 135%" with value 2 and becomes the selection at
    // index 0.
    doc.SetZoomPercent(135);
    state = doc.GetTopBarState();
    EXPECT_EQ(state.zoom.items.front(), (STopBarItem{"Zoom 135%", 2}));
    EXPECT_EQ(state.zoom.selected, 0);

    // In compare mode the view modes become the three alignment choices, and the compare-fill
    // choice shows.
    doc.OnTabChanged(2);
    state = doc.GetTopBarState();
    EXPECT_EQ(state.viewModes.items.size(), 3u);
    EXPECT_EQ(state.viewModes.items[2].text, "Align main gear center");
    EXPECT_EQ(state.viewModes.selected, 1);
    EXPECT_TRUE(state.compareFill.visible);
    EXPECT_EQ(state.compareFill.selected, 0);

    // The File tab hides every part of the bar.
    doc.OnTabChanged(0);
    state = doc.GetTopBarState();
    EXPECT_FALSE(state.viewModes.visible);
    EXPECT_FALSE(state.zoom.visible);
    EXPECT_FALSE(state.searchVisible);
    EXPECT_FALSE(state.historyVisible);
    EXPECT_FALSE(state.compareFill.visible);
}

// A query with no match gives one entry carrying the message and object id 0; an empty query gives
// no entries at all. The width function charges 7 per character.
TEST_F(DocumentTest, TheSearchSaysWhenNothingMatchesAndHandsOnTheChoice) {
    CRegistryFile file = UserFile();
    CTarvikDoc doc(file);
    auto width = [](const std::string& text) { return static_cast<int>(text.size()) * 7; };
    const std::vector<SSearchEntry> none = doc.RunSearch("no such name", width);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].text, "No match found");
    EXPECT_EQ(none[0].objectId, 0u);
    EXPECT_TRUE(doc.RunSearch("", width).empty());

    CHintRecorder view;
    doc.AddView(&view);
    doc.ChooseSearchEntry(1102);
    EXPECT_EQ(doc.GetSearchSelection(), 1102u);
    // An id outside the library clears the selection to 0; both choices send hint 14.
    doc.ChooseSearchEntry(1000001);
    EXPECT_EQ(doc.GetSearchSelection(), 0u);
    EXPECT_EQ(view.hints, (std::vector<int>{14, 14}));
    doc.RemoveView(&view);
}

TEST_F(DocumentTest, TypingRestartsTheSearchWait) {
    CRegistryFile file = UserFile();
    CTarvikDoc doc(file);
    int runs = 0;
    QElapsedTimer clock;
    clock.start();
    // Five restarts in quick succession run the callback only once, after the wait; the loop gives
    // up after 5 seconds so a wait that never ends cannot hang the test.
    for (int i = 0; i < 5; ++i) {
        doc.RestartSearchTimer([&] { ++runs; });
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(doc.IsSearchPending());
    while (doc.IsSearchPending() && clock.elapsed() < 5000) QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST_F(DocumentTest, HelpOpensOncePerSecondWithTheContextOfWhatIsShown) {
    CRegistryFile file = UserFile();
    CTarvikDoc doc(file);
    // No context while nothing is shown; with page key 2 shown it gives 105, and a second call
    // right after it gives nothing.
    EXPECT_FALSE(doc.TakeHelpContext());  // nothing shown
    CTarvikDoc other(file);
    other.SelectObject(1101, false);
    other.SetPageList({{1, "General", 1}, {2, "Jet", 2}});
    other.ShowReportPage(2);
    EXPECT_EQ(other.TakeHelpContext(), 105);
    EXPECT_FALSE(other.TakeHelpContext());  // pressed again at once
}

TEST_F(DocumentTest, TreeTextsComeFromTheLibraryOrSayTheyAreUnknown) {
    CRegistryFile file = UserFile();
    CTarvikDoc doc(file);
    // Two different texts for unknown ids: the library reader's message for 987654 and the
    // document's own "Unknown id" for 1000005.
    EXPECT_EQ(doc.GetItemText(987654), "CQODefDBReader: Text id 987654 not found!");
    EXPECT_EQ(doc.GetItemText(1000005), "Unknown id:1000005");
}

// Notes are given without the "Note: " prefix they were stored with; the helicopter's general note
// is read under kGeneralOther; 1102 has none because the copies dropped the sample's notes.
TEST_F(DocumentTest, PagesGetTheNotesOfTheShownObject) {
    CRegistryFile file = UserFile();
    CTarvikDoc doc(file);
    const struct {
        unsigned shown;
        std::vector<std::string> general, doors, jetBlast, servicePoints;
    } cases[] = {
        {1101, {"first on the general page"}, {"Doors and jet blast"}, {"Doors and jet blast"}, {}},
        {1102, {}, {}, {}, {}},
        {2001, {"Rotor clearance"}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        doc.SelectObject(c.shown, false);
        EXPECT_EQ(GetPageNotes(doc, c.shown == 2001 ? PageKey::kGeneralOther : PageKey::kGeneral), c.general)
            << c.shown;
        EXPECT_EQ(GetPageNotes(doc, PageKey::kDoors), c.doors) << c.shown;
        EXPECT_EQ(GetPageNotes(doc, PageKey::kJetBlast), c.jetBlast) << c.shown;
        EXPECT_EQ(GetPageNotes(doc, PageKey::kServicePoints), c.servicePoints) << c.shown;
    }
}

TEST_F(DocumentTest, PaletteIndexesAppendNewColours) {
    CRegistryFile file = UserFile();
    CTarvikDoc doc(file);
    // A colour already in the palette gives its index; a new colour is appended at index 2, and
    // asking again returns the same index without adding another.
    EXPECT_EQ(doc.GetPaletteIndex(0xE6E6E6), 1);
    EXPECT_EQ(doc.GetPaletteIndex(0x123456), 2);
    EXPECT_EQ(doc.GetPaletteIndex(0x123456), 2);
    EXPECT_EQ(doc.GetPalette().size(), 3u);
}

}  // namespace
