#include "objmodel/data_combination.h"

#include <algorithm>

#include "archive/object_guid.h"
#include "objmodel/data_airplane.h"
#include "objmodel/data_helicopter.h"
#include "objmodel/data_truck_trailer.h"
#include "objmodel/object_source.h"
#include "objmodel/raw_record.h"

namespace {

constexpr int kLastUnitSelector = 0x10000;
constexpr int kLastUnitSelectorF = 0x1000F;

// Combination parts being read on this thread, inline or through the cache: a bound on nesting, so that
// a crafted record cannot recurse without end.
thread_local int g_readDepth = 0;

class CReadDepthGuard {
public:
    CReadDepthGuard() { ++g_readDepth; }
    ~CReadDepthGuard() { --g_readDepth; }
    CReadDepthGuard(const CReadDepthGuard&) = delete;
    CReadDepthGuard& operator=(const CReadDepthGuard&) = delete;
    bool TooDeep() const { return g_readDepth > CQODefDataCombination::kMaxNesting; }
};

bool FailUnit(CQODefArchive& archive) {
    archive.SetError(CQODefArchive::kErrorPartFailed, "Unit");
    return false;
}

struct SExpansion {
    std::size_t units = 0;
    std::size_t wheelGroups = 0;
};

// Adds what one unit expands to; false as soon as a bound is passed, so the walk itself stays bounded
// however the data nest and repeat.
bool AddExpansion(const CQODefDataVehicle* data, SExpansion& count) {
    std::size_t units = 1;
    std::size_t groups = 0;
    if (const auto* trailer = dynamic_cast<const CQODefDataTrailer*>(data)) {
        units = std::max<std::size_t>(1, trailer->units.size());
        for (const SQODefTrailerUnit& u : trailer->units)
            groups += u.firstAxleGroups.groups.size() + u.secondAxleGroups.groups.size();
    } else if (const auto* truck = dynamic_cast<const CQODefDataTruck*>(data)) {
        for (const CQODefWheelGroupList& list : truck->axleGroups) groups += list.groups.size();
    } else if (const auto* airplane = dynamic_cast<const CQODefDataAirplane*>(data)) {
        groups = airplane->wheelGroups.groups.size();
    } else if (const auto* helicopter = dynamic_cast<const CQODefDataHelicopter*>(data)) {
        groups = helicopter->wheelGroups.groups.size();
    }
    count.units += units;
    count.wheelGroups += groups;
    if (count.units > CQODefDataCombination::kMaxExpandedUnits ||
        count.wheelGroups > CQODefDataCombination::kMaxExpandedWheelGroups) {
        return false;
    }
    const auto* inner = dynamic_cast<const CQODefDataCombination*>(data);
    for (std::size_t n = 0; inner && n < inner->GetUnitCount(); ++n)
        if (!AddExpansion(inner->GetUnitData(n).get(), count)) return false;
    return true;
}

}  // namespace

void CQODefDataCombination::KeepSharedFlagsOf(const CQODefObjectInfo& unitHead) {
    if (unitHead.objectId != 0 && unitHead.propertyFlags != 0)
        head.propertyFlags &= ~(kSharedFlags & ~unitHead.propertyFlags);
}

void CQODefDataCombination::WritePart(CQODefArchive& archive) const {
    if (units.size() > kMaxByteCount) {
        archive.SetError(CQODefArchive::kErrorPartFailed, GetClassName());
        return;
    }
    archive.WriteChunkHeader(kPartTag, kPartVersion);
    archive.WriteByte(static_cast<std::uint8_t>(units.size()));
    for (const SQODefCombinationUnit& u : units) {
        archive.WriteByte(u.flag);
        if (!WriteObjectId(archive, u.objectId)) {
            archive.SetError(CQODefArchive::kErrorPartFailed, GetClassName());
            return;
        }
        archive.WriteString(u.name);
        if (u.objectId == 0 && (!u.data || !WriteVehicleRecord(archive, *u.data))) {
            archive.SetError(CQODefArchive::kErrorPartFailed, GetClassName());
            return;
        }
    }
}

