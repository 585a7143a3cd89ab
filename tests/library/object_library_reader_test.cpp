// The object-library reader over small fixture libraries written with SQL: opening (plain, encrypted,
// damaged), the in-memory copy with and without a filter, reads of heads, blobs and texts, and the
// object list with its statement, numeric and text terms, and search texts that carry SQL characters.

#include "library/object_library_reader.h"

#include "archive/archive.h"
#include "archive/object_guid.h"
#include "objmodel/data_base.h"
#include "tests/support/page_encrypter.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

constexpr char kLibraryKey[] = "pQw7#Lm2^Zr9Tx4!Vb6Nc8Hd3";

// History text: offset 1, then 0x01 0x01 (0x01), 0x01 0x03 (0x28), 0x41 (0x42), 0xFF (0x00).
const std::string kHistoryText = "\x01\x01\x01\x01\x03\x41\xFF";
const std::vector<std::uint8_t> kHistoryBytes = {0x01, 0x28, 0x42, 0x00};

// Fixture library. Object 1005 has fFilter 1, so list queries drop it. Object 20250 has a template
// id and is what memDB holds in the 20,000 range. The attributes that tAttribInfo gives value type
// 20 (7, 150 and 999, with 7 listed twice) are the ones whose '##' values the memory copy swaps
// for tTexts text; for example, f7 '##17' becomes text 17 in English. Attribute 134 is not listed,
// so its '##17' stays as it is.
const char kFixtureSql[] = R"SQL(
PRAGMA synchronous=OFF;
PRAGMA journal_mode=MEMORY;
CREATE TABLE tHeader(fDataId INTEGER PRIMARY KEY, fData TEXT);
INSERT INTO tHeader VALUES (1, '4711'), (2, '7');
CREATE TABLE tObjData(fObjId TEXT PRIMARY KEY, fDesignation TEXT, fHead BLOB, fData BLOB, fTemplateId TEXT);
-- Real head records and the stored data of 1005 are bound in afterwards.
INSERT INTO tObjData VALUES
  ('1001', 'Heron 100%', NULL, x'00010200FF', NULL),
  ('1002', 'Kite_200', x'0200', x'00', NULL),
  ('1003', 'O''Brien Lifter', NULL, 'plain text data', NULL),
  ('1004', 'Heron 1004', NULL, NULL, NULL),
  ('1005', 'Hidden Heron', NULL, NULL, NULL),
  ('19999', 'Tern 19999', NULL, x'AA00BB', NULL),
  ('20250', 'Memory only', NULL, x'CC', '1001');
CREATE TABLE tAttribData_1(fObjId TEXT PRIMARY KEY, fFilter INTEGER NOT NULL, f3 TEXT, f7 TEXT, f12 TEXT,
                           f134 TEXT);
INSERT INTO tAttribData_1 VALUES
  ('1001', 0, 'Heron 100%', '##17', '10', 'Wing'),
  ('1002', 0, 'Kite_200', '##18', '9', '##17'),
  ('1003', 0, 'O''Brien Lifter', 'plain', '100', NULL),
  ('1004', 0, 'Heron 1004', '##999', '2.5', NULL),
  ('1005', 1, 'Hidden Heron', '##17', '50', NULL),
  ('19999', 0, 'Tern 19999', '', '6', NULL);
CREATE TABLE tAttribData_2(fObjId TEXT PRIMARY KEY, fFilter INTEGER NOT NULL, f150 TEXT);
INSERT INTO tAttribData_2 VALUES ('1001', 0, '##18'), ('1002', 0, 'x'), ('1003', 0, 'y');
CREATE TABLE tAttribData_3(fObjId TEXT PRIMARY KEY, fFilter INTEGER NOT NULL, f300 REAL);
INSERT INTO tAttribData_3 VALUES ('1001', 0, 1.5), ('1002', 0, 2.5);
CREATE TABLE tAttribData_4(fObjId TEXT PRIMARY KEY, fFilter INTEGER NOT NULL, f400 TEXT);
INSERT INTO tAttribData_4 VALUES ('1001', 0, 'a'), ('1002', 0, 'b');
CREATE TABLE tAttribInfo(fAttrId INTEGER, fValueType INTEGER);
INSERT INTO tAttribInfo VALUES (7, 20), (150, 20), (7, 20), (3, 1), (12, 2), (999, 20);
CREATE TABLE tTexts(fTextId INTEGER PRIMARY KEY, fText_en TEXT, fText_de TEXT);
INSERT INTO tTexts VALUES (17, 'Heron''s "Gold" edition', 'Reiher'), (18, 'Jumbo tug', 'Schlepper');
CREATE TABLE tDDDDrawings(fObjId TEXT);
INSERT INTO tDDDDrawings VALUES ('1001');
)SQL";

// Copies the whole write stream into a vector. GetBuffer reports the length through n. This lets
// records be compared byte for byte and bound as blobs.
std::vector<std::uint8_t> ArchiveBytes(const CQODefArchive& archive) {
    std::size_t n = 0;
    const std::uint8_t* bytes = archive.WriteStream().GetBuffer(n);
    return std::vector<std::uint8_t>(bytes, bytes + n);
}

// Builds a head record with only the id and the designation set. EXPECT_TRUE is used rather than
// ASSERT_TRUE because gtest's ASSERT macros can only return from void functions.
std::vector<std::uint8_t> HeadBytes(unsigned id, const std::string& designation) {
    CQODefObjectInfo info;
    info.objectId = id;
    info.designation = designation;
    CQODefArchive archive;
    EXPECT_TRUE(info.Write(archive));
    return ArchiveBytes(archive);
}

// Object data as the library stores it: a vehicle record of class 4242, in a zlib stored-blob wrapper.
std::vector<std::uint8_t> PlainObjectData() {
    // A chunk header, then class id 4242 and a zero word. ReadObjectDataBlob must report 4242 as
    // the class id and give back exactly these bytes.
    CQODefArchive plain;
    plain.WriteChunkHeader(CQODefDataVehicle::kRecordTag, CQODefDataVehicle::kRecordVersion);
    plain.WriteUInt16(4242);
    plain.WriteUInt32(0);
    return ArchiveBytes(plain);
}

// Only object 1005 gets this wrapped form, so 1005 is the one id whose data ReadObjectDataBlob can
// unwrap.
std::vector<std::uint8_t> StoredObjectData() {
    const std::vector<std::uint8_t> plain = PlainObjectData();
    CQODefArchive wrapped;
    EXPECT_TRUE(wrapped.WriteStoredBlob(plain.data(), plain.size(), CQODefArchive::kStoredBlobZlib));
    return ArchiveBytes(wrapped);
}

// Objects whose heads are real head records; 1002 keeps a head that does not decode, 1004 a NULL one.
const std::pair<unsigned, const char*> kRealHeads[] = {{1001, "Heron 100%"},
                                                       {1003, "O'Brien Lifter"},
                                                       {1005, "Hidden Heron"},
                                                       {19999, "Tern 19999"},
                                                       {20250, "Memory only"}};

// Parameter 1 is the blob and parameter 2 the object id as text. SQLITE_TRANSIENT makes SQLite
// copy both, so temporaries such as HeadBytes' result may die before the step. A failed prepare
// ends the helper through ASSERT_EQ.
void BindBlob(sqlite3* db, const char* sql, const std::vector<std::uint8_t>& blob, const std::string& id) {
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK);
    sqlite3_bind_blob(statement, 1, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, id.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
}

