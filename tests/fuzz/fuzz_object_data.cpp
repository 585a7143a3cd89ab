// Object data and head records as the library reader decodes them: the stored-blob wrapper, then the data
// object through the registered factories; the head record, read whole, as the lists read it (which
// must agree but for the history) and up to its property flags (which must agree up to there), and the
// library change records; the attribute sets through their factories.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/archive.h"
#include "calc/lower_layers.h"
#include "library/object_caches.h"
#include "objmodel/class_factories.h"
#include "objmodel/data_base.h"
#include "objmodel/object_info.h"

namespace {

// Every stored field of a head, bit for bit (dates that are NaN compare too), the history left out on
// request.
std::vector<uint8_t> StoredForm(CQODefObjectInfo head, bool withoutHistory = false) {
    if (withoutHistory) head.history.clear();
    CQODefArchive archive;
    static_cast<void>(head.Write(archive));  // an id without a GUID entry writes the same for both
    size_t n = 0;
    const uint8_t* bytes = archive.WriteStream().GetBuffer(n);
    return bytes ? std::vector<uint8_t>(bytes, bytes + n) : std::vector<uint8_t>();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InitialiseLowerLayers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t selector = data[0];
    CQODefArchive source(data + 1, size - 1);
    switch (selector % 4) {
    case 0: {
        CQODefArchive plain;
        if (plain.UnwrapStoredBlob(source)) CreateDataFromArchive(plain);
        break;
    }
    case 1:
        CreateDataFromArchive(source);
        break;
    case 2: {
        CQODefObjectInfo head;
        const bool read = head.Read(source);
        // The lists' read passes over the history: all else must come out as the full read gives it.
        CQODefArchive listArchive(data + 1, size - 1);
        CQODefObjectInfo listed;
        if (listed.ReadWithoutHistory(listArchive) != read || !listed.history.empty() ||
            listArchive.Remaining() != source.Remaining() ||
            listArchive.GetErrorCode() != source.GetErrorCode() ||
            StoredForm(listed) != StoredForm(head, true))
            __builtin_trap();
        // A list that selects objects by kind reads no further than the flags: the same answer and flags.
        CQODefArchive flagsArchive(data + 1, size - 1);
        CQODefObjectInfo flagged;
        if (flagged.ReadUpToPropertyFlags(flagsArchive) != read ||
            flagged.propertyFlags != head.propertyFlags || flagged.objectId != head.objectId ||
            flagged.designation != head.designation)
            __builtin_trap();
        CQODefArchive again(data + 1, size - 1);
        CQODefLibraryChanges changes;
        changes.Read(again);
        break;
    }
    case 3: {
        const int ids[] = {kClassAttrAirplane, kClassAttrCombination, kClassAttrHelicopter,
                           kClassAttrTruckAndTrailer};
        if (IQODefNewAttribFactoryInstance* factory = FindAttribFactory(ids[(selector / 4) % 4]))
            factory->CreateFromArchive(source);
        break;
    }
    }
    return 0;
}
