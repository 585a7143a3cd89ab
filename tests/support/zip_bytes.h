#pragma once
// Hostile zip archives made from good ones: an entry whose headers announce another size than its
// bytes give.

#include <cstddef>
#include <cstdint>
#include <string>

// The zip's bytes with the uncompressed size of the entry changed in both of its headers (local and
// central), so that the archive stays consistent and only the entry's own bytes tell the truth.
inline std::string WithAnnouncedSize(std::string zip, const std::string& entry, std::uint32_t size) {
    const struct {
        const char* signature;
        std::size_t nameAt, sizeAt;
    } headers[] = {{"PK\x03\x04", 30, 22}, {"PK\x01\x02", 46, 24}};
    for (const auto& header : headers) {
        for (std::size_t at = zip.find(header.signature); at != std::string::npos;
             at = zip.find(header.signature, at + 4)) {
            if (at + header.nameAt + entry.size() > zip.size() ||
                zip.compare(at + header.nameAt, entry.size(), entry) != 0)
                continue;
            for (int i = 0; i < 4; ++i)
                zip[at + header.sizeAt + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
        }
    }
    return zip;
}
