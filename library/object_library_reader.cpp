#include "library/object_library_reader.h"

#include "archive/archive.h"
#include "archive/object_guid.h"
#include "library/object_caches.h"
#include "library/page_cipher.h"
#include "objmodel/data_base.h"
#include "objmodel/main_thread.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <set>
#include <string_view>

namespace {

struct SReaderState {
    std::string path;
    std::string language = "en";  // a column-name suffix: only ever this constant
    int release = 0;
    int secondNumber = 0;
    bool hasDDDDrawings = false;
    EQODefOpenError openError = EQODefOpenError::None;
    std::string openErrorText;
};

SReaderState& State() {
    AssertMainThread();
    static SReaderState state;
    return state;
}

CKrSQLite& Db() { return GlobalSQLite(); }

bool Fail(EQODefOpenError error, const std::string& text) {
    State().openError = error;
    State().openErrorText = "The object library \"" + State().path + "\" " + text + ".";
    return false;
}

// Why neither open (with the key, without it) worked: the file itself tells. Looked at without
// blocking, as the VFS opens it. A damaged library must not send the user after a key: where the header
// shows that the file is plain, or that the key opens it, what failed is the rest of the file; only
// where neither shows does the reason name the key, and then also the damage it cannot be told from.
bool FailOpen(const std::string& path, const std::string& key) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        return Fail(EQODefOpenError::MissingFile, "does not exist");
    }
    if (!S_ISREG(info.st_mode)) return Fail(EQODefOpenError::NotADatabase, "is not a regular file");
    std::uint8_t head[32] = {};
    ssize_t got = -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
        got = ::pread(fd, head, sizeof head, 0);
        ::close(fd);
    }
    if (got < 0)
        return Fail(EQODefOpenError::MissingFile, std::string("cannot be read: ") + std::strerror(errno));
    const bool whole = static_cast<std::size_t>(got) == sizeof head;
    EPageCipherScheme scheme{};
    std::size_t pageSize = 0;
    const bool plain = whole && IsPlainPage1(head, sizeof head);
    const bool keyOpensPage1 = whole && !key.empty() &&
                               ProbePageCipher(DerivePageCipherKey(key), head, sizeof head, scheme, pageSize);
    if (plain || keyOpensPage1) return Fail(EQODefOpenError::ReadFailed, "is damaged");
    // The current scheme keeps page 1's header values in the clear: the file is an encrypted database
    // whose first page the key does not open, or whose first page is damaged.
    if (whole && IsCurrentSchemePage1(head, sizeof head)) {
        return Fail(EQODefOpenError::WrongKey, "is encrypted with another key, or is damaged");
    }
    return Fail(
        EQODefOpenError::NotADatabase,
        "is not an object library database (or is one that is damaged or encrypted with another key)");
}

bool FailRead(const std::string& what) {
    return Fail(EQODefOpenError::ReadFailed, "cannot be read (" + what + "): " + Db().GetErrorText());
}

bool ReadBlobColumn(sqlite3_stmt* statement, int column, std::vector<std::uint8_t>& out) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) return false;
    // Blobs hold zero bytes: read them with the blob API and their byte count, never as text.
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
    const int length = sqlite3_column_bytes(statement, column);
    try {
        out.assign(bytes, bytes + (bytes ? length : 0));
    } catch (const std::bad_alloc&) {
        return false;  // library data never crashes the program, not even by its size
    }
    return true;
}

enum class EHeadHistory { kBuilt, kPassedOver };

