#include "objmodel/drawing_elements.h"

#include <bit>
#include <cstring>

#include "archive/archive.h"
#include "archive/little_endian.h"

int SQODefDrawingElement::StoredValueCount(int32_t type) {
    switch (type) {
    case kLine:
        return 4;
    case kArc:
        return 6;
    case kCircle:
        return 3;
    case kEllipticArc:
        return 7;
    case kText:
        return 5;
    default:
        return 0;
    }
}

// ---- element list

namespace {

// The want / 4 values of an element from the bytes there are (little-endian floats); missing bytes read
// as zeros.
void DecodeValues(const uint8_t* bytes, size_t take, size_t want, float* f) {
    uint8_t raw[28] = {};
    if (take > 0) std::memcpy(raw, bytes, take);
    for (size_t k = 0; k < want / 4; ++k) {
        const uint32_t bits = uint32_t(raw[4 * k]) | uint32_t(raw[4 * k + 1]) << 8 |
                              uint32_t(raw[4 * k + 2]) << 16 | uint32_t(raw[4 * k + 3]) << 24;
        f[k] = std::bit_cast<float>(bits);
    }
}

}  // namespace

int CQODefDrawingElementList::Next(bool restart) {
    if (restart || m_cursor == SIZE_MAX) m_cursor = 0;
    else if (m_cursor < elements.size()) ++m_cursor;
    return m_cursor < elements.size() ? elements[m_cursor].type : 0;
}

const SQODefDrawingElement* CQODefDrawingElementList::Current() const {
    return m_cursor < elements.size() ? &elements[m_cursor] : nullptr;
}

float CQODefDrawingElementList::Value(int index, uint32_t typeMask) const {
    const SQODefDrawingElement* e = Current();
    if (!e || e->type < 0 || e->type > 31 || !(typeMask & (1u << e->type))) return 0.0f;
    return e->f[index];
}

float CQODefDrawingElementList::GetEndX() const {
    const SQODefDrawingElement* e = Current();
    if (!e) return 0.0f;
    if (e->type == SQODefDrawingElement::kLine) return e->f[2];
    if (e->type == SQODefDrawingElement::kArc) return e->f[4];
    return 0.0f;
}

float CQODefDrawingElementList::GetEndY() const {
    const SQODefDrawingElement* e = Current();
    if (!e) return 0.0f;
    if (e->type == SQODefDrawingElement::kLine) return e->f[3];
    if (e->type == SQODefDrawingElement::kArc) return e->f[5];
    return 0.0f;
}

int CQODefDrawingElementList::GetTextAlignment() const {
    const SQODefDrawingElement* e = Current();
    if (!e || e->type != SQODefDrawingElement::kText) return 3;
    if (e->f[4] == -1.0f) return 0;
    if (e->f[4] == -2.0f) return 1;
    if (e->f[4] == 0.0f) return 2;
    return 3;
}

const std::string& CQODefDrawingElementList::GetText() const {
    static const std::string empty;
    const SQODefDrawingElement* e = Current();
    return e && e->type == SQODefDrawingElement::kText ? e->text : empty;
}

bool CQODefDrawingElementList::Read(CQODefArchive& archive) {
    if (archive.ReadChunkHeader(kChunkTag, kChunkVersion) == 0) return false;
    elements.clear();
    m_cursor = SIZE_MAX;
    const uint16_t count = archive.ReadUInt16OrZero();
    if (count > archive.Remaining()) return false;  // every element takes at least its type byte
    // An element takes one byte on file and a whole record in memory.
    if (!archive.ChargeMemory(size_t(count) * sizeof(SQODefDrawingElement))) return false;
    elements.reserve(count);
    CQODefArchiveStream& stream = archive.ReadStream();
    // Binary archives: the elements are decoded straight from the buffer, the cursor moved once per run
    // of elements without text. Text archives go through the stream's primitives.
    const bool binary = !stream.IsTextMode();
    size_t available = 0;
    const uint8_t* at = binary ? stream.GetReadPointer(available) : nullptr;
    size_t used = 0;
    for (uint16_t i = 0; i < count; ++i) {
        SQODefDrawingElement& e = elements.emplace_back();
        if (binary) {
            e.type = used < available ? at[used++] : 0;
            const size_t want = size_t(SQODefDrawingElement::StoredValueCount(e.type)) * 4;
            const size_t take = std::min(want, available - used);
            DecodeValues(at + used, take, want, e.f);
            used += take;
            if (e.type != SQODefDrawingElement::kText) continue;
            stream.ReadBytes(nullptr, used);
            archive.ReadString(e.text);
            at = stream.GetReadPointer(available);
            used = 0;
        } else {
            e.type = archive.ReadByteOr(0);
            const size_t want = size_t(SQODefDrawingElement::StoredValueCount(e.type)) * 4;
            uint8_t raw[28] = {};
            const size_t take = archive.ReadBytes(raw, std::min(want, archive.Remaining()));
            DecodeValues(raw, take, want, e.f);
            if (e.type == SQODefDrawingElement::kText) archive.ReadString(e.text);
        }
        if (e.type == SQODefDrawingElement::kText && !archive.ChargeMemory(e.text.size())) return false;
    }
    if (binary && used > 0) stream.ReadBytes(nullptr, used);
    archive.SetError(CQODefArchive::kErrorNone);
    return true;
}

