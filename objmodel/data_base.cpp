#include "objmodel/data_base.h"

#include "geometry/entities/block_descriptor.h"
#include "geometry/values/angles.h"

namespace {

// Property lists are 16-bit counted; a count the remaining bytes cannot hold is damaged data.
template <class TEntry, class TReadValue>
bool ReadPropertyList(CQODefArchive& archive, std::vector<TEntry>& list, size_t minEntryBytes,
                      TReadValue readValue) {
    const uint16_t count = archive.ReadUInt16OrZero();
    if (size_t(count) * minEntryBytes > archive.Remaining()) return false;
    if (!archive.ChargeMemory(size_t(count) * sizeof(TEntry))) return false;
    list.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        TEntry entry{};
        archive.ReadUInt16(entry.id);
        readValue(entry);
        list.push_back(std::move(entry));
    }
    return true;
}

}  // namespace

bool CQODefDataBase::GetKinematicParameters(SQODefKinematicParameters&) const { return true; }

int CQODefDataBase::GetIntProperty(uint16_t id) const {
    for (const SIntProperty& p : intProperties) {
        if (p.id == id) return p.value;
        if (p.id > id) break;
    }
    return 0;
}

bool CQODefDataBase::HasIntProperty(uint16_t id) const {
    for (const SIntProperty& p : intProperties) {
        if (p.id == id) return true;
        if (p.id > id) break;
    }
    return false;
}

std::string CQODefDataBase::GetKind1Text(const std::string& defaultText) const {
    for (const STextProperty& p : textProperties) {
        if (p.id == 1) return p.text;
        if (p.id > 1) break;
    }
    return defaultText;
}

// ---- vehicle

bool CQODefDataVehicle::Write(CQODefArchive& archive) const {
    archive.WriteChunkHeader(kCommonPartTag, kCommonPartVersion);
    const bool pointsWritten = typedPoints.Write(archive);
    size_t n = 0;
    const uint8_t* bytes = userData.WriteStream().GetBuffer(n);
    archive.WriteByteList(bytes ? std::vector<uint8_t>(bytes, bytes + n) : std::vector<uint8_t>());
    archive.SetError(CQODefArchive::kErrorNone);
    WritePart(archive);
    return pointsWritten && archive.GetErrorCode() == CQODefArchive::kErrorNone;
}

bool CQODefDataVehicle::Read(CQODefArchive& archive) {
    const int version = archive.ReadChunkHeader(kCommonPartTag, kCommonPartVersion);
    if (version == 0) return false;
    if (!typedPoints.Read(archive)) return false;
    if (version < 3 && archive.Remaining() > 0) archive.ReadByteOr(0);
    std::vector<uint8_t> user;
    if (!archive.ReadByteList(user)) return false;
    userData.WriteStream().SetBuffer(std::move(user));
    return ReadPart(archive);
}

const SQODefReferenceRecord& CQODefDataVehicle::GetReferenceRecord(bool, int) const {
    return DefaultReferenceRecord();
}

const SQODefLinkRecord& CQODefDataVehicle::FindLinkRecord(int, int* ownerCode) const {
    if (ownerCode) *ownerCode = 0;
    return ZeroLinkRecord();
}

const SQODefUnitRecord& CQODefDataVehicle::GetUnitRecord(int) const { return ZeroUnitRecord(); }

bool CQODefDataVehicle::GetWheelGroup(int, CQODefGadgetDataWheel&) const { return false; }

bool CQODefDataVehicle::HasCapability(int) const { return false; }

double CQODefDataVehicle::GetValue(int, int) const { return 0.0; }

const SQODefReferenceRecord& DefaultReferenceRecord() {
    static const SQODefReferenceRecord record;  // 0, 0, -1, -1, 0, 0, 0, -1
    return record;
}

const SQODefUnitRecord& ZeroUnitRecord() {
    static const SQODefUnitRecord record;
    return record;
}

const SQODefLinkRecord& ZeroLinkRecord() {
    static const SQODefLinkRecord record;
    return record;
}

// ---- vehicle object record

bool ReadVehicleRecord(CQODefArchive& archive, CQODefDataVehicle& object) {
    object.loaded = false;
    const int version =
        archive.ReadChunkHeader(CQODefDataVehicle::kRecordTag, CQODefDataVehicle::kRecordVersion);
    if (version == 0) return false;
    if (archive.ReadUInt16OrZero() != object.GetClassId()) {
        archive.SetError(CQODefArchive::kErrorClassId);
        return false;
    }
    if (!object.head.Read(archive)) {
        archive.SetError(CQODefArchive::kErrorPartFailed, "ObjInfo");
        return false;
    }
    if (version == 1) archive.ReadStringOr(std::string());
    if (!object.drawingParts.Read(archive)) {
        archive.SetError(CQODefArchive::kErrorPartFailed, "Drawings");
        return false;
    }
    object.intProperties.clear();
    object.floatProperties.clear();
    object.textProperties.clear();
    if (version >= 3 && archive.ReadByteOr(0) == 1) {
        const bool listsRead =
            ReadPropertyList(archive, object.intProperties, 6,
                             [&](CQODefDataBase::SIntProperty& e) { archive.ReadInt32(e.value); }) &&
            ReadPropertyList(archive, object.floatProperties, 6,
                             [&](CQODefDataBase::SFloatProperty& e) { archive.ReadFloat(e.value); }) &&
            ReadPropertyList(archive, object.textProperties, 6,
                             [&](CQODefDataBase::STextProperty& e) { archive.ReadString(e.text); });
        if (!listsRead) {
            archive.SetError(CQODefArchive::kErrorPartFailed, "Properties");
            return false;
        }
    }
    if (!object.Read(archive)) return false;
    object.loaded = true;
    return true;
}

