// The SQLite layer: opening, statements and their failures, whole-table results, schema copies and the
// decoder of blobs kept as text.

#include "library/sqlite_access.h"

#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

namespace {

// A plain database made with the raw API, so the layer under test only ever reads it.
std::string MakeDatabase(const std::string& name, const std::string& sql) {
    const std::string path = TestFile(name);
    std::filesystem::remove(path);
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    const std::string all = "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY;" + sql;
    EXPECT_EQ(sqlite3_exec(raw, all.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);
    return path;
}

// Every statement text the connection prepares, as SQLite receives it.
struct SStatementLog {
    std::vector<std::string> statements;
    void Attach(sqlite3* db) {
        sqlite3_trace_v2(
            db, SQLITE_TRACE_STMT,
            [](unsigned, void* self, void*, void* text) {
                static_cast<SStatementLog*>(self)->statements.emplace_back(static_cast<const char*>(text));
                return 0;
            },
            this);
    }
};

TEST(KrSQLiteBinary, DecodesBlobText) {
    const struct {
        std::string text;
        int length;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"\x01\x41", 1, {0x42}},
        {"\x01", 0, {}},
        {std::string("\x01\x01\x05"), -1, {}},
        {std::string("\x02\x01\x01\x01\x02\x01\x03\xFF"), 4, {0x02, 0x03, 0x29, 0x01}},
        {std::string("\x01\x41\x01"), -1, {}},  // an escape cut off by the end of the text
        {"", -1, {}},                           // not even the offset character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        CKrSQLiteBinary binary;
        binary.SetEncoded(c.text.c_str());
        ASSERT_EQ(binary.GetBinaryLength(), c.length);
        const std::uint8_t* bytes = binary.GetBinary();
        if (c.length < 0) {
            EXPECT_EQ(bytes, nullptr);
            // A failed decode stays failed: the half-decoded buffer is never decoded a second time.
            EXPECT_EQ(binary.GetBinaryLength(), -1);
        } else {
            ASSERT_NE(bytes, nullptr);
            EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + c.length), c.bytes);
        }
    }
}

TEST(KrSQLiteBinary, NewTextReplacesTheOld) {
    CKrSQLiteBinary binary;
    binary.SetEncoded("\x01\x01\x05");
    EXPECT_EQ(binary.GetBinary(), nullptr);
    binary.SetEncoded("\x10\x20\x30");
    ASSERT_EQ(binary.GetBinaryLength(), 2);
    EXPECT_EQ(binary.GetBinary()[0], 0x30);
    EXPECT_EQ(binary.GetBinary()[1], 0x40);
}

TEST(KrSQLite, TextToIntBehavesLikeAtoiWithoutOverflow) {
    const struct {
        const char* text;
        int value;
    } cases[] = {{nullptr, 0}, {"", 0},    {"4711", 4711},           {"  -12x", -12},           {"+7", 7},
                 {"12.9", 12}, {"abc", 0}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"\t 3", 3}};
    for (const auto& c : cases) EXPECT_EQ(KrTextToInt(c.text), c.value) << (c.text ? c.text : "(null)");
}

