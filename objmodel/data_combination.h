#pragma once
// Combinations: a chain of vehicles that move together (a truck with trailers, a towing vehicle with an
// airplane). A unit names another library object by id or carries that object's data inline. The
// combination answers the vehicle interface by asking its units.
//
// Every unit's data is loaded with the combination: a unit that cannot be loaded (an object missing
// after a library update, a unit that names its own combination or one that contains it, nesting deeper
// than kMaxNesting) fails the whole load, so a loaded combination never holds a unit without data. So
// does a combination that expands to more units or wheel groups than the calculation takes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "objmodel/data_base.h"

struct SQODefCombinationUnit {
    unsigned objectId = 0;  // 0 when the data is stored inline
    std::string name;
    std::shared_ptr<const CQODefDataVehicle> data;
    std::uint8_t flag = 0;  // 1 for units appended at run time
};

// The position of one walk over the units; each walk keeps its own, so walks may nest.
struct SQODefUnitCursor {
    std::size_t unit = 0;
    std::size_t subUnit = 0;
};

class CQODefDataCombination : public CQODefDataVehicle {
public:
    static constexpr std::uint16_t kPartTag = 23322;
    static constexpr int kPartVersion = 2;
    // Combinations inside combinations (inline or by id) deeper than this are refused.
    static constexpr int kMaxNesting = 4;
    // Entries of the kinematic record after the towing unit.
    static constexpr int kMaxFollowingEntries = 19;
    // Units and wheel groups a combination may expand to, over every level of combinations inside it (a
    // combination unit counts itself and its units) and every unit of its trailers. Each becomes state of
    // the calculation (a pose per unit, matrices per wheel group); neither the nesting bound nor the
    // one-byte counts limit them: a truck and 254 trailers of 255 units are 64,771 units.
    static constexpr std::size_t kMaxExpandedUnits = 1024;
    static constexpr std::size_t kMaxExpandedWheelGroups = 4096;

    CQODefDataCombination() = default;

    int GetClassId() const override { return kClassDataCombination; }
    const char* GetClassName() const override { return "CQODefDataCombination"; }
    [[nodiscard]] bool GetKinematicParameters(SQODefKinematicParameters& parameters) const override;
    std::string GetTypeName() const override;

    void WritePart(CQODefArchive& archive) const override;
    [[nodiscard]] bool ReadPart(CQODefArchive& archive) override;
    const SQODefReferenceRecord& GetReferenceRecord(bool front, int selector) const override;
    const SQODefLinkRecord& FindLinkRecord(int index, int* ownerCode) const override;
    const SQODefUnitRecord& GetUnitRecord(int selector) const override;
    [[nodiscard]] bool GetWheelGroup(int, CQODefGadgetDataWheel&) const override { return false; }
    bool HasCapability(int code) const override;
    double GetValue(int valueId, int selector) const override;

    std::size_t GetUnitCount() const { return units.size(); }
    // The unit's data; null for an index past the end.
    std::shared_ptr<const CQODefDataVehicle> GetUnitData(std::size_t n) const;
    // Selector 0x10000: the last unit; otherwise unit selector / 16 - 1.
    std::shared_ptr<const CQODefDataVehicle> GetUnitDataBySelector(int selector) const;
    // The first unit whose data head carries the object id; null when none.
    std::shared_ptr<const CQODefDataVehicle> FindUnitData(unsigned id) const;
    // The next unit's object id and flag; false at the end.
    [[nodiscard]] bool NextUnit(SQODefUnitCursor& cursor, unsigned& id, std::uint8_t& flag) const;
    // The next entry: code 16 x (unit index + 1) + sub-unit index and the unit's data. With expand, a
    // trailer of several units comes once per trailer unit. False at the end.
    bool EnumerateUnits(SQODefUnitCursor& cursor, bool expand, int& code,
                        std::shared_ptr<const CQODefDataVehicle>& data) const;
    // Whether the last unit is an airplane (bit 0 of its head's property flags); cached.
    bool IsAirplaneCombination() const;
    // Whether the expanded units and their wheel groups stay within kMaxExpandedUnits and
    // kMaxExpandedWheelGroups; a unit without data counts as one unit. A read combination beyond them
    // fails its read.
    bool IsWithinExpansionBounds() const;

    // In chain order, the towing vehicle first. A combination built for writing may leave the data of
    // units with an id null; inline units (id 0) need their data.
    std::vector<SQODefCombinationUnit> units;

protected:
    // Bits 22, 23 and 24 of the property flags that the units of a combination must all have.
    static constexpr std::uint64_t kSharedFlags = (1ull << 22) | (1ull << 23) | (1ull << 24);
    void KeepSharedFlagsOf(const CQODefObjectInfo& unitHead);

    mutable int m_airplaneCombination = -1;  // -1 not yet known, 0 no, 1 yes
};

// A combination assembled at run time from object ids, without a library record.
class CQODefDataTempCombination : public CQODefDataCombination {
public:
    // Appends n units of the object. False, and nothing appended, when its data cannot be loaded.
    bool AppendUnits(unsigned id, int n);
};

class CQODefDataCombinationFactory : public TCQODefDataFactoryInstance<CQODefDataCombination> {};
