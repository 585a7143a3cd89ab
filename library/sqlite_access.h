#pragma once
// A thin layer over SQLite: the program's one connection (CKrSQLite), whole-table results
// (CKrSQLiteTable) and the decoder of blobs kept as text (CKrSQLiteBinary). Texts are UTF-8 both ways.
// Texts that come from outside never become SQL: they reach a statement only as bound parameters.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

struct SKrSQLiteFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using CKrSQLiteStatement = std::unique_ptr<sqlite3_stmt, SKrSQLiteFinalizer>;

// A column of a table as its schema lists it (PRAGMA table_info), in the table's order.
struct SKrSQLiteColumn {
    std::string name;
    std::string type;  // as declared
    bool notNull = false;
    bool primaryKey = false;  // part of the primary key
};

// A value for one "?" of a statement, bound in order.
using CKrSQLiteParam = std::variant<std::int64_t, std::string>;
using CKrSQLiteParams = std::vector<CKrSQLiteParam>;

// A name as an SQL identifier: in double quotes, its own double quotes doubled. Names read from a library
// file may be SQL words ("select", "order") that unquoted would end the statement they are put in.
std::string KrQuoteName(const std::string& name);

// atoi as SQLite texts need it: leading blanks, a sign, digits up to the first other character; 0 for
// null or no digits; saturates instead of overflowing.
int KrTextToInt(const char* text);

class CKrSQLiteTable {
public:
    CKrSQLiteTable() = default;
    virtual ~CKrSQLiteTable() = default;

    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }
    int GetRow() const { return m_row; }
    // The caller advances the current row; getters on a row or column outside the table give defaults.
    void SetRow(int row) { m_row = row; }

    int GetInt(int column) const;  // 0 when NULL
    std::string GetText(int column, const std::string& defaultText = std::string()) const;
    std::string GetFirst(bool& isNull) const;

private:
    friend class CKrSQLite;
    CKrSQLiteTable(char** result, int rows, int columns);
    const char* Value(int column) const;  // null when NULL or out of range

    std::shared_ptr<char*> m_result;  // the last copy frees it with sqlite3_free_table
    int m_columns = 0;
    int m_rows = 0;
    int m_row = 0;
};

class CKrSQLite {
public:
    CKrSQLite() = default;
    virtual ~CKrSQLite();
    CKrSQLite(const CKrSQLite&) = delete;
    CKrSQLite& operator=(const CKrSQLite&) = delete;

    // Opens an existing database for reading; nothing is ever created. The main file is read through
    // the page-codec VFS, so it stays read-only while attached in-memory databases can be written. With
    // a non-empty key the pages are decrypted; false when the key does not fit the file or the file
    // is not a database (the handle then stays open until the next Open or Close). The path is always a
    // plain file path, never a URI.
    bool Open(const std::string& path, const char* key);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    sqlite3* Handle() const { return m_db; }

    // The last error: SQLite's message followed by " (code)"; empty after a successful call.
    const std::string& GetErrorText() const { return m_errorText; }
    int GetLastResult() const { return m_lastResult; }

    // Rows changed by the statement, -1 on failure (or no connection).
    int Exec(const std::string& sql);
    int Exec(const std::string& sql, const CKrSQLiteParams& params);
    int ExecFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Null on failure (the error text tells why).
    CKrSQLiteStatement Prepare(const std::string& sql, const CKrSQLiteParams& params = {});

    // Column 0 of the first row. QueryInt: the default without a connection or a row, -1 when the
    // statement cannot be prepared. QueryText: the default without a connection, statement or row.
    int QueryInt(const std::string& sql, int defaultValue, const CKrSQLiteParams& params = {});
    int QueryIntFormat(int defaultValue, const char* format, ...) __attribute__((format(printf, 3, 4)));
    std::string QueryText(const std::string& defaultText, const std::string& sql,
                          const CKrSQLiteParams& params = {});
    std::string QueryTextFormat(const std::string& defaultText, const char* format, ...)
        __attribute__((format(printf, 3, 4)));

    // The whole result of a statement; an empty table on failure.
    CKrSQLiteTable GetTable(const std::string& sql);

    // Creates dstSchema.dstTable (table when dstTable is empty) with the columns, types, NOT NULL flags
    // and primary key of srcSchema.table. Names and types read from the database must be plain SQL
    // words; anything else makes the copy fail rather than reach the statement. `columns`, when given, are
    // srcSchema.table's as its schema lists them (a reader that has read them already): they are not
    // asked for again.
    bool CopyTableSchema(const std::string& srcSchema, const std::string& table, const std::string& dstSchema,
                         const std::string& dstTable, const std::vector<SKrSQLiteColumn>* columns = nullptr);
    bool CopyTable(const std::string& dstTable, const std::string& dstSchema, const std::string& srcSchema,
                   const std::string& table, const std::vector<SKrSQLiteColumn>* columns = nullptr);

private:
    void SetError(int result);
    void ClearError();

    sqlite3* m_db = nullptr;
    std::string m_errorText;
    int m_lastResult = SQLITE_OK;
};

// The program's one connection.
CKrSQLite& GlobalSQLite();

// Decodes blobs kept as text: the first character is an offset added to every byte; 0x01 escapes
// 0x00 (0x01 0x01), 0x01 (0x01 0x02) and 0x27 (0x01 0x03).
class CKrSQLiteBinary {
public:
    CKrSQLiteBinary() = default;
    virtual ~CKrSQLiteBinary() = default;

    void SetEncoded(const char* text);
    // Null when the text does not decode; a failed decode stays failed until the next SetEncoded.
    const std::uint8_t* GetBinary();
    int GetBinaryLength();  // -1 when the text does not decode

private:
    void Decode();

    std::vector<std::uint8_t> m_buffer;
    int m_length = -1;
    bool m_encoded = false;
};
