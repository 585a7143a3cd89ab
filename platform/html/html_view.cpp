#include "platform/html/html_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

CHtmlView::CHtmlView(QWidget* parent)
    : QWidget(parent), m_document(std::make_unique<CHtmlDocument>()),
      m_renderer(std::make_unique<CHtmlRenderer>(*m_document)) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_document->SetHost(this);
    m_document->SetRepaintRequest([this] { update(); });
    m_idle.setSingleShot(true);
    m_idle.setInterval(450);
    connect(&m_idle, &QTimer::timeout, this, [this] { m_document->MouseIdle(); });
}

CHtmlView::~CHtmlView() {
    m_document->SetRepaintRequest(nullptr);
    m_document->SetHost(nullptr);
}

CHtmlView* CHtmlView::Find(QWidget* window) {
    if (!window) return nullptr;
    if (auto* v = qobject_cast<CHtmlView*>(window)) return v;
    return window->findChild<CHtmlView*>();
}

void CHtmlView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), Qt::white);
    m_renderer->Paint(p, event->rect());
    // As a desktop control does: the focus shows where keys go, and they go here only while the view has
    // the keyboard focus (QWidget repaints as it gains and loses it).
    if (hasFocus()) m_renderer->PaintFocusMark(p);
}

void CHtmlView::resizeEvent(QResizeEvent*) {
    m_renderer->SetViewSize(width(), height());
    update();
}

void CHtmlView::mouseMoveEvent(QMouseEvent* event) {
    QPoint pos = event->position().toPoint();
    m_document->MouseMove(m_renderer->ElementAt(pos.x(), pos.y()), pos.x(), pos.y());
    m_idle.start();
    setCursor(m_renderer->Cursor() == "pointer" ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CHtmlView::mousePressEvent(QMouseEvent* event) {
    QPoint pos = event->position().toPoint();
    m_idle.stop();
    int button = event->button() == Qt::RightButton ? 1 : event->button() == Qt::LeftButton ? 0 : 2;
    m_document->MouseDown(m_renderer->ElementAt(pos.x(), pos.y()), pos.x(), pos.y(), button);
}

void CHtmlView::mouseReleaseEvent(QMouseEvent* event) {
    QPoint pos = event->position().toPoint();
    int button = event->button() == Qt::RightButton ? 1 : event->button() == Qt::LeftButton ? 0 : 2;
    m_document->MouseUp(m_renderer->ElementAt(pos.x(), pos.y()), pos.x(), pos.y(), button);
}

void CHtmlView::leaveEvent(QEvent*) {
    m_idle.stop();
    m_document->MouseLeave();
}

void CHtmlView::keyPressEvent(QKeyEvent* event) {
    int key = 0;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        key = 13;
        break;
    case Qt::Key_Escape:
        key = 27;
        break;
    case Qt::Key_Tab:
        key = 9;
        break;
    case Qt::Key_Space:
        key = 32;
        break;
    default:
        key = event->key() < 0x01000000 ? event->key() : 0;
    }
    if (key == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A held key presses once, as a desktop button does. The repeats of a Return that opened a modal
    // dialog reach the new dialog, whose default button has the focus; they must not press it too.
    if ((key == 13 || key == 32) && event->isAutoRepeat()) return;
    m_document->KeyDown(key);
}

bool CHtmlView::focusNextPrevChild(bool) { return false; }  // Tab moves the focus inside the page
