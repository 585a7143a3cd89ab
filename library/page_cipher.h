#pragma once
// The AES-128 page cipher of encrypted object libraries: key derivation from the key text, the per-page
// key and IV, and page decryption. The program only ever reads libraries, so only the decrypting
// direction lives here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

using CPageCipherKey = std::array<std::uint8_t, 16>;

// Offset and length of the page-1 header bytes that the current scheme keeps in the clear.
inline constexpr std::size_t kPageCipherClearOffset = 16;
inline constexpr std::size_t kPageCipherClearLength = 8;
inline constexpr std::size_t kPageCipherMinPageSize = 512;
inline constexpr std::size_t kPageCipherMaxPageSize = 65536;

enum class EPageCipherScheme {
    Legacy,   // page 1 encrypted like every other page
    Current,  // page 1 keeps bytes 16-23 (page size and fixed header values) in the clear
};

// The database key of a key text (only its first 32 bytes count).
CPageCipherKey DerivePageCipherKey(std::string_view keyText);

// The AES key and IV of page n (1-based).
void PageCipherKeyAndIv(const CPageCipherKey& key, std::uint32_t page, std::uint8_t aesKey[16],
                        std::uint8_t iv[16]);

// Page size from the two big-endian header bytes at offset 16 (1 stands for 65536); 0 when the value
// is not a power of two from 512 to 65536.
std::size_t PageSizeFromHeader(const std::uint8_t bytes[2]);

// True when the clear bytes 16-23 of a page 1 read from disk mark the current scheme. A plain database
// has them too: look for its header text first.
bool IsCurrentSchemePage1(const std::uint8_t* page, std::size_t length);

// True when a page 1 read from disk begins with the header text of a plain (unencrypted) database.
bool IsPlainPage1(const std::uint8_t* page, std::size_t length);

// Decrypts page n in place. size must be a multiple of 16 and at least 32. For page 1 of the current
// scheme the result is false when the decrypted header bytes disagree with their clear copy (wrong key
// or damaged page); the page content is then undefined.
bool DecryptPage(const CPageCipherKey& key, std::uint32_t page, EPageCipherScheme scheme, std::uint8_t* data,
                 std::size_t size);

// Checks a key against the first bytes of page 1 as stored on disk (at least 32 bytes) and reports the
// scheme and page size of the file. False when neither scheme yields a valid header with this key.
bool ProbePageCipher(const CPageCipherKey& key, const std::uint8_t* page1, std::size_t length,
                     EPageCipherScheme& scheme, std::size_t& pageSize);
