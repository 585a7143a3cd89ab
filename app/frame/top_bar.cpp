#include "app/frame/top_bar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProxyStyle>
#include <QTabBar>
#include <QTimerEvent>
#include <QToolButton>
#include <algorithm>

#include "app/frame/tt_combo_box.h"
#include "htmlui/htm_dialog.h"
#include "platform/printengine/picture_read.h"

namespace {

constexpr int kGap = 5;
constexpr int kRowHeight = 26;

// The bar's lists drop down below their box with their first entry on top. The style's own popup stood
// over the box with the chosen entry on it, and the alignment list opened scrolled on a real X server,
// "Align nose" hidden above.
class CDropDownListStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_ComboBox_Popup) return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

}  // namespace

CTopBar::CTopBar(CTarvikDoc& document, QWidget* parent) : QWidget(parent), m_doc(document) {
    setMinimumHeight(2 * kRowHeight + 6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_tabs = new QTabBar(this);
    for (const char* tab : {"   File   ", "   Overview   ", "   Compare   "}) m_tabs->addTab(tab);
    m_tabs->setCurrentIndex(1);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        if (!m_refreshing) m_doc.OnTabChanged(tab);
    });

    m_searchLabel = new QLabel("Search:", this);
    m_search = new CTTComboBox(this);
    m_search->setEditable(true);
    m_search->setInsertPolicy(QComboBox::NoInsert);
    connect(m_search->lineEdit(), &QLineEdit::textEdited, this,
            [this] { m_doc.RestartSearchTimer([this] { RunSearch(); }); });
    connect(m_search, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        const unsigned id = m_search->itemData(index).toUInt();
        m_doc.ChooseSearchEntry(id);
        m_search->clear();
        m_search->clearEditText();
    });

    m_modes = new QComboBox(this);
    m_modes->setSizeAdjustPolicy(QComboBox::AdjustToContents);  // "Align nose" and the page names whole
    connect(m_modes, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { m_doc.OnViewModeListChosen(m_modes->itemData(index).toInt()); });
    m_zoom = new QComboBox(this);
    connect(m_zoom, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { m_doc.OnZoomListChosen(m_zoom->itemData(index).toInt()); });
    m_fill = new QComboBox(this);
    connect(m_fill, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { m_doc.OnCompareFillChosen(m_fill->itemData(index).toInt()); });
    // A child made after the lists goes after them.
    auto* dropDown = new CDropDownListStyle;
    dropDown->setParent(this);
    for (QComboBox* list : {m_modes, m_zoom, m_fill}) list->setStyle(dropDown);
    m_historyButton = new QToolButton(this);
    m_historyButton->setText("H");
    m_historyButton->setToolTip("Object history");
    connect(m_historyButton, &QToolButton::clicked, this, [this] {
        if (m_history) m_history();
    });
    Refresh();
    m_doc.AddView(this);
}

CTopBar::~CTopBar() { m_doc.RemoveView(this); }

namespace {

// True when the box already holds the list's items with its selection: refilling it would only repaint it.
bool HoldsList(const QComboBox& box, const STopBarList& list) {
    if (box.count() != static_cast<int>(list.items.size()) || box.currentIndex() != list.selected)
        return false;
    for (int i = 0; i < box.count(); ++i) {
        const STopBarItem& item = list.items[static_cast<size_t>(i)];
        bool ok = false;
        if (box.itemData(i).toInt(&ok) != item.data || !ok ||
            box.itemText(i) != QString::fromStdString(item.text))
            return false;
    }
    return true;
}

}  // namespace

bool CTopBar::Fill(QComboBox& box, const STopBarList& list) {
    const bool refill = !HoldsList(box, list);
    if (refill) {
        box.clear();
        for (const STopBarItem& item : list.items) box.addItem(QString::fromStdString(item.text), item.data);
        box.setCurrentIndex(list.selected);
    }
    const bool toggled = box.isHidden() == list.visible;
    box.setEnabled(list.enabled);
    ShowPlaced(box, list.visible);
    if (refill || toggled) box.adjustSize();
    return refill || toggled;
}

void CTopBar::ShowPlaced(QWidget& control, bool show) {
    std::erase(m_showing, &control);
    if (!show) control.hide();
    else if (control.isHidden()) m_showing.push_back(&control);
}

bool CTopBar::FillLists(const STopBarState& state) {
    const bool modes = Fill(*m_modes, state.viewModes);
    const bool zoom = Fill(*m_zoom, state.zoom);
    const bool fill = Fill(*m_fill, state.compareFill);
    return modes || zoom || fill;
}

