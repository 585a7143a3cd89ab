#include "library/sqlite_access.h"

#include "library/page_codec_vfs.h"
#include "objmodel/main_thread.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

std::string FormatV(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) return std::string();
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsPlainName(const std::string& name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (char c : name) {
        if (!IsWordChar(c)) return false;
    }
    return true;
}

// Declared column types: words, then at most one "(...)" of numbers, as in "DECIMAL(10, 2)".
bool IsPlainType(const std::string& type) {
    std::size_t i = 0;
    while (i < type.size() && (IsWordChar(type[i]) || type[i] == ' ')) ++i;
    if (i == type.size()) return true;
    if (type[i] != '(') return false;
    for (++i; i < type.size() && type[i] != ')'; ++i) {
        const char c = type[i];
        if (!((c >= '0' && c <= '9') || c == ' ' || c == ',' || c == '+' || c == '-')) return false;
    }
    return i + 1 == type.size();
}

int Bind(sqlite3_stmt* statement, const CKrSQLiteParams& params) {
    int index = 1;
    for (const CKrSQLiteParam& param : params) {
        int rc;
        if (const auto* number = std::get_if<std::int64_t>(&param)) {
            rc = sqlite3_bind_int64(statement, index, *number);
        } else {
            const std::string& text = std::get<std::string>(param);
            rc = sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        }
        if (rc != SQLITE_OK) return rc;
        ++index;
    }
    return SQLITE_OK;
}

}  // namespace

std::string KrQuoteName(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

int KrTextToInt(const char* text) {
    if (text == nullptr) return 0;
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    long long value = 0;
    constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    for (; *text >= '0' && *text <= '9'; ++text) {
        if (value < kLimit) value = value * 10 + (*text - '0');
    }
    if (value > kLimit) value = kLimit;
    if (negative) return static_cast<int>(-value);
    return value >= kLimit ? std::numeric_limits<int>::max() : static_cast<int>(value);
}

// ---------------------------------------------------------------------------------------------------------

CKrSQLiteTable::CKrSQLiteTable(char** result, int rows, int columns)
    : m_result(result, [](char** values) { sqlite3_free_table(values); }), m_columns(columns), m_rows(rows) {}

const char* CKrSQLiteTable::Value(int column) const {
    if (!m_result || column < 0 || column >= m_columns || m_row < 0 || m_row >= m_rows) return nullptr;
    return m_result.get()[static_cast<std::size_t>(m_row + 1) * static_cast<std::size_t>(m_columns) +
                          static_cast<std::size_t>(column)];
}

int CKrSQLiteTable::GetInt(int column) const { return KrTextToInt(Value(column)); }

std::string CKrSQLiteTable::GetText(int column, const std::string& defaultText) const {
    const char* value = Value(column);
    return value ? std::string(value) : defaultText;
}

std::string CKrSQLiteTable::GetFirst(bool& isNull) const {
    const char* value = Value(0);
    isNull = value == nullptr;
    return value ? std::string(value) : std::string();
}

// ---------------------------------------------------------------------------------------------------------

CKrSQLite::~CKrSQLite() { Close(); }

void CKrSQLite::ClearError() {
    m_errorText.clear();
    m_lastResult = SQLITE_OK;
}

void CKrSQLite::SetError(int result) {
    m_lastResult = result;
    const char* message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(result);
    m_errorText = std::string(message ? message : "") + " (" + std::to_string(result) + ")";
}

bool CKrSQLite::Open(const std::string& path, const char* key) {
    Close();
    ClearError();
    if (path.empty()) {  // SQLite would open a temporary database of its own
        m_lastResult = SQLITE_CANTOPEN;
        m_errorText =
            std::string(sqlite3_errstr(SQLITE_CANTOPEN)) + " (" + std::to_string(SQLITE_CANTOPEN) + ")";
        return false;
    }
    // Read-write for the connection (attached in-memory databases must be writable); the VFS opens the
    // file itself read-only, and without SQLITE_OPEN_CREATE a missing file is an error. The path is a
    // file name whatever it starts with: a relative one is anchored at "./" so that SQLite never reads
    // "file:..." as a URI, whose parameters could choose another VFS or writable mode.
    const int flags = SQLITE_OPEN_READWRITE;
    const std::string name = path.front() == '/' ? path : "./" + path;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &db, flags, PageCodecVfsName());
    if (rc != SQLITE_OK) {
        m_lastResult = rc;
        m_errorText =
            std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + " (" + std::to_string(rc) + ")";
        sqlite3_close_v2(db);
        return false;
    }
    m_db = db;
    sqlite3_busy_timeout(m_db, 10000);
    // The file comes from outside: its schema may not call functions with side effects, and no statement
    // may corrupt it deliberately.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);

    if (key != nullptr && *key != '\0') {
        const int keyResult = SetPageCodecKey(m_db, key);
        if (keyResult != SQLITE_OK) {
            m_lastResult = keyResult;
            m_errorText = std::string(sqlite3_errstr(keyResult)) + " (" + std::to_string(keyResult) + ")";
            return false;
        }
    }
    CKrSQLiteStatement statement = Prepare("SELECT COUNT(*) FROM sqlite_master");
    if (!statement) return false;
    const int step = sqlite3_step(statement.get());
    if (step != SQLITE_ROW) {
        SetError(step);
        return false;
    }
    return true;
}

