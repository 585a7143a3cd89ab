// Filling the whole selection tree (the node list built from the library's object lists, then every branch
// filled) against the bare object-list query of the same rows, at 500, 2,000 and 5,000 airplanes with
// made-up names of 25 makers. Each iteration runs both; the counters give both times and "ratio" = tree /
// query. Goal: ratio within 3 and the tree's time linear in the count. Both sides must list the same
// airplanes, or the benchmark stops. The query keeps its rows' ids as cheaply as it can; the tree's are
// collected off the clock. Both sides are timed in the processor time of all the program's threads (the
// tree's worker included): the machine is shared, and wall time would count the other programs' turns.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <json/json.h>
#include <set>
#include <vector>

#include "app/tree/select_object_tree.h"
#include "library/object_caches.h"
#include "library/object_library_reader.h"
#include "objmodel/class_factories.h"
#include "tests/support/made_up_airplanes.h"
#include "tests/support/thread_time.h"
#include "tools/sample_library.h"

namespace {

constexpr std::int32_t kAirplaneColumns[] = {134, 109, 113, 108, 112, 114, 110, 123, 124, 117,
                                             116, 115, 122, 120, 121, 139, 140, 118, 119};

void EnsureApplication() {
    static int argc = 1;
    static char name[] = "bench_select_tree";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

// The library is written again whenever its description changed (a library left by an older writer would
// measure what that writer wrote).
std::string MakeLibrary(int airplanes) {
    const auto dir = std::filesystem::temp_directory_path() / "hangrel_bench_tree";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / ("tree-" + std::to_string(airplanes) + ".hgr3obj")).string();
    const Json::Value description = MadeUpAirplanesDescription(HANGREL_SAMPLE_DESCRIPTION, airplanes);
    const std::string json = path + ".json",
                      text = Json::writeString(Json::StreamWriterBuilder(), description);
    std::string stored;
    if (std::ifstream in{json}) stored.assign(std::istreambuf_iterator<char>(in), {});
    if (stored == text && std::filesystem::exists(path)) return path;
    std::ofstream(json) << text;
    std::string error;
    if (!WriteLibraryFromDescription(json, path + ".tmp", error)) {
        std::fprintf(stderr, "bench_select_tree: %s\n", error.c_str());
        std::abort();
    }
    std::filesystem::rename(path + ".tmp", path);
    return path;
}

// Fills every branch as opening it does, without the view laying out thousands of opened rows (the
// view's own cost per opened branch, which a user pays one branch at a time).
class CFilledTree : public CSelectObjectTreeCtrl {
public:
    void FillAll(TreeItem item) {
        if (ItemHasButton(item) && GetChildCount(item) == 0) FillChildItems(item);
        for (int i = 0; i < GetChildCount(item); ++i) FillAll(GetChildItem(item, i));
    }
};

void CollectIds(CSelectObjectTreeCtrl& tree, TreeItem item, std::set<unsigned>& ids) {
    for (int i = 0; i < tree.GetChildCount(item); ++i) {
        const TreeItem child = tree.GetChildItem(item, i);
        if (!tree.ItemHasButton(child)) {
            tree.SelectItem(child);
            ids.insert(tree.GetSelectedObjectId());
        }
        CollectIds(tree, child, ids);
    }
}

void BM_SelectTreeFill_VsBareQuery(benchmark::State& state) {
    EnsureApplication();
    RegisterObjectModelFactories();
    InstallObjectCachesAsSource();
    const int count = static_cast<int>(state.range(0));
    if (!CQODefDBReader::OpenLibrary(MakeLibrary(count), std::string())) {
        state.SkipWithError("library does not open");
        return;
    }
    // One tree refilled every round, as the program refills its tree: the refill frees the previous
    // round's items and node list on the clock. The round before the loop gives the first one a tree to free.
    CFilledTree control;
    control.ShowStandardKinds();
    control.SetBuildFilter(MakeBuildFilter());
    control.SetDisplayFilter(MakeDisplayFilter(false));
    auto fill = [&] {
        control.Refresh(true);
        control.FillAll(kTreeRoot);
    };
    fill();
    double tree = 0.0, bare = 0.0;
    std::vector<unsigned> queryIds;
    queryIds.reserve(static_cast<size_t>(count));
    std::set<unsigned> treeIds;
    for (auto _ : state) {
        double start = ProcessSeconds();
        fill();
        tree += ProcessSeconds() - start;

        start = ProcessSeconds();
        SQODefListQuery query;
        for (std::int32_t column : kAirplaneColumns)
            query.columns.push_back({column, 1, 0, 0, std::string()});
        SQODefListCursor cursor;
        SQODefListRow row;
        queryIds.clear();
        while (CQODefDBReader::QueryObjectList(cursor, query, row)) queryIds.push_back(row.info.objectId);
        bare += ProcessSeconds() - start;

        treeIds.clear();
        CollectIds(control, kTreeRoot, treeIds);
        // Collecting selected every object; a refill would select the last one again, which is not filling.
        control.setCurrentIndex(QModelIndex());
        treeIds.erase(0);
        if (treeIds != std::set<unsigned>(queryIds.begin(), queryIds.end())) {
            state.SkipWithError("the tree and the query list different airplanes");
            return;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["tree_ms"] = 1000 * tree / n;
    state.counters["query_ms"] = 1000 * bare / n;
    state.counters["ratio"] = tree / bare;
    state.counters["tree_us_per_airplane"] = 1e6 * tree / n / count;
}

}  // namespace

BENCHMARK(BM_SelectTreeFill_VsBareQuery)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);
