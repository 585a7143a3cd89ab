// Filling the whole selection tree (the node list built from the library's object lists, then every branch
// filled) against bare SQL: SQLite's own API preparing and stepping the statements the fill runs, the same
// texts on the same in-memory copy, reading the same columns (every row's head and its values as text), with
// none of our code in between. The texts are taken from the connection as SQLite receives them during an
// untimed fill, so the reference follows whatever the reader asks. 500, 2,000 and 5,000 airplanes with
// made-up names of 25 makers. Each iteration runs both, one after the other; the counters give both times
// and "ratio" = tree / bare SQL. Goal: ratio within 3 and the tree's time linear in the count. Both sides
// must name the same airplanes (the bare side keeps its rows' heads, read off the clock), or the benchmark
// stops. Both sides are timed in the processor time of all the program's threads (the tree's worker
// included): the machine is shared, and wall time would count the other programs' turns.

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <functional>
#include <json/json.h>
#include <set>
#include <string>
#include <vector>

#include "app/tree/select_object_tree.h"
#include "archive/archive.h"
#include "library/object_caches.h"
#include "library/object_library_reader.h"
#include "library/sqlite_access.h"
#include "objmodel/class_factories.h"
#include "objmodel/object_info.h"
#include "tests/support/made_up_airplanes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/thread_time.h"
#include "tools/sample_library.h"

namespace {

void EnsureApplication() {
    static int argc = 1;
    static char name[] = "bench_select_tree";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

// The libraries are written in every run, into a folder of the run's own that goes with it: benchmark
// programs run side by side, and one run rewriting a library that another reads would spoil both. Empty,
// with the reason, when the library cannot be written.
std::string MakeLibrary(int airplanes, std::string& error) {
    const std::string path = RunScratchPath("tree-" + std::to_string(airplanes) + ".hgr3obj");
    if (path.empty()) {
        error = "no temporary folder for the library";
        return std::string();
    }
    if (std::filesystem::exists(path)) return path;  // written earlier in this run
    const std::string json = path + ".json";
    std::ofstream(json) << Json::writeString(
        Json::StreamWriterBuilder(), MadeUpAirplanesDescription(HANGREL_SAMPLE_DESCRIPTION, airplanes));
    // Written beside and renamed, so that a library cut short by a failure is never taken up again.
    if (!WriteLibraryFromDescription(json, path + ".tmp", error)) return std::string();
    std::error_code renamed;
    std::filesystem::rename(path + ".tmp", path, renamed);
    if (renamed) {
        error = renamed.message();
        return std::string();
    }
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

// The statements that `run` starts on the connection, as SQLite receives them, in the order they start.
// Empty with a reason when one binds parameters, whose values the reference would not know.
std::vector<std::string> StatementsRun(sqlite3* db, const std::function<void()>& run, std::string& problem) {
    struct SLog {
        std::vector<std::string> texts;
        bool bound = false;
    } log;
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* statement, void* text) {
            auto& log = *static_cast<SLog*>(context);
            const std::string sql = static_cast<const char*>(text);
            if (sql.rfind("--", 0) == 0) return 0;  // a trigger's part of a statement already logged
            log.bound = log.bound || sqlite3_bind_parameter_count(static_cast<sqlite3_stmt*>(statement)) > 0;
            log.texts.push_back(sql);
            return 0;
        },
        &log);
    run();
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    if (log.texts.empty()) problem = "the fill ran no statement";
    if (log.bound) problem = "the fill bound parameters to a statement";
    return problem.empty() ? log.texts : std::vector<std::string>();
}

// The reference: each statement prepared and stepped by SQLite alone; a row's head (its first column) is
// kept, as the answer, and its other columns are read as text, as a list reads them. Answers the rows
// stepped, 0 when a statement does not prepare. Out of line, so that an instruction profile finds it.
[[gnu::noinline]] size_t BareSqlRows(sqlite3* db, const std::vector<std::string>& statements,
                                     std::vector<std::uint8_t>& heads, std::vector<size_t>& headEnds,
                                     std::vector<std::string>& values) {
    heads.clear();
    headEnds.clear();
    for (const std::string& sql : statements) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) !=
            SQLITE_OK)
            return 0;
        const int columns = sqlite3_column_count(statement);
        values.resize(static_cast<size_t>(columns));
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* head = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, 0));
            heads.insert(heads.end(), head, head + sqlite3_column_bytes(statement, 0));
            headEnds.push_back(heads.size());
            for (int column = 1; column < columns; ++column) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
                values[static_cast<size_t>(column)].assign(
                    text ? text : "",
                    text ? static_cast<size_t>(sqlite3_column_bytes(statement, column)) : 0);
            }
        }
        sqlite3_finalize(statement);
    }
    return headEnds.size();
}

