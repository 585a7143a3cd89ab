#pragma once
// The byte stream under every stored record: object heads, object data and every chunk inside them.
// Binary mode is the stored format; text mode writes each value as decimal text followed by ":".
//
// Reading never fails hard. A fixed-size read at the end of the buffer copies the bytes that remain
// into the low end of the value (its other bytes keep what they held) and answers false, so a caller
// can tell a whole value from a truncated one. Nothing here allocates more than the buffer holds.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CQODefArchiveStream {
public:
    CQODefArchiveStream() = default;

    // --- buffer ---
    // Copy of the n bytes; cursor unset, named positions cleared, binary mode.
    void SetBuffer(const void* data, size_t n);
    // Takes the bytes over without a copy; otherwise as SetBuffer.
    void SetBuffer(std::vector<uint8_t>&& bytes);
    // Cursor unset, positions cleared, buffer := n zero bytes. The first byte's address (null when n is 0).
    uint8_t* Resize(size_t n);
    // First byte (null when empty) and the size.
    const uint8_t* GetBuffer(size_t& n) const;
    // Next byte to read and the bytes remaining (null and 0 when nothing remains).
    const uint8_t* GetReadPointer(size_t& n) const;
    size_t Remaining() const;

    // The switch is offered for dumps and tests; no stored record uses text mode.
    void SetTextMode(bool text) { m_textMode = text; }
    bool IsTextMode() const { return m_textMode; }

    // --- named read positions ---
    void SavePosition(const std::string& name);
    // A name never saved (or forgotten by a write) restores an unset cursor: reading restarts at byte 0.
    void RestorePosition(const std::string& name);

    // --- writes: append, then the next read starts at the first byte again ---
    void WriteByte(uint8_t v);
    void WriteBool(bool v);
    void WriteInt8(int8_t v);
    void WriteUInt16(uint16_t v);
    void WriteInt32(int32_t v);
    void WriteUInt32(uint32_t v);
    void WriteULong(unsigned long v);  // stored as 32 bits, like WriteUInt32
    void WriteFloat(float v);
    void WriteDouble(double v);
    void WriteString(const std::string& utf8);
    void WriteBytes(const void* data, size_t n);

    // --- reads: true when the whole value was there ---
    bool ReadByte(uint8_t& v);
    bool ReadBool(bool& v);
    bool ReadInt8(int8_t& v);
    bool ReadUInt16(uint16_t& v);
    bool ReadInt32(int32_t& v);
    bool ReadUInt32(uint32_t& v);
    bool ReadULong(unsigned long& v);
    bool ReadFloat(float& v);
    bool ReadDouble(double& v);
    // A count that is not positive or exceeds what remains gives an empty text and consumes only the count.
    bool ReadString(std::string& utf8);
    // Moves past a text exactly as ReadString reads it, without building it; the same answer.
    bool SkipString();
    // Copies min(n, remaining) bytes (none when dst is null; the cursor still advances); returns the count.
    size_t ReadBytes(void* dst, size_t n);

    // Texts of the stream error kinds: 0 "Not enough data to read from archive", 1 "Invalid read format",
    // any other "Unknown read error". Copies as much as fits (always terminated when size > 0) and answers
    // true when the whole text fitted.
    static bool GetReadErrorText(int kind, char* buffer, size_t size);

private:
    struct SPosition {
        bool set = false;
        size_t pos = 0;
    };

    size_t Cursor() const { return m_cursorSet ? m_cursor : 0; }
    void AfterWrite();
    void Append(const void* data, size_t n);
    void AppendText(const std::string& text);
    // Binary: min(width, remaining) bytes into the low end of bits; false when fewer than width were there.
    bool ReadLittleEndian(uint64_t& bits, size_t width);
    // Text: the characters up to the next ":" (consumed) or the end of the buffer.
    std::string ReadTextField();
    // A stored text's count read and checked, and the cursor moved past its bytes: where they start and how
    // many there are (0 for an empty text and for a count that fails, whose count alone is consumed).
    bool TakeText(size_t& start, size_t& count);
    bool ReadTextUnsigned(uint64_t& v, uint64_t max);
    bool ReadTextSigned(int64_t& v, int64_t min, int64_t max);

    std::vector<uint8_t> m_buffer;
    bool m_cursorSet = false;
    size_t m_cursor = 0;
    std::map<std::string, SPosition> m_positions;
    bool m_textMode = false;
};
