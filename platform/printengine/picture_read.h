#pragma once
// Pictures read from their bytes (a page's logo, the program's icons). A PNG, known by its signature, goes
// to Qt's own PNG reader at once: left to find the format itself, Qt first asks every image-format plugin
// (GIF, ICO, JPEG) whether it knows the bytes, loading each plugin on the first such question. Other
// formats are found as Qt finds them.

#include <QImage>
#include <QSize>
#include <cstddef>

// A null picture when the bytes hold none.
QImage ReadPicture(const void* bytes, size_t size);
// The picture's size from its header, without decoding it; empty when the bytes hold no picture.
QSize ReadPictureSize(const void* bytes, size_t size);
