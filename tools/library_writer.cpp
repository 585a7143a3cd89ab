#include "tools/library_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "archive/file_io.h"
#include "archive/object_guid.h"
#include "library/object_library_reader.h"
#include "objmodel/data_base.h"

namespace {

// Attribute ids by table, as the reader looks them up.
constexpr int kAttributeTableLast[] = {143, 215, 319, 419};

std::string AttributeTableSql(int table) {
    const int first = table == 1 ? 1 : kAttributeTableLast[table - 2] + 1;
    std::string sql = "CREATE TABLE tAttribData_" + std::to_string(table) +
                      "(fObjId TEXT PRIMARY KEY, fFilter INTEGER NOT NULL";
    for (int id = first; id <= kAttributeTableLast[table - 1]; ++id)
        sql += ", f" + std::to_string(id) + " TEXT";
    return sql + ");";
}

std::vector<std::uint8_t> Written(CQODefArchive& archive) {
    std::size_t n = 0;
    const std::uint8_t* p = archive.WriteStream().GetBuffer(n);
    return p ? std::vector<std::uint8_t>(p, p + n) : std::vector<std::uint8_t>();
}

}  // namespace

bool MakeHeadBytes(const CQODefObjectInfo& head, std::vector<std::uint8_t>& bytes) {
    CQODefArchive archive;
    if (!head.Write(archive)) return false;
    bytes = Written(archive);
    return true;
}

bool MakeDataBlob(const CQODefDataVehicle& object, std::vector<std::uint8_t>& blob, std::uint8_t kind) {
    CQODefArchive record;
    if (!WriteVehicleRecord(record, object)) return false;
    const std::vector<std::uint8_t> bytes = Written(record);
    CQODefArchive wrapped;
    if (!wrapped.WriteStoredBlob(bytes.data(), bytes.size(), kind)) return false;
    blob = Written(wrapped);
    return true;
}

CObjectLibraryWriter::~CObjectLibraryWriter() { Discard(); }

// Each failure tells its own reason; the first is kept for Finish, which then refuses the library.
bool CObjectLibraryWriter::Fail(const std::string& text) {
    m_error = text;
    if (m_firstError.empty()) m_firstError = text;
    return false;
}

void CObjectLibraryWriter::Discard() {
    if (m_db) sqlite3_close(m_db);
    m_db = nullptr;
    if (!m_temp.empty()) ::unlink(m_temp.c_str());
    m_temp.clear();
}

bool CObjectLibraryWriter::Exec(const std::string& sql) {
    if (!m_db) return Fail("no library is being written");
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    const std::string text = message ? message : "SQLite error";
    sqlite3_free(message);
    return Fail(text);
}