TEST(KrSQLite, OpenFailsForMissingFilesAndNonDatabasesWithoutCreatingAnything) {
    const std::string missing = TestFile("missing.db");
    std::filesystem::remove(missing);
    const std::string text = TestFile("not-a-database.txt");
    {
        std::ofstream out(text);
        out << "This is a text file, long enough to hold a database header and then some more text.\n";
        for (int i = 0; i < 200; ++i) out << "line " << i << "\n";
    }
    for (const std::string& path : {missing, text, std::string()}) {
        for (const char* key : {static_cast<const char*>(nullptr), "pQw7#Lm2^Zr9Tx4!Vb6Nc8Hd3"}) {
            SCOPED_TRACE(path + (key ? " with key" : " without key"));
            CKrSQLite db;
            EXPECT_FALSE(db.Open(path, key));
            EXPECT_FALSE(db.GetErrorText().empty());
        }
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_FALSE(std::filesystem::exists(missing + "-journal"));
}

// A path is a file name whatever it starts with: "file:" never makes it a URI whose parameters could
// pick another VFS (one that writes) or open mode.
TEST(KrSQLite, PathsStartingWithFileAreFileNames) {
    const std::string path = MakeDatabase("uri.db", "CREATE TABLE t(a); INSERT INTO t VALUES (5);");
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::filesystem::copy_file(path, folder / "file:uri.db",
                               std::filesystem::copy_options::overwrite_existing);
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    const struct {
        std::string path;
        bool opens;
    } cases[] = {
        {"file:uri.db", true},  // the file of that name in the current folder
        {"FILE:uri.db", false},
        {"file:uri.db?vfs=unix", false},
        {"file:" + path + "?vfs=unix", false},
        {"file://" + path, false},
        {"uri.db", true},
    };
    for (const auto& c : cases) {
        CKrSQLite db;
        EXPECT_EQ(db.Open(c.path, nullptr), c.opens) << c.path << ": " << db.GetErrorText();
        if (c.opens) {
            EXPECT_EQ(db.QueryInt("SELECT a FROM t", -1), 5) << c.path;
        }
    }
    std::filesystem::current_path(saved);
}

TEST(KrSQLite, StatementResultsAndFailures) {
    const std::string path =
        MakeDatabase("queries.db", "CREATE TABLE t(a INTEGER, b TEXT);"
                                   "INSERT INTO t VALUES (1, 'one'), (2, NULL), (3, 'three');");
    CKrSQLite db;
    EXPECT_EQ(db.Exec("SELECT 1"), -1);  // no connection
    EXPECT_EQ(db.QueryInt("SELECT 1", 9), 9);
    EXPECT_EQ(db.QueryText("none", "SELECT 1"), "none");
    EXPECT_EQ(db.GetTable("SELECT 1").GetRows(), 0);
    ASSERT_TRUE(db.Open(path, nullptr));

    EXPECT_EQ(db.QueryInt("SELECT a FROM t WHERE a=?", 9, {std::int64_t{3}}), 3);
    EXPECT_EQ(db.QueryInt("SELECT a FROM t WHERE a=7", 9), 9);  // no row: the default
    EXPECT_EQ(db.QueryInt("SELECT a FROM nowhere", 9), -1);     // not prepared: -1
    EXPECT_EQ(db.GetErrorText(), "no such table: nowhere (1)");
    EXPECT_EQ(db.QueryIntFormat(0, "SELECT COUNT(*) FROM t WHERE a>%d", 1), 2);
    EXPECT_EQ(db.GetErrorText(), "");
    EXPECT_EQ(db.QueryText("dflt", "SELECT b FROM t WHERE a=2"), "");  // NULL is an empty text
    EXPECT_EQ(db.QueryText("dflt", "SELECT b FROM t WHERE a=9"), "dflt");
    EXPECT_EQ(db.QueryTextFormat("", "SELECT b FROM t WHERE a=%d", 3), "three");
    EXPECT_EQ(db.QueryText("", "SELECT b FROM t WHERE b=?", {std::string("one' OR '1'='1")}), "");

    // The file itself is never written; the attached in-memory database is.
    EXPECT_EQ(db.Exec("INSERT INTO t VALUES (4, 'four')"), -1);
    EXPECT_NE(db.GetErrorText().find("readonly"), std::string::npos);
    EXPECT_EQ(db.Exec("ATTACH DATABASE ':memory:' AS memDB"), 0);
    EXPECT_EQ(db.Exec("CREATE TABLE memDB.m(a)"), 0);
    EXPECT_EQ(db.Exec("INSERT INTO memDB.m SELECT a FROM t"), 3);
    EXPECT_EQ(db.Exec("DELETE FROM memDB.m WHERE a>=?", {std::int64_t{2}}), 2);
    EXPECT_EQ(db.ExecFormat("UPDATE memDB.m SET a=%d", 8), 1);
    EXPECT_EQ(db.Exec("no sql at all"), -1);
    EXPECT_FALSE(db.Prepare(""));
}

TEST(KrSQLite, TableGettersAndCopiesShareTheResult) {
    const std::string path = MakeDatabase("table.db", "CREATE TABLE t(a INTEGER, b TEXT);"
                                                      "INSERT INTO t VALUES (10, 'x'), (NULL, NULL);");
    CKrSQLite db;
    ASSERT_TRUE(db.Open(path, nullptr));
    CKrSQLiteTable copy;
    {
        CKrSQLiteTable table = db.GetTable("SELECT a, b FROM t ORDER BY rowid");
        copy = table;
    }
    ASSERT_EQ(copy.GetRows(), 2);
    ASSERT_EQ(copy.GetColumns(), 2);
    bool isNull = true;
    EXPECT_EQ(copy.GetFirst(isNull), "10");
    EXPECT_FALSE(isNull);
    EXPECT_EQ(copy.GetInt(0), 10);
    EXPECT_EQ(copy.GetText(1, "d"), "x");
    copy.SetRow(1);
    EXPECT_EQ(copy.GetFirst(isNull), "");
    EXPECT_TRUE(isNull);
    EXPECT_EQ(copy.GetInt(0), 0);
    EXPECT_EQ(copy.GetText(1, "d"), "d");
    // Outside the table: the defaults.
    for (int row : {-1, 2}) {
        copy.SetRow(row);
        EXPECT_EQ(copy.GetText(0, "d"), "d");
    }
    copy.SetRow(0);
    EXPECT_EQ(copy.GetText(2, "d"), "d");
    EXPECT_EQ(copy.GetText(-1, "d"), "d");

    CKrSQLiteTable failed = db.GetTable("SELECT missing_col FROM t");
    EXPECT_EQ(failed.GetRows(), 0);
    EXPECT_EQ(failed.GetText(0, "d"), "d");
    EXPECT_EQ(db.GetErrorText(), "no such column: missing_col (1)");
}

TEST(KrSQLite, CopyTableSchemaStatements) {
    const std::string path = MakeDatabase(
        "schema.db", "CREATE TABLE t(a INTEGER NOT NULL, b TEXT, PRIMARY KEY(a));"
                     "CREATE TABLE u(a INTEGER NOT NULL, b TEXT);"
                     "CREATE TABLE v(x DECIMAL(10, 2), y, z VARCHAR(20) NOT NULL, PRIMARY KEY(z, x));"
                     "CREATE TABLE k(\"select\" TEXT, \"order\" INTEGER NOT NULL, PRIMARY KEY(\"order\"));"
                     "INSERT INTO t VALUES (1, 'p'), (2, 'q');"
                     "INSERT INTO k VALUES ('chosen', 3);");
    const struct {
        const char* table;
        const char* target;
        const char* statement;
    } cases[] = {
        {"t", "", "CREATE TABLE memDB.t(\"a\" INTEGER NOT NULL,\"b\" TEXT, PRIMARY KEY(\"a\"));"},
        {"u", "", "CREATE TABLE memDB.u(\"a\" INTEGER NOT NULL,\"b\" TEXT);"},
        {"v", "w",
         "CREATE TABLE memDB.w(\"x\" DECIMAL(10, 2),\"y\" ,\"z\" VARCHAR(20) NOT NULL, PRIMARY "
         "KEY(\"x\",\"z\"));"},
        // Column names read from the file are quoted: SQL words among them stay names.
        {"k", "",
         "CREATE TABLE memDB.k(\"select\" TEXT,\"order\" INTEGER NOT NULL, PRIMARY KEY(\"order\"));"},
    };
    CKrSQLite db;
    ASSERT_TRUE(db.Open(path, nullptr));
    ASSERT_EQ(db.Exec("ATTACH DATABASE ':memory:' AS memDB"), 0);
    SStatementLog log;
    log.Attach(db.Handle());
    for (const auto& c : cases) {
        log.statements.clear();
        ASSERT_TRUE(db.CopyTableSchema("main", c.table, "memDB", c.target)) << db.GetErrorText();
        ASSERT_FALSE(log.statements.empty());
        EXPECT_EQ(log.statements.back(), c.statement);
    }
    EXPECT_FALSE(db.CopyTableSchema("main", "missing", "memDB", ""));

    log.statements.clear();
    ASSERT_TRUE(db.CopyTable("t2", "memDB", "main", "t"));
    EXPECT_EQ(log.statements.back(), "INSERT INTO memDB.t2 SELECT * FROM main.t");
    EXPECT_EQ(db.QueryText("", "SELECT group_concat(b) FROM memDB.t2"), "p,q");
    ASSERT_TRUE(db.CopyTable("k2", "memDB", "main", "k"));
    EXPECT_EQ(db.QueryText("", "SELECT \"select\" || \"order\" FROM memDB.k2"), "chosen3");
    EXPECT_FALSE(db.CopyTable("", "memDB", "main", "t"));  // memDB.t exists already
}

// Column names and types come from the library file: anything but plain SQL words stops the copy.
TEST(KrSQLite, CopyTableSchemaRefusesUnusableNamesAndTypes) {
    const std::string path =
        MakeDatabase("hostile.db", "CREATE TABLE n(\"a); DROP TABLE memDB.keep; --\" TEXT);"
                                   "CREATE TABLE s(\"b c\" TEXT);"
                                   "CREATE TABLE ty(a \"INT); DROP TABLE memDB.keep; --\");"
                                   "CREATE TABLE tz(a \"INT(1) x\");");
    CKrSQLite db;
    ASSERT_TRUE(db.Open(path, nullptr));
    ASSERT_EQ(db.Exec("ATTACH DATABASE ':memory:' AS memDB"), 0);
    ASSERT_EQ(db.Exec("CREATE TABLE memDB.keep(a)"), 0);
    for (const char* table : {"n", "s", "ty", "tz"}) {
        EXPECT_FALSE(db.CopyTable("", "memDB", "main", table)) << table;
        EXPECT_FALSE(db.GetErrorText().empty());
    }
    EXPECT_FALSE(db.CopyTable("", "memDB", "main", "n; DROP TABLE memDB.keep"));
    EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM memDB.sqlite_master WHERE type='table'", -1), 1);
}

}  // namespace
