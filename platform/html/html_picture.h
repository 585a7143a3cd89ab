#pragma once
// Pictures of the dialogs' pages. Besides the formats Qt reads, a picture may be stored as its pixels
// ("ready pixels": a short header, then rows of 32-bit pixels as Qt draws them), made from the picture
// file when the program is built. Decoding the splash screen's picture (a PNG of 720 x 392) cost the
// start about a tenth of its work; its pixels, compiled into the program, are drawn where they lie.

#include <QByteArray>
#include <QImage>
#include <string_view>

// The picture as ready pixels; empty for a null picture. Pictures without transparency keep 32-bit RGB,
// others become premultiplied ARGB, the form the painter draws them from.
QByteArray EncodeReadyPixels(const QImage& picture);

// The picture in the bytes: ready pixels or any format Qt reads. Ready pixels that are `stored` (compiled
// into the program, lasting as long as it) are used where they lie, without a copy; others are copied.
// A null picture when the bytes hold none, or one larger than 8192 pixels a side (a resource is not
// trusted to be small).
QImage DecodeHtmlPicture(std::string_view bytes, bool stored);
