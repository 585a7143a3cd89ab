#pragma once
// What the display shows of a window, read back from the screen, and whether it shows the window as the
// window paints itself. On a real X server a window that was never painted shows what lies beneath it
// (black on an empty server, or the window under it), offscreen its backing store as it was left. Used
// by the tests and the screenshots that run under Xvfb as well as offscreen. On X the root window is read
// as a whole, as the server holds the screen: read window by window (as xwd does, since Qt's windows have a
// colour map other than the root's), a window lying inside another of the program comes from the covered
// part of the window beneath and shows black although it is painted.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

// The part of the widget's window that lies on its screen, in global coordinates.
inline QRect ShownRect(QWidget& widget) {
    QWidget& window = *widget.window();
    QScreen* screen = window.screen();
    return screen ? window.geometry().intersected(screen->geometry()) : QRect();
}

// The picture of the widget's window as the display shows it; null when it is not on a screen.
inline QImage ScreenPicture(QWidget& widget) {
    QWidget& window = *widget.window();
    const QRect shown = ShownRect(window);
    if (shown.isEmpty()) return QImage();
    const QPoint inside = shown.topLeft() - window.geometry().topLeft();
    // Offscreen, a grab of the desktop finds the first window that holds the rectangle, not the one on
    // top: the window's own backing store is what it shows.
    if (QGuiApplication::platformName() != "xcb")
        return window.screen()
            ->grabWindow(window.winId(), inside.x(), inside.y(), shown.width(), shown.height())
            .toImage();
    return window.screen()->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height()).toImage();
}

// True when nine in ten pixels of the picture are those the window paints now (a caret or a hover may
// differ), and not all of one colour.
inline bool ShowsAsPainted(QWidget& widget, const QImage& picture) {
    QWidget& window = *widget.window();
    const QRect shown = ShownRect(window);
    if (picture.isNull() || shown.isEmpty()) return false;
    const QRect inside(shown.topLeft() - window.geometry().topLeft(), shown.size());
    const QImage painted = window.grab(inside).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage seen = picture.convertToFormat(QImage::Format_RGB32);
    if (painted.size() != seen.size()) return false;
    const QRgb first = seen.pixel(0, 0);
    bool oneColour = true;
    long same = 0;
    for (int y = 0; y < seen.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(seen.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
        for (int x = 0; x < seen.width(); ++x) {
            same += (a[x] & 0xFFFFFF) == (b[x] & 0xFFFFFF);
            oneColour = oneColour && a[x] == first;
        }
    }
    return !oneColour && same * 10 >= static_cast<long>(seen.width()) * seen.height() * 9;
}

inline bool ShowsAsPainted(QWidget& widget) { return ShowsAsPainted(widget, ScreenPicture(widget)); }