// Decodes a head record column; a NULL or damaged head leaves the record's defaults. The read's own
// result is not what decides: lists and filters go on with the fields that were there.
bool ReadHeadColumn(sqlite3_stmt* statement, int column, CQODefObjectInfo& info, EHeadHistory history) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) return false;
    const void* head = sqlite3_column_blob(statement, column);
    // Lists decode a head per row: one archive per thread keeps its buffer from row to row.
    thread_local CQODefArchive archive;
    try {
        archive.ReadStream().SetBuffer(
            head, head ? static_cast<std::size_t>(sqlite3_column_bytes(statement, column)) : 0);
        return history == EHeadHistory::kBuilt ? info.Read(archive) : info.ReadWithoutHistory(archive);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// ObjectHeadFlags(head): the property flags of a head record, 0 for a NULL head or one that does not
// decode, as a list row's head gives them. Lists select objects by their kind with it: the kind is kept
// only in the head, and a statement that returned every object would have each head decoded in full just
// to pass most of them over. Deterministic, and refused to the library's own schema.
void HeadFlagsFunction(sqlite3_context* context, int, sqlite3_value** values) {
    std::uint64_t flags = 0;
    if (sqlite3_value_type(values[0]) != SQLITE_NULL) {
        const void* head = sqlite3_value_blob(values[0]);
        thread_local CQODefArchive archive;
        thread_local CQODefObjectInfo info;
        try {
            archive.ReadStream().SetBuffer(
                head, head ? static_cast<std::size_t>(sqlite3_value_bytes(values[0])) : 0);
            if (info.ReadUpToPropertyFlags(archive)) flags = info.propertyFlags;
        } catch (...) {  // nothing may leave through SQLite's frames
            flags = 0;   // as a list row whose head fails
        }
    }
    sqlite3_result_int64(context, static_cast<std::int64_t>(flags));
}

bool RegisterHeadFunctions() {
    return sqlite3_create_function_v2(Db().Handle(), "ObjectHeadFlags", 1,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                                      HeadFlagsFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool ReadFirstBlob(const std::string& sql, const CKrSQLiteParams& params, std::vector<std::uint8_t>& out) {
    CKrSQLiteStatement statement = Db().Prepare(sql, params);
    if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW) return false;
    return ReadBlobColumn(statement.get(), 0, out);
}

// LIKE pattern that finds the text literally anywhere: its wildcards and the escape character escaped.
std::string ContainsPattern(const std::string& text) {
    std::string pattern = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

// "f<attribute id>", the column of an attribute. Built by appending: GCC 12 warns falsely about
// "f" + std::to_string(...) at -O3.
std::string AttributeColumn(std::int32_t attrId) {
    std::string column = "f";
    column += std::to_string(attrId);
    return column;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Copies a column condition into SQL, token by token. Only comparison vocabulary passes; every quoted
// text becomes a bound parameter, and "{0}" (template conditions only) becomes the column. Its brackets
// must close in order and all be closed: the caller puts the condition in brackets of its own, and a
// stray ")" would end them early and let an "OR" reach past the filter and the search term.
bool TranslateCondition(const std::string& condition, const std::string* column, std::string& sql,
                        CKrSQLiteParams& params) {
    static const std::set<std::string> kKeywords = {"AND",  "OR",   "NOT",     "IS",
                                                    "NULL", "LIKE", "BETWEEN", "IN"};
    std::size_t depth = 0;
    std::size_t i = 0;
    const std::size_t n = condition.size();
    while (i < n) {
        const char c = condition[i];
        if (c == ' ' || c == '\t') {
            sql += c;
            ++i;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(condition[i + 1])))) {
            const std::size_t start = i;
            while (i < n && std::isdigit(static_cast<unsigned char>(condition[i]))) ++i;
            if (i < n && condition[i] == '.') {
                ++i;
                while (i < n && std::isdigit(static_cast<unsigned char>(condition[i]))) ++i;
            }
            if (i < n && (condition[i] == 'e' || condition[i] == 'E')) {
                ++i;
                if (i < n && (condition[i] == '+' || condition[i] == '-')) ++i;
                if (i == n || !std::isdigit(static_cast<unsigned char>(condition[i]))) return false;
                while (i < n && std::isdigit(static_cast<unsigned char>(condition[i]))) ++i;
            }
            if (i < n && IsWordChar(condition[i])) return false;
            sql.append(condition, start, i - start);
        } else if (c == '\'') {
            std::string text;
            for (++i;; ++i) {
                if (i == n) return false;  // unterminated text
                if (condition[i] == '\'') {
                    if (i + 1 < n && condition[i + 1] == '\'') {
                        text += '\'';
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    text += condition[i];
                }
            }
            sql += '?';
            params.emplace_back(std::move(text));
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            const std::size_t start = i;
            while (i < n && IsWordChar(condition[i])) ++i;
            std::string word = condition.substr(start, i - start);
            std::string upper = word;
            for (char& u : upper) u = static_cast<char>(std::toupper(static_cast<unsigned char>(u)));
            if (kKeywords.count(upper) == 0) return false;
            sql += word;
        } else if (c == '{') {
            if (column == nullptr || condition.compare(i, 3, "{0}") != 0) return false;
            sql += *column;
            i += 3;
        } else if (c == '=' || c == '<' || c == '>' || c == '!' || c == '(' || c == ')' || c == ',' ||
                   c == '+' || c == '-') {
            if (c == '-' && i + 1 < n && condition[i + 1] == '-') return false;  // a comment
            if (c == '!' && (i + 1 == n || condition[i + 1] != '=')) return false;
            if (c == '(') ++depth;
            if (c == ')' && depth-- == 0) return false;
            sql += c;
            ++i;
        } else {
            return false;
        }
    }
    return depth == 0;
}

bool BuildObjectListStatement(const SQODefListQuery& query, SQODefListCursor& cursor) {
    std::string select;
    std::string where;
    std::string order;
    CKrSQLiteParams params;
    for (const SQODefListColumn& request : query.columns) {
        std::string col = AttributeColumn(request.attrId);
        select += (select.empty() ? "" : ",") + col;
        if (request.textFlag == 0) col = " CAST(" + col + " AS REAL) ";
        if (request.order != 0) {
            order += (order.empty() ? " ORDER BY " : ",") + col + (request.order < 1 ? " DESC" : " ASC");
        }
        if (!request.condition.empty()) {
            // Each condition in parentheses: an "OR" inside one must not reach past it into the others,
            // the filter or the search term.
            where += where.empty() ? " where (" : " AND (";
            if (request.conditionKind == SQODefListColumn::kConditionTemplate) {
                if (!TranslateCondition(request.condition, &col, where, params)) return false;
            } else {
                where += col + " ";
                if (!TranslateCondition(request.condition, nullptr, where, params)) return false;
            }
            where += ")";
        }
    }
    int table = 0;
    for (const SQODefListColumn& request : query.columns) {
        table = CQODefDBReader::AttributeTable(request.attrId);
        if (table != 0) break;
    }
    if (table == 0) {
        if (query.termAttrIds.empty()) return false;
        table = CQODefDBReader::AttributeTable(query.termAttrIds.front());
    }
    where += (where.empty() ? " WHERE " : " AND ");
    where += " fFilter=0 ";
    if (query.anyHeadFlags != 0) {
        // Tested on each row of the attribute table as it is joined, so the rows keep the plain list's
        // order. Testing every head first and joining only the objects of those kinds was cheaper where the
        // attribute table holds a row for every object, and far dearer where it holds only its own kind.
        where += " AND (ObjectHeadFlags(b.fHead) & " +
                 std::to_string(static_cast<std::int64_t>(query.anyHeadFlags)) + ")<>0 ";
    }
    where += CQODefDBReader::BuildWhereTerm(query, "AND", params);
    if (!select.empty()) select = "," + select;
    const std::string sql = "Select b.fHead " + select + " FROM memDB.tAttribData_" + std::to_string(table) +
                            " a   INNER JOIN memDB.tObjData b      ON a.fObjId = b.fObjId " + where + order;
    cursor.statement = Db().Prepare(sql, params);
    return cursor.statement != nullptr;
}

}  // namespace

int CQODefDBReader::AttributeTable(std::int32_t attrId) {
    if (attrId < 1) return 0;
    if (attrId <= 143) return 1;
    if (attrId <= 215) return 2;
    if (attrId <= 319) return 3;
    if (attrId <= 419) return 4;
    return 0;
}

bool CQODefDBReader::OpenObjectLibrary(const std::string& folder, const std::string& key) {
    return OpenLibrary((std::filesystem::path(folder) / kObjectLibraryFileName).string(), key);
}

bool CQODefDBReader::OpenLibrary(const std::string& path, const std::string& key) {
    SReaderState& state = State();
    state.path = path;
    state.release = 0;
    state.secondNumber = 0;
    state.hasDDDDrawings = false;
    if (!Open(key, CQODefObjectFilter())) return false;
    state.release = Db().QueryIntFormat(0, "SELECT fData FROM main.tHeader WHERE fDataId=%u", 1u);
    state.secondNumber = Db().QueryIntFormat(0, "SELECT fData FROM main.tHeader WHERE fDataId=%u", 2u);
    state.hasDDDDrawings =
        !Db().QueryText(std::string(), "SELECT fObjId FROM main.tDDDDrawings LIMIT 1").empty();
    return true;
}

bool CQODefDBReader::Open(const std::string& key, const CQODefObjectFilter& filter) {
    FlushObjectCaches();
    State().openError = EQODefOpenError::None;
    State().openErrorText.clear();
    const std::string& path = State().path;
    if (!Db().Open(path, key.c_str()) && !Db().Open(path, nullptr)) return FailOpen(path, key);
    if (!RegisterHeadFunctions()) return FailRead("registering functions");
    return BuildMemoryDb(filter);
}

void CQODefDBReader::Close() {
    Db().Close();
    FlushObjectCaches();
}

EQODefOpenError CQODefDBReader::GetOpenError() { return State().openError; }
const std::string& CQODefDBReader::GetOpenErrorText() { return State().openErrorText; }

void CQODefDBReader::CloseLibrary() {
    Close();
    State().path.clear();
}

namespace {

// The type-20 (localised text) attributes of memDB.tAttribInfo, grouped by their attribute table.
std::map<int, std::set<int>> TextAttributesByTable() {
    std::map<int, std::set<int>> byTable;
    CKrSQLiteTable ids = Db().GetTable("SELECT fAttrId FROM memDB.tAttribInfo WHERE fValueType=20");
    for (int row = 0; row < ids.GetRows(); ++row) {
        ids.SetRow(row);
        const int attrId = ids.GetInt(0);
        const int table = CQODefDBReader::AttributeTable(attrId);
        if (table != 0) byTable[table].insert(attrId);
    }
    return byTable;
}

bool IsTextColumn(const std::string& name, const std::set<int>& textAttrs) {
    if (name.size() < 2 || (name[0] != 'f' && name[0] != 'F')) return false;
    int attrId = 0;
    const auto [end, error] = std::from_chars(name.data() + 1, name.data() + name.size(), attrId);
    return error == std::errc() && end == name.data() + name.size() && textAttrs.count(attrId) != 0;
}

// Copies an attribute table into memDB. A value "##<text id>" of a localised-text attribute is copied as
// that text in the current language (empty when the library has none). Localising while copying saves
// rewriting every row once per attribute afterwards; the text goes from table to table inside SQLite and
// never becomes part of a statement.
bool CopyAttributeTable(const std::string& table, const std::set<int>& textAttrs, const std::string& language,
                        const std::vector<SKrSQLiteColumn>* sourceColumns) {
    CKrSQLite& db = Db();
    if (textAttrs.empty()) return db.CopyTable(table, "memDB", "main", table, sourceColumns);
    if (!db.CopyTableSchema("main", table, "memDB", table, sourceColumns)) return false;
    // memDB's columns passed the plain-name check of the schema copy; they may still be SQL words.
    CKrSQLiteTable info = db.GetTable("PRAGMA memDB.table_info(" + table + ")");
    std::string columns;
    std::string values;
    for (int row = 0; row < info.GetRows(); ++row) {
        info.SetRow(row);
        const std::string name = info.GetText(1);
        columns += (row ? "," : "") + KrQuoteName(name);
        values += row ? "," : "";
        if (IsTextColumn(name, textAttrs)) {
            const std::string value = "src." + KrQuoteName(name);
            values += "CASE WHEN substr(" + value + ",1,2)='##' THEN COALESCE((SELECT tx.fText_" + language +
                      " FROM memDB.tTexts tx WHERE tx.fTextId=CAST(substr(" + value +
                      ",3) AS INTEGER)),'') ELSE " + value + " END";
        } else {
            values += "src." + KrQuoteName(name);
        }
    }
    return db.Exec("INSERT INTO memDB." + table + "(" + columns + ") SELECT " + values + " FROM main." +
                   table + " src") >= 0;
}

// The tables and columns the program reads; anything else is carried along by the copies.
struct SRequiredTable {
    const char* table;
    std::vector<std::string> columns;
};

// The library's tables and their columns, as its schema lists them.
using CLibrarySchema = std::vector<std::pair<std::string, std::vector<SKrSQLiteColumn>>>;

// Names compare as SQLite's NOCASE does.
bool SameName(std::string_view a, std::string_view b) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return fold(x) == fold(y); });
}