// The objects the kept heads name (decoded off the clock with our reader of head records).
std::set<unsigned> HeadIds(const std::vector<std::uint8_t>& heads, const std::vector<size_t>& headEnds) {
    std::set<unsigned> ids;
    size_t begin = 0;
    for (size_t end : headEnds) {
        CQODefArchive archive;
        archive.ReadStream().SetBuffer(heads.data() + begin, end - begin);
        CQODefObjectInfo info;
        if (info.Read(archive)) ids.insert(info.objectId);
        begin = end;
    }
    return ids;
}

void BM_SelectTreeFill_VsBareSql(benchmark::State& state) {
    EnsureApplication();
    RegisterObjectModelFactories();
    InstallObjectCachesAsSource();
    const int count = static_cast<int>(state.range(0));
    std::string error;
    const std::string library = MakeLibrary(count, error);
    if (library.empty()) {
        state.SkipWithError(("the library could not be written: " + error).c_str());
        return;
    }
    if (!CQODefDBReader::OpenLibrary(library, std::string())) {
        state.SkipWithError("library does not open");
        return;
    }
    // One tree refilled every round, as the program refills its tree: the refill frees the previous
    // round's items and node list on the clock. The round before the loop gives the first one a tree to free
    // and tells the reference what to run.
    CFilledTree control;
    control.ShowStandardKinds();
    control.SetBuildFilter(MakeBuildFilter());
    control.SetDisplayFilter(MakeDisplayFilter(false));
    auto fill = [&] {
        control.Refresh(true);
        control.FillAll(kTreeRoot);
    };
    sqlite3* db = GlobalSQLite().Handle();
    std::string problem;
    const std::vector<std::string> statements = StatementsRun(db, fill, problem);
    if (statements.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    double tree = 0.0, bare = 0.0;
    std::vector<std::uint8_t> heads;
    std::vector<size_t> headEnds;
    std::vector<std::string> values;
    size_t rows = 0;
    std::set<unsigned> treeIds;
    for (auto _ : state) {
        double start = ProcessSeconds();
        fill();
        tree += ProcessSeconds() - start;

        start = ProcessSeconds();
        rows = BareSqlRows(db, statements, heads, headEnds, values);
        bare += ProcessSeconds() - start;
        if (rows == 0) {
            state.SkipWithError("a statement of the fill did not prepare, or none gave a row");
            return;
        }

        treeIds.clear();
        CollectIds(control, kTreeRoot, treeIds);
        // Collecting selected every object; a refill would select the last one again, which is not filling.
        control.setCurrentIndex(QModelIndex());
        treeIds.erase(0);
        if (treeIds != HeadIds(heads, headEnds)) {
            state.SkipWithError("the tree and the bare SQL name different airplanes");
            return;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["statements"] = static_cast<double>(statements.size());
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["tree_ms"] = 1000 * tree / n;
    state.counters["bare_sql_ms"] = 1000 * bare / n;
    state.counters["ratio"] = tree / bare;
    state.counters["tree_us_per_airplane"] = 1e6 * tree / n / count;
}

}  // namespace

BENCHMARK(BM_SelectTreeFill_VsBareSql)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);
