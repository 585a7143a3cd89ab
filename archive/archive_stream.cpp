#include "archive/archive_stream.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>

namespace {

// Six significant digits, "." whatever the thread's or the program's locale.
template <typename T>
std::string DefaultFormatted(T v) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << v;
    return out.str();
}

template <typename T>
bool ParseNumber(const std::string& text, T& v) {
    T parsed{};
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') ++first;  // the string stream the format was defined with accepts it
    const auto [end, ec] = std::from_chars(first, last, parsed);
    if (ec != std::errc() || end == first) return false;
    v = parsed;
    return true;
}

}  // namespace

// ---------------------------------------------------------------- buffer

void CQODefArchiveStream::SetBuffer(const void* data, size_t n) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> copy;
    if (bytes != nullptr && n > 0) copy.assign(bytes, bytes + n);
    SetBuffer(std::move(copy));
}

void CQODefArchiveStream::SetBuffer(std::vector<uint8_t>&& bytes) {
    m_buffer = std::move(bytes);
    m_cursorSet = false;
    m_cursor = 0;
    m_positions.clear();
    m_textMode = false;
}

uint8_t* CQODefArchiveStream::Resize(size_t n) {
    m_cursorSet = false;
    m_cursor = 0;
    m_positions.clear();
    m_buffer.assign(n, 0);
    return m_buffer.empty() ? nullptr : m_buffer.data();
}

const uint8_t* CQODefArchiveStream::GetBuffer(size_t& n) const {
    n = m_buffer.size();
    return m_buffer.empty() ? nullptr : m_buffer.data();
}

const uint8_t* CQODefArchiveStream::GetReadPointer(size_t& n) const {
    n = Remaining();
    return n == 0 ? nullptr : m_buffer.data() + Cursor();
}

size_t CQODefArchiveStream::Remaining() const { return m_buffer.size() - Cursor(); }

void CQODefArchiveStream::SavePosition(const std::string& name) {
    m_positions[name] = SPosition{m_cursorSet, m_cursorSet ? m_cursor : 0};
}

void CQODefArchiveStream::RestorePosition(const std::string& name) {
    const auto it = m_positions.find(name);
    if (it == m_positions.end() || !it->second.set) {
        m_cursorSet = false;
        m_cursor = 0;
        return;
    }
    m_cursorSet = true;
    m_cursor = it->second.pos;
}

// ---------------------------------------------------------------- writes

void CQODefArchiveStream::AfterWrite() {
    m_cursorSet = false;
    m_cursor = 0;
    m_positions.clear();
}

void CQODefArchiveStream::Append(const void* data, size_t n) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes != nullptr && n > 0) m_buffer.insert(m_buffer.end(), bytes, bytes + n);
    AfterWrite();
}

void CQODefArchiveStream::AppendText(const std::string& text) {
    std::string field = text;
    field += ':';
    Append(field.data(), field.size());
}

namespace {

template <typename T>
void LittleEndianBytes(T v, uint8_t (&out)[sizeof(T)]) {
    using U = std::make_unsigned_t<T>;
    U bits = static_cast<U>(v);
    for (size_t i = 0; i < sizeof(T); ++i) {
        out[i] = static_cast<uint8_t>(bits & 0xFF);
        bits = static_cast<U>(bits >> 8);
    }
}

}  // namespace

void CQODefArchiveStream::WriteByte(uint8_t v) {
    if (m_textMode) return WriteUInt16(v);
    Append(&v, 1);
}

void CQODefArchiveStream::WriteBool(bool v) {
    if (m_textMode) return AppendText(v ? "1" : "0");
    const uint8_t b = v ? 1 : 0;
    Append(&b, 1);
}

void CQODefArchiveStream::WriteInt8(int8_t v) {
    if (m_textMode) return AppendText(std::string(1, static_cast<char>(v)));
    const auto b = static_cast<uint8_t>(v);
    Append(&b, 1);
}

void CQODefArchiveStream::WriteUInt16(uint16_t v) {
    if (m_textMode) return AppendText(std::to_string(v));
    uint8_t bytes[2];
    LittleEndianBytes(v, bytes);
    Append(bytes, sizeof bytes);
}

void CQODefArchiveStream::WriteInt32(int32_t v) {
    if (m_textMode) return AppendText(std::to_string(v));
    uint8_t bytes[4];
    LittleEndianBytes(v, bytes);
    Append(bytes, sizeof bytes);
}