// A table's columns in the schema; null when it has none.
const std::vector<SKrSQLiteColumn>* ColumnsOf(const CLibrarySchema& schema, std::string_view table) {
    for (const auto& [name, columns] : schema) {
        if (SameName(name, table)) return &columns;
    }
    return nullptr;
}

// Refuses what would make reads run code (views, virtual tables, generated columns) and reports the
// first table or column the program needs that is missing. The tables' columns are read once, for the
// copies too.
bool CheckLibraryContent(CLibrarySchema& schema) {
    schema.clear();
    CKrSQLite& db = Db();
    // A view could run any query, even an endless one, whenever a table name is read; a virtual table
    // runs its module's code, and a generated column its expression on every read of a row.
    if (db.QueryInt("SELECT COUNT(*) FROM pragma_table_list WHERE schema='main' AND type<>'table'", -1) !=
        0) {
        return Fail(EQODefOpenError::RefusedContent, "holds views or virtual tables");
    }
    const std::string language = "fText_" + State().language;
    const SRequiredTable required[] = {
        {"tObjData", {"fObjId", "fDesignation", "fHead", "fData", "fTemplateId"}},
        {"tAttribInfo", {"fAttrId", "fValueType"}},
        {"tTexts", {"fTextId", language}},
        {"tAttribData_1", {"fObjId", "fFilter"}},
        {"tAttribData_2", {"fObjId", "fFilter"}},
        {"tAttribData_3", {"fObjId", "fFilter"}},
        {"tAttribData_4", {"fObjId", "fFilter"}},
    };
    // Every table's columns, read at once: a statement for each required table and column, and for each
    // table the copies make, cost every start 35 statements and about seven million instructions.
    bool hidden = false;
    CKrSQLiteStatement columns =
        db.Prepare("SELECT m.name, c.name, c.type, c.\"notnull\", c.pk, c.hidden FROM main.sqlite_master m, "
                   "pragma_table_xinfo(m.name, 'main') c WHERE m.type='table'");
    if (!columns) return Fail(EQODefOpenError::RefusedContent, "holds generated or hidden columns");
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(columns.get())) == SQLITE_ROW) {
        const auto text = [&](int column) {
            const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), column));
            return std::string(value ? value : "");
        };
        const std::string table = text(0);
        if (schema.empty() || schema.back().first != table)
            schema.emplace_back(table, std::vector<SKrSQLiteColumn>());
        schema.back().second.push_back({text(1), text(2), sqlite3_column_int(columns.get(), 3) != 0,
                                        sqlite3_column_int(columns.get(), 4) != 0});
        hidden = hidden || sqlite3_column_int(columns.get(), 5) != 0;
    }
    columns.reset();
    // A schema that cannot be read through is refused as one that holds what cannot be checked.
    if (hidden || step != SQLITE_DONE)
        return Fail(EQODefOpenError::RefusedContent, "holds generated or hidden columns");
    for (const SRequiredTable& t : required) {
        const std::string table = t.table;
        const std::vector<SKrSQLiteColumn>* found = ColumnsOf(schema, table);
        if (!found) return Fail(EQODefOpenError::MissingTables, "has no table " + table);
        for (const std::string& column : t.columns) {
            if (std::none_of(found->begin(), found->end(),
                             [&](const SKrSQLiteColumn& c) { return SameName(c.name, column); }))
                return Fail(EQODefOpenError::MissingTables, "has no column " + column + " in table " + table);
        }
    }
    return true;
}