void CTopBar::OnUpdate(int hint) {
    if (hint != DocumentHint::kPageKey && hint != DocumentHint::kAlignment) return;
    m_refreshing = true;
    const bool changed = FillLists(m_doc.GetTopBarState());
    m_refreshing = false;
    if (changed) LayoutTopBar();
}

void CTopBar::Refresh() {
    m_refreshing = true;
    const STopBarState state = m_doc.GetTopBarState();
    m_tabs->setCurrentIndex(state.tab);
    FillLists(state);
    m_search->setVisible(state.searchVisible);
    m_searchLabel->setVisible(state.searchVisible);
    // Emptied only when it holds something: every new report refreshes the bar, and emptying an empty
    // box still rebuilds its list and repaints it.
    if (state.searchVisible && (m_search->count() > 0 || !m_search->currentText().isEmpty())) {
        m_search->clear();
        m_search->clearEditText();
    }
    ShowPlaced(*m_historyButton, state.historyVisible);
    m_refreshing = false;
    LayoutTopBar();
}

void CTopBar::RunSearch() {
    // The list drops down only where the user can take an entry from it: a search that ends after the
    // box was hidden (the File tab chosen while it waited) or while a dialog holds the input opened its
    // list over the File tab or the dialog, where it took every click and key until it closed.
    if (!m_search->isVisible() || QApplication::activeModalWidget()) return;
    const std::string text = m_search->currentText().toStdString();
    m_search->hidePopup();
    m_search->clear();
    const QFontMetrics metrics(m_search->font());
    const std::vector<SSearchEntry> entries = m_doc.RunSearch(
        text, [&](const std::string& t) { return metrics.horizontalAdvance(QString::fromStdString(t)); });
    if (entries.empty()) return;
    for (const SSearchEntry& entry : entries)
        m_search->addItem(QString::fromStdString(entry.text), entry.objectId);
    m_search->setCurrentIndex(-1);
    m_search->setEditText(QString::fromStdString(text));
    m_search->showPopup();
    m_search->lineEdit()->setCursorPosition(static_cast<int>(text.size()));
}

bool CTopBar::SearchBoxHasFocus() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == m_search || focus == m_search->lineEdit() || focus == m_search->view());
}

void CTopBar::LayoutTopBar() {
    // The letter stays as the button's text where the icon cannot be loaded: the button must not go blank.
    if (m_historyButton->icon().isNull()) {
        const std::optional<std::string> bytes = HtmLoadResource("#140", "ICON");
        const QImage picture = bytes ? ReadPicture(bytes->data(), bytes->size()) : QImage();
        if (!picture.isNull()) m_historyButton->setIcon(QIcon(QPixmap::fromImage(picture)));
    }
    m_tabs->setGeometry(0, 0, width(), m_tabs->sizeHint().height());
    const int rowTop = m_tabs->height() + 3;
    int x = m_viewLeft ? mapFromGlobal(QPoint(m_viewLeft(), 0)).x() : 300;
    for (QWidget* control : std::initializer_list<QWidget*>{m_historyButton, m_modes, m_zoom, m_fill}) {
        if (!control->isVisibleTo(this) &&
            std::find(m_showing.begin(), m_showing.end(), control) == m_showing.end())
            continue;
        const QSize size = control->sizeHint();
        control->setGeometry(x, rowTop, size.width(), size.height());
        x += size.width() + kGap;
    }
    const int labelWidth = m_searchLabel->sizeHint().width();
    m_searchLabel->setGeometry(kGap, rowTop, labelWidth, kRowHeight);
    const int searchLeft = kGap + labelWidth + kGap;
    const int start = m_viewLeft ? mapFromGlobal(QPoint(m_viewLeft(), 0)).x() : 300;
    m_search->setGeometry(searchLeft, rowTop, std::max(40, start - searchLeft - kGap),
                          m_search->sizeHint().height());
    const std::vector<QWidget*> showing = std::move(m_showing);
    m_showing.clear();
    for (QWidget* control : showing) control->show();
}

QSize CTopBar::sizeHint() const { return QSize(800, minimumHeight()); }

void CTopBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!m_layoutTimer.isActive()) m_layoutTimer.start(kLayoutMs, this);
    LayoutTopBar();
}

void CTopBar::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_layoutTimer.timerId()) LayoutTopBar();
    else QWidget::timerEvent(event);
}
