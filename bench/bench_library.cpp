// Opening the object library (building memDB) against the least work that builds the same memDB from the
// same file with SQLite alone: per table one INSERT ... SELECT with a column list, the reader's localising
// expression for the localised-text columns and the same index. Also an object-list search against the bare
// LIKE query on the same memDB table. Each iteration runs both sides, one after the other; the counters give
// both times and "ratio" = ours / reference, and both sides' row counts are compared; before the open's
// iterations every table of both memory copies is compared row by row. Goals: ratio within 1.15 for the open
// at 5,000 and 20,000 objects, within 2 for the search. The encrypted open is shown beside the same plain
// reference (SQLite alone cannot read an encrypted file).

#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "bench/reference_memory_copy.h"
#include "library/object_library_reader.h"
#include "tests/support/page_encrypter.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr char kKey[] = "pQw7#Lm2^Zr9Tx4!Vb6Nc8Hd3";
constexpr int kTables[4][2] = {{1, 143}, {144, 215}, {216, 319}, {320, 419}};
constexpr int kTextAttributes[] = {7, 20, 150, 230, 330};

void Exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        fprintf(stderr, "bench_library: %s\n", message ? message : "?");
        std::abort();
    }
}

// A head record with a designation, a few ids and a short history, about 300 bytes.
std::vector<std::uint8_t> HeadRecord(unsigned id) {
    CQODefObjectInfo info;
    info.objectId = id;
    info.designation = "Heron " + std::to_string(id);
    info.text1 = "Quillmoor Aircraft";
    info.text2 = "Medium twin-engine transport, series " + std::to_string(id % 17);
    info.idList1 = {id + 1, id + 2, id + 3};
    info.history.resize(3);
    for (std::size_t k = 0; k < info.history.size(); ++k) {
        info.history[k].number = static_cast<std::uint32_t>(k + 1);
        info.history[k].text = "Dimensions revised from the maker's planning manual";
    }
    CQODefArchive archive;
    info.Write(archive);
    std::size_t n = 0;
    const std::uint8_t* bytes = archive.WriteStream().GetBuffer(n);
    return std::vector<std::uint8_t>(bytes, bytes + n);
}

