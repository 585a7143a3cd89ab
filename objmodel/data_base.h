#pragma once
// The data family: what the library stores about one object. CQODefDataBase holds the head record, the
// stored drawing elements and small property lists; CQODefDataVehicle adds the user-data block and the
// typed reference points. The kind-specific leaves (airplane, truck, trailer, helicopter, combination)
// derive from CQODefDataVehicle. Calculations read data objects only through these interfaces.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive.h"
#include "objmodel/class_factories.h"
#include "objmodel/drawing_elements.h"
#include "objmodel/gadget_vehicle_records.h"
#include "objmodel/gadget_wheels.h"
#include "objmodel/object_info.h"
#include "objmodel/typed_point_list.h"

class CBlockDescriptor;

// The doubles a data object hands its users (steering and wheelbase values, per-unit coupling values);
// each leaf fills the ones it has.
struct SQODefKinematicParameters {
    // A combination fills four doubles for each of up to twenty units, from double 5 on.
    static constexpr int kCount = 85;
    double values[kCount] = {};
};

class CQODefDataBaseIface {
public:
    virtual bool Write(CQODefArchive& archive) const = 0;
    virtual bool Read(CQODefArchive& archive) = 0;
    virtual std::string GetTypeName() const = 0;
    virtual void Notify() {}
    virtual CQODefArchive* GetUserData() { return nullptr; }

protected:
    ~CQODefDataBaseIface() = default;
};

// A note of an object for the report pages: the library text id in the low 24 bits, the pages it belongs
// on in the high 8.
struct SQODefNoteEntry {
    enum EPage : uint32_t { kGeneralPage = 1, kDoorsPage = 2, kServicePointsPage = 4, kJetBlastPage = 8 };
    static constexpr uint32_t kTextIdMask = 0xFFFFFF;

    uint32_t value = 0;

    // False for a text id or pages that do not fit their bits.
    [[nodiscard]] static bool Make(uint32_t textId, uint32_t pages, SQODefNoteEntry& out);
    uint32_t TextId() const { return value & kTextIdMask; }
    uint32_t Pages() const { return value >> 24; }
};

class CQODefDataBase : public CQODefRTCI, public CQODefDataBaseIface {
public:
    struct SIntProperty {
        uint16_t id;
        int32_t value;
    };
    struct SFloatProperty {
        uint16_t id;
        float value;
    };
    struct STextProperty {
        uint16_t id;
        std::string text;
    };

    // The vehicle base answers true and fills nothing; the leaves fill the record.
    [[nodiscard]] virtual bool GetKinematicParameters(SQODefKinematicParameters& parameters) const;

    // Scans from the front and stops at the first greater id (the lists are kept in ascending order).
    int GetIntProperty(uint16_t id) const;
    bool HasIntProperty(uint16_t id) const;
    std::string GetKind1Text(const std::string& defaultText) const;
    // Header property bits 22 and 23 both set: the general page shows the top, front and side views.
    static constexpr uint64_t kThreeViewFlags = (1ull << 22) | (1ull << 23);
    bool HasThreeViews() const { return (head.propertyFlags & kThreeViewFlags) == kThreeViewFlags; }
    bool HasDrawingKey(const SQODefDrawingKey& key) const { return drawingParts.count(key) != 0; }
    // Whether any part with this number is stored, whatever its sub.
    bool HasDrawingKey(int part) const { return drawingParts.HasPart(part); }
    // Draws the elements of the part stored under (part, 5) into the block; false when it has none.
    bool DrawStoredElements(int part, CBlockDescriptor& block) const;
    // The same for the part stored under (part, sub): every element in order with the unset style and no
    // layer (elements of type 0 and unknown types are skipped); false when the part has no elements.
    bool DrawStoredPart(int part, int sub, CBlockDescriptor& block) const;

    // The object's notes (SQODefNoteEntry values) in stored order. They are the head record's second id
    // list, which the record stores and copies and nothing else reads.
    const std::vector<uint32_t>& GetNoteEntries() const { return head.idList2; }

