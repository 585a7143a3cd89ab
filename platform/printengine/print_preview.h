#pragma once
// The on-screen preview of a print document: its pages one below the other on a grey desk, at a scale
// (1 = paper size on a screen of the widget's logical resolution), scrolled by the bars, the wheel and
// the keys. The owner hears of page and layout changes through callbacks.
//
// The current page is the page the user reads: the one a move to a page went to, or after a scroll the
// page under the upper third of the view. A new scale, size or document keeps it where it stood in the
// view; it is never worked out again from where the pages then happen to lie (all of them fit in the view
// at a small scale, and the upper third then lies on another page).

#include <functional>
#include <vector>

#include <QAbstractScrollArea>
#include <QRect>

class CPrintDocument;

class CPrintPreview : public QAbstractScrollArea {
public:
    // Scroll commands: to the top of the page before or after the current one, or by a step (a notch of a
    // wheel) up or down, which goes on across the pages.
    static constexpr int kScrollPageBack = 0;
    static constexpr int kScrollPageOn = 2;
    static constexpr int kScrollStepBack = 4;
    static constexpr int kScrollStepOn = 6;

    explicit CPrintPreview(QWidget* parent = nullptr);

    // The document shown (not owned; null shows nothing). Call RefreshPreview after it changed.
    void SetDocument(const CPrintDocument* document);
    void RefreshPreview();

    // 1 shows the preview, 3 hides it; other values change nothing.
    void ShowPreview(int mode);
    double GetPreviewScale() const { return m_scale; }
    // Kept between 0.05 and 8.
    void SetPreviewScale(double scale);
    // 1-based; false for a page that does not exist.
    bool ShowPreviewPage(int page);
    // One of the scroll commands; false for any other number.
    bool ScrollPreview(int command);
    // The page read (0 without pages).
    int GetCurrentPage() const;
    // The current page's paper on the widget, in viewport coordinates; false without pages.
    bool GetPaperRectangle(QRect& rect) const;
    // Pixels per page unit at the present scale, and a page's paper in content coordinates (on the viewport
    // it stands moved back by the scroll bars' values); empty for a page that does not exist.
    double PixelsPerUnit() const;
    QRect PageRect(int index) const;

    // Called with the new current page whenever it changes, and after every layout change (a new
    // scale, size or document).
    std::function<void(int)> onPageChanged;
    std::function<void()> onLayoutChanged;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Relayout();
    void CheckPage();
    // The current page and where it stands, taken from the scroll bar after a scroll.
    void TakeAnchor();
    // Scrolls to where the current page stood.
    void PlaceAtAnchor();
    // The pages' rectangles on the viewport, of those it shows.
    std::vector<QRect> ShownPageRects() const;
    // Asks for the pages to be painted again; the whole viewport only when the pages have moved since
    // the last ask, as the desk and the shadows follow from where the pages lie.
    void UpdatePages();

    const CPrintDocument* m_document = nullptr;
    double m_scale = 1.0;
    int m_lastPage = 0;
    // The current page and where it stands: its top at the view's top, or the upper third of the view at
    // this share of the page and the gap below it.
    int m_anchorPage = 1;
    bool m_anchorAtTop = true;
    double m_anchorShare = 0.0;
    bool m_placing = false;  // the bars are being set by the layout, not by a scroll
    QSize m_updatedSize;
    std::vector<QRect> m_updatedPages;
};
