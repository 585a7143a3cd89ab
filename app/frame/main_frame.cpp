#include "app/frame/main_frame.h"

#include <QApplication>
#include <QShortcut>
#include <QToolBar>
#include <QVBoxLayout>
#include <optional>

#include "app/document/tarvik_doc.h"
#include "app/frame/tarvik_view.h"
#include "settings/product_texts.h"

std::string CMainFrame::WindowTitle() {
    const std::string version = GetFileVersionText(SFileVersionInfo());
    // major.minor: the text before the second ".".
    const size_t first = version.find('.');
    const size_t second = first == std::string::npos ? std::string::npos : version.find('.', first + 1);
    return "Hangrel " + version.substr(0, second);
}

CMainFrame::CMainFrame(CTarvikDoc& document, QWidget* leftForm, QWidget* topBar, QWidget* parent)
    : QMainWindow(parent), m_doc(document), m_topBar(topBar) {
    setWindowTitle(QString::fromStdString(WindowTitle()));
    if (topBar) {
        auto* bar = new QToolBar(this);
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->addWidget(topBar);
        addToolBar(Qt::TopToolBarArea, bar);
    }
    m_statusBar = new CStatusBarZRB(this);
    m_statusBar->SetUpPanes();
    setStatusBar(m_statusBar);

    m_splitter = new CMinSplitter(this);
    m_splitter->addWidget(leftForm ? leftForm : new QWidget(m_splitter));
    m_view = new CTarvikView(document, m_splitter);
    m_splitter->addWidget(m_view);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({kLeftInitialWidth, 100});
    m_splitter->SetMinimumWidth(CMinSplitter::kLeftMinimumWidth);
    setCentralWidget(m_splitter);
    UpdateStatusPanes();

    // The program's accelerators, for the whole window whichever control has the focus.
    const auto bind = [this](const QKeySequence& keys, auto action) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    bind(QKeySequence(Qt::Key_F1), [this] { OnHelp(); });
    bind(QKeySequence(Qt::Key_F6), [this] { ActivateNextPane(false); });
    bind(QKeySequence(Qt::SHIFT | Qt::Key_F6), [this] { ActivateNextPane(true); });
}

void CMainFrame::OnHelp() {
    const std::optional<int> context = m_doc.TakeHelpContext();
    if (context && m_help) m_help(*context);
}

namespace {

// The control of a pane that takes the focus: the pane itself when it takes it, else its first visible,
// enabled control that takes it by the keyboard.
QWidget* FocusTargetOf(QWidget* pane) {
    if (!pane->isVisible()) return nullptr;
    if (pane->focusPolicy() & Qt::TabFocus) return pane;
    for (QWidget* next = pane->nextInFocusChain(); next && next != pane; next = next->nextInFocusChain()) {
        if (pane->isAncestorOf(next) && next->isVisible() && next->isEnabled() &&
            (next->focusPolicy() & Qt::TabFocus))
            return next;
    }
    return nullptr;
}

}  // namespace

void CMainFrame::ActivateNextPane(bool previous) {
    const int count = m_splitter->count();
    if (count == 0) return;
    const QWidget* focus = QApplication::focusWidget();
    int current = -1;
    for (int i = 0; i < count && current < 0; ++i) {
        const QWidget* pane = m_splitter->widget(i);
        if (focus && (focus == pane || pane->isAncestorOf(focus))) current = i;
    }
    // A pane with nothing to take the focus is passed over.
    for (int step = 1; step <= count; ++step) {
        int next = 0;
        if (current < 0) next = previous ? count - step : step - 1;
        else next = ((current + (previous ? -step : step)) % count + count) % count;
        if (QWidget* target = FocusTargetOf(m_splitter->widget(next))) {
            target->setFocus(previous ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return;
        }
    }
}

int CMainFrame::ViewPaneScreenLeft() const { return m_view->mapToGlobal(QPoint(0, 0)).x(); }

void CMainFrame::UpdateStatusPanes() {
    m_statusBar->SetPaneText(CStatusBarZRB::kRegulationPane,
                             m_doc.GetStatusPaneText(StatusPane::kRegulation));
    m_statusBar->SetPaneText(CStatusBarZRB::kUnitsPane, m_doc.GetStatusPaneText(StatusPane::kUnits));
    m_statusBar->SetPaneText(CStatusBarZRB::kLibraryPane, m_doc.GetStatusPaneText(StatusPane::kLibrary));
}