// Writes the fixture library, then runs extra SQL on it (to damage or vary it); the history text is bound.
std::string MakeLibrary(const std::string& name, const std::string& extraSql = std::string(),
                        const std::string& history = kHistoryText) {
    // The old file is deleted so that sqlite3_open creates a new one. Otherwise the fixture's
    // CREATE TABLE statements would fail on a second run.
    const std::string path = TestFile(name);
    std::filesystem::remove(path);
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, kFixtureSql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_stmt* insert = nullptr;
    // Row 7 holds the history text. It is bound with the string's size rather than -1, so every
    // byte of the text reaches the row, even a zero byte.
    sqlite3_prepare_v2(raw, "INSERT INTO tHeader VALUES (7, ?)", -1, &insert, nullptr);
    sqlite3_bind_text(insert, 1, history.data(), static_cast<int>(history.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_finalize(insert);
    // Heads are bound after the SQL because they are built with CQODefObjectInfo::Write and cannot
    // be written as literals in kFixtureSql.
    for (const auto& [id, designation] : kRealHeads) {
        BindBlob(raw, "UPDATE tObjData SET fHead=? WHERE fObjId=?", HeadBytes(id, designation),
                 std::to_string(id));
    }
    BindBlob(raw, "UPDATE tObjData SET fData=? WHERE fObjId=?", StoredObjectData(), "1005");
    // The extra SQL runs last, so it can drop, alter or overwrite anything written above. An empty
    // string executes nothing and still returns SQLITE_OK.
    EXPECT_EQ(sqlite3_exec(raw, extraSql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(raw);
    sqlite3_close(raw);
    return path;
}

// The single global connection that the reader opens, attaches memDB to and queries. Tests read
// main and memDB tables through it.
CKrSQLite& Db() { return GlobalSQLite(); }

// Keeps only the low byte of each value. This lets expected blobs mix character literals and hex
// numbers in one list.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// Fixture for tests that share the standard library. Each test opens it in SetUp and closes it in
// TearDown, so every test starts with a freshly built memDB.
class ObjectLibraryReader : public testing::Test {
protected:
    void SetUp() override {
        // Static, so the file is written once per test run and then reopened for each test. Tests
        // that need a different library close this one and open their own.
        static const std::string path = MakeLibrary("library.hgr3obj");
        ASSERT_TRUE(CQODefDBReader::OpenLibrary(path, kLibraryKey)) << Db().GetErrorText();
    }
    void TearDown() override { CQODefDBReader::CloseLibrary(); }

    // Runs the SQL on the global connection and returns the result as text. It is used to inspect
    // both memDB and main tables directly.
    static std::string MemValue(const std::string& sql) { return Db().QueryText("(none)", sql); }
};

// Besides the header numbers, it checks that CloseLibrary clears the path and closes the
// connection. TearDown then closes a second time, so closing an already closed library must do no
// harm.
TEST_F(ObjectLibraryReader, OpensPlainLibraryAndReadsItsValues) {
    EXPECT_EQ(CQODefDBReader::GetReleaseNumber(), 4711);
    EXPECT_EQ(CQODefDBReader::GetSecondNumber(), 7);
    EXPECT_TRUE(CQODefDBReader::HasDDDDrawings());
    EXPECT_NE(CQODefDBReader::GetLibraryPath().find("library.hgr3obj"), std::string::npos);
    CQODefDBReader::CloseLibrary();
    EXPECT_EQ(CQODefDBReader::GetLibraryPath(), "");
    EXPECT_FALSE(Db().IsOpen());
}

// Each case reads either a head or a data blob. Ids below 20,000 come from the file, ids in the
// memDB range come from memDB, and unknown or NULL rows report not found.
TEST_F(ObjectLibraryReader, ReadsHeadsAndDataBlobs) {
    const struct {
        unsigned id;
        bool head;  // true: ReadObjectHead, false: ReadObjectData
        bool found;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {1001, true, true, HeadBytes(1001, "Heron 100%")},
        {1002, true, true, Bytes({0x02, 0x00})},
        {1004, true, false, {}},  // NULL head
        {4242, true, false, {}},  // no such object
        {1001, false, true, Bytes({0x00, 0x01, 0x02, 0x00, 0xFF})},
        {1003, false, true,
         Bytes({'p', 'l', 'a', 'i', 'n', ' ', 't', 'e', 'x', 't', ' ', 'd', 'a', 't', 'a'})},
        {1004, false, false, {}},                         // NULL data
        {19999, false, true, Bytes({0xAA, 0x00, 0xBB})},  // below 20,000: from the file
        {20250, false, false, {}},                        // from memDB, which holds no data blobs
        {1000123, false, false, {}},                      // a GUID id the table does not know
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + (c.head ? " head" : " data"));
        // Starts non-empty, so a successful read must replace what the vector held rather than
        // append to it.
        std::vector<std::uint8_t> out = {0x77};
        const bool found =
            c.head ? CQODefDBReader::ReadObjectHead(c.id, out) : CQODefDBReader::ReadObjectData(c.id, out);
        EXPECT_EQ(found, c.found);
        if (c.found) {
            EXPECT_EQ(out, c.bytes);
        }
    }
    // memDB answers for 20,000-20,500 once a row carries data there, also through a template id.
    ASSERT_EQ(
        Db().Exec("UPDATE memDB.tObjData SET fData=x'C0FFEE', fTemplateId='20400' WHERE fObjId='20250'"), 1);
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(CQODefDBReader::ReadObjectData(20250, out));
    EXPECT_EQ(out, Bytes({0xC0, 0xFF, 0xEE}));
    ASSERT_TRUE(CQODefDBReader::ReadObjectData(20400, out));
    EXPECT_EQ(out, Bytes({0xC0, 0xFF, 0xEE}));
    // A head read through the template id yields 20250's head, so the template lookup applies to
    // heads as well as to data.
    ASSERT_TRUE(CQODefDBReader::ReadObjectHead(20400, out));
    EXPECT_EQ(out, HeadBytes(20250, "Memory only"));
}

// ReadObjectInfo returns true for 1002 even though its head does not decode. The fields it could
// not read stay at 0 and "". NULL and absent heads return false.
TEST_F(ObjectLibraryReader, DecodesHeadsAndUnwrapsObjectData) {
    const struct {
        unsigned id;
        bool found;
        unsigned objectId;
        const char* designation;
    } heads[] = {
        {1001, true, 1001, "Heron 100%"},
        {1002, true, 0, ""},  // a damaged head is read as far as it goes
        {1004, false, 0, ""},
        {4242, false, 0, ""},
    };
    for (const auto& c : heads) {
        CQODefObjectInfo info;
        EXPECT_EQ(CQODefDBReader::ReadObjectInfo(c.id, info), c.found) << c.id;
        EXPECT_EQ(info.objectId, c.objectId) << c.id;
        EXPECT_EQ(info.designation, c.designation) << c.id;
    }

    // Unwrapping 1005's stored blob must leave exactly PlainObjectData in the read stream. 1001's
    // data is raw bytes, not a wrapper, so the same call refuses it.
    CQODefArchive target;
    ASSERT_TRUE(CQODefDBReader::ReadObjectDataBlob(target, 1005));
    EXPECT_EQ(target.GetClassId(), 4242);
    std::size_t n = 0;
    const std::uint8_t* bytes = target.ReadStream().GetBuffer(n);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + n), PlainObjectData());
    for (unsigned id : {1001u, 1004u, 4242u}) {  // not a wrapper, NULL, no such object
        CQODefArchive other;
        EXPECT_FALSE(CQODefDBReader::ReadObjectDataBlob(other, id)) << id;
    }
}

// An unknown text id, including 0, gives a message that names the id, whereas GetLibraryText(0)
// gives "". ReadAttribute134 gives "" both for a NULL value and for an object it does not know.
TEST_F(ObjectLibraryReader, ReadsTextsAttributesAndHistory) {
    EXPECT_EQ(CQODefDBReader::GetText(17), "Heron's \"Gold\" edition");
    EXPECT_EQ(CQODefDBReader::GetText(999), "CQODefDBReader: Text id 999 not found!");
    EXPECT_EQ(CQODefDBReader::GetText(0), "CQODefDBReader: Text id 0 not found!");
    EXPECT_EQ(CQODefDBReader::GetLibraryText(0), "");
    EXPECT_EQ(CQODefDBReader::GetLibraryText(18), "Jumbo tug");
    EXPECT_EQ(CQODefDBReader::ReadAttribute134(1001), "Wing");
    EXPECT_EQ(CQODefDBReader::ReadAttribute134(1003), "");
    EXPECT_EQ(CQODefDBReader::ReadAttribute134(4242), "");
    CQODefArchive history;
    // The decoded history must equal kHistoryBytes exactly.
    ASSERT_TRUE(CQODefDBReader::ReadHistoryBlob(history));
    std::size_t n = 0;
    const std::uint8_t* bytes = history.ReadStream().GetBuffer(n);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + n), kHistoryBytes);
}

