#pragma once
// The reference painting of a print page for the shell benchmarks: the page's display list drawn with
// plain QPainter calls, as the preview draws it (antialiased lines and texts, the same pens and fonts, its
// pictures decoded once and kept), so that both give the same pixels; none of the program's painting code
// is used. Also a plain text form of a display list and its pictures, which the minimal start-up program
// reads. Header only: the minimal program links Qt alone.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QString>

#include <istream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/printengine/page_model.h"

namespace bare_page {

inline QColor Colour(uint32_t rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

inline QPen Pen(const SPagePen& pen) {
    static constexpr Qt::PenStyle kStyles[8] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                                Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen,
                                                Qt::SolidLine,   Qt::SolidLine};
    QPen qpen(Colour(pen.colour));
    qpen.setWidthF(pen.width);
    qpen.setCosmetic(pen.width == 0);
    qpen.setStyle(kStyles[pen.style & 7]);
    qpen.setCapStyle(Qt::FlatCap);
    qpen.setJoinStyle(Qt::MiterJoin);
    return qpen;
}

// The font at the device's resolution: a painter scaled to page units (tenths of a millimetre) draws a
// font of point size p as p x dpi / 72 page units high, and the page wants points x 254 / 72.
inline QFont Font(const SFontSpec& font, int logicalDpi) {
    QFont qfont(QString::fromStdString(font.family));
    qfont.setPointSizeF(font.points * 254.0 / (logicalDpi > 0 ? logicalDpi : 254.0));
    qfont.setBold(font.bold);
    qfont.setItalic(font.italic);
    qfont.setUnderline(font.underline);
    qfont.setHintingPreference(QFont::PreferNoHinting);
    qfont.setStyleStrategy(QFont::PreferOutline);
    qfont.setKerning(true);
    return qfont;
}

// Decoded pictures by their id.
using Pictures = std::vector<std::pair<int, QImage>>;

// Paints the page's items onto a painter placed at the page's top-left corner and scaled to page units;
// answers how many items it drew (a picture without its decoded image is not).
inline int PaintPage(QPainter& p, const SPrintPage& page, const Pictures& pictures) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const int dpi = p.device()->logicalDpiY();
    std::vector<std::pair<SFontSpec, QFont>> fonts;
    bool penSet = false;
    SPagePen pen;
    const auto usePen = [&](const SPagePen& wanted) {
        if (penSet && wanted == pen) return;
        p.setPen(Pen(wanted));
        pen = wanted;
        penSet = true;
    };
    int drawn = 0;
    for (const SPageItem& item : page.items) {
        switch (item.kind) {
        case EPageItemKind::Line:
            if (item.points.size() < 2) continue;
            usePen(item.pen);
            p.drawLine(QPointF(item.points[0].x, item.points[0].y),
                       QPointF(item.points[1].x, item.points[1].y));
            break;
        case EPageItemKind::Polyline: {
            if (item.points.empty()) continue;
            QPolygonF polygon;
            polygon.reserve(static_cast<qsizetype>(item.points.size()));
            for (const SPagePoint& point : item.points) polygon.append(QPointF(point.x, point.y));
            usePen(item.pen);
            if (item.points.size() > 2 && item.points.front() == item.points.back() && item.fill.opaque) {
                p.setBrush(Colour(item.fill.colour));
                p.drawPolygon(polygon);
            } else {
                p.setBrush(Qt::NoBrush);
                p.drawPolyline(polygon);
            }
            break;
        }
        case EPageItemKind::Box: {
            const QRectF rect(item.rect.left, item.rect.top, item.rect.Width(), item.rect.Height());
            if (item.fill.opaque) p.fillRect(rect, Colour(item.fill.colour));
            if (item.framed) {
                usePen(item.pen);
                p.setBrush(Qt::NoBrush);
                p.drawRect(rect);
            }
            break;
        }
        case EPageItemKind::Text: {
            const QTransform placed = p.transform();
            penSet = false;
            p.translate(item.rect.left, item.rect.top);
            if (item.angle != 0) p.rotate(-item.angle / 10.0);
            const QFont* font = nullptr;
            for (const auto& [spec, made] : fonts)
                if (spec == item.font) font = &made;
            if (!font) font = &fonts.emplace_back(item.font, Font(item.font, dpi)).second;
            p.setFont(*font);
            p.setPen(Colour(item.textColour));
            for (const STextLine& line : item.lines) {
                p.drawText(QPointF(line.x - item.rect.left, line.baseline - item.rect.top),
                           QString::fromUtf8(line.text.data(), static_cast<qsizetype>(line.text.size())));
            }
            p.setTransform(placed);
            break;
        }
        case EPageItemKind::Picture: {
            const QImage* image = nullptr;
            for (const auto& [id, decoded] : pictures)
                if (id == item.pictureId && !decoded.isNull()) image = &decoded;
            if (!image) continue;
            p.drawImage(QRectF(item.rect.left, item.rect.top, item.rect.Width(), item.rect.Height()), *image);
            break;
        }
        }
        ++drawn;
    }
    return drawn;
}

