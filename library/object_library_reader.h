#pragma once
// The object library: one SQLite database, optionally encrypted page by page. The reader opens it
// read-only, builds the filtered in-memory copy "memDB" of the object heads and attribute tables, and
// answers heads and data blobs by id, localised texts, the library release, the change history and the
// stepwise object list behind the search box and the selection tree.
//

#include "library/sqlite_access.h"
#include "objmodel/object_info.h"
#include "settings/product_texts.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CQODefArchive;

// Judges one object by its head record: true keeps its attribute rows in memDB.
using CQODefObjectFilter = std::function<bool(const CQODefObjectInfo& head)>;

struct SQODefListColumn {
    std::int32_t attrId = 0;
    std::int32_t textFlag = 0;       // 0: compared and sorted as a number
    std::int32_t conditionKind = 0;  // kConditionTemplate: "{0}" in the condition stands for the column
    std::int32_t order = 0;          // > 0 ascending, < 0 descending, 0 unsorted
    // A comparison such as "> 5" or "BETWEEN 2 AND 3": numbers, quoted texts, comparison operators,
    // AND OR NOT IS NULL LIKE BETWEEN IN, parentheses and commas. Quoted texts are bound as parameters;
    // a condition with anything else makes the query fail.
    std::string condition;

    static constexpr std::int32_t kConditionTemplate = 12;
};

struct SQODefListQuery {
    std::vector<std::int32_t> termAttrIds;  // the columns the search text is looked for in
    std::string likeText;                   // found anywhere in a term column, literally (no wildcards)
    std::string equalsText;                 // used when likeText is empty: equal to a term column
    std::vector<SQODefListColumn> columns;
    // Not 0: only objects whose head has one of these property flags (as the head's full read gives
    // them; a NULL head or one that does not decode has none). The other rows are passed over by SQLite,
    // their heads decoded no further than the flags.
    std::uint64_t anyHeadFlags = 0;
};

struct SQODefListCursor {
    CKrSQLiteStatement statement;
    bool started = false;
};

struct SQODefListValue {
    std::int32_t attrId = 0;
    std::string value;
};

// Why the last open of the library failed, so that the program can say it.
enum class EQODefOpenError {
    None,
    MissingFile,     // no file at the path
    WrongKey,        // an encrypted library whose first page the key does not open: another key, or
                     // a damaged first page (which cannot be told apart)
    NotADatabase,    // not an SQLite database, not a regular file, or encrypted in the old scheme
                     // with another key (which cannot be told from a file that is no database)
    MissingTables,   // a table or column the program reads is not there
    RefusedContent,  // views, virtual tables, generated columns or unusable names: reads would run code
    ReadFailed,      // the database could not be read: damaged (a plain file, or one the key opens
                     // whose later pages do not read), no memory
};

struct SQODefListRow {
    // The head without its history, which no list shows (ReadObjectInfo reads it whole); a head that does
    // not decode leaves the defaults of its missing fields.
    CQODefObjectInfo info;
    std::vector<SQODefListValue> values;
};

class CQODefDBReader {
public:
    // folder / "ObjectLibrary.hgr3obj"; see OpenLibrary.
    static bool OpenObjectLibrary(const std::string& folder, const std::string& key);
    // Opens with the key, or without it when the key does not fit; builds memDB keeping every object;
    // reads the release numbers. A missing file fails and leaves nothing behind.
    static bool OpenLibrary(const std::string& path, const std::string& key);
    static bool Open(const std::string& key, const CQODefObjectFilter& filter);
    // Closing and opening (any library) empty the head and data caches: nothing of the old library is
    // answered afterwards.
    static void Close();
    static void CloseLibrary();
    // Why the last OpenLibrary or Open failed (None after a success), and a sentence that says it.
    static EQODefOpenError GetOpenError();
    static const std::string& GetOpenErrorText();

    // An id without a text (an unknown GUID-table id) finds nothing in the reads below.
    // The head record from memDB (by id or template id); false without a row or with a NULL head. The
    // decoded record is not checked: a damaged head leaves defaults in the fields it lacks.
    [[nodiscard]] static bool ReadObjectInfo(unsigned id, CQODefObjectInfo& info);
    [[nodiscard]] static bool ReadObjectHead(unsigned id,
                                             std::vector<std::uint8_t>& head);  // the stored bytes
    // The stored data blob: from memDB for GUID ids and ids 20,000-20,500, else from the file; false
    // without a row or with a NULL blob.
    [[nodiscard]] static bool ReadObjectData(unsigned id, CQODefArchive& archive);
    [[nodiscard]] static bool ReadObjectData(unsigned id, std::vector<std::uint8_t>& data);
    // The object data unwrapped from its stored-blob wrapper, with the archive's class id set from the
    // vehicle record; false when there is no data or the wrapper does not unwrap.
    [[nodiscard]] static bool ReadObjectDataBlob(CQODefArchive& target, unsigned id);
    // The library change history (header value 7), decoded from its text form: the archive then holds
    // chunk 99.
    [[nodiscard]] static bool ReadHistoryBlob(CQODefArchive& archive);
    [[nodiscard]] static bool ReadHistoryBlob(std::vector<std::uint8_t>& data);
    static std::string ReadAttribute134(unsigned id);
    // The text in the current language; "CQODefDBReader: Text id <id> not found!" when it is empty.
    static std::string GetText(unsigned textId);
    static std::string GetLibraryText(unsigned textId);  // empty for 0

    // The next row of the object list; false when the list ends (the cursor then stays finished) or
    // the query cannot be built.
    [[nodiscard]] static bool QueryObjectList(SQODefListCursor& cursor, const SQODefListQuery& query,
                                              SQODefListRow& row);
    // The search condition over the term columns, its texts appended to params in order.
    static std::string BuildWhereTerm(const SQODefListQuery& query, const std::string& joiner,
                                      CKrSQLiteParams& params);

    // Attaches memDB anew and copies texts, attribute info, heads and the attribute tables into it, with
    // localised-text attributes ("##<text id>") replaced by their texts; the filter's refusals leave
    // their attribute rows out. A library with views, virtual tables or generated columns is refused.
    static bool BuildMemoryDb(const CQODefObjectFilter& filter);

    static const std::string& GetLibraryPath();
    static int GetReleaseNumber();
    // The release (header value 1) of a library file, read through a connection of its own without
    // touching the open library; 0 when the file cannot be read as a library.
    static int ReadFileRelease(const std::string& path, const std::string& key);
    static int GetSecondNumber();
    static bool HasDDDDrawings();

    // The attribute table (1-4) holding an attribute id; 0 for none.
    static int AttributeTable(std::int32_t attrId);
};