void CQODefArchiveStream::WriteUInt32(uint32_t v) {
    if (m_textMode) return AppendText(std::to_string(v));
    uint8_t bytes[4];
    LittleEndianBytes(v, bytes);
    Append(bytes, sizeof bytes);
}

void CQODefArchiveStream::WriteULong(unsigned long v) { WriteUInt32(static_cast<uint32_t>(v)); }

void CQODefArchiveStream::WriteFloat(float v) {
    if (m_textMode) return AppendText(DefaultFormatted(v));
    uint8_t bytes[4];
    LittleEndianBytes(std::bit_cast<uint32_t>(v), bytes);
    Append(bytes, sizeof bytes);
}

void CQODefArchiveStream::WriteDouble(double v) {
    if (m_textMode) return AppendText(DefaultFormatted(v));
    uint8_t bytes[8];
    LittleEndianBytes(std::bit_cast<uint64_t>(v), bytes);
    Append(bytes, sizeof bytes);
}

void CQODefArchiveStream::WriteString(const std::string& utf8) {
    // Texts are UTF-8 in memory already; the stored form is UTF-8 after a 0 marker byte.
    const size_t length = std::min<size_t>(utf8.size(), std::numeric_limits<int32_t>::max() - 1);
    if (m_textMode) {
        WriteInt32(static_cast<int32_t>(length));
        Append(utf8.data(), length);
        return;
    }
    WriteInt32(static_cast<int32_t>(length + 1));
    const uint8_t marker = 0;
    Append(&marker, 1);
    Append(utf8.data(), length);
}

void CQODefArchiveStream::WriteBytes(const void* data, size_t n) { Append(data, n); }

// ---------------------------------------------------------------- reads

bool CQODefArchiveStream::ReadLittleEndian(uint64_t& bits, size_t width) {
    const size_t start = Cursor();
    const size_t n = std::min(width, m_buffer.size() - start);
    for (size_t i = 0; i < n; ++i) {
        const uint64_t mask = uint64_t{0xFF} << (8 * i);
        bits = (bits & ~mask) | (uint64_t{m_buffer[start + i]} << (8 * i));
    }
    m_cursorSet = true;
    m_cursor = start + n;
    return n == width;
}

std::string CQODefArchiveStream::ReadTextField() {
    size_t pos = Cursor();
    std::string text;
    while (pos < m_buffer.size()) {
        const char c = static_cast<char>(m_buffer[pos++]);
        if (c == ':') break;
        text += c;
    }
    m_cursorSet = true;
    m_cursor = pos;
    return text;
}

bool CQODefArchiveStream::ReadTextUnsigned(uint64_t& v, uint64_t max) {
    uint64_t parsed = 0;
    const bool ok = ParseNumber(ReadTextField(), parsed) && parsed <= max;
    v = ok ? parsed : 0;
    return ok;
}

bool CQODefArchiveStream::ReadTextSigned(int64_t& v, int64_t min, int64_t max) {
    int64_t parsed = 0;
    const bool ok = ParseNumber(ReadTextField(), parsed) && parsed >= min && parsed <= max;
    v = ok ? parsed : 0;
    return ok;
}

bool CQODefArchiveStream::ReadByte(uint8_t& v) {
    if (m_textMode) {
        uint16_t wide = 0;
        const bool ok = ReadUInt16(wide);
        v = static_cast<uint8_t>(wide);
        return ok;
    }
    uint64_t bits = v;
    const bool ok = ReadLittleEndian(bits, 1);
    v = static_cast<uint8_t>(bits);
    return ok;
}

bool CQODefArchiveStream::ReadBool(bool& v) {
    if (m_textMode) {
        uint64_t parsed = 0;
        const bool ok = ReadTextUnsigned(parsed, 1);
        v = parsed != 0;
        return ok;
    }
    uint64_t bits = v ? 1 : 0;
    const bool ok = ReadLittleEndian(bits, 1);
    v = (bits & 0xFF) != 0;
    return ok;
}

bool CQODefArchiveStream::ReadInt8(int8_t& v) {
    if (m_textMode) {
        const std::string text = ReadTextField();
        if (text.empty()) return false;
        v = static_cast<int8_t>(text[0]);
        return true;
    }
    uint64_t bits = static_cast<uint8_t>(v);
    const bool ok = ReadLittleEndian(bits, 1);
    v = static_cast<int8_t>(static_cast<uint8_t>(bits));
    return ok;
}