bool CQODefDataCombination::ReadPart(CQODefArchive& archive) {
    const int version = archive.ReadChunkHeader(kPartTag, kPartVersion);
    if (version == 0) return false;
    const CReadDepthGuard depth;
    if (depth.TooDeep()) return FailUnit(archive);
    head.propertyFlags |= kSharedFlags;
    m_airplaneCombination = -1;
    units.clear();
    const std::uint8_t count = archive.ReadByteOr(0);
    for (std::uint8_t i = 0; i < count; ++i) {
        SQODefCombinationUnit u;
        u.flag = archive.ReadByteOr(0);
        if (version >= 2) {
            if (!ReadObjectId(archive, u.objectId)) return false;
        } else {
            const std::uint32_t id = static_cast<std::uint32_t>(archive.ReadInt32OrZero());
            u.objectId = id < kFirstGuidObjectId ? id : 0;
        }
        u.name = archive.ReadStringOr(std::string());
        if (u.objectId != 0) {
            // A unit that names this very combination could only be built from itself.
            if (u.objectId == head.objectId) return FailUnit(archive);
            u.data = FindObjectData(u.objectId);
        } else {
            u.data = CreateDataFromArchive(archive);
        }
        if (!u.data) return FailUnit(archive);
        KeepSharedFlagsOf(u.data->head);
        units.push_back(std::move(u));
    }
    if (!IsWithinExpansionBounds()) return FailUnit(archive);
    return true;
}

std::shared_ptr<const CQODefDataVehicle> CQODefDataCombination::GetUnitData(std::size_t n) const {
    return n < units.size() ? units[n].data : nullptr;
}

std::shared_ptr<const CQODefDataVehicle> CQODefDataCombination::GetUnitDataBySelector(int selector) const {
    if (selector == kLastUnitSelector) return units.empty() ? nullptr : units.back().data;
    return selector >= 16 ? GetUnitData(static_cast<std::size_t>(selector / 16 - 1)) : nullptr;
}

std::shared_ptr<const CQODefDataVehicle> CQODefDataCombination::FindUnitData(unsigned id) const {
    for (const SQODefCombinationUnit& u : units)
        if (u.data && u.data->head.objectId == id) return u.data;
    return nullptr;
}

bool CQODefDataCombination::NextUnit(SQODefUnitCursor& cursor, unsigned& id, std::uint8_t& flag) const {
    if (cursor.unit >= units.size()) return false;
    id = units[cursor.unit].objectId;
    flag = units[cursor.unit].flag;
    ++cursor.unit;
    return true;
}

bool CQODefDataCombination::EnumerateUnits(SQODefUnitCursor& cursor, bool expand, int& code,
                                           std::shared_ptr<const CQODefDataVehicle>& data) const {
    if (cursor.unit >= units.size()) return false;
    code = 16 * static_cast<int>(cursor.unit + 1) + static_cast<int>(cursor.subUnit);
    data = units[cursor.unit].data;
    const auto* trailer = dynamic_cast<const CQODefDataTrailer*>(data.get());
    if (expand && trailer && cursor.subUnit + 1 < trailer->units.size()) {
        ++cursor.subUnit;
    } else {
        ++cursor.unit;
        cursor.subUnit = 0;
    }
    return true;
}

bool CQODefDataCombination::IsAirplaneCombination() const {
    if (m_airplaneCombination < 0) {
        m_airplaneCombination = 0;
        if (!units.empty()) {
            const SQODefCombinationUnit& last = units.back();
            CQODefObjectInfo lastHead;
            bool known = true;
            if (last.data) lastHead = last.data->head;
            else known = FindObjectInfo(last.objectId, lastHead);
            if (known && (lastHead.propertyFlags & CQODefObjectInfo::kFlagAirplane) != 0)
                m_airplaneCombination = 1;
        }
    }
    return m_airplaneCombination == 1;
}

bool CQODefDataCombination::IsWithinExpansionBounds() const {
    SExpansion count;
    for (const SQODefCombinationUnit& u : units)
        if (!AddExpansion(u.data.get(), count)) return false;
    return true;
}

std::string CQODefDataCombination::GetTypeName() const {
    return IsAirplaneCombination() ? "Airplane combination" : "Combination";
}

const SQODefReferenceRecord& CQODefDataCombination::GetReferenceRecord(bool front, int selector) const {
    const int unit = (selector == kLastUnitSelector ? static_cast<int>(units.size()) : selector / 16) - 1;
    const auto data = unit >= 0 ? GetUnitData(static_cast<std::size_t>(unit)) : nullptr;
    return data ? data->GetReferenceRecord(front, selector) : DefaultReferenceRecord();
}