// Each case writes its own library and opens it with an empty key. The plain fixture needs no key
// to open.
TEST(ObjectLibraryReaderHistory, HistoryThatDoesNotDecodeOrIsMissingFails) {
    const struct {
        const char* name;
        std::string extraSql;
        std::string history;
    } cases[] = {
        {"bad-escape", "", std::string("\x01\x01\x05")},
        {"null", "UPDATE tHeader SET fData=NULL WHERE fDataId=7", kHistoryText},
        {"missing", "DELETE FROM tHeader WHERE fDataId=7", kHistoryText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The library itself opens in every case. Only ReadHistoryBlob must fail: on a bad escape,
        // a NULL value or a missing row 7.
        ASSERT_TRUE(CQODefDBReader::OpenLibrary(
            MakeLibrary(std::string("history-") + c.name, c.extraSql, c.history), ""));
        std::vector<std::uint8_t> history;
        EXPECT_FALSE(CQODefDBReader::ReadHistoryBlob(history));
        CQODefDBReader::CloseLibrary();
    }
}

// All 7 object rows are copied, and none keeps fData or fTemplateId, even though 1005 has data and
// 20250 a template id in the file. 1002's undecodable head is copied as it is. Both texts are
// copied, and all 6 tAttribInfo rows, duplicate included.
TEST_F(ObjectLibraryReader, MemoryCopyHoldsHeadsWithoutDataAndLocalisedTexts) {
    EXPECT_EQ(MemValue("SELECT COUNT(*) FROM memDB.tObjData WHERE fData IS NULL AND fTemplateId IS NULL"),
              "7");
    EXPECT_EQ(MemValue("SELECT hex(fHead) FROM memDB.tObjData WHERE fObjId='1002'"), "0200");
    EXPECT_EQ(MemValue("SELECT COUNT(*) FROM memDB.tTexts"), "2");
    EXPECT_EQ(MemValue("SELECT COUNT(*) FROM memDB.tAttribInfo"), "6");
    const struct {
        const char* sql;
        const char* value;
    } cases[] = {
        {"SELECT f7 FROM memDB.tAttribData_1 WHERE fObjId='1001'", "Heron's \"Gold\" edition"},
        {"SELECT f7 FROM memDB.tAttribData_1 WHERE fObjId='1002'", "Jumbo tug"},
        {"SELECT f7 FROM memDB.tAttribData_1 WHERE fObjId='1003'", "plain"},
        {"SELECT f7 FROM memDB.tAttribData_1 WHERE fObjId='1004'", ""},  // text 999 does not exist
        {"SELECT f150 FROM memDB.tAttribData_2 WHERE fObjId='1001'", "Jumbo tug"},
        {"SELECT f134 FROM memDB.tAttribData_1 WHERE fObjId='1002'", "##17"},  // not a text attribute
        {"SELECT f7 FROM main.tAttribData_1 WHERE fObjId='1001'", "##17"},     // the file keeps its value
    };
    for (const auto& c : cases) EXPECT_EQ(MemValue(c.sql), c.value) << c.sql;
    // Every attribute table is copied row for row, and memDB gets an index on fFilter named after
    // the table with _i1 appended.
    for (int n = 1; n <= 4; ++n) {
        const std::string table = "tAttribData_" + std::to_string(n);
        EXPECT_EQ(MemValue("SELECT COUNT(*) FROM memDB." + table),
                  MemValue("SELECT COUNT(*) FROM main." + table));
        EXPECT_EQ(MemValue("SELECT sql FROM memDB.sqlite_master WHERE name='" + table + "_i1'"),
                  "CREATE INDEX " + table + "_i1 ON " + table + "(fFilter)");
    }
}

// The filter is called once for each attribute-table row and gets that row's decoded head. 1002's
// head does not decode and 1004's is NULL, so both arrive with objectId 0: 1002 four times (tables
// 1 to 4) and 1004 once (table 1). Refused objects leave every attribute table but keep their head
// row in tObjData.
TEST_F(ObjectLibraryReader, FilterRemovesRefusedObjectsFromAttributeTablesOnly) {
    std::multiset<unsigned> seen;
    // Refuses only 1003 and records every id it is given.
    const CQODefObjectFilter refuseLifter = [&](const CQODefObjectInfo& head) {
        seen.insert(head.objectId);
        return head.objectId != 1003;
    };
    // Open, unlike OpenLibrary, takes no path. It rebuilds memDB from the library that is already
    // open, this time passing rows through the filter.
    ASSERT_TRUE(CQODefDBReader::Open(kLibraryKey, refuseLifter));
    EXPECT_EQ(seen.count(1001), 4u);  // once per attribute table that holds the object
    EXPECT_EQ(seen.count(1003), 2u);
    EXPECT_EQ(seen.count(0), 5u);  // the damaged head of 1002 (four tables) and the NULL head of 1004
    for (int n = 1; n <= 4; ++n) {
        const std::string table = "memDB.tAttribData_" + std::to_string(n);
        EXPECT_EQ(MemValue("SELECT COUNT(*) FROM " + table + " WHERE fObjId='1003'"), "0") << table;
        EXPECT_EQ(MemValue("SELECT COUNT(*) FROM " + table + " WHERE fObjId='1002'"), "1") << table;
    }
    EXPECT_EQ(MemValue("SELECT COUNT(*) FROM memDB.tObjData WHERE fObjId='1003' AND fHead IS NOT NULL"), "1");
    // The text swap still runs for objects the filter accepts.
    EXPECT_EQ(MemValue("SELECT f7 FROM memDB.tAttribData_1 WHERE fObjId='1001'"), "Heron's \"Gold\" edition");

    // Opening again rebuilds memDB from nothing: without a filter every object is back.
    ASSERT_TRUE(CQODefDBReader::Open(kLibraryKey, CQODefObjectFilter()));
    EXPECT_EQ(MemValue("SELECT COUNT(*) FROM memDB.tAttribData_1 WHERE fObjId='1003'"), "1");
}

// The same plain source is encrypted once with each cipher scheme into the same path. Each copy
// must open and read with kLibraryKey, and must refuse both another key and an empty key.
TEST(ObjectLibraryReaderOpen, EncryptedLibrariesOpenWithTheKeyOnly) {
    const std::string plain = MakeLibrary("plain-source.hgr3obj");
    for (EPageCipherScheme scheme : {EPageCipherScheme::Current, EPageCipherScheme::Legacy}) {
        SCOPED_TRACE(scheme == EPageCipherScheme::Current ? "current" : "legacy");
        const std::string path = TestFile("encrypted.hgr3obj");
        ASSERT_TRUE(EncryptDatabaseFile(plain, path, kLibraryKey, scheme));
        ASSERT_TRUE(CQODefDBReader::OpenLibrary(path, kLibraryKey)) << Db().GetErrorText();
        EXPECT_EQ(CQODefDBReader::GetReleaseNumber(), 4711);
        EXPECT_EQ(CQODefDBReader::GetText(18), "Jumbo tug");
        std::vector<std::uint8_t> data;
        ASSERT_TRUE(CQODefDBReader::ReadObjectData(1001, data));
        EXPECT_EQ(data, Bytes({0x00, 0x01, 0x02, 0x00, 0xFF}));
        EXPECT_FALSE(CQODefDBReader::OpenLibrary(path, "another key"));
        EXPECT_FALSE(CQODefDBReader::OpenLibrary(path, ""));
    }
}

// The folder is given both with and without a trailing slash. Both must resolve to the same file
// path inside it.
TEST(ObjectLibraryReaderOpen, FolderOpenFindsTheLibraryByName) {
    const auto folder = std::filesystem::path(TestFile("QOD"));
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(MakeLibrary("for-folder.hgr3obj"), folder / kObjectLibraryFileName,
                               std::filesystem::copy_options::overwrite_existing);
    for (const std::string& name : {folder.string(), folder.string() + "/"}) {
        ASSERT_TRUE(CQODefDBReader::OpenObjectLibrary(name, kLibraryKey)) << name;
        EXPECT_EQ(CQODefDBReader::GetLibraryPath(), (folder / kObjectLibraryFileName).string());
    }
    CQODefDBReader::CloseLibrary();
}

// Each case opens one path or one damaged fixture. It checks that the result, the error code and
// whether the error text is empty all agree, with the text empty only when the error is None.
TEST(ObjectLibraryReaderOpen, FailuresTellWhy) {
    const std::string missing = TestFile("missing.hgr3obj");
    std::filesystem::remove(missing);
    const std::string text = TestFile("text.hgr3obj");
    // 4096 bytes of 'x' give a file that exists but whose header does not match a database header.
    std::ofstream(text) << std::string(4096, 'x');
    const std::string encrypted = TestFile("other-key.hgr3obj");
    ASSERT_TRUE(EncryptDatabaseFile(MakeLibrary("plain-for-key.hgr3obj"), encrypted, kLibraryKey,
                                    EPageCipherScheme::Current));
    const std::string fifo = TestFile("fifo.hgr3obj");
    std::filesystem::remove(fifo);
    // A FIFO also reports NotADatabase. For that, the open must not block waiting on the FIFO's
    // read.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;  // empty: the fixture damaged by the SQL
        const char* damage;
        std::string key;
        EQODefOpenError error;
    } cases[] = {
        {missing, "", kLibraryKey, EQODefOpenError::MissingFile},
        {"", "", kLibraryKey, EQODefOpenError::None},
        {encrypted, "", "another key", EQODefOpenError::WrongKey},
        {encrypted, "", "", EQODefOpenError::WrongKey},
        {text, "", kLibraryKey, EQODefOpenError::NotADatabase},
        {fifo, "", kLibraryKey, EQODefOpenError::NotADatabase},
        {"", "DROP TABLE tAttribInfo", kLibraryKey, EQODefOpenError::MissingTables},
        {"", "DROP TABLE tTexts", kLibraryKey, EQODefOpenError::MissingTables},
        {"", "DROP TABLE tObjData", kLibraryKey, EQODefOpenError::MissingTables},
        {"", "DROP TABLE tAttribData_1", kLibraryKey, EQODefOpenError::MissingTables},
        {"", "DROP TABLE tAttribData_4", kLibraryKey, EQODefOpenError::MissingTables},
        {"", "ALTER TABLE tAttribData_2 DROP COLUMN fFilter", kLibraryKey, EQODefOpenError::MissingTables},
        {"", "ALTER TABLE tTexts DROP COLUMN fText_en", kLibraryKey, EQODefOpenError::MissingTables},
        // A view could make any read run an endless query; a virtual table runs its module, a generated
        // column its expression on every read.
        {"",
         "CREATE VIEW vLoop AS WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM r) SELECT i FROM r",
         kLibraryKey, EQODefOpenError::RefusedContent},
        {"", "CREATE VIRTUAL TABLE vText USING fts5(a)", kLibraryKey, EQODefOpenError::RefusedContent},
        {"", "CREATE VIRTUAL TABLE vSeries USING rtree(id, x0, x1)", kLibraryKey,
         EQODefOpenError::RefusedContent},
        {"",
         "ALTER TABLE tAttribData_3 ADD COLUMN fSlow INTEGER GENERATED ALWAYS AS "
         "(length(printf('%.*c', 500000000, 'x'))) VIRTUAL",
         kLibraryKey, EQODefOpenError::RefusedContent},
        {"", "CREATE TABLE tOther(a, b AS (a * 2) STORED)", kLibraryKey, EQODefOpenError::RefusedContent},
        {"", "ALTER TABLE tAttribData_1 ADD COLUMN \"f1; DROP\" TEXT", kLibraryKey,
         EQODefOpenError::RefusedContent},
    };
    for (const auto& c : cases) {
        // Every damaged case rewrites the same file, so one case's damage never carries into the
        // next.
        const std::string path = c.path.empty() ? MakeLibrary("damaged.hgr3obj", c.damage) : c.path;
        SCOPED_TRACE(path + " " + c.damage);
        EXPECT_EQ(CQODefDBReader::OpenLibrary(path, c.key), c.error == EQODefOpenError::None);
        EXPECT_EQ(CQODefDBReader::GetOpenError(), c.error);
        EXPECT_EQ(CQODefDBReader::GetOpenErrorText().empty(), c.error == EQODefOpenError::None)
            << CQODefDBReader::GetOpenErrorText();
    }
    // Opening a missing path must not leave an empty database file behind, as a plain sqlite3_open
    // would by default.
    EXPECT_FALSE(std::filesystem::exists(missing));
    CQODefDBReader::CloseLibrary();
}

