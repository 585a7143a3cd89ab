// The selection tree on a small library: its groups and their order in single and compare mode, the
// rankings with their values, selection by id, the selection events, the wait item, label order.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <fstream>
#include <json/json.h>

#include "app/tree/select_object_tree.h"
#include "library/object_caches.h"
#include "library/object_library_reader.h"
#include "objmodel/class_factories.h"
#include "objmodel/regulations.h"
#include "settings/unit_server.h"
#include "tests/support/made_up_airplanes.h"
#include "tests/support/qt_app.h"
#include "tests/support/test_files.h"
#include "tools/sample_library.h"

namespace {

// Airplanes of two makers (one more without a maker, which no list shows) and the sample helicopter.
const std::string& TreeLibrary() {
    static const std::string path = [] {
        RegisterObjectModelFactories();
        InstallObjectCachesAsSource();
        Json::Value description;
        std::ifstream(HANGREL_SAMPLE_DESCRIPTION) >> description;
        Json::Value airplane, helicopter;
        for (const Json::Value& object : description["objects"]) {
            if (object["kind"] == "airplane" && airplane.isNull()) airplane = object;
            if (object["kind"] == "helicopter" && helicopter.isNull()) helicopter = object;
        }
        struct SPlane {
            int id;
            const char* maker;
            const char* title;
            const char* name;
            double span;
        };
        const SPlane planes[] = {{1201, "Maker B", "Type 10", "Type 10-100", 30.0},
                                 {1202, "Maker B", "Type 9", "Type 9-200", 40.0},
                                 {1203, "Maker A", "Type 1", "Type 1-300", 35.0},
                                 {1204, "", "Type X", "Type X-1", 50.0}};
        Json::Value objects(Json::arrayValue);
        for (const SPlane& p : planes) {
            Json::Value copy = airplane;
            copy["id"] = p.id;
            copy["manufacturer"] = p.maker;
            copy["designation"] = p.title;
            copy["name"] = p.name;
            copy["wingspan"] = p.span;
            objects.append(copy);
        }
        objects.append(helicopter);
        description["objects"] = objects;
        const std::string json = TestFile("tree-fixture.json");
        std::ofstream(json) << description;
        const std::string library = TestFile("tree-fixture.hgr3obj");
        std::string error;
        EXPECT_TRUE(WriteLibraryFromDescription(json, library, error)) << error;
        return library;
    }();
    return path;
}

std::vector<std::string> Labels(CWaitingTreeCtrl& tree, TreeItem parent) {
    std::vector<std::string> labels;
    for (int i = 0; i < tree.GetChildCount(parent); ++i)
        labels.push_back(tree.GetItemText(tree.GetChildItem(parent, i)).toStdString());
    return labels;
}

TreeItem Open(CWaitingTreeCtrl& tree, TreeItem parent, const std::string& label) {
    for (int i = 0; i < tree.GetChildCount(parent); ++i) {
        const TreeItem item = tree.GetChildItem(parent, i);
        if (tree.GetItemText(item).toStdString() == label) {
            tree.ExpandItem(item);
            return item;
        }
    }
    ADD_FAILURE() << "no item " << label;
    return kNoTreeItem;
}

class CRecordingTree : public CSelectObjectTreeCtrl, public CSelectObjectTreeCtrlEvent {
public:
    CRecordingTree() { SetEventReceiver(this); }
    void OnObjectSelected(const SSelectObjectTreeEvent& event) override { events.push_back(event); }
    std::vector<SSelectObjectTreeEvent> events;
    std::vector<std::string> waitTexts;
    int steps = 0;

protected:
    void OnWaitAnimationStart(TreeItem waitItem) override {
        waitTexts.push_back(GetItemText(waitItem).toStdString());
    }
    void OnWaitAnimationStep(bool, int, int) override { ++steps; }
};

class SelectObjectTreeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        TestApplication();
        ASSERT_TRUE(CQODefDBReader::OpenLibrary(TreeLibrary(), std::string()));
        SetCurrentRegulation(0);
    }

    void Load(CSelectObjectTreeCtrl& tree, bool compareMode) {
        tree.ShowStandardKinds();
        tree.SetBuildFilter(MakeBuildFilter());
        tree.SetDisplayFilter(MakeDisplayFilter(compareMode));
        tree.Refresh(true);
    }
};

