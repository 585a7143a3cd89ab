#pragma once
// The pixels darker than middle grey: the report benchmarks compare both sides' pictures by it, so a side
// that drew nothing cannot look fast.

#include <QImage>
#include <cstdint>

inline int64_t DarkPixels(const QImage& image) {
    int64_t dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) dark += qGray(line[x]) < 128;
    }
    return dark;
}