bool CObjectLibraryWriter::Run(const std::string& sql, const std::vector<std::string>& texts,
                               const std::vector<const std::vector<std::uint8_t>*>& blobs) {
    if (!m_db) return Fail("no library is being written");
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        return Fail(sqlite3_errmsg(m_db));
    int index = 1;
    for (const std::string& text : texts)
        sqlite3_bind_text(statement, index++, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    for (const std::vector<std::uint8_t>* blob : blobs) {
        if (blob)
            sqlite3_bind_blob(statement, index, blob->data(), static_cast<int>(blob->size()),
                              SQLITE_TRANSIENT);
        else sqlite3_bind_null(statement, index);
        ++index;
    }
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    if (!done) Fail(sqlite3_errmsg(m_db));
    sqlite3_finalize(statement);
    return done;
}

bool CObjectLibraryWriter::Create(const std::string& path) {
    if (m_db) return Fail("a library is being written already");
    m_error.clear();
    m_firstError.clear();
    // Written beside the path and renamed at the end: a build that fails, or a process that dies, never
    // leaves a part of a library (or an empty file) at the path, nor takes the library that was there.
    const CFileDescriptor file(CreateFileBeside(path, m_temp));
    if (file.Get() < 0) {
        m_temp.clear();
        return Fail("cannot create a file beside " + path + ": " + std::strerror(errno));
    }
    m_path = path;
    if (sqlite3_open_v2(m_temp.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        Fail(m_db ? sqlite3_errmsg(m_db) : "cannot create the library");
        Discard();
        return false;
    }
    std::string schema =
        "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;"
        "CREATE TABLE tHeader(fDataId INTEGER PRIMARY KEY, fData TEXT);"
        "CREATE TABLE tObjData(fObjId TEXT PRIMARY KEY, fDesignation TEXT, fHead BLOB, fData BLOB,"
        " fTemplateId TEXT);"
        "CREATE TABLE tAttribInfo(fAttrId INTEGER, fValueType INTEGER);"
        "CREATE TABLE tTexts(fTextId INTEGER PRIMARY KEY, fText_en TEXT);"
        "CREATE TABLE tDDDDrawings(fObjId TEXT);";
    for (int table = 1; table <= 4; ++table) schema += AttributeTableSql(table);
    return Exec(schema);
}

bool CObjectLibraryWriter::SetHistory(const std::vector<std::uint8_t>& chunk) {
    // An offset character (1), then each byte less the offset; what a text cannot hold (0x00), the
    // escape itself (0x01) and the SQL quote (0x27) are escaped.
    std::string text = "\x01";
    for (const std::uint8_t byte : chunk) {
        const auto stored = static_cast<std::uint8_t>(byte - 1);
        if (stored == 0x00) text += "\x01\x01";
        else if (stored == 0x01) text += "\x01\x02";
        else if (stored == 0x27) text += "\x01\x03";
        else text += static_cast<char>(stored);
    }
    return SetHeaderValue(7, text);
}

bool CObjectLibraryWriter::SetHeaderValue(int dataId, const std::string& value) {
    return Run("INSERT OR REPLACE INTO tHeader VALUES (" + std::to_string(dataId) + ", ?)", {value});
}

bool CObjectLibraryWriter::AddObject(const CQODefDataVehicle& object, const SLibraryRowExtras& extras) {
    const std::string idText = ObjectIdToText(object.head.objectId);
    if (idText.empty()) return Fail("object id " + std::to_string(object.head.objectId) + " names no object");
    std::vector<std::uint8_t> head;
    std::vector<std::uint8_t> data;
    if (!MakeHeadBytes(object.head, head)) return Fail("the head of " + idText + " cannot be written");
    if (!MakeDataBlob(object, data, extras.blobKind))
        return Fail("the data of " + idText + " cannot be written");
    if (!AddObjectRow(idText, object.head.designation, &head, &data, extras.templateId)) return false;
    if (!AddAttributeRows(idText, extras.attributes, extras.filter)) return false;
    return !extras.has3DDrawing || Run("INSERT INTO tDDDDrawings VALUES (?)", {idText});
}

bool CObjectLibraryWriter::AddObjectRow(const std::string& idText, const std::string& designation,
                                        const std::vector<std::uint8_t>* head,
                                        const std::vector<std::uint8_t>* data,
                                        const std::string& templateId) {
    const std::string sql =
        "INSERT INTO tObjData(fObjId, fDesignation, fTemplateId, fHead, fData) VALUES (?, ?, ";
    if (templateId.empty()) return Run(sql + "NULL, ?, ?)", {idText, designation}, {head, data});
    return Run(sql + "?, ?, ?)", {idText, designation, templateId}, {head, data});
}

bool CObjectLibraryWriter::AddAttributeRows(const std::string& idText,
                                            const std::map<int, std::string>& attributes, int filter) {
    for (int table = 1; table <= 4; ++table) {
        std::string columns = "fObjId, fFilter";
        std::string values = "?, " + std::to_string(filter);
        std::vector<std::string> texts = {idText};
        for (const auto& [id, value] : attributes) {
            if (CQODefDBReader::AttributeTable(id) != table) continue;
            columns += ", f" + std::to_string(id);
            values += ", ?";
            texts.push_back(value);
        }
        if (!Run("INSERT INTO tAttribData_" + std::to_string(table) + "(" + columns + ") VALUES (" + values +
                     ")",
                 texts)) {
            return false;
        }
    }
    for (const auto& [id, value] : attributes)
        if (CQODefDBReader::AttributeTable(id) == 0)
            return Fail("attribute id " + std::to_string(id) + " has no table");
    return true;
}

bool CObjectLibraryWriter::AddText(int textId, const std::string& english) {
    return Run("INSERT INTO tTexts VALUES (" + std::to_string(textId) + ", ?)", {english});
}

bool CObjectLibraryWriter::AddAttributeInfo(int attrId, int valueType) {
    return Run("INSERT INTO tAttribInfo VALUES (" + std::to_string(attrId) + ", " +
                   std::to_string(valueType) + ")",
               {});
}

bool CObjectLibraryWriter::Finish() {
    if (!m_db) return Fail("no library is being written");
    if (!m_firstError.empty()) {
        m_error = m_firstError;
        Discard();
        return false;
    }
    if (!Exec("COMMIT;")) {
        Discard();
        return false;
    }
    const bool closed = sqlite3_close(m_db) == SQLITE_OK;
    m_db = nullptr;
    if (!closed) {
        Discard();
        return Fail("the library cannot be closed");
    }
    const CFileDescriptor file(::open(m_temp.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0 || ::fsync(file.Get()) != 0) {
        const std::string reason = std::strerror(errno);
        Discard();
        return Fail("the library cannot be flushed to disk: " + reason);
    }
    struct stat old {};
    if (::lstat(m_path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        (void)::chmod(m_temp.c_str(), old.st_mode & 0777);  // the set-id and sticky bits stay behind
    if (::rename(m_temp.c_str(), m_path.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        Discard();
        return Fail("the library cannot be put in place of " + m_path + ": " + reason);
    }
    m_temp.clear();
    const std::filesystem::path folder = std::filesystem::path(m_path).parent_path();
    (void)SyncFolder(folder.empty() ? std::string(".") : folder.string());
    return true;
}
