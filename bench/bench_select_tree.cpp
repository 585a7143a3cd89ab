// Filling the whole selection tree (the node list built from the library's object lists, then every branch
// filled) against two references of SQLite's own API, on the same in-memory copy, with none of the tree's
// code in between:
// - the shown rows: statements that give exactly the rows the tree shows, every airplane with its head and
//   the 19 columns the tree reads of it, and the helicopters (rows whose helicopter title is set; the
//   made-up libraries hold none), the least SQL that reads what the tree shows;
// - the fill's own statements, as SQLite receives them during an untimed fill, so that this reference
//   follows whatever the reader asks (the helicopter list's head test runs in it as in the fill).
// Each reference statement is prepared and stepped, a row's head copied into one buffer and each of its
// other columns into one text, the buffers kept from row to row and from round to round: nothing grows on
// the clock. Both sides run once before the loop. 500, 2,000, 5,000 and 20,000 airplanes with made-up
// names of 25 makers. Each round runs both, one after the other; the counters give both times and "ratio" =
// tree / reference. Goal: ratio within 3 against the shown rows, and the tree's time per airplane flat.
// The tree must show the objects that the reference's rows name (their heads decoded off the clock with our
// reader, and the timed rounds must step as many rows), or the benchmark stops. Both sides are timed in the
// processor time of all the program's threads (the tree's worker included): the machine is shared, and
// wall time would count the other programs' turns. The two sides are out of line (FillWholeTree,
// ReadRows), so that an instruction profile of a run gives both.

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
    std::filesystem::remove(json);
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

// The tree's side: one tree refilled every round, as the program refills its tree, so freeing the previous
// round's items and node list is on the clock.
[[gnu::noinline]] void FillWholeTree(CFilledTree& tree) {
    tree.Refresh(true);
    tree.FillAll(kTreeRoot);
}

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

// What one reference read fills: a row's head, and each other column as text, in one buffer each.
struct SRowBuffers {
    std::vector<std::uint8_t> head;
    std::vector<std::string> values;
};

// The reference's side: each statement prepared and stepped by SQLite alone, its columns read into the
// buffers as a list row takes them. With `ids`, also the objects the heads name (decoded with our reader of
// head records: only off the clock). The rows stepped; 0 when a statement does not prepare.
template <bool kAnswer>
[[gnu::noinline]] size_t ReadRows(sqlite3* db, const std::vector<std::string>& statements, SRowBuffers& row,
                                  std::set<unsigned>* ids) {
    size_t rows = 0;
    for (const std::string& sql : statements) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) !=
            SQLITE_OK)
            return 0;
        const int columns = sqlite3_column_count(statement);
        if (row.values.size() < static_cast<size_t>(columns)) row.values.resize(static_cast<size_t>(columns));
        while (sqlite3_step(statement) == SQLITE_ROW) {
            ++rows;
            const auto* head = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, 0));
            row.head.assign(head, head + (head ? sqlite3_column_bytes(statement, 0) : 0));
            for (int column = 1; column < columns; ++column) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
                row.values[static_cast<size_t>(column)].assign(
                    text ? text : "",
                    text ? static_cast<size_t>(sqlite3_column_bytes(statement, column)) : 0);
            }
            if constexpr (kAnswer) {
                CQODefArchive archive;
                archive.ReadStream().SetBuffer(row.head.data(), row.head.size());
                CQODefObjectInfo info;
                if (info.Read(archive)) ids->insert(info.objectId);
            }
        }
        sqlite3_finalize(statement);
    }
    return rows;
}

// The rows the tree shows of a made-up library: every airplane with its head and the columns the tree
// reads (the maker and the 18 ranked dimensions), and the helicopters, told by their title column, which
// only helicopters fill there.
const std::vector<std::string> kShownRows = {
    "SELECT b.fHead, a.f134, a.f109, a.f113, a.f108, a.f112, a.f114, a.f110, a.f123, a.f124, a.f117, a.f116, "
    "a.f115, a.f122, a.f120, a.f121, a.f139, a.f140, a.f118, a.f119 FROM memDB.tAttribData_1 a INNER JOIN "
    "memDB.tObjData b ON a.fObjId = b.fObjId WHERE a.fFilter = 0",
    "SELECT b.fHead, a.f201 FROM memDB.tAttribData_2 a INNER JOIN memDB.tObjData b ON a.fObjId = b.fObjId "
    "WHERE a.fFilter = 0 AND a.f201 IS NOT NULL"};

enum class EReference { kShownRows, kFillStatements };

void RunTreeFill(benchmark::State& state, EReference reference) {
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
    CFilledTree control;
    control.ShowStandardKinds();
    control.SetBuildFilter(MakeBuildFilter());
    control.SetDisplayFilter(MakeDisplayFilter(false));
    sqlite3* db = GlobalSQLite().Handle();
    // The tree's round before the loop: it gives the first timed refill a tree to free, and tells what the
    // fill runs.
    std::string problem;
    const std::vector<std::string> fillStatements = StatementsRun(
        db, [&] { FillWholeTree(control); }, problem);
    if (fillStatements.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    const std::vector<std::string>& statements =
        reference == EReference::kShownRows ? kShownRows : fillStatements;
    SRowBuffers buffers;
    std::set<unsigned> expected;
    const size_t expectedRows = ReadRows<true>(db, statements, buffers, &expected);
    if (expectedRows == 0 || ReadRows<false>(db, statements, buffers, nullptr) != expectedRows) {
        state.SkipWithError("a reference statement did not prepare, or none gave a row");
        return;
    }
    double tree = 0.0, bare = 0.0;
    std::set<unsigned> shown;
    for (auto _ : state) {
        double start = ProcessSeconds();
        FillWholeTree(control);
        tree += ProcessSeconds() - start;

        start = ProcessSeconds();
        const size_t rows = ReadRows<false>(db, statements, buffers, nullptr);
        bare += ProcessSeconds() - start;
        if (rows != expectedRows) {
            state.SkipWithError("the reference stepped another number of rows than before the loop");
            return;
        }

        shown.clear();
        CollectIds(control, kTreeRoot, shown);
        // Collecting selected every object; a refill would select the last one again, which is not filling.
        control.setCurrentIndex(QModelIndex());
        shown.erase(0);
        if (shown != expected) {
            state.SkipWithError("the tree shows other objects than the reference's rows name");
            return;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["statements"] = static_cast<double>(statements.size());
    state.counters["rows"] = static_cast<double>(expectedRows);
    state.counters["tree_ms"] = 1000 * tree / n;
    state.counters[reference == EReference::kShownRows ? "shown_rows_ms" : "fill_sql_ms"] = 1000 * bare / n;
    state.counters["ratio"] = tree / bare;
    state.counters["tree_us_per_airplane"] = 1e6 * tree / n / count;
}

void BM_SelectTreeFill_VsShownRows(benchmark::State& state) { RunTreeFill(state, EReference::kShownRows); }

void BM_SelectTreeFill_VsBareSql(benchmark::State& state) { RunTreeFill(state, EReference::kFillStatements); }

}  // namespace

BENCHMARK(BM_SelectTreeFill_VsShownRows)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectTreeFill_VsBareSql)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);
