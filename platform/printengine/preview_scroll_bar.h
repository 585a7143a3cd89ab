#pragma once
// The preview's scroll bars. A bar whose range changed is painted again whole, and the style fills its
// groove and handle with gradients, which Qt's raster engine hands in parts to its thread pool for a bar
// some hundred pixels long, waiting for the pool's threads: on a busy machine that took as long as the
// preview's page (1 to 2 ms after a new document with another page count). The bar keeps the pictures of
// its last few states and draws a state it painted before from its picture; the pointer over the bar or a
// button held down paints it as Qt does, as what it highlights then is Qt's own knowledge.

#include <QPixmap>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <vector>

class CPreviewScrollBar : public QScrollBar {
public:
    explicit CPreviewScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Everything the style paints a bar from.
    struct SState {
        QRect rect;
        QStyle::State state;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        qint64 palette = 0;
        int minimum = 0, maximum = 0, position = 0, value = 0, singleStep = 0, pageStep = 0;
        Qt::Orientation orientation = Qt::Vertical;
        bool upsideDown = false;
        qreal pixelRatio = 1.0;
        const QStyle* style = nullptr;

        bool operator==(const SState&) const = default;
    };
    struct SPicture {
        SState state;
        QPixmap pixmap;
    };

    std::vector<SPicture> m_pictures;  // the last used last
};
