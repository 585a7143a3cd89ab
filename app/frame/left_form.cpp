/*
 * The left pane's widget shows either the object selection tree (with an add/remove button in
 * compare mode) or, on the File tab, a column of command buttons, and re-reads the document on
 * every OnUpdate hint. Tree picks, the add button and a chosen search line reach the document
 * through CTarvikDoc::SelectObject; the document's hints come back through OnUpdate.
 * OnInitialUpdate must follow construction: it loads the tree, starts the hand-over poll and opens
 * the first-poll wait, which the first timer tick closes. Visibility and geometry depend on the
 * document's mode and are redone by UpdateAddButton after each update, selection and resize.
 */
#include "app/frame/left_form.h"

#include <QHelpEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimerEvent>
#include <QToolTip>

#include "app/frame/tt_combo_box.h"
#include "app/startup/single_instance.h"

namespace {

// One File-tab button: command id, label, and its top and bottom edge in form pixels (Print spans
// 2 to 22, so 20 pixels tall); needsReport keeps it disabled until a report can be made.
struct SCommandButton {
    int id;
    const char* text;
    int top;
    int bottom;
    bool needsReport;
};

// The 5-pixel gaps (62 to 67, 87 to 92, 152 to 157) set the buttons apart in groups.
constexpr SCommandButton kCommandButtons[] = {
    {LeftFormCommand::kPrint, "Print...", 2, 22, true},
    {LeftFormCommand::kPrintSetup, "Print setup...", 22, 42, false},
    {LeftFormCommand::kCreatePdf, "Create PDF...", 42, 62, true},
    {LeftFormCommand::kSettings, "Settings...", 67, 87, false},
    {LeftFormCommand::kHelp, "Help...", 92, 112, false},
    {LeftFormCommand::kAbout, "About Hangrel...", 112, 132, false},
    {LeftFormCommand::kSupport, "Request Support...", 132, 152, false},
    {LeftFormCommand::kExit, "Exit", 157, 177, false},
};

// Tree ids from here up are never added or handed over: UpdateAddButton disables the button for
// them and PollHandOver drops them.
constexpr unsigned kFirstGuidId = 1000000;

}  // namespace

// The form registers itself as a view here and unregisters in the destructor, so the document must
// outlive it.
CLeftForm::CLeftForm(CTarvikDoc& document, SLeftFormCommands commands, QWidget* parent)
    : QWidget(parent), m_doc(document), m_commands(std::move(commands)) {
    m_tree = new CSelectObjectTreeCtrl(this);
    m_tree->viewport()->installEventFilter(this);
    m_addButton = new QPushButton("Add >>", this);
    // The form's buttons press with Enter when they have the focus, as a dialog's do.
    m_addButton->setAutoDefault(true);
    m_addButton->hide();
    // Always a toggle, matching the Add/Remove label that UpdateAddButton chooses from
    // IsObjectShown.
    connect(m_addButton, &QPushButton::clicked, this,
            [this] { m_doc.SelectObject(m_tree->GetSelectedObjectId(), true); });
    m_doc.AddView(this);
}

CLeftForm::~CLeftForm() { m_doc.RemoveView(this); }

void CLeftForm::OnInitialUpdate() {
    LoadTree();
    // The timer's ticks arrive in timerEvent every kHandOverPollMs.
    m_handOverTimer.start(kHandOverPollMs, this);
    // An object handed over on the command line waits for the first poll to be shown.
    m_firstPollWait.Open();
    // Lays the pane out for the document's current tab and mode before any hint arrives.
    OnUpdate(DocumentHint::kShownObjects);
}

void CLeftForm::LoadTree() {
    m_tree->ShowStandardKinds();
    m_tree->SetBuildFilter(MakeBuildFilter());
    m_tree->SetDataCallback(&m_doc);
    m_tree->SetEventReceiver(this);
    m_tree->SetDisplayFilter(MakeDisplayFilter(m_doc.IsCompareMode()));
    m_tree->Refresh(true);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ApplyTreeMode();
}

void CLeftForm::ApplyTreeMode() {
    m_tree->SetDisplayFilter(MakeDisplayFilter(m_doc.IsCompareMode()));
    m_tree->Refresh(false);
}