void CKrSQLite::Close() {
    if (m_db == nullptr) return;
    // close_v2: statements a caller still holds keep the connection alive until they are finalized.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

int CKrSQLite::Exec(const std::string& sql) {
    if (m_db == nullptr) return -1;
    ClearError();
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK) {
        SetError(rc);
        return -1;
    }
    return sqlite3_changes(m_db);
}

int CKrSQLite::Exec(const std::string& sql, const CKrSQLiteParams& params) {
    if (m_db == nullptr) return -1;
    CKrSQLiteStatement statement = Prepare(sql, params);
    if (!statement) return -1;
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE) {
        SetError(rc);
        return -1;
    }
    return sqlite3_changes(m_db);
}

int CKrSQLite::ExecFormat(const char* format, ...) {
    if (m_db == nullptr) return -1;
    va_list args;
    va_start(args, format);
    const std::string sql = FormatV(format, args);
    va_end(args);
    return Exec(sql);
}

CKrSQLiteStatement CKrSQLite::Prepare(const std::string& sql, const CKrSQLiteParams& params) {
    if (m_db == nullptr) return nullptr;
    ClearError();
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql.c_str(), -1, &raw, nullptr);
    CKrSQLiteStatement statement(raw);
    if (rc == SQLITE_OK && !statement) rc = SQLITE_MISUSE;  // empty text or only a comment
    if (rc == SQLITE_OK) rc = Bind(statement.get(), params);
    if (rc != SQLITE_OK) {
        SetError(rc);
        return nullptr;
    }
    return statement;
}

int CKrSQLite::QueryInt(const std::string& sql, int defaultValue, const CKrSQLiteParams& params) {
    if (m_db == nullptr) return defaultValue;
    CKrSQLiteStatement statement = Prepare(sql, params);
    if (!statement) return -1;
    if (sqlite3_step(statement.get()) != SQLITE_ROW) return defaultValue;
    return KrTextToInt(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)));
}

int CKrSQLite::QueryIntFormat(int defaultValue, const char* format, ...) {
    if (m_db == nullptr) return defaultValue;
    va_list args;
    va_start(args, format);
    const std::string sql = FormatV(format, args);
    va_end(args);
    return QueryInt(sql, defaultValue);
}

std::string CKrSQLite::QueryText(const std::string& defaultText, const std::string& sql,
                                 const CKrSQLiteParams& params) {
    if (m_db == nullptr) return defaultText;
    CKrSQLiteStatement statement = Prepare(sql, params);
    if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW) return defaultText;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
    if (text == nullptr) return std::string();
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), 0)));
}

std::string CKrSQLite::QueryTextFormat(const std::string& defaultText, const char* format, ...) {
    if (m_db == nullptr) return defaultText;
    va_list args;
    va_start(args, format);
    const std::string sql = FormatV(format, args);
    va_end(args);
    return QueryText(defaultText, sql);
}

CKrSQLiteTable CKrSQLite::GetTable(const std::string& sql) {
    if (m_db == nullptr) return CKrSQLiteTable();
    ClearError();
    char** result = nullptr;
    int rows = 0;
    int columns = 0;
    char* message = nullptr;
    const int rc = sqlite3_get_table(m_db, sql.c_str(), &result, &rows, &columns, &message);
    if (rc != SQLITE_OK) {
        SetError(rc);
        sqlite3_free(message);
        sqlite3_free_table(result);
        return CKrSQLiteTable();
    }
    return CKrSQLiteTable(result, rows, columns);
}

