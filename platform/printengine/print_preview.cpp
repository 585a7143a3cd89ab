#include "platform/printengine/print_preview.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <utility>
#include <vector>

#include "platform/printengine/preview_scroll_bar.h"
#include "platform/printengine/print_document.h"
#include "platform/printengine/print_output.h"

namespace {
constexpr int kGap = 16;  // pixels between pages and around them
}

CPrintPreview::CPrintPreview(QWidget* parent) : QAbstractScrollArea(parent) {
    viewport()->setAutoFillBackground(false);
    // The paint event covers the whole viewport: what lies below it need not be painted first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setVerticalScrollBar(new CPreviewScrollBar(Qt::Vertical));
    setHorizontalScrollBar(new CPreviewScrollBar(Qt::Horizontal));
    setFocusPolicy(Qt::StrongFocus);
}

void CPrintPreview::SetDocument(const CPrintDocument* document) {
    m_document = document;
    // A document with fewer pages: its last page is read, from its top.
    const int count = m_document ? m_document->GetPageCount() : 0;
    if (count > 0 && m_anchorPage > count) {
        m_anchorPage = count;
        m_anchorAtTop = true;
    }
    RefreshPreview();
}

void CPrintPreview::RefreshPreview() {
    Relayout();
    UpdatePages();
}

std::vector<QRect> CPrintPreview::ShownPageRects() const {
    std::vector<QRect> shown;
    const QPoint offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    for (int i = 0; m_document && i < m_document->GetPageCount(); ++i) {
        const QRect rect = PageRect(i).translated(offset);
        if (rect.intersects(viewport()->rect())) shown.push_back(rect);
    }
    return shown;
}

void CPrintPreview::UpdatePages() {
    std::vector<QRect> pages = ShownPageRects();
    if (!pages.empty() && pages == m_updatedPages && viewport()->size() == m_updatedSize) {
        QRegion region;
        for (const QRect& page : pages) region += page;
        viewport()->update(region);
        return;
    }
    m_updatedPages = std::move(pages);
    m_updatedSize = viewport()->size();
    viewport()->update();
}

void CPrintPreview::ShowPreview(int mode) {
    if (mode == 1) show();
    if (mode == 3) hide();
}

double CPrintPreview::PixelsPerUnit() const { return m_scale * logicalDpiY() / 254.0; }

QRect CPrintPreview::PageRect(int index) const {
    if (!m_document || index < 0 || index >= m_document->GetPageCount()) return QRect();
    const double ppu = PixelsPerUnit();
    int top = kGap;
    int widest = 0;
    for (const SPrintPage& page : m_document->Pages()) {
        widest = std::max(widest, static_cast<int>(std::lround(page.width * ppu)));
    }
    const std::vector<SPrintPage>& pages = m_document->Pages();
    for (int i = 0; i < index; ++i) top += static_cast<int>(std::lround(pages[i].height * ppu)) + kGap;
    const int w = static_cast<int>(std::lround(pages[index].width * ppu));
    const int h = static_cast<int>(std::lround(pages[index].height * ppu));
    const int contentWidth = std::max(widest + 2 * kGap, viewport()->width());
    return QRect((contentWidth - w) / 2, top, w, h);
}

void CPrintPreview::Relayout() {
    const int count = m_document ? m_document->GetPageCount() : 0;
    int width = 0, height = 0;
    if (count > 0) {
        const QRect last = PageRect(count - 1);
        height = last.bottom() + 1 + kGap;
        for (int i = 0; i < count; ++i) width = std::max(width, PageRect(i).width() + 2 * kGap);
    }
    // New ranges may cut the bars' values; that is no scroll of the user's.
    m_placing = true;
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(std::max(1, viewport()->height() / 20));
    m_placing = false;
    PlaceAtAnchor();
    if (onLayoutChanged) onLayoutChanged();
    CheckPage();
}

void CPrintPreview::TakeAnchor() {
    const int count = m_document ? m_document->GetPageCount() : 0;
    if (count == 0) return;
    // The page under the upper third of the view, or the nearest page above that point.
    const int probe = verticalScrollBar()->value() + viewport()->height() / 3;
    int page = 1;
    for (int i = 0; i < count; ++i) {
        if (PageRect(i).top() <= probe) page = i + 1;
    }
    const QRect rect = PageRect(page - 1);
    m_anchorPage = page;
    m_anchorAtTop = false;
    m_anchorShare = static_cast<double>(probe - rect.top()) / (rect.height() + kGap);
}