void CLeftForm::OnUpdate(int hint) {
    // A search choice moves the tree to the object and selects it as a toggle only in compare
    // mode; it returns before the layout steps below.
    if (hint == DocumentHint::kSearchChosen) {
        const unsigned id = m_doc.GetSearchSelection();
        m_tree->SelectObjectInTree(id);
        m_doc.SelectObject(id, m_doc.IsCompareMode());
        return;
    }
    // The hint's offset from 9 is the shown index: hint 11 selects shown entry 2; 13 asks for
    // entry 4.
    if (hint >= DocumentHint::kComparePage1 && hint <= 13) {
        // A page beyond the compared airplanes names none: nothing is selected.
        const unsigned id = m_doc.GetShownObjectId(hint - DocumentHint::kComparePage1);
        if (id != 0) m_tree->SelectObjectInTree(id);
    }
    // New settings rebuild the tree's filters and data callback from scratch.
    if (hint == DocumentHint::kSettings) LoadTree();
    if (hint == DocumentHint::kCompareMode) {
        ApplyTreeMode();
        // Out of Compare the tree shows the airplane kept, not the one compared last.
        if (!m_doc.IsCompareMode() && m_doc.GetShownObjectId(0) != 0)
            m_tree->SelectObjectInTree(m_doc.GetShownObjectId(0));
    }
    // The command buttons are deleted and rebuilt on every hint that gets here, so their enabled
    // state follows the current report.
    const bool fileTab = m_doc.IsFileTab();
    m_tree->setVisible(!fileTab);
    BuildCommandButtons(fileTab);
    if (fileTab) m_addButton->hide();
    UpdateAddButton();
}

void CLeftForm::OnObjectSelected(const SSelectObjectTreeEvent& event) {
    m_doc.SelectObject(event.objectId, event.toggle);
    UpdateAddButton();
}

void CLeftForm::OnTreeActivated() {
    m_doc.SetTreeActive(true);
    // An unset searchHasFocus counts as the search box not having the focus.
    const bool searchFocus = m_commands.searchHasFocus && m_commands.searchHasFocus();
    // A 1 ms timer moves the focus in timerEvent, after the current event has returned.
    if (!m_tree->hasFocus() && !searchFocus) m_focusTimer.start(1, this);
}

// Linear search over the property BuildCommandButtons sets; the list is empty off the File tab.
QPushButton* CLeftForm::CommandButton(int id) const {
    for (QPushButton* button : m_commandButtons)
        if (button->property("commandId").toInt() == id) return button;
    return nullptr;
}

void CLeftForm::BuildCommandButtons(bool show) {
    for (QPushButton* button : m_commandButtons) delete button;
    m_commandButtons.clear();
    if (!show) return;
    // A report-needing button is enabled only when something is shown and hasReport is set and
    // answers true.
    const bool report = !m_doc.IsNothingShown() && m_commands.hasReport && m_commands.hasReport();
    for (const SCommandButton& spec : kCommandButtons) {
        auto* button = new QPushButton(spec.text, this);
        button->setProperty("commandId", spec.id);
        // The width is the form's at build time; resizeEvent keeps it following the form
        // afterwards.
        button->setGeometry(2, spec.top, width(), spec.bottom - spec.top);
        button->setEnabled(!spec.needsReport || report);
        button->setAutoDefault(true);
        const int id = spec.id;
        connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        button->show();
        m_commandButtons.push_back(button);
    }
}

void CLeftForm::OnCommand(int id) {
    // An action the shell left unset makes its button do nothing.
    auto run = [](const auto& action) {
        if (action) action();
    };
    switch (id) {
    case LeftFormCommand::kPrint:
        run(m_commands.print);
        break;
    case LeftFormCommand::kPrintSetup:
        run(m_commands.printSetup);
        break;
    case LeftFormCommand::kCreatePdf:
        run(m_commands.createPdf);
        break;
    case LeftFormCommand::kExit:
        run(m_commands.exit);
        break;
    case LeftFormCommand::kSettings:
        // Only an accepted settings dialog notifies the views; the settings hint then reloads this
        // form's tree.
        if (m_commands.settings && m_commands.settings()) m_doc.UpdateAllViews(DocumentHint::kSettings);
        break;
    case LeftFormCommand::kAbout:
        run(m_commands.about);
        break;
    case LeftFormCommand::kHelp:
        run(m_commands.help);
        break;
    case LeftFormCommand::kSupport:
        run(m_commands.support);
        break;
    default:
        break;
    }
}

