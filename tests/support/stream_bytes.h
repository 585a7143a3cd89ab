#pragma once
// The whole buffer of an archive stream, for comparing written bytes.

#include <cstdint>
#include <vector>

#include "archive/archive_stream.h"

inline std::vector<uint8_t> StreamBytes(const CQODefArchiveStream& stream) {
    size_t n = 0;
    const uint8_t* p = stream.GetBuffer(n);
    return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
}
