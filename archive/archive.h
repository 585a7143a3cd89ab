#pragma once
// The archive of one stored record: the stream it reads and writes, the class id of the record it holds
// and the code of the last decoding failure. On top of the stream primitives it offers the pieces every
// stored record is built from: chunk headers (tag and version, no length), compact integers, reads that
// fall back to a default when the archive has ended, counted containers, and the stored-blob wrapper of
// an object's data.
//
// Library data is outside input: every count read from it is checked against the bytes that remain
// before anything is reserved, and a stored blob never allocates more than its stored bytes can expand to.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_stream.h"
#include "archive/cad_style.h"

// The writer's input for a compact integer: sign 0 or 128 and a 64-bit magnitude.
struct SQODefCompactInt {
    uint8_t sign = 0;
    uint64_t magnitude = 0;
};

class CQODefArchive {
public:
    // Error codes of the last failure.
    enum : int32_t {
        kErrorNone = 0,
        kErrorTag = 1,        // chunk tag differs
        kErrorVersion = 2,    // version missing, zero or newer than the reader accepts
        kErrorClassId = 3,    // class id differs from the object's class
        kErrorPartFailed = 4  // a part of a record failed (the error text names it)
    };

    static constexpr uint16_t kStoredBlobTag = 9148;
    static constexpr uint8_t kStoredBlobToolbox = 1;  // compressor whose format is not known: never readable
    static constexpr uint8_t kStoredBlobZlib = 2;
    static constexpr uint8_t kStoredBlobRaw = 0;  // any kind other than 1 and 2 is raw
    // Largest expanded size of a stored blob that is accepted. Object data is a few kilobytes.
    static constexpr uint32_t kStoredBlobMaxExpanded = 256u * 1024u * 1024u;
    // Memory that the objects built from one archive may take: a fixed budget per object, lowered by
    // UnwrapStoredBlob to a multiple of the stored bytes (with a floor for small objects). A record of a
    // few bytes on file may not become a large object in memory.
    static constexpr size_t kObjectMemoryBudget = size_t{256} * 1024 * 1024;
    static constexpr size_t kMemoryPerStoredByte = 256;
    static constexpr size_t kMinObjectMemoryBudget = size_t{1} * 1024 * 1024;

    // An empty stream in binary mode, owned, used for writing and reading.
    CQODefArchive();
    // The same, holding a copy of the bytes.
    CQODefArchive(const void* data, size_t length);
    virtual ~CQODefArchive();
    CQODefArchive(const CQODefArchive&) = delete;
    CQODefArchive& operator=(const CQODefArchive&) = delete;

    CQODefArchiveStream& WriteStream() { return *m_writeStream; }
    const CQODefArchiveStream& WriteStream() const { return *m_writeStream; }
    CQODefArchiveStream& ReadStream() { return *m_readStream; }

    int32_t GetClassId() const { return m_classId; }
    void SetClassId(int32_t id) { m_classId = id; }
    int32_t GetErrorCode() const { return m_errorCode; }
    const std::string& GetErrorText() const { return m_errorText; }
    void SetError(int32_t code, const std::string& text = std::string());

    // --- memory budget: readers charge what they are about to allocate for the objects they build ---
    // False (error code 4, and the budget spent) when the bytes exceed what is left.
    bool ChargeMemory(size_t bytes);
    size_t MemoryBudget() const { return m_memoryBudget; }
    void SetMemoryBudget(size_t bytes) { m_memoryBudget = bytes; }

    // --- stream primitives (writes to the write stream, reads from the read stream) ---
    void WriteByte(uint8_t v) { m_writeStream->WriteByte(v); }
    void WriteBool(bool v) { m_writeStream->WriteBool(v); }
    void WriteInt8(int8_t v) { m_writeStream->WriteInt8(v); }
    void WriteUInt16(uint16_t v) { m_writeStream->WriteUInt16(v); }
    void WriteInt32(int32_t v) { m_writeStream->WriteInt32(v); }
    void WriteUInt32(uint32_t v) { m_writeStream->WriteUInt32(v); }
    void WriteULong(unsigned long v) { m_writeStream->WriteULong(v); }
    void WriteFloat(float v) { m_writeStream->WriteFloat(v); }
    void WriteDouble(double v) { m_writeStream->WriteDouble(v); }
    void WriteString(const std::string& v) { m_writeStream->WriteString(v); }
    void WriteBytes(const void* data, size_t n) { m_writeStream->WriteBytes(data, n); }