// A library shaped like the real one: every attribute column, numbers and short texts, some localised
// texts ("##<id>"), a head record and a data blob of 20 KB per object.
std::string MakeLibrary(int objects, bool encrypted) {
    // Made once in a run, into the run's own folder: a library kept from an earlier run may be of other
    // code, and runs side by side rewrote each other's.
    const std::string plain = RunScratchPath("plain-" + std::to_string(objects) + ".hgr3obj");
    if (plain.empty()) return std::string();  // nowhere to write it: the open fails, and says so
    if (!std::filesystem::exists(plain)) {
        std::filesystem::remove(plain + ".tmp");
        sqlite3* db = nullptr;
        sqlite3_open((plain + ".tmp").c_str(), &db);
        Exec(db, "PRAGMA synchronous=OFF; PRAGMA journal_mode=OFF; BEGIN;");
        Exec(db, "CREATE TABLE tHeader(fDataId INTEGER PRIMARY KEY, fData TEXT);"
                 "INSERT INTO tHeader VALUES (1, '4711'), (2, '7');"
                 "CREATE TABLE tObjData(fObjId TEXT PRIMARY KEY, fDesignation TEXT, fHead BLOB, fData BLOB,"
                 " fTemplateId TEXT);"
                 "CREATE TABLE tAttribInfo(fAttrId INTEGER, fValueType INTEGER);"
                 "CREATE TABLE tTexts(fTextId INTEGER PRIMARY KEY, fText_en TEXT);"
                 "CREATE TABLE tDDDDrawings(fObjId TEXT);");
        const std::string n = std::to_string(objects);
        Exec(db, "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM s WHERE i<" + n +
                     "-1) "
                     "INSERT INTO tObjData SELECT CAST(1000+i AS TEXT), 'Heron ' || (1000+i), NULL, "
                     "randomblob(20000), NULL FROM s;"
                     "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s WHERE i<" +
                     n +
                     ") "
                     "INSERT INTO tTexts SELECT i, 'Localised text number ' || i FROM s;"
                     "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM s WHERE i<419) "
                     "INSERT INTO tAttribInfo SELECT i, CASE WHEN i IN (7, 20, 150, 230, 330) THEN 20 ELSE i "
                     "% 3 END "
                     "FROM s;");
        for (int t = 0; t < 4; ++t) {
            std::string columns;
            std::string values;
            for (int id = kTables[t][0]; id <= kTables[t][1]; ++id) {
                bool text = false;
                for (int a : kTextAttributes) text = text || a == id;
                columns += ", f" + std::to_string(id) + (id % 3 == 0 || text ? " TEXT" : " REAL");
                if (text) {
                    values += ", '##' || (1 + (i * 7 + " + std::to_string(id) + ") % " + n + ")";
                } else if (id == 3) {
                    values += ", 'Heron ' || (1000+i) || ' series ' || (i % 17)";
                } else if (id % 3 == 0) {
                    values += ", CASE WHEN i % 4 = 0 THEN NULL ELSE 'v' || (i % 97) END";
                } else {
                    values += ", (i % 251) * 0.25 + " + std::to_string(id);
                }
            }
            const std::string table = "tAttribData_" + std::to_string(t + 1);
            Exec(db, "CREATE TABLE " + table + "(fObjId TEXT NOT NULL, fFilter INTEGER NOT NULL" + columns +
                         ", PRIMARY KEY(fObjId));"
                         "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM s WHERE i<" +
                         n +
                         "-1) "
                         "INSERT INTO " +
                         table + " SELECT CAST(1000+i AS TEXT), (i % 10 = 9)" + values + " FROM s;");
        }
        sqlite3_stmt* head = nullptr;
        sqlite3_prepare_v2(db, "UPDATE tObjData SET fHead=? WHERE fObjId=?", -1, &head, nullptr);
        for (int i = 0; i < objects; ++i) {
            const std::vector<std::uint8_t> bytes = HeadRecord(static_cast<unsigned>(1000 + i));
            const std::string id = std::to_string(1000 + i);
            sqlite3_bind_blob(head, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(head, 2, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(head);
            sqlite3_reset(head);
        }
        sqlite3_finalize(head);
        Exec(db, "COMMIT;");
        sqlite3_close(db);
        std::filesystem::rename(plain + ".tmp", plain);
    }
    if (!encrypted) return plain;
    const std::string path = RunScratchPath("encrypted-" + std::to_string(objects) + ".hgr3obj");
    if (!std::filesystem::exists(path)) EncryptDatabaseFile(plain, path, kKey, EPageCipherScheme::Current);
    return path;
}

// Both sides run on this thread: its CPU time measures them alike also on a busy shared machine, where
// wall time mostly measures the wait for a core.
double Now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Rows of every table of memDB: the answer both sides must agree on.
std::int64_t MemoryRows(sqlite3* db) { return reference_copy::MemoryRows(db); }

// Every row of every copied table of memDB in row-id order, each value with its type, folded into one
// number: the tables both sides must agree on.
std::uint64_t MemoryDigest(sqlite3* db) {
    std::uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](const void* data, std::size_t n) {
        for (std::size_t k = 0; k < n; ++k) {
            hash = (hash ^ static_cast<const unsigned char*>(data)[k]) * 1099511628211ull;
        }
    };
    for (const std::string& table : reference_copy::Tables()) {
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(db, ("SELECT * FROM memDB." + table + " ORDER BY _rowid_").c_str(), -1, &rows,
                           nullptr);
        while (rows && sqlite3_step(rows) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(rows); ++column) {
                const int type = sqlite3_column_type(rows, column);
                mix(&type, sizeof type);
                if (type == SQLITE_INTEGER) {
                    const sqlite3_int64 value = sqlite3_column_int64(rows, column);
                    mix(&value, sizeof value);
                } else if (type == SQLITE_FLOAT) {
                    const double value = sqlite3_column_double(rows, column);
                    mix(&value, sizeof value);
                } else if (type != SQLITE_NULL) {
                    const void* bytes = sqlite3_column_blob(rows, column);
                    const int size = sqlite3_column_bytes(rows, column);
                    mix(&size, sizeof size);
                    mix(bytes, static_cast<std::size_t>(size));
                }
            }
        }
        sqlite3_finalize(rows);
    }
    return hash;
}

