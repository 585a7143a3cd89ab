#include "platform/printengine/picture_read.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <climits>
#include <cstring>

namespace {

bool IsPng(const void* bytes, size_t size) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= sizeof kSignature && std::memcmp(bytes, kSignature, sizeof kSignature) == 0;
}

// Reads the bytes where they lie; a PNG with Qt's own reader alone.
template <typename F>
auto WithReader(const void* bytes, size_t size, F&& read) {
    const QByteArray view = QByteArray::fromRawData(static_cast<const char*>(bytes),
                                                    static_cast<qsizetype>(size <= INT_MAX ? size : 0));
    QBuffer buffer;
    buffer.setData(view);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, IsPng(bytes, size) ? QByteArray("png") : QByteArray());
    if (IsPng(bytes, size)) reader.setAutoDetectImageFormat(false);
    return read(reader);
}

}  // namespace

QImage ReadPicture(const void* bytes, size_t size) {
    if (!bytes || size == 0) return QImage();
    return WithReader(bytes, size, [](QImageReader& reader) { return reader.read(); });
}

QSize ReadPictureSize(const void* bytes, size_t size) {
    if (!bytes || size == 0) return QSize();
    return WithReader(bytes, size, [](QImageReader& reader) { return reader.size(); });
}
