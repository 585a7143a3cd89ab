// Every chunk reader on its own, so that each is reached even where no data class leads to it yet.
// The first byte picks the reader (and text mode), the rest is the archive.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/archive.h"
#include "archive/object_guid.h"
#include "geometry/values/transform_matrix.h"
#include "objmodel/attribute_entry.h"
#include "objmodel/drawing_elements.h"
#include "objmodel/gadget_service.h"
#include "objmodel/gadget_vehicle_records.h"
#include "objmodel/gadget_wheels.h"
#include "objmodel/typed_point_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t selector = data[0];
    CQODefArchive a(data + 1, size - 1);
    a.ReadStream().SetTextMode((selector & 0x80) != 0);
    switch (selector & 0x7F) {
    case 0: {
        CCadStyleMap styles;
        a.ReadStyleMap(styles);
        break;
    }
    case 1: {
        std::vector<uint32_t> v;
        a.ReadUInt32List(v);
        a.ReadCompactDecimal(0.0);
        a.ReadCompactInt();
        break;
    }
    case 2: {
        CMatrix3D m;
        static_cast<void>(ReadMatrix(a, m));
        CKr2DLocation l;
        l.Read(a.ReadStream());
        break;
    }
    case 3: {
        unsigned id = 0;
        static_cast<void>(ReadObjectId(a, id));
        CQODefGuid g;
        static_cast<void>(ReadGuid(a.ReadStream(), g));
        break;
    }
    case 4: {
        CQODefDrawingElementMap m;
        m.Read(a);
        break;
    }
    case 5: {
        CQODefTypedPointList l;
        l.Read(a);
        break;
    }
    case 6: {
        CQODefWheelGroupList w;
        w.Read(a);
        break;
    }
    case 7: {
        CQODefServicePointList s;
        s.Read(a);
        break;
    }
    case 8: {
        CQODefJetBlastList j;
        j.Read(a);
        break;
    }
    case 9: {
        std::vector<SQODefLinkRecord> links;
        static_cast<void>(ReadLinkRecords(a, links));
        SQODefReferenceRecord r;
        r.Read(a);
        SQODefUnitRecord u;
        u.Read(a);
        SQODefTruckSubRecord t;
        t.Read(a);
        break;
    }
    case 10: {
        std::vector<SQODefServicePointPosition> positions;
        static_cast<void>(ReadServicePointPositions(a, positions));
        std::vector<SQODefDoorRecord> doors;
        static_cast<void>(ReadDoorRecords(a, doors));
        break;
    }
    case 11: {
        CQODefDwoUserDataList entries;
        entries.Read(a);
        break;
    }
    case 12: {
        std::string s;
        a.ReadString(s);
        double d;
        a.ReadDouble(d);
        a.ReadStream().SavePosition("x");
        a.ReadUInt64OrZero();
        a.ReadStream().RestorePosition("x");
        a.ReadStringOr("default");
        break;
    }
    default:
        break;
    }
    return 0;
}