// A copy fails on a name or type the schema copy refuses, or on a read.
bool FailCopy(const std::string& table) {
    if (Db().GetErrorText().rfind("unusable column name or type", 0) == 0) {
        return Fail(EQODefOpenError::RefusedContent, "holds an unusable column name or type in " + table);
    }
    return FailRead(table);
}

}  // namespace

bool CQODefDBReader::BuildMemoryDb(const CQODefObjectFilter& filter) {
    CKrSQLite& db = Db();
    db.Exec("DETACH DATABASE memDB");
    if (db.Exec("ATTACH DATABASE ':memory:' AS memDB") < 0) return FailRead("attaching memory");
    CLibrarySchema schema;
    if (!CheckLibraryContent(schema)) return false;
    if (!db.CopyTable("tAttribInfo", "memDB", "main", "tAttribInfo", ColumnsOf(schema, "tAttribInfo")))
        return FailCopy("tAttribInfo");
    if (!db.CopyTable("tTexts", "memDB", "main", "tTexts", ColumnsOf(schema, "tTexts")))
        return FailCopy("tTexts");
    if (!db.CopyTableSchema("main", "tObjData", "memDB", "tObjData", ColumnsOf(schema, "tObjData")))
        return FailCopy("tObjData");
    if (db.Exec(
            "INSERT INTO memDB.tObjData(fObjId, fDesignation, fHead) SELECT fObjId, fDesignation, fHead FROM "
            "main.tObjData") < 0) {
        return FailRead("tObjData");
    }
    const std::map<int, std::set<int>> textAttrs = TextAttributesByTable();
    for (int n = 1; n <= 4; ++n) {
        const std::string table = "tAttribData_" + std::to_string(n);
        const auto text = textAttrs.find(n);
        if (!CopyAttributeTable(table, text == textAttrs.end() ? std::set<int>() : text->second,
                                State().language, ColumnsOf(schema, table))) {
            return FailCopy(table);
        }
        if (db.ExecFormat("CREATE INDEX %s.%s_i1 ON %s(fFilter);", "memDB", table.c_str(), table.c_str()) <
            0) {
            return FailRead(table);
        }
        if (!filter) continue;  // keeps every object: no head needs to be looked at
        CKrSQLiteStatement heads = db.Prepare("SELECT a._rowid_, b.fHead FROM memDB." + table +
                                              " a INNER JOIN memDB.tObjData b ON a.fObjId=b.fObjId");
        if (!heads) return FailRead(table);
        // Rows are removed by their own row id: the object a row belongs to is the one it joined, whatever
        // id its head claims.
        std::vector<std::int64_t> refused;
        while (sqlite3_step(heads.get()) == SQLITE_ROW) {
            CQODefObjectInfo info;
            // A filter is given the whole head: what it judges by is its own affair.
            ReadHeadColumn(heads.get(), 1, info, EHeadHistory::kBuilt);
            if (!filter(info)) refused.push_back(sqlite3_column_int64(heads.get(), 0));
        }
        heads.reset();
        for (std::int64_t row : refused) {
            if (db.Exec("DELETE FROM memDB." + table + " WHERE _rowid_=?", {row}) < 0) return FailRead(table);
        }
    }
    return true;
}