bool WriteVehicleRecord(CQODefArchive& archive, const CQODefDataVehicle& object) {
    // Property counts are stored in 16 bits: more properties than that cannot be stored whole.
    if (object.intProperties.size() > UINT16_MAX || object.floatProperties.size() > UINT16_MAX ||
        object.textProperties.size() > UINT16_MAX) {
        return false;
    }
    archive.SetClassId(object.GetClassId());
    archive.WriteChunkHeader(CQODefDataVehicle::kRecordTag, CQODefDataVehicle::kRecordVersion);
    archive.WriteUInt16(uint16_t(object.GetClassId()));
    const bool headWritten = object.head.Write(archive);
    if (!object.drawingParts.Write(archive)) return false;
    const bool any =
        !object.intProperties.empty() || !object.floatProperties.empty() || !object.textProperties.empty();
    archive.WriteByte(any ? 1 : 0);
    if (any) {
        archive.WriteUInt16(uint16_t(object.intProperties.size()));
        for (const auto& p : object.intProperties) {
            archive.WriteUInt16(p.id);
            archive.WriteInt32(p.value);
        }
        archive.WriteUInt16(uint16_t(object.floatProperties.size()));
        for (const auto& p : object.floatProperties) {
            archive.WriteUInt16(p.id);
            archive.WriteFloat(p.value);
        }
        archive.WriteUInt16(uint16_t(object.textProperties.size()));
        for (const auto& p : object.textProperties) {
            archive.WriteUInt16(p.id);
            archive.WriteString(p.text);
        }
    }
    const bool dataWritten = object.Write(archive);
    return headWritten && dataWritten;
}

int PeekClassId(CQODefArchive& archive) {
    const int32_t errorCode = archive.GetErrorCode();
    const std::string errorText = archive.GetErrorText();
    archive.ReadStream().SavePosition(std::string());
    int id = 0;
    if (archive.ReadChunkHeader(CQODefDataVehicle::kRecordTag, CQODefDataVehicle::kRecordVersion) != 0)
        id = archive.ReadUInt16OrZero();
    archive.ReadStream().RestorePosition(std::string());
    archive.SetError(errorCode, errorText);
    return id;
}

// ---- stored drawing elements

bool SQODefNoteEntry::Make(uint32_t textId, uint32_t pages, SQODefNoteEntry& out) {
    if (textId > kTextIdMask || pages > 0xFF) return false;
    out.value = textId | (pages << 24);
    return true;
}

bool CQODefDataBase::DrawStoredElements(int part, CBlockDescriptor& block) const {
    return DrawStoredPart(part, 5, block);
}

bool CQODefDataBase::DrawStoredPart(int part, int sub, CBlockDescriptor& block) const {
    const SQODefDrawingPart& stored = drawingParts.FindPart(part, sub);
    if (stored.elements.elements.empty()) return false;
    // Walked by index: the data object is shared read-only, so its list cursor is not moved here.
    const CCadStyle style;  // the default record: no colour, index -1, mode -1, pattern 0xFFF0
    const std::string layer;
    for (const SQODefDrawingElement& e : stored.elements.elements) {
        const auto f = [&e](int i) { return double(e.f[i]); };
        switch (e.type) {
        case SQODefDrawingElement::kLine:
            block.AddLineXY(f(0), f(1), f(2), f(3), style, layer);
            break;
        case SQODefDrawingElement::kArc:
            block.AddArc(CKr2DPoint(f(0), f(1)), CKr2DPoint(f(2), f(3)), CKr2DPoint(f(4), f(5)), style,
                         layer);
            break;
        case SQODefDrawingElement::kCircle:
            block.AddCircle(CKr2DPoint(f(0), f(1)), f(2), style, layer);
            break;
        case SQODefDrawingElement::kEllipticArc:
            block.AddEllipticArc(CKr2DPoint(f(0), f(1)), f(2), f(3), CKrAngle(f(4)).value,
                                 CKrDiffAngle(f(5)).value, CKrDiffAngle(f(6)).value, style, layer);
            break;
        case SQODefDrawingElement::kText: {
            const CKr2DPoint anchor(f(0), f(1));
            const double rotation = CKrAngle(f(2)).value;
            const double height = f(3);
            if (e.f[4] == -1.0f) block.AddTextLeft(anchor, e.text, height, rotation, style, layer);
            else if (e.f[4] == -2.0f) block.AddTextRight(anchor, e.text, height, rotation, style, layer);
            else if (e.f[4] == 0.0f) block.AddText(anchor, e.text, height, rotation, style, layer);
            else block.AddTextWithWidth(anchor, e.text, f(4), height, rotation, style, layer);
            break;
        }
        default:
            break;
        }
    }
    return true;
}