    bool loaded = false;
    CQODefObjectInfo head;
    CQODefDrawingElementMap drawingParts;
    std::vector<SIntProperty> intProperties;
    std::vector<SFloatProperty> floatProperties;
    std::vector<STextProperty> textProperties;
};

// Unit codes name a unit of a vehicle or combination: the unit's place times 16 (16 the first or only
// unit), and in the low four bits the index of a unit inside it (a trailer's own units).
inline constexpr int kUnitCodeStep = 16;
inline constexpr int kUnitCodeIndexMask = 0xF;
inline constexpr int kUnitCodePlaceMask = ~kUnitCodeIndexMask;

class CQODefDataVehicleIface {
public:
    // A part that cannot be stored (a list longer than its stored count allows, an inline unit that
    // fails) sets the archive's error code kErrorPartFailed; Write then answers false.
    virtual void WritePart(CQODefArchive& archive) const = 0;
    [[nodiscard]] virtual bool ReadPart(CQODefArchive& archive) = 0;
    // front = true: the record where the unit is coupled to the unit ahead; false: where the next is.
    virtual const SQODefReferenceRecord& GetReferenceRecord(bool front, int unit) const = 0;
    virtual const SQODefLinkRecord& FindLinkRecord(int index, int* ownerCode) const = 0;
    virtual const SQODefUnitRecord& GetUnitRecord(int unit) const = 0;
    [[nodiscard]] virtual bool GetWheelGroup(int number, CQODefGadgetDataWheel& out) const = 0;
    virtual bool HasCapability(int code) const = 0;
    // Value ids: 3 wheelbase, 4 largest steering angle; the leaves answer more; unknown ids give 0.
    virtual double GetValue(int valueId, int unit) const = 0;
    virtual std::string GetText(int id) const {
        (void)id;
        return std::string();
    }

protected:
    ~CQODefDataVehicleIface() = default;
};

class CQODefDataVehicle : public CQODefDataBase, public CQODefDataVehicleIface {
public:
    static constexpr uint16_t kRecordTag = 10015;
    static constexpr int kRecordVersion = 3;
    static constexpr uint16_t kCommonPartTag = 56950;
    static constexpr int kCommonPartVersion = 3;

    CQODefDataVehicle() = default;

    // The common vehicle part (typed points, user data), then the leaf's part.
    bool Write(CQODefArchive& archive) const override;
    bool Read(CQODefArchive& archive) override;
    CQODefArchive* GetUserData() override { return &userData; }

    // Defaults for a single body: its one reference record answers for the front.
    const SQODefReferenceRecord& GetReferenceRecord(bool front, int unit) const override;
    const SQODefLinkRecord& FindLinkRecord(int index, int* ownerCode) const override;
    const SQODefUnitRecord& GetUnitRecord(int unit) const override;
    [[nodiscard]] bool GetWheelGroup(int number, CQODefGadgetDataWheel& out) const override;
    bool HasCapability(int code) const override;
    double GetValue(int valueId, int unit) const override;

    CQODefArchive userData;
    CQODefTypedPointList typedPoints;
};

// Records handed out when a vehicle has none of its own.
const SQODefReferenceRecord& DefaultReferenceRecord();
const SQODefUnitRecord& ZeroUnitRecord();
const SQODefLinkRecord& ZeroLinkRecord();

// Chunk 10015: the class id, the head, the drawing parts, the property lists, then the object's own data.
[[nodiscard]] bool ReadVehicleRecord(CQODefArchive& archive, CQODefDataVehicle& object);
bool WriteVehicleRecord(CQODefArchive& archive, const CQODefDataVehicle& object);
// The class id of the vehicle record at the read position, without consuming it; 0 when there is none.
int PeekClassId(CQODefArchive& archive);

// The data factory of one leaf class: a default-constructed object filled by ReadVehicleRecord.
template <class TData>
class TCQODefDataFactoryInstance : public IQODefDataFactoryInstance {
public:
    std::unique_ptr<CQODefDataVehicle> Create(CQODefArchive& archive) override {
        auto object = std::make_unique<TData>();
        if (!ReadVehicleRecord(archive, *object)) return nullptr;
        return object;
    }
};
