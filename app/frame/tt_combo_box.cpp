#include "app/frame/tt_combo_box.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>

namespace {

struct SSharedPopup {
    QPointer<QLabel> label;
    QTimer timer;
    int boxes = 0;
    // The box and the part of it (the box, its edit part or its list) whose text the popup shows.
    QPointer<CTTComboBox> box;
    QPointer<QWidget> owner;
};

SSharedPopup& Shared() {
    static SSharedPopup shared;
    return shared;
}

bool PointerOver(const QWidget* widget) {
    return widget && widget->isVisible() && widget->rect().contains(widget->mapFromGlobal(QCursor::pos()));
}

}  // namespace

QRect EntryTextInSight(const QAbstractItemView& view, const QModelIndex& index) {
    // The margin the toolkit's item delegates leave on either side of an entry's text, within which they
    // elide it.
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    return view.visualRect(index).adjusted(margin, 0, -margin, 0).intersected(view.viewport()->rect());
}

CTTComboBox::CTTComboBox(QWidget* parent) : QComboBox(parent) {
    SSharedPopup& shared = Shared();
    if (!shared.label) {
        shared.label = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        // The tip shows library names as they are written: Qt's automatic format would take a name
        // with markup for rich text and draw its headings and pictures.
        shared.label->setTextFormat(Qt::PlainText);
        shared.label->setAlignment(Qt::AlignCenter);
        shared.label->setStyleSheet("QLabel { border: 1px solid black; background: palette(tooltip-base); }");
        shared.timer.setSingleShot(true);
        QObject::connect(&shared.timer, &QTimer::timeout, [] {
            if (Shared().label) Shared().label->hide();
        });
        // It follows the pointer over it, to hide when the pointer leaves the text below it.
        shared.label->setMouseTracking(true);
    }
    shared.label->installEventFilter(this);
    ++shared.boxes;
    setMouseTracking(true);
    view()->viewport()->setMouseTracking(true);
    view()->viewport()->installEventFilter(this);
}

CTTComboBox::~CTTComboBox() {
    SSharedPopup& shared = Shared();
    if (!shared.label) return;
    // The popup's last events, while it is taken apart, must not reach a box.
    shared.label->removeEventFilter(this);
    if (--shared.boxes == 0) {
        shared.timer.stop();
        delete shared.label;
    }
}

QLabel* CTTComboBox::Popup() { return Shared().label; }

bool CTTComboBox::ShowTextTip(QWidget* owner, const QRect& area, const QString& text) {
    QLabel* popup = Popup();
    if (!popup) return false;
    const QFontMetrics metrics(popup->font());
    const int width = metrics.horizontalAdvance(text);
    if (width <= area.width()) {
        HideTextTip();
        return false;
    }
    popup->hide();
    popup->setText(text);
    const QPoint topLeft = owner->mapToGlobal(area.topLeft());
    popup->setGeometry(QRect(topLeft, QSize(width, area.height())).adjusted(-2, -2, 2, 2));
    Shared().box = this;
    Shared().owner = owner;
    popup->show();
    popup->raise();
    Shared().timer.start(kTipMilliseconds);
    return true;
}

void CTTComboBox::HideTextTip() {
    if (QLabel* popup = Popup()) popup->hide();
    Shared().timer.stop();
}

bool CTTComboBox::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip: {
        // The box's own text, in its area less the drop button.
        QStyleOptionComboBox option;
        initStyleOption(&option);
        const QRect button =
            style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
        const QRect area = rect().adjusted(2, 2, -2 - button.width(), -2);
        ShowTextTip(this, area, currentText());
        return true;
    }
    case QEvent::Leave:
        // The popup over the text takes the pointer from the box (on a real X server the box is left the
        // moment it shows): the pointer leaves the text only when it is outside the box.
        if (IsTipOver(this)) break;
        m_lastEntry = -1;
        HideTextTip();
        break;
    case QEvent::MouseButtonPress:
        HideTextTip();
        break;
    default:
        break;
    }
    return QComboBox::event(event);
}

bool CTTComboBox::IsTipOver(const QWidget* part) const {
    const SSharedPopup& shared = Shared();
    return shared.label && shared.label->isVisible() && shared.box == this && shared.owner == part &&
           PointerOver(part);
}

bool CTTComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Popup()) {
        // The pointer over the popup is over the text below it: leaving that text hides the popup; a click
        // hides it too, out of the way of the text.
        const QEvent::Type type = event->type();
        const bool press = type == QEvent::MouseButtonPress;
        if (Shared().box == this && (press || type == QEvent::MouseMove || type == QEvent::Leave) &&
            (press || !PointerOver(Shared().owner))) {
            m_lastEntry = -1;
            HideTextTip();
        }
        return QComboBox::eventFilter(watched, event);
    }
    if (watched == view()->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            const QModelIndex index = view()->indexAt(at);
            if (index.isValid() && index.row() != m_lastEntry) {
                m_lastEntry = index.row();
                // The entry's text as the list shows it: a text wider than the list is cut at its edge.
                ShowTextTip(view()->viewport(), EntryTextInSight(*view(), index), index.data().toString());
            }
        } else if ((event->type() == QEvent::Leave && !IsTipOver(view()->viewport())) ||
                   event->type() == QEvent::Hide) {
            m_lastEntry = -1;
            HideTextTip();
        }
    }
    return QComboBox::eventFilter(watched, event);
}