bool CQODefDrawingElementList::Write(CQODefArchive& archive) const {
    // The count is stored in 16 bits: a longer list cannot be stored whole, and a cut one would be lost data.
    if (elements.size() > UINT16_MAX) return false;
    for (const SQODefDrawingElement& e : elements)
        if (e.type < 0 || e.type > UINT8_MAX) return false;  // the type is stored in one byte
    archive.WriteChunkHeader(kChunkTag, kChunkVersion);
    archive.WriteUInt16(uint16_t(elements.size()));
    for (const SQODefDrawingElement& e : elements) {
        archive.WriteByte(uint8_t(e.type));
        const int n = SQODefDrawingElement::StoredValueCount(uint8_t(e.type));
        for (int k = 0; k < n; ++k) {
            const uint32_t bits = std::bit_cast<uint32_t>(e.f[k]);
            const uint8_t raw[4] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16),
                                    uint8_t(bits >> 24)};
            archive.WriteBytes(raw, 4);
        }
        if (uint8_t(e.type) == SQODefDrawingElement::kText) archive.WriteString(e.text);
    }
    archive.SetError(CQODefArchive::kErrorNone);
    return true;
}

// ---- parts and map

int32_t SQODefDrawingPart::ValueAsInt() const { return int32_t(LoadRawU32(value.data())); }

const SQODefDrawingPart& CQODefDrawingElementMap::FindPart(int part, int sub) const {
    static const SQODefDrawingPart empty;
    const auto it = parts.find(SQODefDrawingKey{part, sub});
    return it != parts.end() ? it->second : empty;
}

bool CQODefDrawingElementMap::HasPart(int part) const {
    const auto it = parts.lower_bound(SQODefDrawingKey{part, INT32_MIN});
    return it != parts.end() && it->first.part == part;
}

bool CQODefDrawingElementMap::Read(CQODefArchive& archive) {
    parts.clear();
    const int version = archive.ReadChunkHeader(kChunkTag, kChunkVersion);
    if (version == 0) return false;
    const uint16_t count = archive.ReadUInt16OrZero();
    // A part takes at least its key (3 bytes), its value (4) and an element-list header and count (6).
    if (size_t(count) * 13 > archive.Remaining()) return false;
    for (uint16_t i = 0; i < count; ++i) {
        SQODefDrawingKey key;
        key.part = archive.ReadUInt16OrZero();
        key.sub = archive.ReadByteOr(0);
        // A map node and its part, whatever the part holds.
        if (!archive.ChargeMemory(sizeof(SQODefDrawingPart) + 64)) return false;
        SQODefDrawingPart& part = parts[key];
        if (archive.Remaining() < part.value.size()) return false;
        archive.ReadBytes(part.value.data(), part.value.size());
        if (!part.elements.Read(archive)) return false;
        if (version >= 2 && archive.Remaining() > 0 && archive.ReadByteOr(0) == 1) {
            // A block cut short is damaged data, not a zero block.
            std::array<uint8_t, 24> block{};
            if (archive.Remaining() < block.size()) return false;
            archive.ReadBytes(block.data(), block.size());
            part.block = block;
        }
        part.reference = version >= 3 ? archive.ReadInt32OrZero() : 0;
        if (version >= 4) {
            if (!ReadMatrix(archive, part.placement)) return false;
        } else {
            part.placement = CMatrix3D();
        }
    }
    return true;
}

bool CQODefDrawingElementMap::Write(CQODefArchive& archive) const {
    // The part count and the part number are stored in 16 bits, the sub-number in 8: a map they cannot
    // hold is refused, not cut or renumbered.
    if (parts.size() > UINT16_MAX) return false;
    for (const auto& [key, part] : parts)
        if (key.part < 0 || key.part > UINT16_MAX || key.sub < 0 || key.sub > UINT8_MAX ||
            part.elements.elements.size() > UINT16_MAX) {
            return false;
        }
    archive.WriteChunkHeader(kChunkTag, kChunkVersion);
    archive.WriteUInt16(uint16_t(parts.size()));
    for (const auto& [key, part] : parts) {
        archive.WriteUInt16(uint16_t(key.part));
        archive.WriteByte(uint8_t(key.sub));
        archive.WriteBytes(part.value.data(), part.value.size());
        if (!part.elements.Write(archive)) return false;
        archive.WriteByte(part.block ? 1 : 0);
        if (part.block) archive.WriteBytes(part.block->data(), part.block->size());
        archive.WriteInt32(part.reference);
        WriteMatrix(archive, part.placement);
    }
    return true;
}
