// Opening the object library (building memDB) against the bare INSERT ... SELECT of the same tables into
// tables of the same schema, and an
// object-list search against the bare LIKE query on the same memDB table. Each iteration runs both, one
// after the other; the counters give both times and "ratio" = ours / bare, and both sides' row counts are
// compared; before the open's iterations every table of both memory copies is compared row by row (the bare
// copy's texts localised by the reader's rule). Goals: ratio within 1.5 for the open at 5,000 and 20,000
// objects, within 2 for the search. The encrypted open is shown beside the same bare plain copy (SQLite
// alone cannot read an encrypted file).

#include <benchmark/benchmark.h>

#include <time.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "library/object_library_reader.h"
#include "tests/support/page_encrypter.h"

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
    const auto dir = std::filesystem::temp_directory_path() / "hangrel_bench_library";
    std::filesystem::create_directories(dir);
    const std::string plain = (dir / ("plain-" + std::to_string(objects) + ".hgr3obj")).string();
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
    const std::string path = (dir / ("encrypted-" + std::to_string(objects) + ".hgr3obj")).string();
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

const char* const kCopiedTables[] = {"tAttribInfo",   "tTexts",        "tObjData",     "tAttribData_1",
                                     "tAttribData_2", "tAttribData_3", "tAttribData_4"};

// Rows of every table of memDB: the answer both sides must agree on.
std::int64_t MemoryRows(sqlite3* db) {
    std::int64_t rows = 0;
    for (const char* table : kCopiedTables) {
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(db, ("SELECT COUNT(*) FROM memDB." + std::string(table)).c_str(), -1, &count,
                           nullptr);
        if (count && sqlite3_step(count) == SQLITE_ROW) rows += sqlite3_column_int64(count, 0);
        sqlite3_finalize(count);
    }
    return rows;
}

// Every row of every copied table of memDB in row-id order, each value with its type, folded into one
// number: the tables both sides must agree on.
std::uint64_t MemoryDigest(sqlite3* db) {
    std::uint64_t hash = 1469598103934665603ull;
    const auto mix = [&hash](const void* data, std::size_t n) {
        for (std::size_t k = 0; k < n; ++k) {
            hash = (hash ^ static_cast<const unsigned char*>(data)[k]) * 1099511628211ull;
        }
    };
    for (const char* table : kCopiedTables) {
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(db, ("SELECT * FROM memDB." + std::string(table) + " ORDER BY _rowid_").c_str(),
                           -1, &rows, nullptr);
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

// The reader's rule for a localised-text attribute, applied to the bare copy in place: "##<text id>" becomes
// that text, or the empty text when the library has none.
void LocaliseBareCopy(sqlite3* db) {
    for (int t = 0; t < 4; ++t) {
        for (int id : kTextAttributes) {
            if (id < kTables[t][0] || id > kTables[t][1]) continue;
            // Built by appending: GCC 12 warns falsely about "f" + std::to_string(...) at -O3.
            std::string column = "f";
            column += std::to_string(id);
            std::string sql = "UPDATE memDB.tAttribData_";
            sql += std::to_string(t + 1);
            sql += " SET " + column + "=CASE WHEN substr(" + column + ",1,2)='##' THEN COALESCE((SELECT ";
            sql += "fText_en FROM memDB.tTexts WHERE fTextId=CAST(substr(" + column + ",3) AS INTEGER)),'') ";
            sql += "ELSE " + column + " END";
            Exec(db, sql);
        }
    }
}

// The named reference, SQLite by hand: attach memory, create each table with the library's own schema and
// fill it with a bare INSERT ... SELECT (heads without data blobs). Answers the seconds the copy took and
// the rows copied; with digest, also the tables' digest once localised (after the timing).
double BareCopy(const std::string& path, std::int64_t& rows, std::uint64_t* digest = nullptr) {
    const double start = Now();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    Exec(db, "ATTACH DATABASE ':memory:' AS memDB;");
    for (const char* table : kCopiedTables) {
        sqlite3_stmt* schema = nullptr;
        sqlite3_prepare_v2(db, "SELECT sql FROM main.sqlite_master WHERE type='table' AND name=?", -1,
                           &schema, nullptr);
        sqlite3_bind_text(schema, 1, table, -1, SQLITE_STATIC);
        std::string create;
        if (sqlite3_step(schema) == SQLITE_ROW)
            create = reinterpret_cast<const char*>(sqlite3_column_text(schema, 0));
        sqlite3_finalize(schema);
        const std::string prefix = "CREATE TABLE " + std::string(table);
        if (create.compare(0, prefix.size(), prefix) != 0) std::abort();
        Exec(db, "CREATE TABLE memDB." + create.substr(prefix.size() - std::string(table).size()));
        if (std::string(table) == "tObjData") {
            Exec(db,
                 "INSERT INTO memDB.tObjData(fObjId, fDesignation, fHead) SELECT fObjId, fDesignation, fHead "
                 "FROM main.tObjData");
        } else {
            Exec(db, "INSERT INTO memDB." + std::string(table) + " SELECT * FROM main." + table);
        }
    }
    const double seconds = (Now() - start);
    rows = MemoryRows(db);
    if (digest != nullptr) {
        LocaliseBareCopy(db);
        *digest = MemoryDigest(db);
    }
    sqlite3_close(db);
    return seconds;
}

void OpenBenchmark(benchmark::State& state, bool encrypted) {
    const int objects = static_cast<int>(state.range(0));
    const std::string plain = MakeLibrary(objects, false);
    const std::string path = MakeLibrary(objects, encrypted);
    // One untimed round of each, so neither pays for reading the file into the system's cache; in it the
    // tables are compared row by row.
    std::int64_t bareRows = 0;
    std::uint64_t bareDigest = 0;
    BareCopy(plain, bareRows, &bareDigest);
    if (!CQODefDBReader::OpenLibrary(path, kKey) || MemoryDigest(GlobalSQLite().Handle()) != bareDigest) {
        state.SkipWithError("the tables differ from the localised bare copy");
    }
    CQODefDBReader::CloseLibrary();
    double ours = 0;
    double bare = 0;
    std::int64_t oursRows = 0;
    for (auto _ : state) {
        double start = Now();
        if (!CQODefDBReader::OpenLibrary(path, kKey)) state.SkipWithError("library did not open");
        const double one = (Now() - start);
        oursRows = MemoryRows(GlobalSQLite().Handle());
        // Every localised text was replaced: no "##" is left in the text columns.
        if (GlobalSQLite().QueryInt(
                "SELECT COUNT(*) FROM memDB.tAttribData_1 WHERE f7 LIKE '##%' OR f20 LIKE '##%'", -1) != 0) {
            state.SkipWithError("texts not localised");
        }
        CQODefDBReader::CloseLibrary();
        ours += one;
        state.SetIterationTime(one);
        bare += BareCopy(plain, bareRows);
    }
    if (oursRows != bareRows) state.SkipWithError("row counts differ");
    const double n = static_cast<double>(state.iterations());
    state.counters["rows"] = static_cast<double>(oursRows);
    state.counters["ours_ms"] = 1000 * ours / n;
    state.counters["bare_ms"] = 1000 * bare / n;
    state.counters["ratio"] = ours / bare;
}

void BM_LibraryOpen_VsBareCopy(benchmark::State& state) { OpenBenchmark(state, false); }
void BM_LibraryOpenEncrypted_VsBarePlainCopy(benchmark::State& state) { OpenBenchmark(state, true); }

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

BENCHMARK(BM_LibraryOpen_VsBareCopy)->Arg(5000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryOpenEncrypted_VsBarePlainCopy)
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
