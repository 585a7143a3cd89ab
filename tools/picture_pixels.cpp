// Writes a picture file as ready pixels (platform/html/html_picture.h) for the program's resources, which
// the dialogs then draw without decoding it. Usage: hangrel_picture_pixels <picture file> <output file>.
// Ends with 1 when the picture cannot be read or the output written.
#include <QFile>
#include <QImage>
#include <cstdio>

#include "platform/html/html_picture.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: hangrel_picture_pixels <picture file> <output file>\n");
        return 1;
    }
    const QImage picture(QString::fromLocal8Bit(argv[1]));
    const QByteArray pixels = EncodeReadyPixels(picture);
    if (pixels.isEmpty()) {
        std::fprintf(stderr, "hangrel_picture_pixels: %s is no picture\n", argv[1]);
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(pixels) != pixels.size() ||
        !out.flush()) {
        std::fprintf(stderr, "hangrel_picture_pixels: %s cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
