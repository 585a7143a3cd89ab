#pragma once
// Writes an object library ("ObjectLibrary.hgr3obj"): the tables the library reader queries, each object
// as its head record and its vehicle record wrapped as a stored blob, through the object model's own
// archive writers. Used by the sample-library builder and, as the fixture builder, by the tests and
// benchmarks. The program itself never writes a library.

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "archive/archive.h"

class CQODefDataVehicle;
class CQODefObjectInfo;

// What a library row holds besides the object itself.
struct SLibraryRowExtras {
    std::string templateId;                 // fTemplateId: the id of the object this one is a template of
    std::map<int, std::string> attributes;  // attribute id (1-419) -> value text
    int filter = 0;                         // fFilter of the object's attribute rows
    bool has3DDrawing = false;              // a row in tDDDDrawings
    std::uint8_t blobKind = CQODefArchive::kStoredBlobZlib;
};

// The stored forms of one object: the head record, and the vehicle record wrapped as a stored blob.
bool MakeHeadBytes(const CQODefObjectInfo& head, std::vector<std::uint8_t>& bytes);
bool MakeDataBlob(const CQODefDataVehicle& object, std::vector<std::uint8_t>& blob,
                  std::uint8_t kind = CQODefArchive::kStoredBlobZlib);

class CObjectLibraryWriter {
public:
    CObjectLibraryWriter() = default;
    ~CObjectLibraryWriter();
    CObjectLibraryWriter(const CObjectLibraryWriter&) = delete;
    CObjectLibraryWriter& operator=(const CObjectLibraryWriter&) = delete;

    // Creates the library's tables in a new file beside the path, which Finish puts in the path's place;
    // until then the path keeps what it holds. The rows follow in one transaction that Finish commits.
    bool Create(const std::string& path);
    // tHeader: 1 the library release number, 2 the second library number.
    bool SetHeaderValue(int dataId, const std::string& value);
    // tHeader 7: the library's change history (chunk 99), in the text form the reader decodes.
    bool SetHistory(const std::vector<std::uint8_t>& chunk);
    bool AddObject(const CQODefDataVehicle& object, const SLibraryRowExtras& extras = SLibraryRowExtras());
    // A row as given, for libraries that hold damaged or missing records. Null pointers store NULL.
    bool AddObjectRow(const std::string& idText, const std::string& designation,
                      const std::vector<std::uint8_t>* head, const std::vector<std::uint8_t>* data,
                      const std::string& templateId = std::string());
    bool AddAttributeRows(const std::string& idText, const std::map<int, std::string>& attributes,
                          int filter);
    bool AddText(int textId, const std::string& english);
    bool AddAttributeInfo(int attrId, int valueType);
    // Commits, flushes the file to disk and renames it to the path (a file it replaces keeps its mode).
    // False when anything since Create failed or the file cannot be completed: then the path keeps what
    // it held and the new file is removed. A writer that goes without Finish removes it as well.
    bool Finish();

    // Why the last failing call failed; a Finish refused for an earlier failure tells the first one.
    const std::string& GetErrorText() const { return m_error; }

private:
    bool Exec(const std::string& sql);
    bool Run(const std::string& sql, const std::vector<std::string>& texts,
             const std::vector<const std::vector<std::uint8_t>*>& blobs = {});
    bool Fail(const std::string& text);
    // Closes the unfinished library and removes its file.
    void Discard();

    sqlite3* m_db = nullptr;
    std::string m_path;
    std::string m_temp;  // the file being written, beside m_path
    std::string m_error;
    std::string m_firstError;
};
