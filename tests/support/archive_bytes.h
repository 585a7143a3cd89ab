#pragma once
// The bytes an archive's write stream holds, for tests that compare stored forms byte by byte.

#include <cstdint>
#include <vector>

#include "archive/archive.h"

inline std::vector<std::uint8_t> WrittenBytes(CQODefArchive& archive) {
    std::size_t n = 0;
    const std::uint8_t* p = archive.WriteStream().GetBuffer(n);
    return p ? std::vector<std::uint8_t>(p, p + n) : std::vector<std::uint8_t>();
}
