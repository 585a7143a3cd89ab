#include "library/page_cipher.h"

#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/cbc.h>
#include <nettle/md5.h>

#include <cstring>

namespace {

constexpr std::uint8_t kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                       0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                       0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};
constexpr std::uint8_t kPageSalt[4] = {0x73, 0x41, 0x6C, 0x54};
constexpr char kHeaderText[16] = "SQLite format 3";  // with its terminating zero: 16 bytes

using Digest = std::array<std::uint8_t, 16>;

std::array<std::uint8_t, 32> Pad(std::string_view text) {
    std::array<std::uint8_t, 32> out{};
    const std::size_t n = text.size() < 32 ? text.size() : 32;
    if (n != 0) std::memcpy(out.data(), text.data(), n);
    std::memcpy(out.data() + n, kPadding, 32 - n);
    return out;
}

Digest Md5(const std::uint8_t* a, std::size_t aLength, const std::uint8_t* b = nullptr,
           std::size_t bLength = 0) {
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, aLength, a);
    if (bLength != 0) md5_update(&ctx, bLength, b);
    Digest d;
    md5_digest(&ctx, d.size(), d.data());
    return d;
}

void Rehash50(Digest& d) {
    for (int i = 0; i < 50; ++i) d = Md5(d.data(), d.size());
}

void PutLe32(std::uint8_t* out, std::uint32_t v) {
    out[0] = static_cast<std::uint8_t>(v);
    out[1] = static_cast<std::uint8_t>(v >> 8);
    out[2] = static_cast<std::uint8_t>(v >> 16);
    out[3] = static_cast<std::uint8_t>(v >> 24);
}

void CbcDecrypt(const std::uint8_t aesKey[16], std::uint8_t iv[16], std::uint8_t* data, std::size_t length) {
    aes128_ctx ctx;
    aes128_set_decrypt_key(&ctx, aesKey);
    cbc_decrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(aes128_decrypt), AES_BLOCK_SIZE, iv, length, data,
                data);
}

bool DecryptCurrentPage1(const CPageCipherKey& key, std::uint8_t* data, std::size_t size) {
    std::uint8_t aesKey[16];
    std::uint8_t iv[16];
    PageCipherKeyAndIv(key, 1, aesKey, iv);
    std::uint8_t clear[kPageCipherClearLength];
    std::memcpy(clear, data + kPageCipherClearOffset, sizeof clear);
    std::memcpy(data + kPageCipherClearOffset, data + 8, kPageCipherClearLength);
    CbcDecrypt(aesKey, iv, data + kPageCipherClearOffset, size - kPageCipherClearOffset);
    if (std::memcmp(clear, data + kPageCipherClearOffset, sizeof clear) != 0) return false;
    std::memcpy(data, kHeaderText, sizeof kHeaderText);
    return true;
}

}  // namespace

CPageCipherKey DerivePageCipherKey(std::string_view keyText) {
    const auto user = Pad(keyText);
    const auto owner = Pad(std::string_view());
    Digest d = Md5(owner.data(), owner.size());
    Rehash50(d);
    std::array<std::uint8_t, 32> w = user;
    for (int i = 0; i < 20; ++i) {
        std::uint8_t rc4Key[16];
        for (std::size_t j = 0; j < 16; ++j) rc4Key[j] = static_cast<std::uint8_t>(d[j] ^ i);
        arcfour_ctx rc4;
        arcfour_set_key(&rc4, sizeof rc4Key, rc4Key);
        arcfour_crypt(&rc4, w.size(), w.data(), w.data());
    }
    d = Md5(user.data(), user.size(), w.data(), w.size());
    Rehash50(d);
    return d;
}

void PageCipherKeyAndIv(const CPageCipherKey& key, std::uint32_t page, std::uint8_t aesKey[16],
                        std::uint8_t iv[16]) {
    std::uint8_t material[16 + 4 + 4];
    std::memcpy(material, key.data(), 16);
    PutLe32(material + 16, page);
    std::memcpy(material + 20, kPageSalt, 4);
    const Digest k = Md5(material, sizeof material);
    std::memcpy(aesKey, k.data(), 16);

    std::uint8_t seed[16];
    std::int64_t z = static_cast<std::int64_t>(page) + 1;
    for (int i = 0; i < 4; ++i) {
        const std::int64_t q = z / 52774;
        z = 40692 * (z - 52774 * q) - 3791 * q;
        if (z < 0) z += 2147483399;
        PutLe32(seed + 4 * i, static_cast<std::uint32_t>(z));
    }
    const Digest v = Md5(seed, sizeof seed);
    std::memcpy(iv, v.data(), 16);
}

std::size_t PageSizeFromHeader(const std::uint8_t bytes[2]) {
    const std::size_t raw = (static_cast<std::size_t>(bytes[0]) << 8) | bytes[1];
    const std::size_t size = raw == 1 ? kPageCipherMaxPageSize : raw;
    if (size < kPageCipherMinPageSize || size > kPageCipherMaxPageSize || (size & (size - 1)) != 0) return 0;
    return size;
}

bool IsCurrentSchemePage1(const std::uint8_t* page, std::size_t length) {
    if (length < kPageCipherClearOffset + kPageCipherClearLength) return false;
    return PageSizeFromHeader(page + 16) != 0 && page[21] == 0x40 && page[22] == 0x20 && page[23] == 0x20;
}

bool IsPlainPage1(const std::uint8_t* page, std::size_t length) {
    return length >= sizeof kHeaderText && std::memcmp(page, kHeaderText, sizeof kHeaderText) == 0;
}

bool DecryptPage(const CPageCipherKey& key, std::uint32_t page, EPageCipherScheme scheme, std::uint8_t* data,
                 std::size_t size) {
    if (size < 32 || size % AES_BLOCK_SIZE != 0) return false;
    if (page == 1 && scheme == EPageCipherScheme::Current) return DecryptCurrentPage1(key, data, size);
    std::uint8_t aesKey[16];
    std::uint8_t iv[16];
    PageCipherKeyAndIv(key, page, aesKey, iv);
    CbcDecrypt(aesKey, iv, data, size);
    return true;
}

bool ProbePageCipher(const CPageCipherKey& key, const std::uint8_t* page1, std::size_t length,
                     EPageCipherScheme& scheme, std::size_t& pageSize) {
    if (length < 32) return false;
    if (IsCurrentSchemePage1(page1, length)) {
        // One CBC block is enough: the first decrypted block must repeat the clear header bytes.
        std::uint8_t probe[32];
        std::memcpy(probe, page1, sizeof probe);
        if (DecryptCurrentPage1(key, probe, sizeof probe)) {
            scheme = EPageCipherScheme::Current;
            pageSize = PageSizeFromHeader(page1 + 16);
            return true;
        }
    }
    std::uint8_t probe[32];
    std::memcpy(probe, page1, sizeof probe);
    std::uint8_t aesKey[16];
    std::uint8_t iv[16];
    PageCipherKeyAndIv(key, 1, aesKey, iv);
    CbcDecrypt(aesKey, iv, probe, sizeof probe);
    const std::size_t size = PageSizeFromHeader(probe + 16);
    if (std::memcmp(probe, kHeaderText, sizeof kHeaderText) != 0 || size == 0) return false;
    scheme = EPageCipherScheme::Legacy;
    pageSize = size;
    return true;
}