bool CKrSQLite::CopyTableSchema(const std::string& srcSchema, const std::string& table,
                                const std::string& dstSchema, const std::string& dstTable,
                                const std::vector<SKrSQLiteColumn>* columns) {
    const std::string& target = dstTable.empty() ? table : dstTable;
    if (!IsPlainName(srcSchema) || !IsPlainName(table) || !IsPlainName(dstSchema) || !IsPlainName(target)) {
        return false;
    }
    std::vector<SKrSQLiteColumn> read;
    if (!columns) {
        CKrSQLiteTable info = GetTable("PRAGMA " + srcSchema + ".table_info(" + table + ")");
        for (int row = 0; row < info.GetRows(); ++row) {
            info.SetRow(row);
            read.push_back({info.GetText(1), info.GetText(2), info.GetInt(3) != 0, info.GetInt(5) != 0});
        }
        columns = &read;
    }
    if (columns->empty()) return false;
    std::string sql = "CREATE TABLE " + dstSchema + "." + target + "(";
    std::string keys;
    for (const SKrSQLiteColumn& column : *columns) {
        if (!IsPlainName(column.name) || !IsPlainType(column.type)) {
            m_lastResult = SQLITE_ERROR;
            m_errorText =
                "unusable column name or type in " + table + " (" + std::to_string(SQLITE_ERROR) + ")";
            return false;
        }
        sql += KrQuoteName(column.name) + " " + column.type;
        if (column.notNull) sql += " NOT NULL";
        sql += ",";
        if (column.primaryKey) keys += (keys.empty() ? "" : ",") + KrQuoteName(column.name);
    }
    if (!keys.empty()) {
        sql += " PRIMARY KEY(" + keys + "));";
    } else {
        sql.pop_back();
        sql += ");";
    }
    return Exec(sql) >= 0;
}

bool CKrSQLite::CopyTable(const std::string& dstTable, const std::string& dstSchema,
                          const std::string& srcSchema, const std::string& table,
                          const std::vector<SKrSQLiteColumn>* columns) {
    if (!CopyTableSchema(srcSchema, table, dstSchema, dstTable, columns)) return false;
    const std::string& target = dstTable.empty() ? table : dstTable;
    return Exec("INSERT INTO " + dstSchema + "." + target + " SELECT * FROM " + srcSchema + "." + table) >= 0;
}

CKrSQLite& GlobalSQLite() {
    AssertMainThread();
    static CKrSQLite connection;
    return connection;
}

// ---------------------------------------------------------------------------------------------------------

void CKrSQLiteBinary::SetEncoded(const char* text) {
    const std::size_t length = text ? std::strlen(text) : 0;
    m_buffer.assign(length + 2, 0);
    if (length != 0) std::memcpy(m_buffer.data(), text, length);
    m_encoded = true;
    m_length = -1;
}

void CKrSQLiteBinary::Decode() {
    m_encoded = false;
    m_length = -1;
    if (m_buffer.empty() || m_buffer[0] == 0) return;  // no offset character: nothing to decode
    const std::uint8_t offset = m_buffer[0];
    std::size_t in = 1;
    std::size_t out = 0;
    while (m_buffer[in] != 0) {
        std::uint8_t value = m_buffer[in++];
        if (value == 0x01) {
            switch (m_buffer[in++]) {
            case 0x01:
                value = 0x00;
                break;
            case 0x02:
                value = 0x01;
                break;
            case 0x03:
                value = 0x27;
                break;
            default:
                return;  // also a 0x01 at the very end: the terminator is not a valid escape
            }
        }
        m_buffer[out++] = static_cast<std::uint8_t>(value + offset);
    }
    m_length = static_cast<int>(out);
}

const std::uint8_t* CKrSQLiteBinary::GetBinary() {
    if (m_encoded) Decode();
    return m_length < 0 ? nullptr : m_buffer.data();
}

int CKrSQLiteBinary::GetBinaryLength() {
    if (m_encoded) Decode();
    return m_length;
}