// Columns the program does not read are carried along by the copies whatever SQL word names them; what the
// copies cannot take is refused with the table it is in, never with SQLite's syntax error.
TEST(ObjectLibraryReaderOpen, ColumnsNamedLikeSqlWordsAreCopied) {
    // Unread columns with quoted SQL-word names are added to four tables, and tAttribInfo is
    // rebuilt with a "where" column in front. The open must still succeed and the copies must
    // carry these columns.
    ASSERT_TRUE(CQODefDBReader::OpenLibrary(
        MakeLibrary(
            "sql-words.hgr3obj",
            "ALTER TABLE tAttribData_1 ADD COLUMN \"select\" TEXT;"
            "UPDATE tAttribData_1 SET \"select\"='chosen' WHERE fObjId='1001';"
            "ALTER TABLE tAttribData_3 ADD COLUMN \"from\" REAL;"
            "ALTER TABLE tObjData ADD COLUMN \"order\" TEXT;"
            "ALTER TABLE tTexts ADD COLUMN \"group\" TEXT;"
            "ALTER TABLE tAttribInfo RENAME TO tOldInfo;"
            "CREATE TABLE tAttribInfo(\"where\" INTEGER PRIMARY KEY, fAttrId INTEGER, fValueType INTEGER);"
            "INSERT INTO tAttribInfo(fAttrId, fValueType) SELECT fAttrId, fValueType FROM tOldInfo;"),
        kLibraryKey))
        << CQODefDBReader::GetOpenErrorText();
    EXPECT_EQ(Db().QueryText("", "SELECT \"select\" FROM memDB.tAttribData_1 WHERE fObjId='1001'"), "chosen");
    EXPECT_EQ(Db().QueryText("", "SELECT f7 FROM memDB.tAttribData_1 WHERE fObjId='1001'"),
              "Heron's \"Gold\" edition");
    // "where" is an INTEGER PRIMARY KEY, so the insert filled it with rowids. A count of 6 shows
    // the copy kept its value in all six rows.
    EXPECT_EQ(Db().QueryText("", "SELECT COUNT(\"where\") FROM memDB.tAttribInfo"), "6");
    // A search over terms 3 and 7 for "gold" must still find 1001 through the localised f7 text
    // once the tables carry the extra columns.
    SQODefListQuery query;
    query.termAttrIds = {3, 7};
    query.likeText = "gold";
    SQODefListCursor cursor;
    SQODefListRow row;
    ASSERT_TRUE(CQODefDBReader::QueryObjectList(cursor, query, row));
    EXPECT_EQ(row.info.objectId, 1001u);

    // A name containing a space, a name starting with a digit, and a type containing a semicolon
    // cannot be carried. Each must give RefusedContent and a message that names the table.
    for (const char* damage : {"ALTER TABLE tAttribData_1 ADD COLUMN \"select x\" TEXT",
                               "ALTER TABLE tObjData ADD COLUMN \"1st\" TEXT",
                               "ALTER TABLE tTexts ADD COLUMN fNote \"TEXT; DROP\""}) {
        SCOPED_TRACE(damage);
        EXPECT_FALSE(
            CQODefDBReader::OpenLibrary(MakeLibrary("sql-words-refused.hgr3obj", damage), kLibraryKey));
        EXPECT_EQ(CQODefDBReader::GetOpenError(), EQODefOpenError::RefusedContent);
        const std::string& text = CQODefDBReader::GetOpenErrorText();
        EXPECT_NE(text.find("unusable column name or type in t"), std::string::npos) << text;
    }
    CQODefDBReader::CloseLibrary();
}