TEST(TreeLabels, SortNaturallyIgnoringCase) {
    struct SCase {
        const char* a;
        const char* b;
        int expected;
    };
    const SCase cases[] = {{"A9", "A10", -1}, {"A10", "A9", 1},   {"abc", "abcd", -1}, {"abcd", "abc", 1},
                           {"abc", "ABC", 0}, {"x2y", "x2z", -1}, {"", "a", -1},       {"b", "a", 1}};
    for (const SCase& c : cases) EXPECT_EQ(CompareLabelsNatural(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

TEST(TreeFilters, AdmitWhatTheLeftFormAsksFor) {
    CQODefObjectInfo head;
    struct SCase {
        std::uint64_t flags;
        std::vector<std::uint32_t> ids;
        bool build;
        bool compare;
    };
    const SCase cases[] = {
        {1, {}, true, true},                   // airplane
        {2, {}, true, false},                  // helicopter: not in compare mode
        {0, {}, false, false},                 // neither
        {1 | (1ull << 32), {}, false, false},  // hidden
        {1, {7}, false, false},                // listed in a group of others
    };
    const SSelectObjectFilter build = MakeBuildFilter();
    const SSelectObjectFilter compare = MakeDisplayFilter(true);
    for (const SCase& c : cases) {
        head.propertyFlags = c.flags;
        head.idList1 = c.ids;
        EXPECT_EQ(ObjectPassesFilter(build, head), c.build) << c.flags;
        EXPECT_EQ(ObjectPassesFilter(compare, head), c.compare) << c.flags;
    }
    EXPECT_TRUE(FlagsPassFilterTerms(2, 0, MakeDisplayFilter(false)));
    EXPECT_FALSE(FlagsPassFilterTerms(2, 0, MakeDisplayFilter(true)));
}

TEST_F(SelectObjectTreeTest, ListsMakersTitlesAndRankingsInOrder) {
    CRecordingTree tree;
    Load(tree, false);
    EXPECT_EQ(Labels(tree, kTreeRoot), (std::vector<std::string>{"Airplanes", "Helicopters"}));
    const TreeItem airplanes = tree.GetChildItem(kTreeRoot, 0);
    ASSERT_TRUE(tree.IsItemExpanded(airplanes));
    EXPECT_EQ(Labels(tree, airplanes), (std::vector<std::string>{"<<Ranked By...>>", "Maker A", "Maker B"}));
    const TreeItem makerB = Open(tree, airplanes, "Maker B");
    EXPECT_EQ(Labels(tree, makerB), (std::vector<std::string>{"<<Ranked By...>>", "Type 9", "Type 10"}));
    EXPECT_EQ(Labels(tree, Open(tree, makerB, "Type 9")), std::vector<std::string>{"Type 9-200"});

    const TreeItem ranked = Open(tree, airplanes, "<<Ranked By...>>");
    const TreeItem span = Open(tree, ranked, "Wingspan");
    ASSERT_NE(span, kNoTreeItem);
    ASSERT_EQ(tree.GetChildCount(span), 1);
    const TreeItem group = Open(tree, span, tree.GetItemText(tree.GetChildItem(span, 0)).toStdString());
    EXPECT_EQ(tree.GetItemText(group).toStdString().rfind("ICAO code ", 0), 0u);
    // Largest first; the airplane without a maker is nowhere.
    EXPECT_EQ(Labels(tree, group),
              (std::vector<std::string>{"[" + FormatLength(0x800, 40.0) + "] Type 9-200",
                                        "[" + FormatLength(0x800, 35.0) + "] Type 1-300",
                                        "[" + FormatLength(0x800, 30.0) + "] Type 10-100"}));
    EXPECT_FALSE(tree.waitTexts.empty());
    EXPECT_EQ(tree.waitTexts.front(), "Loading...");
    EXPECT_GE(tree.steps, 0);
    EXPECT_FALSE(tree.IsSnapshotValid());
    EXPECT_TRUE(tree.model()
                    ->match(tree.model()->index(0, 0), Qt::DisplayRole, QString("Loading..."), -1,
                            Qt::MatchExactly | Qt::MatchRecursive)
                    .isEmpty());
}

// A tree in a window that the window system has not shown yet takes no picture of itself for the fill: there
// is nothing on screen to keep, and rendering it cost the program's start a picture of the tree. Once the
// window is shown, a fill keeps what the tree showed.
TEST_F(SelectObjectTreeTest, OnlyATreeOnScreenKeepsAPictureWhileItFills) {
    class CSnapshotTree : public CRecordingTree {
    public:
        std::vector<bool> snapshots;  // whether a picture was kept, at each fill

    protected:
        bool FillChildItems(TreeItem item) override {
            snapshots.push_back(IsSnapshotValid());
            return CRecordingTree::FillChildItems(item);
        }
    };
    QWidget window;
    window.resize(300, 400);
    auto* tree = new CSnapshotTree;
    tree->setParent(&window);
    tree->resize(300, 400);
    window.show();  // not yet on screen: the window system shows it once events run
    ASSERT_FALSE(window.windowHandle()->isExposed());
    Load(*tree, false);
    ASSERT_FALSE(tree->snapshots.empty());
    EXPECT_EQ(std::count(tree->snapshots.begin(), tree->snapshots.end(), true), 0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return window.windowHandle()->isExposed(); }, 5000));
    tree->snapshots.clear();
    tree->Refresh(false);
    ASSERT_FALSE(tree->snapshots.empty());
    EXPECT_TRUE(tree->snapshots.front());
    EXPECT_FALSE(tree->IsSnapshotValid());  // dropped once the fill ends
}

// The library's helicopter table holds a row for every object: the airplanes' rows must not show up as
// helicopter titles.
TEST_F(SelectObjectTreeTest, HelicoptersListOnlyTheHelicopter) {
    CRecordingTree tree;
    Load(tree, false);
    const TreeItem helicopters = Open(tree, kTreeRoot, "Helicopters");
    ASSERT_NE(helicopters, kNoTreeItem);
    EXPECT_EQ(Labels(tree, helicopters), std::vector<std::string>{"EC135 T2 (sample)"});
    const TreeItem title = Open(tree, helicopters, "EC135 T2 (sample)");
    ASSERT_NE(title, kNoTreeItem);
    ASSERT_EQ(tree.GetChildCount(title), 1);
    tree.SelectItem(tree.GetChildItem(title, 0));
    EXPECT_EQ(tree.GetSelectedObjectId(), 2001u);
}

// The view learns of a branch filled under a closed item only when it can show it (the item opens, or an
// item below it is selected): through all of it, Qt's model tester finds the model consistent and the view
// sees the rows the tree holds.
std::vector<std::string>* g_modelWarnings = nullptr;

TEST_F(SelectObjectTreeTest, ViewSeesEveryRowOnceItCanShowIt) {
    std::vector<std::string> warnings;
    g_modelWarnings = &warnings;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type != QtDebugMsg && context.category && std::string(context.category) == "qt.modeltest")
                g_modelWarnings->push_back(text.toStdString());
        });
    {
        CRecordingTree tree;
        QAbstractItemModelTester tester(tree.model(),
                                        QAbstractItemModelTester::FailureReportingMode::Warning);
        Load(tree, false);
        ASSERT_TRUE(tree.SelectObjectInTree(1202));  // fills Maker B and Type 9 while they are closed
        const TreeItem airplanes = tree.GetChildItem(kTreeRoot, 0);
        const TreeItem makerB = Open(tree, airplanes, "Maker B");
        const TreeItem title = Open(tree, makerB, "Type 9");
        for (const TreeItem item : {airplanes, makerB, title}) {
            EXPECT_EQ(tree.model()->rowCount(tree.IndexOf(item)), tree.GetChildCount(item));
            EXPECT_TRUE(tree.IsItemExpanded(item));
            for (int row = 0; row < tree.GetChildCount(item); ++row)  // laid out by the view as a row
                EXPECT_FALSE(tree.visualRect(tree.IndexOf(tree.GetChildItem(item, row))).isEmpty()) << row;
        }
        EXPECT_EQ(tree.model()->data(tree.model()->index(0, 0, tree.IndexOf(title))).toString().toStdString(),
                  "Type 9-200");
        const TreeItem ranked = Open(tree, airplanes, "<<Ranked By...>>");
        Open(tree, ranked, "Wingspan");
        tree.SetDisplayFilter(MakeDisplayFilter(true));
        tree.Refresh(false);
        EXPECT_EQ(tree.GetSelectedObjectId(), 1202u);
        tree.Refresh(true);
        EXPECT_EQ(tree.model()->rowCount(), tree.GetChildCount(kTreeRoot));
    }
    qInstallMessageHandler(previous);
    g_modelWarnings = nullptr;
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(SelectObjectTreeTest, CompareModeShowsAirplanesOnly) {
    CRecordingTree tree;
    Load(tree, true);
    EXPECT_EQ(Labels(tree, kTreeRoot), std::vector<std::string>{"Airplanes"});
}

