#pragma once
// The main window: the top bar above, the status bar below, and between them the splitter with the left
// form and the drawing view. The title is "Hangrel " and the program's major.minor version. Its keys: F1
// opens the help of what the document shows, F6 and Shift+F6 move the focus to the next and previous pane.

#include <QMainWindow>
#include <functional>
#include <string>

#include "app/frame/min_splitter.h"
#include "app/frame/status_bar_zrb.h"

class CTarvikDoc;
class CTarvikView;

class CMainFrame : public QMainWindow {
public:
    static constexpr int kLeftInitialWidth = 305;

    // The left form and the top bar come from the caller (null: an empty pane or no bar).
    CMainFrame(CTarvikDoc& document, QWidget* leftForm, QWidget* topBar, QWidget* parent = nullptr);

    CMinSplitter& Splitter() { return *m_splitter; }
    CStatusBarZRB& StatusBar() { return *m_statusBar; }
    CTarvikView& View() { return *m_view; }
    QWidget* TopBar() const { return m_topBar; }
    // The screen x of the view pane's left edge: the top bar lines its controls up with it.
    int ViewPaneScreenLeft() const;
    // Reads the pane texts from the document again.
    void UpdateStatusPanes();

    // "Hangrel " + major.minor of the program's version ("" when the program has none).
    static std::string WindowTitle();

    // Opens the help of a context id (the program's help); F1 calls it with the document's context.
    void SetHelpHandler(std::function<void(int)> handler) { m_help = std::move(handler); }
    // F1: the document's help context goes to the help handler (at most once a second, none with nothing
    // shown).
    void OnHelp();
    // F6 (next) and Shift+F6 (previous): the focus goes to the other pane of the splitter. With the focus
    // in no pane (the top bar), the next pane is the first and the previous one the last.
    void ActivateNextPane(bool previous);

private:
    CTarvikDoc& m_doc;
    CMinSplitter* m_splitter = nullptr;
    CStatusBarZRB* m_statusBar = nullptr;
    CTarvikView* m_view = nullptr;
    QWidget* m_topBar = nullptr;
    std::function<void(int)> m_help;
};
