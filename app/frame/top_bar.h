#pragma once
// The bar above both panes: the search box with its label, the File / Overview / Compare tabs, the
// view-mode (or alignment) list, the zoom list, the compare fill list and the history button (its icon,
// or "H" where the icon is missing). It shows what the document's top-bar state says and hands every
// choice to the document; every 300 ms it lines its lists up with the left edge of the drawing view. A
// page, alignment or fill chosen by a document command (not through the bar) shows in its lists too, and
// leaves the search box as it is.

#include <QBasicTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/document/tarvik_doc.h"

class CTTComboBox;
class QComboBox;
class QLabel;
class QTabBar;
class QToolButton;

class CTopBar : public QWidget, public IDocumentView {
public:
    static constexpr int kLayoutMs = 300;

    explicit CTopBar(CTarvikDoc& document, QWidget* parent = nullptr);
    ~CTopBar() override;

    // IDocumentView: a new page key or alignment refreshes the lists, not the search box.
    void OnUpdate(int hint) override;

    // Where the view pane's left edge is on the screen (the frame tells).
    void SetViewLeftSource(std::function<int()> source) { m_viewLeft = std::move(source); }
    void SetHistoryAction(std::function<void()> action) { m_history = std::move(action); }
    // Reads the document's state into the controls.
    void Refresh();
    void LayoutTopBar();
    bool SearchBoxHasFocus() const;
    // The search as the 500 ms timer runs it; nothing while the box is hidden or a modal dialog is open.
    void RunSearch();

    CTTComboBox& SearchBox() { return *m_search; }
    QTabBar& Tabs() { return *m_tabs; }
    QComboBox& ViewModes() { return *m_modes; }
    QComboBox& Zoom() { return *m_zoom; }
    QComboBox& CompareFill() { return *m_fill; }
    QToolButton& HistoryButton() { return *m_historyButton; }

    // The bar lays its controls out itself; in the frame's tool bar it takes the whole width.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // True when a list changed.
    bool Fill(QComboBox& box, const STopBarList& list);
    bool FillLists(const STopBarState& state);
    // Shows the control once the next layout has put it in place: shown where it stood while hidden, it
    // had what lay there painted again (the tab bar, under the history button's first place).
    void ShowPlaced(QWidget& control, bool show);

    CTarvikDoc& m_doc;
    std::function<int()> m_viewLeft;
    std::function<void()> m_history;
    CTTComboBox* m_search = nullptr;
    QLabel* m_searchLabel = nullptr;
    QTabBar* m_tabs = nullptr;
    QComboBox* m_modes = nullptr;
    QComboBox* m_zoom = nullptr;
    QComboBox* m_fill = nullptr;
    QToolButton* m_historyButton = nullptr;
    std::vector<QWidget*> m_showing;  // to be shown by the next layout
    QBasicTimer m_layoutTimer;
    bool m_refreshing = false;
};