TEST_F(SelectObjectTreeTest, SelectsAnObjectByIdAndKeepsItAcrossARefresh) {
    CRecordingTree tree;
    Load(tree, false);
    ASSERT_TRUE(tree.SelectObjectInTree(1202));
    EXPECT_EQ(tree.GetSelectedObjectId(), 1202u);
    EXPECT_EQ(tree.GetItemText(tree.GetSelectedItem()).toStdString(), "Type 9-200");
    ASSERT_TRUE(tree.SelectObjectInTree(2001));
    EXPECT_EQ(tree.GetSelectedObjectId(), 2001u);
    tree.SetDisplayFilter(MakeDisplayFilter(false));
    tree.Refresh(false);
    EXPECT_EQ(tree.GetSelectedObjectId(), 2001u);
    EXPECT_FALSE(tree.SelectObjectInTree(1204));  // no maker: not listed
    EXPECT_FALSE(tree.SelectObjectInTree(424242));
}

TEST_F(SelectObjectTreeTest, ReportsASelectionAfterTheDelayAndADoubleClickAtOnce) {
    CRecordingTree tree;
    Load(tree, false);
    ASSERT_TRUE(tree.SelectObjectInTree(1201));
    EXPECT_TRUE(tree.events.empty());
    QElapsedTimer clock;
    clock.start();
    while (tree.events.empty() && clock.elapsed() < 5000) QCoreApplication::processEvents();
    ASSERT_EQ(tree.events.size(), 1u);
    EXPECT_FALSE(tree.events[0].toggle);
    EXPECT_EQ(tree.events[0].objectId, 1201u);

    tree.events.clear();
    ASSERT_TRUE(tree.SelectObjectInTree(1203));
    emit tree.doubleClicked(tree.currentIndex());
    ASSERT_EQ(tree.events.size(), 1u);
    EXPECT_TRUE(tree.events[0].toggle);
    EXPECT_EQ(tree.events[0].objectId, 1203u);
    clock.restart();
    while (clock.elapsed() < 400) QCoreApplication::processEvents();
    EXPECT_EQ(tree.events.size(), 1u);  // the pending report was cancelled
}