// The reference (bench/reference_memory_copy.h) on the same file: the seconds the copy took and the rows
// copied; with digest, also the tables' digest (after the timing).
double ReferenceCopy(const std::string& path, std::int64_t& rows, std::uint64_t* digest = nullptr) {
    const double start = Now();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (!reference_copy::CopyIntoMemory(db)) {
        fprintf(stderr, "bench_library: the reference copy failed: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
    const double seconds = (Now() - start);
    rows = MemoryRows(db);
    if (digest != nullptr) *digest = MemoryDigest(db);
    sqlite3_close(db);
    return seconds;
}

void OpenBenchmark(benchmark::State& state, bool encrypted) {
    const int objects = static_cast<int>(state.range(0));
    const std::string plain = MakeLibrary(objects, false);
    const std::string path = MakeLibrary(objects, encrypted);
    // One untimed round of each, so neither pays for reading the file into the system's cache; in it the
    // tables are compared row by row.
    std::int64_t referenceRows = 0;
    std::uint64_t referenceDigest = 0;
    ReferenceCopy(plain, referenceRows, &referenceDigest);
    if (!CQODefDBReader::OpenLibrary(path, kKey) ||
        MemoryDigest(GlobalSQLite().Handle()) != referenceDigest) {
        CQODefDBReader::CloseLibrary();
        return state.SkipWithError("the tables differ from the reference's copy");
    }
    CQODefDBReader::CloseLibrary();
    double ours = 0;
    double reference = 0;
    std::int64_t oursRows = 0;
    for (auto _ : state) {
        double start = Now();
        if (!CQODefDBReader::OpenLibrary(path, kKey)) return state.SkipWithError("library did not open");
        const double one = (Now() - start);
        oursRows = MemoryRows(GlobalSQLite().Handle());
        CQODefDBReader::CloseLibrary();
        ours += one;
        state.SetIterationTime(one);
        reference += ReferenceCopy(plain, referenceRows);
        if (oursRows != referenceRows) return state.SkipWithError("row counts differ");
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["rows"] = static_cast<double>(oursRows);
    state.counters["ours_ms"] = 1000 * ours / n;
    state.counters["reference_ms"] = 1000 * reference / n;
    state.counters["ratio"] = ours / reference;
}

void BM_LibraryOpen_VsInsertSelect(benchmark::State& state) { OpenBenchmark(state, false); }
void BM_LibraryOpenEncrypted_VsPlainInsertSelect(benchmark::State& state) { OpenBenchmark(state, true); }

void BM_ObjectListSearch_VsBareLike(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    if (!CQODefDBReader::OpenLibrary(MakeLibrary(objects, false), kKey)) {
        state.SkipWithError("library did not open");
        return;
    }
    SQODefListQuery query;
    query.termAttrIds = {3, 7};
    query.likeText = "eron 1";
    query.columns = {{3, 1, 0, 1, ""}, {12, 0, 0, 0, ""}};
    sqlite3* db = GlobalSQLite().Handle();
    sqlite3_stmt* bareStatement = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT b.fHead, f3, f12 FROM memDB.tAttribData_1 a INNER JOIN memDB.tObjData b ON "
                       "a.fObjId = b.fObjId WHERE fFilter=0 AND (f3 LIKE '%eron 1%' OR f7 LIKE '%eron 1%') "
                       "ORDER BY f3 ASC",
                       -1, &bareStatement, nullptr);
    double ours = 0;
    double bare = 0;
    std::size_t oursRows = 0;
    std::size_t bareRows = 0;
    for (auto _ : state) {
        double start = Now();
        SQODefListCursor cursor;
        SQODefListRow row;
        std::size_t rows = 0;
        while (CQODefDBReader::QueryObjectList(cursor, query, row)) ++rows;
        const double one = (Now() - start);
        ours += one;
        oursRows = rows;
        state.SetIterationTime(one);

        start = Now();
        rows = 0;
        std::vector<std::uint8_t> head;
        std::string f3;
        std::string f12;
        while (sqlite3_step(bareStatement) == SQLITE_ROW) {
            const auto* h = static_cast<const std::uint8_t*>(sqlite3_column_blob(bareStatement, 0));
            head.assign(h, h + sqlite3_column_bytes(bareStatement, 0));
            f3 = reinterpret_cast<const char*>(sqlite3_column_text(bareStatement, 1));
            const auto* v = sqlite3_column_text(bareStatement, 2);
            f12 = v ? reinterpret_cast<const char*>(v) : "";
            ++rows;
        }
        sqlite3_reset(bareStatement);
        bare += (Now() - start);
        bareRows = rows;
    }
    sqlite3_finalize(bareStatement);
    CQODefDBReader::CloseLibrary();
    if (oursRows != bareRows) state.SkipWithError("row counts differ");
    const double n = static_cast<double>(state.iterations());
    state.counters["rows"] = static_cast<double>(oursRows);
    state.counters["ours_ms"] = 1000 * ours / n;
    state.counters["bare_ms"] = 1000 * bare / n;
    state.counters["ratio"] = ours / bare;
}

}  // namespace

BENCHMARK(BM_LibraryOpen_VsInsertSelect)
    ->Arg(5000)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryOpenEncrypted_VsPlainInsertSelect)
    ->Arg(5000)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectListSearch_VsBareLike)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(5000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