// A damaged library is told as damaged wherever the file shows it: a plain header, or a first page that
// the key opens. Another key is named only where the damage cannot be told from it, and then beside it.
TEST(ObjectLibraryReaderOpen, DamageIsNotToldAsAnotherKey) {
    const std::string plain = MakeLibrary("damage-source.hgr3obj");
    const std::string current = TestFile("damage-current.hgr3obj");
    const std::string legacy = TestFile("damage-legacy.hgr3obj");
    ASSERT_TRUE(EncryptDatabaseFile(plain, current, kLibraryKey, EPageCipherScheme::Current));
    ASSERT_TRUE(EncryptDatabaseFile(plain, legacy, kLibraryKey, EPageCipherScheme::Legacy));
    // The damage offsets are derived from the plain file's size. For a 16384-byte file, the first
    // four cases keep 8192 bytes and overwrite the 8092 bytes from byte 100 on.
    const auto size = static_cast<std::size_t>(std::filesystem::file_size(plain));
    constexpr char kDamaged[] = "is damaged";
    constexpr char kEither[] = "is encrypted with another key, or is damaged";
    const struct {
        const char* what;
        std::string source;
        std::string key;
        std::size_t keep;   // bytes left of the file
        std::size_t at;     // first byte overwritten
        std::size_t count;  // bytes overwritten
        EQODefOpenError error;
        const char* reason;
    } cases[] = {
        // The schema on page 1, behind the 100-byte header, is what every open reads first.
        {"plain, cut short, overwritten in its middle", plain, kLibraryKey, size / 2, 100, size / 2 - 100,
         EQODefOpenError::ReadFailed, kDamaged},
        {"plain, opened without a key", plain, "", size / 2, 100, size / 2 - 100, EQODefOpenError::ReadFailed,
         kDamaged},
        {"current scheme, the key's, cut short, overwritten in its middle", current, kLibraryKey, size / 2,
         100, size / 2 - 100, EQODefOpenError::ReadFailed, kDamaged},
        {"legacy scheme, the key's, cut short, overwritten in its middle", legacy, kLibraryKey, size / 2, 100,
         size / 2 - 100, EQODefOpenError::ReadFailed, kDamaged},
        // The first bytes hold what tells the key: damaged there, the file reads as one of another key.
        {"current scheme, the key's, damaged in its first bytes", current, kLibraryKey, size, 0, 16,
         EQODefOpenError::WrongKey, kEither},
        {"current scheme, another key", current, "another key", size, 0, 0, EQODefOpenError::WrongKey,
         kEither},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = TestFile("damaged-copy.hgr3obj");
        std::filesystem::copy_file(c.source, path, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(path, c.keep);
        {
            std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(static_cast<std::streamoff>(c.at));
            const std::string noise(c.count, '\x5A');
            file.write(noise.data(), static_cast<std::streamsize>(noise.size()));
            ASSERT_TRUE(file.good());
        }
        EXPECT_FALSE(CQODefDBReader::OpenLibrary(path, c.key));
        EXPECT_EQ(CQODefDBReader::GetOpenError(), c.error);
        // The full message is compared, so both the quoted path and the reason must match word for
        // word.
        EXPECT_EQ(CQODefDBReader::GetOpenErrorText(),
                  "The object library \"" + path + "\" " + c.reason + ".");
    }
    CQODefDBReader::CloseLibrary();
}

// Unknown ids of the GUID range have no text; they must not find a row whose id is empty.
TEST(ObjectLibraryReaderOpen, IdsWithoutTextFindNothing) {
    // Rows with an empty fObjId are added. An id that ObjectIdToText turns into "" must still find
    // none of them.
    ASSERT_TRUE(CQODefDBReader::OpenLibrary(
        MakeLibrary("empty-id.hgr3obj",
                    "INSERT INTO tObjData VALUES ('', 'Nameless', x'0200', x'0102', '');"
                    "INSERT INTO tAttribData_1 VALUES ('', 0, 'Nameless', '', '1', 'Secret');"),
        kLibraryKey));
    const unsigned unknownGuidId = 1000123;
    // Guards the test's premise: if this GUID id had a text, the reads below would test nothing.
    ASSERT_EQ(ObjectIdToText(unknownGuidId), "");
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(CQODefDBReader::ReadObjectHead(unknownGuidId, bytes));
    EXPECT_FALSE(CQODefDBReader::ReadObjectData(unknownGuidId, bytes));
    CQODefObjectInfo info;
    EXPECT_FALSE(CQODefDBReader::ReadObjectInfo(unknownGuidId, info));
    EXPECT_EQ(CQODefDBReader::ReadAttribute134(unknownGuidId), "");
    CQODefDBReader::CloseLibrary();
}

// ------------------------------------------------------------------------------------------------- lists

struct SListRow {
    unsigned objectId = 0;
    std::string designation;
    std::vector<std::string> values;
};

// Drains the cursor and collects the id, designation and column values of each row. Each value's
// attrId must match the query column at the same position, so values come in column order. failed
// is set when the cursor never started, or when it gave no rows and the last SQLite result was an
// error.
std::vector<SListRow> RunList(const SQODefListQuery& query, bool* failed = nullptr) {
    SQODefListCursor cursor;
    SQODefListRow row;
    std::vector<SListRow> rows;
    while (CQODefDBReader::QueryObjectList(cursor, query, row)) {
        SListRow r{row.info.objectId, row.info.designation, {}};
        for (std::size_t i = 0; i < row.values.size(); ++i) {
            EXPECT_EQ(row.values[i].attrId, query.columns[i].attrId);
            r.values.push_back(row.values[i].value);
        }
        rows.push_back(r);
    }
    // Checks that once QueryObjectList has returned false, another call on the same cursor returns
    // false again.
    EXPECT_FALSE(CQODefDBReader::QueryObjectList(cursor, query, row));  // a finished cursor stays finished
    if (failed) *failed = !cursor.started || (rows.empty() && Db().GetLastResult() != SQLITE_OK);
    return rows;
}

// Uses at(), so a row with fewer values than the index makes the test throw instead of reading
// past the end.
std::vector<std::string> Column(const std::vector<SListRow>& rows, std::size_t index) {
    std::vector<std::string> out;
    for (const SListRow& row : rows) out.push_back(row.values.at(index));
    return out;
}

// Pins the exact statement text. A kind of 0 wraps the column in CAST AS REAL, a sort of -1 gives
// DESC, and fFilter=0 is always added. Attribute 12 selects tAttribData_1, joined to
// memDB.tObjData for the head.
TEST_F(ObjectLibraryReader, ListStatementAsTheProgramBuildsIt) {
    SQODefListQuery query;
    // The fields are: attribute id, kind (0 numeric, 1 text), condition kind, sort (-1 descending,
    // 1 ascending, 0 none), and condition.
    query.columns.push_back({12, 0, 0, -1, "> 5"});
    SQODefListCursor cursor;
    SQODefListRow row;
    ASSERT_TRUE(CQODefDBReader::QueryObjectList(cursor, query, row));
    EXPECT_STREQ(
        sqlite3_sql(cursor.statement.get()),
        "Select b.fHead ,f12 FROM memDB.tAttribData_1 a   INNER JOIN memDB.tObjData b      ON a.fObjId = "
        "b.fObjId  where ( CAST(f12 AS REAL)  > 5) AND  fFilter=0  ORDER BY  CAST(f12 AS REAL)  DESC");
}

// Rows reuse one head record: a NULL head, a head that does not decode, and a head whose id chunk fails
// after a good row must all come out without the previous row's fields.
TEST_F(ObjectLibraryReader, ListRowsNeverKeepThePreviousRowsHead) {
    // Closes the shared library to open a variant of it. TearDown then closes this one instead.
    CQODefDBReader::CloseLibrary();
    // 1004: a head record header followed by an id chunk with the wrong tag.
    ASSERT_TRUE(CQODefDBReader::OpenLibrary(
        MakeLibrary("stale-heads.hgr3obj", "UPDATE tObjData SET fHead=x'AB430A0000' WHERE fObjId='1004';"),
        ""));
    SQODefListQuery query;
    // Sorted by f3 text: Heron 100% (1001), Heron 1004 (1004, whose head now fails in its id
    // chunk), Kite_200 (1002, undecodable), O'Brien Lifter, then Tern 19999. 1005 is filtered out,
    // which gives the ids 1001, 0, 0, 1003 and 19999.
    query.columns.push_back({3, 1, 0, 1, ""});
    const std::vector<SListRow> rows = RunList(query);
    std::vector<unsigned> ids;
    std::vector<std::string> names;
    for (const SListRow& r : rows) {
        ids.push_back(r.objectId);
        names.push_back(r.designation);
    }
    EXPECT_EQ(ids, (std::vector<unsigned>{1001, 0, 0, 1003, 19999}));
    EXPECT_EQ(names, (std::vector<std::string>{"Heron 100%", "", "", "O'Brien Lifter", "Tern 19999"}));
}

// Values of f12 without 1005 are 10, 9, 100, 2.5 and 6. For example, the "> 5" case keeps 10, 9,
// 100 and 6 and sorts them numerically descending to 100, 10, 9, 6. The template BETWEEN 5 AND 50
// keeps 10, 9 and 6 ascending; 50 would also match, but it belongs to the filtered object 1005.
TEST_F(ObjectLibraryReader, ListsSortAndFilterNumericAndTextColumns) {
    const struct {
        const char* name;
        std::vector<SQODefListColumn> columns;
        std::vector<std::string> firstColumn;
    } cases[] = {
        // Numeric order: "100" after "10" and "9" although it sorts before them as text.
        {"numeric descending above 5", {{12, 0, 0, -1, "> 5"}}, {"100", "10", "9", "6"}},
        {"numeric ascending", {{12, 0, 0, 1, ""}}, {"2.5", "6", "9", "10", "100"}},
        {"text ascending", {{12, 1, 0, 1, ""}}, {"10", "100", "2.5", "6", "9"}},
        {"template",
         {{12, 0, SQODefListColumn::kConditionTemplate, 1, "{0} BETWEEN 5 AND 50"}},
         {"6", "9", "10"}},
        {"template twice",
         {{12, 0, SQODefListColumn::kConditionTemplate, -1, "({0} < 7 OR {0} >= 100)"}},
         {"100", "6", "2.5"}},
        {"quoted text is bound", {{3, 1, 0, 0, "= 'O''Brien Lifter'"}}, {"O'Brien Lifter"}},
        {"two columns",
         {{3, 1, 0, 1, "LIKE 'Heron%'"}, {12, 0, 0, 0, "IS NOT NULL"}},
         {"Heron 100%", "Heron 1004"}},
        // An OR inside a condition stays inside it: the filter (1005 carries fFilter 1) and the other
        // columns' conditions still hold.
        {"or inside a condition", {{3, 1, 0, 1, "LIKE 'Hidden%' OR 0"}}, {}},
        {"or inside a template",
         {{12, 1, SQODefListColumn::kConditionTemplate, 1, "{0} = '50' OR {0} = '6'"}},
         {"6"}},
        {"or before another column",
         {{3, 1, 0, 1, "= 'Kite_200' OR 1"}, {12, 0, 0, 0, "> 20"}},
         {"O'Brien Lifter"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SQODefListQuery query;
        query.columns = c.columns;
        // Only the first column's values are compared. Row order therefore comes from the sort
        // fields, or from the table's order where no column sorts.
        EXPECT_EQ(Column(RunList(query), 0), c.firstColumn);
    }
}

// Sorted by f3 with the localised f7 alongside. 1004's NULL head and 1002's undecodable head sort
// right after a good head, so any field the reused head record kept from 1001 would show in them.
TEST_F(ObjectLibraryReader, ListRowsCarryDecodedHeadsAndSurviveBadOnes) {
    SQODefListQuery query;
    query.columns.push_back({3, 1, 0, 1, ""});
    query.columns.push_back({7, 1, 0, 0, ""});
    const std::vector<SListRow> rows = RunList(query);
    ASSERT_EQ(rows.size(), 5u);  // 1005 carries fFilter 1
    EXPECT_EQ(rows[0].values, (std::vector<std::string>{"Heron 100%", "Heron's \"Gold\" edition"}));
    EXPECT_EQ(rows[0].objectId, 1001u);
    EXPECT_EQ(rows[0].designation, "Heron 100%");
    // A NULL head and a damaged one come after a good one: nothing of it stays behind.
    EXPECT_EQ(rows[1].values[0], "Heron 1004");
    EXPECT_EQ(rows[1].objectId, 0u);
    EXPECT_EQ(rows[1].designation, "");
    EXPECT_EQ(rows[2].values[0], "Kite_200");
    EXPECT_EQ(rows[2].objectId, 0u);
    EXPECT_EQ(rows[4].values[0], "Tern 19999");
    EXPECT_EQ(rows[4].objectId, 19999u);
}

// SQL that stores the bytes as the head of the object.
std::string HeadUpdate(const std::string& id, const std::vector<std::uint8_t>& bytes) {
    std::string hex;
    for (std::uint8_t byte : bytes) {
        static const char kDigits[] = "0123456789ABCDEF";
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return "UPDATE tObjData SET fHead=x'" + hex + "' WHERE fObjId='" + id + "';";
}

// Lists pass over a head's history, which none of them shows: every other field is the full read's. The
// full read and a library filter still get the history.
TEST(ObjectLibraryReaderHeads, ListRowsHoldTheHeadWithoutItsHistory) {
    // The head carries text fields, flags and two history entries with notes. The list row must
    // match the full read in everything except the history.
    CQODefObjectInfo head;
    head.objectId = 1001;
    head.designation = "Heron 100%";
    head.text1 = "Heron 100 freighter";
    head.propertyFlags = 1;
    head.byte1 = 3;
    head.valueF = 2;
    head.textPairs = {{"origin", "maker's manual"}};
    for (std::uint32_t number : {1u, 2u}) {
        SQODefHistoryEntry& entry = head.history.emplace_back();
        entry.number = number;
        entry.text = "release " + std::to_string(number);
        entry.notes.push_back(CQODefHistoryNote{1, 0, 0, "source", "Wingspan", "60.30 m"});
    }
    CQODefArchive written;
    ASSERT_TRUE(head.Write(written));
    ASSERT_TRUE(CQODefDBReader::OpenLibrary(
        MakeLibrary("history-heads.hgr3obj", HeadUpdate("1001", ArchiveBytes(written))), kLibraryKey));
    std::size_t filtered = 0;
    // The open's filter must receive the full head, history included, even though list rows drop
    // it.
    ASSERT_TRUE(CQODefDBReader::Open(kLibraryKey, [&](const CQODefObjectInfo& judged) {
        if (judged.objectId == 1001) filtered = judged.history.size();
        return true;
    }));
    EXPECT_EQ(filtered, 2u);

    CQODefObjectInfo full;
    ASSERT_TRUE(CQODefDBReader::ReadObjectInfo(1001, full));
    ASSERT_EQ(full.history.size(), 2u);
    EXPECT_EQ(full.history[1].notes.at(0).text3, "60.30 m");
    // The expected bytes are the full read written back without its history, which is exactly the
    // form a list row must hold.
    full.history.clear();
    CQODefArchive expected;
    ASSERT_TRUE(full.Write(expected));

    SQODefListQuery query;
    query.columns.push_back({3, 1, 0, 1, ""});
    SQODefListCursor cursor;
    SQODefListRow row;
    bool listed = false;
    while (CQODefDBReader::QueryObjectList(cursor, query, row)) {
        // Only 1001's row carries the written head. The other rows are skipped.
        if (row.info.objectId != 1001) continue;
        listed = true;
        EXPECT_TRUE(row.info.history.empty());
        CQODefArchive stored;
        ASSERT_TRUE(row.info.Write(stored));
        EXPECT_EQ(ArchiveBytes(stored), ArchiveBytes(expected));
    }
    EXPECT_TRUE(listed);
    CQODefDBReader::CloseLibrary();
}

// A list of the objects of some kinds holds the rows of the whole list whose heads have one of the
// kinds' flags as the full read gives them, in the whole list's order: a NULL head, one that does not
// decode and one cut short inside its flags have none; one cut short after them keeps them.
TEST(ObjectLibraryReaderHeads, ListsOfSomeKindsTakeTheFlagsAsTheFullReadDoes) {
    constexpr std::uint64_t kAirplane = CQODefObjectInfo::kFlagAirplane;
    constexpr std::uint64_t kHelicopter = CQODefObjectInfo::kFlagHelicopter;
    // Each head carries a history note after its flags. Flags and history therefore both sit in
    // the bytes that get cut below.
    const auto headBytes = [](unsigned id, std::uint64_t flags) {
        CQODefObjectInfo head;
        head.objectId = id;
        head.designation = "Kind " + std::to_string(flags);
        head.propertyFlags = flags;
        head.history.emplace_back().notes.push_back(CQODefHistoryNote{1, 0, 0, "source", "Wingspan", "1"});
        CQODefArchive archive;
        EXPECT_TRUE(head.Write(archive));
        return ArchiveBytes(archive);
    };
    // Where the flags end in a head's bytes.
    std::vector<std::uint8_t> cut = headBytes(19999, kHelicopter);
    // ReadUpToPropertyFlags stops right after the flags. Subtracting the unread remainder from the
    // size gives the offset where the flags end.
    CQODefArchive probe(cut.data(), cut.size());
    CQODefObjectInfo probed;
    ASSERT_TRUE(probed.ReadUpToPropertyFlags(probe));
    const std::size_t flagsEnd = cut.size() - probe.Remaining();
    std::vector<std::uint8_t> cutInFlags = headBytes(1005, kHelicopter);
    // Ends three bytes before that offset, so 1005's flags are incomplete. The 19999 copy ends
    // three bytes after it, so its flags are whole.
    cutInFlags.resize(flagsEnd - 3);
    cut.resize(flagsEnd + 3);
    // 1001 a helicopter, 1002 a head that does not decode, 1003 an airplane, 1004 a NULL head, 1005 a
    // helicopter cut short inside its flags, 19999 one cut short after them (in the text that follows).
    // The attribute table lists 1001 last, the heads' table first.
    const std::string sql = HeadUpdate("1001", headBytes(1001, kHelicopter)) +
                            HeadUpdate("1003", headBytes(1003, kAirplane)) + HeadUpdate("1005", cutInFlags) +
                            HeadUpdate("19999", cut) +
                            "INSERT INTO tAttribData_2 VALUES ('19999', 0, 'v'), ('1005', 0, 'w'), "
                            "('1004', 0, 'z');"
                            "DELETE FROM tAttribData_2 WHERE fObjId='1001';"
                            "INSERT INTO tAttribData_2 VALUES ('1001', 0, '##18');";
    // Table 2 ends up holding 1002 'x', 1003 'y', 19999 'v', 1005 'w', 1004 'z', and 1001 '##18',
    // which the copy localises to "Jumbo tug".
    ASSERT_TRUE(CQODefDBReader::OpenLibrary(MakeLibrary("kind-heads.hgr3obj", sql), kLibraryKey));
    SQODefListQuery query;
    query.columns.push_back({150, 1, 0, 0, ""});
    // The whole list, each row's flags as its head reads in full.
    std::vector<std::pair<std::string, std::uint64_t>> whole;
    SQODefListCursor cursor;
    SQODefListRow row;
    while (CQODefDBReader::QueryObjectList(cursor, query, row)) {
        std::vector<std::uint8_t> stored;
        CQODefObjectInfo full;
        const unsigned id = row.info.objectId;  // 0 where the head has none, which then has no flags
        // A row whose head gives id 0 has no head to read, so its flags stay 0. For the others,
        // the flags come from the full Read of the stored head. Read's result is ignored, which
        // keeps whatever flags it got before stopping.
        if (id != 0 && CQODefDBReader::ReadObjectHead(id, stored)) {
            CQODefArchive archive(stored.data(), stored.size());
            full.Read(archive);
        }
        whole.emplace_back(row.values[0].value, full.propertyFlags);
    }
    ASSERT_EQ(whole.size(), 6u);
    const struct {
        std::uint64_t flags;
        std::vector<std::string> values;
    } cases[] = {
        {kHelicopter, {"v", "Jumbo tug"}},
        {kAirplane, {"y"}},
        {kAirplane | kHelicopter, {"y", "v", "Jumbo tug"}},
        {CQODefObjectInfo::kFlagSideView, {}},
    };
    // The expected list is derived from the whole list's flags, and also checked against the fixed
    // values. The list built with anyHeadFlags must then give the same values in the same order.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        query.anyHeadFlags = c.flags;
        std::vector<std::string> expected;
        for (const auto& [value, flags] : whole)
            if (flags & c.flags) expected.push_back(value);
        EXPECT_EQ(expected, c.values);
        EXPECT_EQ(Column(RunList(query), 0), c.values);
    }
    CQODefDBReader::CloseLibrary();
}

// Each search text must match as a literal substring, or as an exact value, in f3 or in f7's
// localised text. The LIKE wildcards %, _ and \, and the quotes, match only themselves.
TEST_F(ObjectLibraryReader, SearchTextsMatchLiterally) {
    const struct {
        std::string like;
        std::string equals;
        std::vector<std::string> names;
    } cases[] = {
        {"'", "", {"Heron 100%", "O'Brien Lifter"}},  // 1001 through its localised text in column 7
        {"%", "", {"Heron 100%"}},
        {"_", "", {"Kite_200"}},
        {"\\", "", {}},
        {"heron", "", {"Heron 100%", "Heron 1004"}},  // case-blind as LIKE is; 1005 is filtered out
        {"0%", "", {"Heron 100%"}},
        {"O'Brien' OR '1'='1", "", {}},
        {"", "Kite_200", {"Kite_200"}},
        {"", "Kite%", {}},
        {"", "O'Brien Lifter", {"O'Brien Lifter"}},
        {"gold", "", {"Heron 100%"}},  // the localised text in term column 7
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("like [" + c.like + "] equals [" + c.equals + "]");
        SQODefListQuery query;
        query.termAttrIds = {3, 7};
        query.likeText = c.like;
        query.equalsText = c.equals;
        query.columns.push_back({3, 1, 0, 1, ""});
        EXPECT_EQ(Column(RunList(query), 0), c.names);
        // The same search without columns takes its table from the first term.
        query.columns.clear();
        EXPECT_EQ(RunList(query).size(), c.names.size());
    }
}

// Each query must fail on its first call, leave the cursor started and hold no statement. None may
// change memDB; the count of 7 rows afterwards shows the DROP text never ran.
TEST_F(ObjectLibraryReader, ListQueriesThatCannotRunFail) {
    const struct {
        const char* name;
        std::vector<std::int32_t> terms;
        std::vector<SQODefListColumn> columns;
    } cases[] = {
        {"no column, no term", {}, {}},
        {"statement after the condition", {}, {{12, 0, 0, 0, "> 5; DROP TABLE memDB.tObjData"}}},
        {"comment", {}, {{12, 0, 0, 0, "> 5 --"}}},
        {"sub-query", {}, {{12, 0, 0, 0, "> (SELECT 1)"}}},
        {"other column", {}, {{12, 0, 0, 0, "> f13"}}},
        {"function", {}, {{12, 0, 0, 0, "> abs(1)"}}},
        {"open text", {}, {{3, 1, 0, 0, "= 'open"}}},
        {"placeholder outside a template", {}, {{12, 0, 0, 0, "{0} > 5"}}},
        {"bad placeholder", {}, {{12, 0, SQODefListColumn::kConditionTemplate, 0, "{1} > 5"}}},
        {"unknown column", {}, {{99, 0, 0, 0, ""}}},
        {"columns of two tables", {}, {{12, 0, 0, 0, ""}, {150, 1, 0, 0, ""}}},
        {"term past the last table", {420}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SQODefListQuery query;
        query.termAttrIds = c.terms;
        query.likeText = "e";
        query.columns = c.columns;
        SQODefListCursor cursor;
        SQODefListRow row;
        EXPECT_FALSE(CQODefDBReader::QueryObjectList(cursor, query, row));
        EXPECT_TRUE(cursor.started);
        EXPECT_FALSE(cursor.statement);
    }
    EXPECT_EQ(MemValue("SELECT COUNT(*) FROM memDB.tObjData"), "7");
}

// A condition whose brackets close more than it opens would end the brackets it is put in and join the
// filter (1005 carries fFilter 1, f12 = 50) and the search term with its own OR: filtered objects came
// back and a search for what no object holds found every object.
TEST_F(ObjectLibraryReader, ConditionsStayInsideTheirBrackets) {
    // 1005 has f12 = 50 and fFilter 1. A condition that is refused gives no rows, which also
    // passes. What must never happen is 1005 appearing in a list, or any row appearing under the
    // "zzzz" search.
    const struct {
        std::int32_t kind;
        const char* condition;
    } cases[] = {
        {0, "IS NULL) OR (1"},
        {0, "> 0) OR (1"},
        {0, "> 0) OR (1 = 1"},
        {0, "> 0)) OR ((1"},
        {0, "BETWEEN 0 AND 100) OR (1"},
        {0, "IN (50) OR (1"},
        {0, "> 0) OR 1 OR (1"},
        {0, "> (0"},
        {0, "> 0)"},
        {SQODefListColumn::kConditionTemplate, "{0} > 0) OR ({0} > 0"},
        {SQODefListColumn::kConditionTemplate, "({0} > 0)) OR (({0} > 0)"},
        {SQODefListColumn::kConditionTemplate, ")(({0} > 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.condition);
        SQODefListQuery query;
        query.columns.push_back({12, 0, c.kind, 1, c.condition});
        for (const SListRow& row : RunList(query)) EXPECT_NE(row.objectId, 1005u);
        query.termAttrIds = {3, 7};
        query.likeText = "zzzz";
        EXPECT_TRUE(RunList(query).empty());
    }
}

TEST(ObjectLibraryReaderTerms, WhereTermBindsItsTexts) {
    const struct {
        std::vector<std::int32_t> terms;
        std::string like;
        std::string equals;
        std::string joiner;
        std::string sql;
        CKrSQLiteParams params;
    } cases[] = {
        {{3, 7},
         "abc",
         "",
         "AND",
         " AND  (f3 LIKE ? ESCAPE '\\' OR f7 LIKE ? ESCAPE '\\')",
         {"%abc%", "%abc%"}},
        {{3}, "a%b_c\\", "x", "AND", " AND  (f3 LIKE ? ESCAPE '\\')", {"%a\\%b\\_c\\\\%"}},
        {{3, 7}, "", "it's", "", " (f3 = ? OR f7 = ?)", {"it's", "it's"}},
        {{3}, "", "", "AND", "", {}},
    };
    for (const auto& c : cases) {
        SQODefListQuery query;
        query.termAttrIds = c.terms;
        query.likeText = c.like;
        query.equalsText = c.equals;
        CKrSQLiteParams params;
        // The joiner goes in front of the bracketed term. With an empty joiner, the term still
        // starts with a space.
        EXPECT_EQ(CQODefDBReader::BuildWhereTerm(query, c.joiner, params), c.sql);
        EXPECT_EQ(params, c.params);
    }
}

}  // namespace