bool CQODefArchiveStream::ReadUInt16(uint16_t& v) {
    uint64_t bits = v;
    const bool ok = m_textMode ? ReadTextUnsigned(bits, 0xFFFF) : ReadLittleEndian(bits, 2);
    v = static_cast<uint16_t>(bits);
    return ok;
}

bool CQODefArchiveStream::ReadInt32(int32_t& v) {
    if (m_textMode) {
        int64_t parsed = 0;
        const bool ok =
            ReadTextSigned(parsed, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        v = static_cast<int32_t>(parsed);
        return ok;
    }
    uint64_t bits = static_cast<uint32_t>(v);
    const bool ok = ReadLittleEndian(bits, 4);
    v = static_cast<int32_t>(static_cast<uint32_t>(bits));
    return ok;
}

bool CQODefArchiveStream::ReadUInt32(uint32_t& v) {
    uint64_t bits = v;
    const bool ok = m_textMode ? ReadTextUnsigned(bits, 0xFFFFFFFFu) : ReadLittleEndian(bits, 4);
    v = static_cast<uint32_t>(bits);
    return ok;
}

bool CQODefArchiveStream::ReadULong(unsigned long& v) {
    uint32_t narrow = static_cast<uint32_t>(v);
    const bool ok = ReadUInt32(narrow);
    v = narrow;
    return ok;
}

bool CQODefArchiveStream::ReadFloat(float& v) {
    if (m_textMode) {
        float parsed = 0.0f;
        const bool ok = ParseNumber(ReadTextField(), parsed);
        v = ok ? parsed : 0.0f;
        return ok;
    }
    uint64_t bits = std::bit_cast<uint32_t>(v);
    const bool ok = ReadLittleEndian(bits, 4);
    v = std::bit_cast<float>(static_cast<uint32_t>(bits));
    return ok;
}

bool CQODefArchiveStream::ReadDouble(double& v) {
    if (m_textMode) {
        double parsed = 0.0;
        const bool ok = ParseNumber(ReadTextField(), parsed);
        v = ok ? parsed : 0.0;
        return ok;
    }
    uint64_t bits = std::bit_cast<uint64_t>(v);
    const bool ok = ReadLittleEndian(bits, 8);
    v = std::bit_cast<double>(bits);
    return ok;
}

bool CQODefArchiveStream::TakeText(size_t& start, size_t& count) {
    start = Cursor();
    count = 0;
    int32_t stored = 0;
    if (!ReadInt32(stored)) return false;
    if (stored == 0) return true;
    if (stored < 0 || static_cast<size_t>(stored) > Remaining()) return false;
    start = Cursor();
    count = static_cast<size_t>(stored);
    m_cursorSet = true;
    m_cursor = start + count;
    return true;
}

bool CQODefArchiveStream::ReadString(std::string& utf8) {
    utf8.clear();
    size_t start = 0, count = 0;
    if (!TakeText(start, count)) return false;
    if (count == 0) return true;
    const auto* bytes = reinterpret_cast<const char*>(m_buffer.data() + start);
    // A leading 0 marks UTF-8; texts stored without it are taken byte for byte.
    const size_t skip = bytes[0] == '\0' ? 1 : 0;
    const char* text = bytes + skip;
    utf8.assign(text, strnlen(text, count - skip));
    return true;
}

bool CQODefArchiveStream::SkipString() {
    size_t start = 0, count = 0;
    return TakeText(start, count);
}

size_t CQODefArchiveStream::ReadBytes(void* dst, size_t n) {
    const size_t start = Cursor();
    const size_t count = std::min(n, m_buffer.size() - start);
    if (dst != nullptr && count > 0) std::memcpy(dst, m_buffer.data() + start, count);
    m_cursorSet = true;
    m_cursor = start + count;
    return count;
}

bool CQODefArchiveStream::GetReadErrorText(int kind, char* buffer, size_t size) {
    const char* text = kind == 0   ? "Not enough data to read from archive"
                       : kind == 1 ? "Invalid read format"
                                   : "Unknown read error";
    const size_t length = std::strlen(text);
    if (buffer == nullptr || size == 0) return false;
    const size_t copied = std::min(length, size - 1);
    std::memcpy(buffer, text, copied);
    buffer[copied] = '\0';
    return length < size;
}