bool CQODefDBReader::ReadObjectHead(unsigned id, std::vector<std::uint8_t>& head) {
    const std::string text = ObjectIdToText(id);
    if (text.empty()) return false;  // an empty text would match a row with an empty id
    return ReadFirstBlob(" SELECT fHead   FROM memDB.tObjData   WHERE fObjId=? OR fTemplateId=? ",
                         {text, text}, head);
}

bool CQODefDBReader::ReadObjectInfo(unsigned id, CQODefObjectInfo& info) {
    std::vector<std::uint8_t> head;
    if (!ReadObjectHead(id, head)) return false;
    CQODefArchive archive;
    archive.ReadStream().SetBuffer(std::move(head));
    try {
        info.Read(archive);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CQODefDBReader::ReadObjectData(unsigned id, CQODefArchive& archive) {
    std::vector<std::uint8_t> data;
    if (!ReadObjectData(id, data)) return false;
    archive.ReadStream().SetBuffer(std::move(data));
    return true;
}

bool CQODefDBReader::ReadObjectDataBlob(CQODefArchive& target, unsigned id) {
    CQODefArchive stored;
    if (!ReadObjectData(id, stored) || !target.UnwrapStoredBlob(stored)) return false;
    target.SetClassId(PeekClassId(target));
    return true;
}

bool CQODefDBReader::ReadObjectData(unsigned id, std::vector<std::uint8_t>& data) {
    const std::string text = ObjectIdToText(id);
    if (text.empty()) return false;
    if (id > 999999 || (id >= 20000 && id <= 20500)) {
        return ReadFirstBlob(" SELECT fData   FROM memDB.tObjData   WHERE fObjId=? OR fTemplateId=? ",
                             {text, text}, data);
    }
    return ReadFirstBlob(" SELECT fData   FROM main.tObjData   WHERE fObjId=? ", {text}, data);
}

bool CQODefDBReader::ReadHistoryBlob(CQODefArchive& archive) {
    std::vector<std::uint8_t> data;
    if (!ReadHistoryBlob(data)) return false;
    archive.ReadStream().SetBuffer(std::move(data));
    return true;
}

bool CQODefDBReader::ReadHistoryBlob(std::vector<std::uint8_t>& data) {
    CKrSQLiteTable table = Db().GetTable("SELECT fData FROM main.tHeader WHERE fDataId=7");
    if (table.GetRows() != 1) return false;
    bool isNull = false;
    const std::string text = table.GetFirst(isNull);
    if (isNull) return false;
    CKrSQLiteBinary binary;
    binary.SetEncoded(text.c_str());
    const std::uint8_t* bytes = binary.GetBinary();
    if (bytes == nullptr) return false;
    try {
        data.assign(bytes, bytes + binary.GetBinaryLength());
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

std::string CQODefDBReader::ReadAttribute134(unsigned id) {
    const std::string text = ObjectIdToText(id);
    if (text.empty()) return std::string();
    return Db().QueryText(std::string(), "Select f134 FROM main.tAttribData_1 WHERE fObjId=?", {text});
}

std::string CQODefDBReader::GetText(unsigned textId) {
    std::string text =
        Db().QueryTextFormat(std::string(), "SELECT fText_%s FROM memDB.tTexts WHERE fTextId=%u",
                             State().language.c_str(), textId);
    if (text.empty()) text = "CQODefDBReader: Text id " + std::to_string(textId) + " not found!";
    return text;
}

std::string CQODefDBReader::GetLibraryText(unsigned textId) {
    return textId == 0 ? std::string() : GetText(textId);
}

std::string CQODefDBReader::BuildWhereTerm(const SQODefListQuery& query, const std::string& joiner,
                                           CKrSQLiteParams& params) {
    if (query.likeText.empty() && query.equalsText.empty()) return std::string();
    const bool like = !query.likeText.empty();
    const std::string value = like ? ContainsPattern(query.likeText) : query.equalsText;
    std::string terms;
    for (std::int32_t attrId : query.termAttrIds) {
        if (!terms.empty()) terms += " OR ";
        terms += AttributeColumn(attrId);
        terms += like ? " LIKE ? ESCAPE '\\'" : " = ?";
        params.emplace_back(value);
    }
    std::string result = " (" + terms + ")";
    if (!joiner.empty()) result = " " + joiner + " " + result;
    return result;
}

bool CQODefDBReader::QueryObjectList(SQODefListCursor& cursor, const SQODefListQuery& query,
                                     SQODefListRow& row) {
    if (!cursor.started) {
        cursor.started = true;
        if (!BuildObjectListStatement(query, cursor)) cursor.statement.reset();
    }
    if (!cursor.statement) return false;
    sqlite3_stmt* statement = cursor.statement.get();
    if (sqlite3_step(statement) != SQLITE_ROW) {
        cursor.statement.reset();
        return false;
    }
    // Nothing of the previous row may stay behind a damaged head. A head whose chunk header reads sets
    // every field but the id (kept when its own chunk fails), so the record is only renewed when the
    // header fails; reusing it keeps its strings' and lists' storage from row to row.
    row.info.objectId = 0;
    if (!ReadHeadColumn(statement, 0, row.info, EHeadHistory::kPassedOver)) row.info = CQODefObjectInfo();
    // The value strings of the previous row are reused: a list of thousands of rows allocates once.
    row.values.resize(query.columns.size());
    for (std::size_t i = 0; i < query.columns.size(); ++i) {
        const int column = static_cast<int>(i) + 1;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        row.values[i].attrId = query.columns[i].attrId;
        row.values[i].value.assign(
            text ? text : "", text ? static_cast<std::size_t>(sqlite3_column_bytes(statement, column)) : 0);
    }
    return true;
}

const std::string& CQODefDBReader::GetLibraryPath() { return State().path; }
int CQODefDBReader::GetReleaseNumber() { return State().release; }
int CQODefDBReader::ReadFileRelease(const std::string& path, const std::string& key) {
    CKrSQLite file;
    if (!file.Open(path, key.c_str()) && !file.Open(path, nullptr)) return 0;
    return file.QueryIntFormat(0, "SELECT fData FROM main.tHeader WHERE fDataId=%u", 1u);
}

int CQODefDBReader::GetSecondNumber() { return State().secondNumber; }
bool CQODefDBReader::HasDDDDrawings() { return State().hasDDDDrawings; }
