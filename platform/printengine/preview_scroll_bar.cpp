#include "platform/printengine/preview_scroll_bar.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>

namespace {
// The page counts a preview shows one after another (a report of four pages, then one of five) are few.
constexpr size_t kKeptPictures = 6;
}  // namespace

CPreviewScrollBar::CPreviewScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

void CPreviewScrollBar::paintEvent(QPaintEvent* event) {
    if (underMouse() || isSliderDown() || QApplication::mouseButtons() != Qt::NoButton) {
        QScrollBar::paintEvent(event);
        return;
    }
    // As QScrollBar paints itself with nothing under the pointer and nothing pressed.
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    const SState state{option.rect,         option.state,    option.direction,      option.palette.cacheKey(),
                       option.minimum,      option.maximum,  option.sliderPosition, option.sliderValue,
                       option.singleStep,   option.pageStep, option.orientation,    option.upsideDown,
                       devicePixelRatioF(), style()};
    auto found = std::find_if(m_pictures.begin(), m_pictures.end(),
                              [&](const SPicture& picture) { return picture.state == state; });
    if (found == m_pictures.end()) {
        SPicture picture{state, QPixmap(option.rect.size() * state.pixelRatio)};
        picture.pixmap.setDevicePixelRatio(state.pixelRatio);
        picture.pixmap.fill(Qt::transparent);
        QPainter painter(&picture.pixmap);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
        painter.end();
        if (m_pictures.size() == kKeptPictures) m_pictures.erase(m_pictures.begin());
        m_pictures.push_back(std::move(picture));
    } else {
        std::rotate(found, found + 1, m_pictures.end());
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_pictures.back().pixmap);
}
