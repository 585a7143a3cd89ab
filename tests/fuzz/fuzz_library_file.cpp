// A library file as it arrives from a package or a shared folder: opened plainly and with the key (through
// the decrypting page codec), its in-memory copy built, its objects listed (all, and those of one kind) and
// their heads and data read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "library/object_library_reader.h"
#include "settings/product_registry.h"

namespace {

std::string g_path;

void ListAll() {
    SQODefListQuery query;
    query.termAttrIds = {1};
    query.likeText = "a";
    SQODefListColumn column;
    column.attrId = 1;
    column.order = 1;
    query.columns.push_back(column);
    SQODefListCursor cursor;
    SQODefListRow row;
    for (int i = 0; i < 50 && CQODefDBReader::QueryObjectList(cursor, query, row); ++i) {}
    // A list of one kind, as the tree's helicopters: SQLite tests each joined row's head for its flags.
    query.anyHeadFlags = CQODefObjectInfo::kFlagHelicopter;
    SQODefListCursor kinds;
    for (int i = 0; i < 50 && CQODefDBReader::QueryObjectList(kinds, query, row); ++i) {}
    std::vector<uint8_t> blob;
    for (unsigned id : {1000u, 1001u, 20000u, 1000000u}) {
        static_cast<void>(CQODefDBReader::ReadObjectHead(id, blob));
        static_cast<void>(CQODefDBReader::ReadObjectData(id, blob));
    }
    static_cast<void>(CQODefDBReader::ReadHistoryBlob(blob));
    CQODefDBReader::GetText(1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_path = "/tmp/hangrel-fuzz-library-" + std::to_string(getpid()) + ".hgr3obj";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(g_path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    if (CQODefDBReader::OpenLibrary(g_path, GetLibraryKey())) {
        ListAll();
        CQODefDBReader::CloseLibrary();
    }
    std::remove(g_path.c_str());
    return 0;
}
