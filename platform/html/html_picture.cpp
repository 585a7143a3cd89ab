/*
 * Converts pictures to and from the ready-pixels layout, and decodes any picture bytes into a
 * QImage. EncodeReadyPixels writes the header and the rows. DecodeHtmlPicture sends bytes that
 * begin with the magic to ReadyPixels, which checks the header and then either wraps the rows
 * where they lie or copies them. Every other byte string goes to Qt's own loaders.
 */
#include "platform/html/html_picture.h"

#include <cstdint>
#include <cstring>

#include "archive/little_endian.h"

namespace {

constexpr char kMagic[8] = {'H', 'G', 'R', 'P', 'I', 'X', 'E', 'L'};
// Magic, then little-endian words: width, height, Qt's pixel format and a word kept 0, after which the rows
// start 8-byte aligned. The pixels are 32-bit words in the machine's own order, as the build made them.
constexpr size_t kHeaderBytes = 24;
// This is the longest side either decoder accepts. It also keeps rowBytes * height small: 8192 * 4
// * 8192 bytes is 256 MiB.
constexpr int kMaxSide = 8192;

void PutWord(char* at, uint32_t value) { StoreRawU32(reinterpret_cast<uint8_t*>(at), value); }

uint32_t Word(const char* at) { return LoadRawU32(reinterpret_cast<const uint8_t*>(at)); }

QImage ReadyPixels(std::string_view bytes, bool stored) {
    const char* header = bytes.data();
    // The caller has already checked the magic and that at least kHeaderBytes are present, so
    // reading these four words stays in bounds.
    const uint32_t width = Word(header + 8), height = Word(header + 12), format = Word(header + 16);
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || Word(header + 20) != 0)
        return QImage();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) return QImage();
    const size_t rowBytes = size_t(width) * 4;
    // The rows must fill the rest of the bytes exactly. For example, a 2 x 3 picture needs 24 + 8
    // * 3 = 48 bytes.
    if (bytes.size() - kHeaderBytes != rowBytes * height) return QImage();
    const auto* rows = reinterpret_cast<const uchar*>(header + kHeaderBytes);
    const auto qtFormat = static_cast<QImage::Format>(format);
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    // Qt draws from 32-bit aligned rows; the bytes compiled into the program stay where they are.
    if (stored && reinterpret_cast<uintptr_t>(rows) % 4 == 0)
        return QImage(rows, w, h, static_cast<qsizetype>(rowBytes), qtFormat);
    // In every other case the rows are copied one at a time into a newly allocated image.
    QImage copy(w, h, qtFormat);
    // If the allocation fails, the null image is returned as it is.
    if (copy.isNull()) return copy;
    for (int y = 0; y < h; ++y) std::memcpy(copy.scanLine(y), rows + size_t(y) * rowBytes, rowBytes);
    return copy;
}

}  // namespace

QByteArray EncodeReadyPixels(const QImage& picture) {
    if (picture.isNull()) return QByteArray();
    const QImage pixels = picture.convertToFormat(
        picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const size_t rowBytes = size_t(pixels.width()) * 4;
    // The buffer starts zeroed, which leaves the word at offset 20 at 0, as ReadyPixels requires.
    QByteArray out(static_cast<qsizetype>(kHeaderBytes + rowBytes * size_t(pixels.height())), '\0');
    char* at = out.data();
    std::memcpy(at, kMagic, sizeof kMagic);
    PutWord(at + 8, static_cast<uint32_t>(pixels.width()));
    PutWord(at + 12, static_cast<uint32_t>(pixels.height()));
    PutWord(at + 16, static_cast<uint32_t>(pixels.format()));
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(at + kHeaderBytes + size_t(y) * rowBytes, pixels.constScanLine(y), rowBytes);
    return out;
}

QImage DecodeHtmlPicture(std::string_view bytes, bool stored) {
    // Bytes shorter than a header never count as ready pixels. Bytes that carry the magic are not
    // retried with Qt's loaders when ReadyPixels rejects them.
    if (bytes.size() >= kHeaderBytes && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0)
        return ReadyPixels(bytes, stored);
    QImage picture;
    // loadFromData takes an int length, so longer input is refused rather than truncated.
    if (bytes.size() > size_t(INT32_MAX)) return picture;
    picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
    if (picture.width() > kMaxSide || picture.height() > kMaxSide) return QImage();
    return picture;
}