void CLeftForm::LayoutChildren() {
    const int cx = width(), cy = height();
    // On the File tab the tree is hidden and the add button already hidden by OnUpdate, so nothing
    // is placed.
    if (m_doc.IsFileTab()) return;
    if (m_doc.IsCompareMode()) {
        m_addButton->show();
        const QSize size = m_addButton->sizeHint();
        // The button sits 5 pixels in from the bottom-right corner and the tree stops 5 pixels
        // above it: a 200 by 400 form with a 80 by 24 button puts it at (115, 371) and makes the
        // tree 366 tall.
        m_addButton->setGeometry(cx - size.width() - 5, cy - size.height() - 5, size.width(), size.height());
        m_tree->setGeometry(0, 0, cx, cy - size.height() - 10);
    } else {
        m_addButton->hide();
        m_tree->setGeometry(0, 0, cx, cy);
    }
}

void CLeftForm::UpdateAddButton() {
    // Layout comes first because it decides whether the button is visible at all.
    LayoutChildren();
    if (!m_addButton->isVisible()) return;
    const unsigned id = m_tree->GetSelectedObjectId();
    if (id == 0 || id >= kFirstGuidId) {
        m_addButton->setEnabled(false);
        return;
    }
    if (m_doc.IsObjectShown(id)) {
        m_addButton->setText("Remove");
        m_addButton->setEnabled(true);
    } else {
        m_addButton->setText("Add");
        // GetShownObjects does not count a shown helicopter, so up to five vehicles can be added.
        m_addButton->setEnabled(static_cast<int>(m_doc.GetShownObjects().size()) < CTarvikDoc::kMaxCompared);
    }
}

bool CLeftForm::eventFilter(QObject* watched, QEvent* event) {
    // Only tooltip events on the tree's viewport are taken; they are consumed, so the tree shows
    // no tooltip of its own.
    if (watched != m_tree->viewport() || event->type() != QEvent::ToolTip)
        return QWidget::eventFilter(watched, event);
    // The tree has no horizontal scroll range: a label wider than the pane is cut, and the pointer resting
    // on it shows it whole.
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = m_tree->indexAt(help->pos());
    const QString label = index.data().toString();
    // Passing the item's rect hides the tip once the pointer leaves that item.
    if (index.isValid() &&
        m_tree->fontMetrics().horizontalAdvance(label) > EntryTextInSight(*m_tree, index).width())
        QToolTip::showText(help->globalPos(), label, m_tree->viewport(), m_tree->visualRect(index));
    else QToolTip::hideText();
    return true;
}

void CLeftForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Buttons keep their top and height; only their width follows the form.
    for (QPushButton* button : m_commandButtons)
        button->setGeometry(2, button->y(), event->size().width(), button->height());
    UpdateAddButton();
}

void CLeftForm::PollHandOver() {
    // exchange(0) takes the id and clears the word in one step, so each handed-over id is used at
    // most once.
    const unsigned id = HandOverWord().exchange(0);
    if (id == 0 || id >= kFirstGuidId) return;
    // Dropped while "Add >>" shows: in compare mode, but not on the File tab, which hides it.
    if (!m_addButton->isHidden()) return;
    m_tree->SelectObjectInTree(id);
}

void CLeftForm::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_handOverTimer.timerId()) {
        // The first tick closes the wait opened in OnInitialUpdate before the first poll runs.
        m_firstPollWait.Close();
        PollHandOver();
    } else if (event->timerId() == m_focusTimer.timerId()) {
        m_focusTimer.stop();
        // The form itself takes no key: the focus goes on to its tree, where the pointer is, as the pointer
        // gives it (a tree focused by the keyboard makes its first item current). A tree hidden since (the
        // File tab) leaves the focus where it was.
        if (m_tree->isVisible()) m_tree->setFocus(Qt::MouseFocusReason);
    } else {
        // Timers other than the two QBasicTimers go on to QWidget.
        QWidget::timerEvent(event);
    }
}