// A builder library of 130 airplanes of one maker, one title and one wingspan, with made-up names whose
// natural order is not their byte order: branches this long order equal values by the names' places in
// natural order, found once for the whole node list.
const std::string& LongBranchLibrary() {
    static const std::string path = [] {
        RegisterObjectModelFactories();
        InstallObjectCachesAsSource();
        Json::Value description;
        std::ifstream(HANGREL_SAMPLE_DESCRIPTION) >> description;
        Json::Value airplane;
        for (const Json::Value& object : description["objects"]) {
            if (object["kind"] == "airplane" && airplane.isNull()) airplane = object;
        }
        Json::Value objects(Json::arrayValue);
        for (int i = 0; i < 130; ++i) {
            Json::Value copy = airplane;
            copy["id"] = 3000 + i;
            copy["manufacturer"] = "Maker L";
            copy["designation"] = "Type L";
            const int number = (i * 37) % 130 + 1;  // rows out of order
            copy["name"] = (number % 3 == 0 ? "jet " : "Jet ") + std::to_string(number);
            copy["wingspan"] = 36.0;
            objects.append(copy);
        }
        description["objects"] = objects;
        const std::string json = TestFile("tree-long.json");
        std::ofstream(json) << description;
        const std::string library = TestFile("tree-long.hgr3obj");
        std::string error;
        EXPECT_TRUE(WriteLibraryFromDescription(json, library, error)) << error;
        return library;
    }();
    return path;
}

class LongTreeBranchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        TestApplication();
        ASSERT_TRUE(CQODefDBReader::OpenLibrary(LongBranchLibrary(), std::string()));
        SetCurrentRegulation(0);
    }
};

TEST_F(LongTreeBranchTest, OrdersEqualValuesByNaturalNames) {
    CRecordingTree tree;
    tree.ShowStandardKinds();
    tree.SetBuildFilter(MakeBuildFilter());
    tree.SetDisplayFilter(MakeDisplayFilter(false));
    tree.Refresh(true);
    const TreeItem airplanes = tree.GetChildItem(kTreeRoot, 0);
    const TreeItem span = Open(tree, Open(tree, airplanes, "<<Ranked By...>>"), "Wingspan");
    ASSERT_EQ(tree.GetChildCount(span), 1);
    const TreeItem ranked = Open(tree, span, tree.GetItemText(tree.GetChildItem(span, 0)).toStdString());
    const TreeItem title = Open(tree, Open(tree, airplanes, "Maker L"), "Type L");
    const std::string prefix = "[" + FormatLength(0x800, 36.0) + "] ";
    for (const TreeItem branch : {ranked, title}) {
        const std::vector<std::string> labels = Labels(tree, branch);
        ASSERT_EQ(labels.size(), 130u);
        for (size_t i = 0; i < labels.size(); ++i) {
            const std::string name = branch == ranked ? labels[i].substr(prefix.size()) : labels[i];
            EXPECT_EQ(std::stoi(name.substr(4)), static_cast<int>(i) + 1) << labels[i];
        }
    }
}

}  // namespace

// A builder library of 5,000 airplanes with made-up names (tests/support/made_up_airplanes.h).
constexpr int kManyAirplanes = 5000;

const std::string& ManyAirplanesLibrary() {
    static const std::string path = [] {
        RegisterObjectModelFactories();
        InstallObjectCachesAsSource();
        const Json::Value description =
            MadeUpAirplanesDescription(HANGREL_SAMPLE_DESCRIPTION, kManyAirplanes);
        const std::string json = TestFile("tree-many.json");
        std::ofstream(json) << description;
        const std::string library = TestFile("tree-many.hgr3obj");
        std::string error;
        EXPECT_TRUE(WriteLibraryFromDescription(json, library, error)) << error;
        return library;
    }();
    return path;
}

class ManyAirplanesTreeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        TestApplication();
        ASSERT_TRUE(CQODefDBReader::OpenLibrary(ManyAirplanesLibrary(), std::string()));
    }
    static void TearDownTestSuite() { SetCurrentRegulation(kRegulationIcao); }
};