const SQODefUnitRecord& CQODefDataCombination::GetUnitRecord(int selector) const {
    const int unit = (selector == kLastUnitSelector ? static_cast<int>(units.size()) : selector / 16) - 1;
    const auto data = unit >= 0 ? GetUnitData(static_cast<std::size_t>(unit)) : nullptr;
    return data ? data->GetUnitRecord(selector) : ZeroUnitRecord();
}

const SQODefLinkRecord& CQODefDataCombination::FindLinkRecord(int index, int* ownerCode) const {
    SQODefUnitCursor cursor;
    int code = 0;
    std::shared_ptr<const CQODefDataVehicle> data;
    while (EnumerateUnits(cursor, true, code, data)) {
        if (ownerCode) *ownerCode = code;
        if (!data) continue;
        int unitOwner = 0;
        const SQODefLinkRecord& record = data->FindLinkRecord(index, &unitOwner);
        if (record.Code() == index) return record;
    }
    return ZeroLinkRecord();
}

bool CQODefDataCombination::HasCapability(int code) const {
    if (code == 0) return IsAirplaneCombination();
    return code == 2;
}

double CQODefDataCombination::GetValue(int valueId, int selector) const {
    std::size_t index = 0;
    if (selector == kLastUnitSelector || selector == kLastUnitSelectorF) {
        if (units.empty()) return 0.0;
        index = units.size() - 1;
    } else {
        if (selector < 16) return 0.0;
        index = static_cast<std::size_t>(selector / 16 - 1);
    }
    const auto data = GetUnitData(index);
    if (!data) return 0.0;
    switch (valueId) {
    case 3:
        return data->GetValue(3, selector);
    case 4:
    case 6:
        if (index == 0) return data->GetValue(4, 16);
        if (selector <= 0xFFFF && (selector & 0xF) == 0) {
            const auto previous = GetUnitData(index - 1);
            if (!previous) return 0.0;
            return CompareReferenceValue(data->GetReferenceRecord(true, 16),
                                         previous->GetReferenceRecord(false, kLastUnitSelector));
        }
        return data->GetValue(4, selector);
    case 5:
    case 7:
        return data->GetValue(valueId, 16);
    default:
        return 0.0;
    }
}

bool CQODefDataCombination::GetKinematicParameters(SQODefKinematicParameters& p) const {
    const double steering = GetValue(7, 16);
    const double value5 = GetValue(5, 16);
    SetKinematicValue(p, 1, steering);
    SetKinematicValue(p, 2, value5 != 0.0 ? steering * 2.0 / value5 : 0.0);
    SetKinematicValue(p, 3, 1.0);
    SQODefUnitCursor cursor;
    int code = 0;
    std::shared_ptr<const CQODefDataVehicle> data;
    int entries = 0;
    while (entries <= kMaxFollowingEntries && EnumerateUnits(cursor, true, code, data)) {
        SQODefKinematicParameters unit;
        // A unit without parameters adds its group as unset values, as the unit itself gives them.
        if (data) static_cast<void>(data->GetKinematicParameters(unit));
        // The towing unit gives its first group; a later entry the group of its own sub-unit, which is
        // also right when several trailer objects follow the towing unit.
        const int source = entries == 0 ? 5 : 5 + 4 * (code & 0xF);
        for (int i = 0; i < 4; ++i)
            SetKinematicValue(p, 5 + 4 * entries + i, GetKinematicValue(unit, source + i));
        ++entries;
    }
    SetKinematicValue(p, 4, entries);
    return true;
}

bool CQODefDataTempCombination::AppendUnits(unsigned id, int n) {
    if (n <= 0) return true;
    const std::shared_ptr<const CQODefDataVehicle> data = FindObjectData(id);
    if (!data) return false;
    if (units.empty()) head.propertyFlags |= kSharedFlags;
    for (int i = 0; i < n; ++i) {
        SQODefCombinationUnit u;
        u.objectId = id < kFirstGuidObjectId ? id : 0;
        u.data = data;
        u.flag = 1;
        units.push_back(std::move(u));
    }
    m_airplaneCombination = -1;
    KeepSharedFlagsOf(data->head);
    return true;
}