    bool ReadByte(uint8_t& v) { return m_readStream->ReadByte(v); }
    bool ReadBool(bool& v) { return m_readStream->ReadBool(v); }
    bool ReadInt8(int8_t& v) { return m_readStream->ReadInt8(v); }
    bool ReadUInt16(uint16_t& v) { return m_readStream->ReadUInt16(v); }
    bool ReadInt32(int32_t& v) { return m_readStream->ReadInt32(v); }
    bool ReadUInt32(uint32_t& v) { return m_readStream->ReadUInt32(v); }
    bool ReadULong(unsigned long& v) { return m_readStream->ReadULong(v); }
    bool ReadFloat(float& v) { return m_readStream->ReadFloat(v); }
    bool ReadDouble(double& v) { return m_readStream->ReadDouble(v); }
    bool ReadString(std::string& v) { return m_readStream->ReadString(v); }
    bool SkipString() { return m_readStream->SkipString(); }
    size_t ReadBytes(void* dst, size_t n) { return m_readStream->ReadBytes(dst, n); }
    size_t Remaining() const { return m_readStream->Remaining(); }

    // --- chunk headers ---
    // tag < 256: tag byte, version byte; otherwise 16-bit tag, 16-bit version.
    void WriteChunkHeader(uint16_t tag, uint16_t version);
    // The version, or 0 with error code 1 (tag differs) or 2 (version missing, 0 or above maxVersion).
    // Bytes consumed are not given back.
    int ReadChunkHeader(uint16_t tag, int maxVersion);
    // One byte accepted as a version when 1 <= byte <= maxVersion; otherwise error code 2 and 0.
    int ReadVersionByte(int maxVersion);

    // --- compact integers: tag byte (sign + piece count), then 0 to 8 magnitude bytes ---
    void WriteCompactInt(const SQODefCompactInt& value);
    void WriteCompactUInt(uint32_t value);
    // |x| rounded to the nearest integer (NaN as 0, beyond 64 bits as the largest magnitude).
    void WriteCompactDouble(double x);
    // 0 for a tag that announces more than 8 bytes; bytes missing at the end count as 0.
    int64_t ReadCompactInt();
    // A compact integer with a decimal exponent in bits 4-6. The default when the tag is invalid or the
    // archive has ended.
    double ReadCompactDecimal(double defaultValue);
    // A count of a counted list: false when it is missing, truncated, negative, malformed, or when count
    // elements of at least minElementBytes each cannot fit in what remains. Nothing is consumed after it.
    bool ReadCompactCount(size_t& count, size_t minElementBytes);

    // --- reads with defaults: consume nothing and answer the default when the value is not there ---
    uint8_t ReadByteOr(uint8_t defaultValue);
    uint32_t ReadByteOrZero();
    uint16_t ReadUInt16OrZero();
    int32_t ReadInt32OrZero();
    uint32_t ReadULongOrZero();
    uint64_t ReadUInt64OrZero();
    double ReadDoubleOr(double defaultValue);
    float ReadFloatOr(float defaultValue);
    std::string ReadStringOr(const std::string& defaultValue);

    // --- counted containers: compact count, then the elements. Reads answer false (and leave the
    // container empty) when the count is bad or an element is cut off. ---
    void WriteByteList(const std::vector<uint8_t>& values);
    bool ReadByteList(std::vector<uint8_t>& values);
    void WriteUInt16List(const std::vector<uint16_t>& values);
    bool ReadUInt16List(std::vector<uint16_t>& values);
    void WriteUInt32List(const std::vector<uint32_t>& values);
    bool ReadUInt32List(std::vector<uint32_t>& values);
    // Per entry in key order: the key byte, then the style record.
    void WriteStyleMap(const CCadStyleMap& styles);
    bool ReadStyleMap(CCadStyleMap& styles);

    // --- stored-blob wrapper (chunk 9148 version 1, kind byte, body) ---
    // Called on the target: reads the wrapper from the source and leaves the plain object data in this
    // archive, read from its first byte. False (and this archive emptied) on a bad header, a size that
    // does not fit, corrupt zlib data, an expanded size other than announced, the toolbox kind, or no
    // memory for the expanded bytes. Sets this archive's memory budget from the source's size.
    bool UnwrapStoredBlob(CQODefArchive& source);
    // The writer's side: the bytes wrapped as the zlib kind or the raw kind (kind 0). False for other
    // kinds or bodies larger than the stored sizes can say.
    bool WriteStoredBlob(const void* data, size_t n, uint8_t kind);

private:
    // The magnitude pieces for a piece count n (0..8); false when the archive ended inside them.
    bool ReadCompactMagnitude(unsigned n, uint64_t& magnitude);
    // Whether a value of this binary width is there to read (text mode: any character).
    bool Has(size_t width) const;
    // Unwraps into plain; false for a wrapper that does not unwrap.
    bool UnwrapInto(CQODefArchive& source, std::vector<uint8_t>& plain);
    // Rejects a stored-blob body: empties this archive and answers false.
    bool FailUnwrap();

    std::unique_ptr<CQODefArchiveStream> m_ownedStream;
    CQODefArchiveStream* m_writeStream = nullptr;
    CQODefArchiveStream* m_readStream = nullptr;
    int32_t m_classId = 0;
    int32_t m_errorCode = kErrorNone;
    std::string m_errorText;
    size_t m_memoryBudget = kObjectMemoryBudget;
};
