#pragma once
// The reference copy of an object library into memory for the benchmarks: the least work with SQLite
// alone that builds the memory database the program's reader builds from the same file. It attaches
// memory as "memDB", creates each table the reader copies with the library's own schema and fills it with
// one INSERT ... SELECT with a column list, in which every localised-text column goes through the reader's
// expression ("##<text id>" becomes that text in English, the empty text when the library has none), and
// gives each attribute table the reader's index on fFilter. Heads are copied without their data blobs.
// Header only: the minimal start-up program links SQLite and Qt alone.

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace reference_copy {

// The tables the reader copies, in its order.
inline const std::vector<std::string>& Tables() {
    static const std::vector<std::string> tables{"tAttribInfo",   "tTexts",        "tObjData",
                                                 "tAttribData_1", "tAttribData_2", "tAttribData_3",
                                                 "tAttribData_4"};
    return tables;
}

inline bool Exec(sqlite3* db, const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Fills memDB from the open library `db`; false on the first statement that fails.
inline bool CopyIntoMemory(sqlite3* db) {
    if (!Exec(db, "ATTACH DATABASE ':memory:' AS memDB;")) return false;
    std::vector<int> textAttributes;
    for (const std::string& name : Tables()) {
        sqlite3_stmt* schema = nullptr;
        sqlite3_prepare_v2(db, "SELECT sql FROM main.sqlite_master WHERE type='table' AND name=?", -1,
                           &schema, nullptr);
        sqlite3_bind_text(schema, 1, name.c_str(), -1, SQLITE_STATIC);
        std::string create;
        if (sqlite3_step(schema) == SQLITE_ROW)
            create = reinterpret_cast<const char*>(sqlite3_column_text(schema, 0));
        sqlite3_finalize(schema);
        const std::string prefix = "CREATE TABLE " + name;
        if (create.compare(0, prefix.size(), prefix) != 0) return false;
        if (!Exec(db, "CREATE TABLE memDB." + create.substr(prefix.size() - name.size()))) return false;
        if (name == "tObjData") {
            if (!Exec(db,
                      "INSERT INTO memDB.tObjData(fObjId, fDesignation, fHead) SELECT fObjId, fDesignation, "
                      "fHead FROM main.tObjData"))
                return false;
            continue;
        }
        if (name.rfind("tAttribData_", 0) != 0) {
            if (!Exec(db, "INSERT INTO memDB." + name + " SELECT * FROM main." + name)) return false;
            if (name == "tAttribInfo") {
                sqlite3_stmt* ids = nullptr;
                sqlite3_prepare_v2(db, "SELECT fAttrId FROM memDB.tAttribInfo WHERE fValueType=20", -1, &ids,
                                   nullptr);
                while (sqlite3_step(ids) == SQLITE_ROW) textAttributes.push_back(sqlite3_column_int(ids, 0));
                sqlite3_finalize(ids);
            }
            continue;
        }
        sqlite3_stmt* info = nullptr;
        sqlite3_prepare_v2(db, ("PRAGMA memDB.table_info(" + name + ")").c_str(), -1, &info, nullptr);
        std::string columns;
        std::string values;
        while (sqlite3_step(info) == SQLITE_ROW) {
            const std::string column = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
            const bool text = std::find(textAttributes.begin(), textAttributes.end(),
                                        std::atoi(column.c_str() + 1)) != textAttributes.end();
            const std::string value = "src." + column;
            columns += (columns.empty() ? "" : ",") + column;
            values += values.empty() ? "" : ",";
            values += text ? "CASE WHEN substr(" + value +
                                 ",1,2)='##' THEN COALESCE((SELECT tx.fText_en FROM " +
                                 "memDB.tTexts tx WHERE tx.fTextId=CAST(substr(" + value +
                                 ",3) AS INTEGER)),'') ELSE " + value + " END"
                           : value;
        }
        sqlite3_finalize(info);
        if (!Exec(db, "INSERT INTO memDB." + name + "(" + columns + ") SELECT " + values + " FROM main." +
                          name + " src") ||
            !Exec(db, "CREATE INDEX memDB." + name + "_i1 ON " + name + "(fFilter);")) {
            return false;
        }
    }
    return true;
}

// Rows of every copied table of memDB: the answer both sides of a benchmark must agree on.
inline long long MemoryRows(sqlite3* db) {
    long long rows = 0;
    for (const std::string& table : Tables()) {
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(db, ("SELECT COUNT(*) FROM memDB." + table).c_str(), -1, &count, nullptr);
        if (count && sqlite3_step(count) == SQLITE_ROW) rows += sqlite3_column_int64(count, 0);
        sqlite3_finalize(count);
    }
    return rows;
}

}  // namespace reference_copy