// Encoded pictures by their id.
using EncodedPictures = std::vector<std::pair<int, std::string>>;

// The plain text form of a page: its size and item count, then one item per line of numbers, a text
// line's characters preceded by their count; then the pictures' count and each picture's id and its
// encoded bytes, preceded by their count.
inline void WritePage(std::ostream& out, const SPrintPage& page, const EncodedPictures& pictures) {
    out << page.width << ' ' << page.height << ' ' << page.items.size() << '\n';
    for (const SPageItem& item : page.items) {
        out << int(item.kind) << ' ' << item.pen.width << ' ' << item.pen.style << ' ' << item.pen.colour
            << ' ' << item.fill.opaque << ' ' << item.fill.colour << ' ' << item.rect.left << ' '
            << item.rect.top << ' ' << item.rect.right << ' ' << item.rect.bottom << ' ' << item.framed << ' '
            << item.points.size();
        for (const SPagePoint& point : item.points) out << ' ' << point.x << ' ' << point.y;
        out << ' ' << item.font.family.size() << ' ' << item.font.family << ' ' << item.font.points << ' '
            << item.font.bold << ' ' << item.font.italic << ' ' << item.font.underline << ' '
            << item.textColour << ' ' << item.angle << ' ' << item.lines.size();
        for (const STextLine& line : item.lines)
            out << ' ' << line.x << ' ' << line.baseline << ' ' << line.text.size() << ' ' << line.text;
        out << ' ' << item.pictureId << '\n';
    }
    out << pictures.size() << '\n';
    for (const auto& [id, encoded] : pictures) out << id << ' ' << encoded.size() << ' ' << encoded << '\n';
}

inline bool ReadCounted(std::istream& in, std::string& text) {
    size_t size = 0;
    if (!(in >> size) || in.get() != ' ' || size > (size_t{16} << 20)) return false;
    text.resize(size);
    return static_cast<bool>(in.read(text.data(), static_cast<std::streamsize>(size)));
}

inline bool ReadPage(std::istream& in, SPrintPage& page, EncodedPictures& pictures) {
    size_t count = 0;
    if (!(in >> page.width >> page.height >> count) || count > 1000000) return false;
    page.items.assign(count, SPageItem());
    for (SPageItem& item : page.items) {
        int kind = 0;
        size_t points = 0, lines = 0;
        if (!(in >> kind >> item.pen.width >> item.pen.style >> item.pen.colour >> item.fill.opaque >>
              item.fill.colour >> item.rect.left >> item.rect.top >> item.rect.right >> item.rect.bottom >>
              item.framed >> points) ||
            kind < 0 || kind > int(EPageItemKind::Picture) || points > 1000000) {
            return false;
        }
        item.kind = EPageItemKind(kind);
        item.points.resize(points);
        for (SPagePoint& point : item.points)
            if (!(in >> point.x >> point.y)) return false;
        if (!ReadCounted(in, item.font.family) ||
            !(in >> item.font.points >> item.font.bold >> item.font.italic >> item.font.underline >>
              item.textColour >> item.angle >> lines) ||
            lines > 100000) {
            return false;
        }
        item.lines.resize(lines);
        for (STextLine& line : item.lines)
            if (!(in >> line.x >> line.baseline) || !ReadCounted(in, line.text)) return false;
        if (!(in >> item.pictureId)) return false;
    }
    size_t pictureCount = 0;
    if (!(in >> pictureCount) || pictureCount > 1000) return false;
    pictures.assign(pictureCount, {});
    for (auto& [id, encoded] : pictures)
        if (!(in >> id) || !ReadCounted(in, encoded)) return false;
    return true;
}

}  // namespace bare_page
