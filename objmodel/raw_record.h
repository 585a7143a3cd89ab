#pragma once
// Little-endian access to records that the archive keeps as raw byte blocks (IEEE single floats), so that
// the stored layout does not depend on the host's struct layout or byte order.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "archive/archive.h"
#include "archive/little_endian.h"

inline float LoadRawFloat(const std::uint8_t* p) { return std::bit_cast<float>(LoadRawU32(p)); }

inline void StoreRawFloat(std::uint8_t* p, float v) { StoreRawU32(p, std::bit_cast<std::uint32_t>(v)); }

// Copies a raw block only when all of it remains; otherwise consumes nothing and leaves dst as it was.
[[nodiscard]] inline bool ReadRawBlock(CQODefArchive& archive, void* dst, std::size_t n) {
    if (archive.Remaining() < n) return false;
    return archive.ReadBytes(dst, n) == n;
}

// The count of a counted list; an archive that has ended counts 0. False for a malformed count or one
// whose elements cannot fit in what remains, so nothing is allocated that the data merely claims.
[[nodiscard]] inline bool ReadCountOrZero(CQODefArchive& archive, std::size_t& count,
                                          std::size_t minElementBytes) {
    if (archive.Remaining() == 0) {
        count = 0;
        return true;
    }
    return archive.ReadCompactCount(count, minElementBytes);
}

inline constexpr std::size_t kMaxByteCount = 255;  // lists whose count is stored in one byte
