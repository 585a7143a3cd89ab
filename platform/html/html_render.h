#pragma once
// Lays a CHtmlDocument out and paints it with QPainter, through litehtml. The document is written out
// with each element's serial number, read by litehtml, and given the elements' states as pseudo-classes;
// every change of the document (its generation) rebuilds that copy before the next paint or hit test.

#include <QImage>
#include <QRect>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/html/html_dom.h"

class QPainter;
class CHtmlContainer;

class CHtmlRenderer {
public:
    explicit CHtmlRenderer(CHtmlDocument& document);
    ~CHtmlRenderer();
    CHtmlRenderer(const CHtmlRenderer&) = delete;
    CHtmlRenderer& operator=(const CHtmlRenderer&) = delete;

    // Style sheet added after the engine's own defaults (the program's control styles).
    void SetMasterStyleSheet(std::string css);
    void SetViewSize(int width, int height);
    QSize ViewSize() const { return {m_width, m_height}; }

    // Brings the layout up to date with the document; cheap when nothing changed.
    void Layout();
    void Paint(QPainter& painter, const QRect& clip);
    // The mark of the element that has the page's focus, painted over the page: a ring around its box, or
    // around each line's piece of an inline element. Nothing when no element has the focus or it is not
    // laid out. The view paints it while it has the keyboard focus itself.
    void PaintFocusMark(QPainter& painter);
    QImage Render();  // the whole view into an image, for tests and pictures

    // The element under a point of the view (the innermost one), or an empty handle.
    CHtmlElement ElementAt(int x, int y);
    // The laid-out border box of an element in view coordinates (of an inline element: the box around its
    // pieces on the lines); none when it is not laid out.
    std::optional<QRect> ElementBox(const CHtmlElement& element);
    int ContentHeight();
    std::string Title();
    std::string Cursor() const;

private:
    void Build();
    CHtmlDocument& m_document;
    std::unique_ptr<CHtmlContainer> m_container;
    int m_width = 100, m_height = 100;
    uint64_t m_builtGeneration = 0;
    QSize m_builtSize;
    std::string m_master;
};

// The engine's own default styles: display of the elements, and the look of controls and popups.
const char* HtmlDefaultStyleSheet();
