#pragma once
// The left pane: the object selection tree with, in compare mode, an "Add >>" button below it; on the File
// tab a column of command buttons instead. It also takes the object id handed over by a second copy of the
// program (polled every 100 ms).

#include <QBasicTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/document/tarvik_doc.h"
#include "app/tree/select_object_tree.h"
#include "archive/deliberate_waits.h"

class QPushButton;

// The command buttons' actions, which the shell supplies.
struct SLeftFormCommands {
    std::function<void()> print;
    std::function<void()> printSetup;
    std::function<void()> createPdf;
    std::function<bool()> settings;  // true when the user accepted
    std::function<void()> help;
    std::function<void()> about;
    std::function<void()> support;
    std::function<void()> exit;
    std::function<bool()> hasReport;  // a report document exists
    std::function<bool()> searchHasFocus;
};

namespace LeftFormCommand {
inline constexpr int kPrint = 1017;
inline constexpr int kPrintSetup = 1018;
inline constexpr int kCreatePdf = 1019;
inline constexpr int kExit = 1020;
inline constexpr int kSettings = 1021;
inline constexpr int kAbout = 1022;
inline constexpr int kHelp = 1024;
inline constexpr int kSupport = 1025;
}  // namespace LeftFormCommand

class CLeftForm : public QWidget, public IDocumentView, public CSelectObjectTreeCtrlEvent {
public:
    static constexpr int kHandOverPollMs = 100;

    CLeftForm(CTarvikDoc& document, SLeftFormCommands commands, QWidget* parent = nullptr);
    ~CLeftForm() override;
    void SetCommands(SLeftFormCommands commands) { m_commands = std::move(commands); }

    // Loads the tree for the current mode and starts polling for handed-over ids.
    void OnInitialUpdate();
    void OnUpdate(int hint) override;
    void OnObjectSelected(const SSelectObjectTreeEvent& event) override;
    void OnTreeActivated() override;

    CSelectObjectTreeCtrl& Tree() { return *m_tree; }
    QPushButton& AddButton() { return *m_addButton; }
    // The command button of an id, while the File tab shows them (null otherwise).
    QPushButton* CommandButton(int id) const;
    // Runs a command button's action as a click would.
    void OnCommand(int id);
    // Takes the handed-over id, as the 100 ms poll does.
    void PollHandOver();
    void UpdateAddButton();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void LoadTree();
    void ApplyTreeMode();
    void BuildCommandButtons(bool show);
    void LayoutChildren();

    CTarvikDoc& m_doc;
    SLeftFormCommands m_commands;
    CSelectObjectTreeCtrl* m_tree = nullptr;
    QPushButton* m_addButton = nullptr;
    std::vector<QPushButton*> m_commandButtons;
    QBasicTimer m_handOverTimer;
    deliberate_waits::CWait m_firstPollWait;  // open until the hand-over's first poll
    QBasicTimer m_focusTimer;
};