void CPrintPreview::PlaceAtAnchor() {
    const int count = m_document ? m_document->GetPageCount() : 0;
    if (count == 0) return;
    const QRect rect = PageRect(std::min(m_anchorPage, count) - 1);
    const int value =
        m_anchorAtTop ? rect.top() - kGap
                      : rect.top() + static_cast<int>(std::lround(m_anchorShare * (rect.height() + kGap))) -
                            viewport()->height() / 3;
    m_placing = true;
    verticalScrollBar()->setValue(value);
    m_placing = false;
}

void CPrintPreview::SetPreviewScale(double scale) {
    if (!std::isfinite(scale)) return;
    m_scale = std::clamp(scale, 0.05, 8.0);
    Relayout();
    UpdatePages();
}

bool CPrintPreview::ShowPreviewPage(int page) {
    if (!m_document || page < 1 || page > m_document->GetPageCount()) return false;
    m_anchorPage = page;
    m_anchorAtTop = true;
    PlaceAtAnchor();
    CheckPage();
    UpdatePages();
    return true;
}

bool CPrintPreview::ScrollPreview(int command) {
    const int count = m_document ? m_document->GetPageCount() : 0;
    const int current = GetCurrentPage();
    switch (command) {
    case kScrollPageBack:
        return ShowPreviewPage(std::max(1, current - 1));
    case kScrollPageOn:
        return ShowPreviewPage(std::min(count, current + 1));
    case kScrollStepBack:
    case kScrollStepOn: {
        if (count == 0) return false;
        // A notch of the wheel scrolls as far as it does in any other scrolled view.
        QScrollBar* bar = verticalScrollBar();
        const int step = std::max(1, QApplication::wheelScrollLines()) * bar->singleStep();
        bar->setValue(bar->value() + (command == kScrollStepOn ? step : -step));
        return true;
    }
    default:
        return false;
    }
}

int CPrintPreview::GetCurrentPage() const {
    const int count = m_document ? m_document->GetPageCount() : 0;
    if (count == 0) return 0;
    return std::clamp(m_anchorPage, 1, count);
}

bool CPrintPreview::GetPaperRectangle(QRect& rect) const {
    const int page = GetCurrentPage();
    if (page == 0) return false;
    rect = PageRect(page - 1).translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    return true;
}

void CPrintPreview::CheckPage() {
    const int page = GetCurrentPage();
    if (page != m_lastPage) {
        m_lastPage = page;
        if (onPageChanged) onPageChanged(page);
    }
}

void CPrintPreview::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QPoint offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    // The desk is painted beside the pages only, and only where asked: each page's paper covers its
    // whole rectangle.
    QRegion desk = event->region();
    std::vector<std::pair<int, QRect>> shown;
    for (int i = 0; m_document && i < m_document->GetPageCount(); ++i) {
        const QRect rect = PageRect(i).translated(offset);
        if (!rect.intersects(viewport()->rect())) continue;
        desk -= rect;
        shown.emplace_back(i, rect);
    }
    for (const QRect& part : desk) painter.fillRect(part, QColor(128, 128, 128));
    if (!m_document) return;
    const double ppu = PixelsPerUnit();
    CQPainterBackend backend(painter, *m_document);
    for (const auto& [i, rect] : shown) {
        // The shadow shows below and to the right of the paper only.
        for (const QRect& part : (QRegion(rect.translated(3, 3)) - rect) & event->region())
            painter.fillRect(part, QColor(64, 64, 64));
        if (!event->region().intersects(rect)) continue;
        painter.fillRect(rect, Qt::white);
        painter.save();
        painter.setClipRect(rect);
        painter.translate(rect.topLeft());
        painter.scale(ppu, ppu);
        m_document->ReplayPage(i + 1, backend);
        painter.restore();
    }
}

void CPrintPreview::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    Relayout();
}

void CPrintPreview::scrollContentsBy(int, int dy) {
    viewport()->update();
    if (dy != 0 && !m_placing) TakeAnchor();
    CheckPage();
}

void CPrintPreview::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageUp:
        ScrollPreview(kScrollPageBack);
        return;
    case Qt::Key_PageDown:
        ScrollPreview(kScrollPageOn);
        return;
    case Qt::Key_Home:
        ShowPreviewPage(1);
        return;
    case Qt::Key_End:
        if (m_document) ShowPreviewPage(m_document->GetPageCount());
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}