// Makers, titles and objects in natural order, every airplane listed once under its title, the rankings'
// code-letter groups following the regulation, selection by id of airplanes deep in closed branches.
TEST_F(ManyAirplanesTreeTest, GroupsOrdersAndSelectsFiveThousandAirplanes) {
    ASSERT_TRUE(SetCurrentRegulation(kRegulationIcao));
    CRecordingTree tree;
    tree.ShowStandardKinds();
    tree.SetBuildFilter(MakeBuildFilter());
    tree.SetDisplayFilter(MakeDisplayFilter(true));
    tree.Refresh(true);
    const TreeItem airplanes = tree.GetChildItem(kTreeRoot, 0);
    ASSERT_EQ(tree.GetItemText(airplanes).toStdString(), "Airplanes");
    std::vector<std::string> makers{"<<Ranked By...>>"};
    for (int m = 0; m < 25; ++m) makers.push_back("Maker " + std::to_string(m));  // 2 before 10
    ASSERT_EQ(Labels(tree, airplanes), makers);

    // Maker 7 builds the titles t = 7 (mod 25); title t holds the airplanes i = t (mod 400).
    const TreeItem maker = Open(tree, airplanes, "Maker 7");
    std::vector<std::string> titles{"<<Ranked By...>>"};
    for (int t = 7; t < 400; t += 25) titles.push_back("Type " + std::to_string(t));
    EXPECT_EQ(Labels(tree, maker), titles);
    std::vector<std::string> names;
    for (int i = 382; i < kManyAirplanes; i += 400) names.push_back("Type 382-" + std::to_string(i));
    EXPECT_EQ(Labels(tree, Open(tree, maker, "Type 382")), names);  // 382-782 before 382-1182

    const TreeItem ranked = Open(tree, airplanes, "<<Ranked By...>>");
    const TreeItem span = Open(tree, ranked, "Wingspan");
    ASSERT_EQ(tree.GetChildCount(span), 6);
    for (int letter = 0; letter < 6; ++letter) {
        const std::string label = tree.GetItemText(tree.GetChildItem(span, letter)).toStdString();
        EXPECT_EQ(label, "ICAO code " + std::string(1, static_cast<char>('A' + letter))) << label;
    }
    const TreeItem codeF = Open(tree, span, "ICAO code F");
    const std::vector<std::string> ranking = Labels(tree, codeF);
    EXPECT_EQ(ranking.size(), 833u);  // i = 5 (mod 6)
    // Largest first: no code-F airplane has the widest span (i = 996 + 997k = 5 (mod 6) needs k = 5, past
    // the library's end); the next, 20 m + 995 x 0.05 m, is i = 995 alone. The narrowest, 20 m, is
    // i = 997k with k = 5 (mod 6): 4985.
    EXPECT_EQ(ranking.front(), "[" + FormatLength(0x800, 69.75) + "] Type 195-995");
    EXPECT_EQ(ranking.back(), "[" + FormatLength(0x800, 20.0) + "] Type 185-4985");

    for (const unsigned id : {10000u, 12345u, 14999u}) {
        ASSERT_TRUE(tree.SelectObjectInTree(id)) << id;
        EXPECT_EQ(tree.GetSelectedObjectId(), id);
        const int i = static_cast<int>(id) - 10000;
        EXPECT_EQ(tree.GetItemText(tree.GetSelectedItem()).toStdString(),
                  "Type " + std::to_string(i % 400) + "-" + std::to_string(i));
    }
    EXPECT_FALSE(tree.SelectObjectInTree(10000 + kManyAirplanes));

    // Under the FAA the same airplanes rank in the design groups the library gives them.
    ASSERT_TRUE(SetCurrentRegulation(kRegulationFaa));
    tree.Refresh(true);
    const TreeItem faaSpan =
        Open(tree, Open(tree, tree.GetChildItem(kTreeRoot, 0), "<<Ranked By...>>"), "Wingspan");
    ASSERT_EQ(tree.GetChildCount(faaSpan), 1);
    EXPECT_EQ(tree.GetChildCount(
                  Open(tree, faaSpan, tree.GetItemText(tree.GetChildItem(faaSpan, 0)).toStdString())),
              kManyAirplanes);
}
