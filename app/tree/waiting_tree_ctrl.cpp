#include "app/tree/waiting_tree_ctrl.h"

#include <QEvent>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

CWaitingTreeCtrl::CWaitingTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    connect(this, &QTreeWidget::itemExpanded, this, &CWaitingTreeCtrl::OnItemExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &CWaitingTreeCtrl::OnItemCollapsed);
}

CWaitingTreeCtrl::~CWaitingTreeCtrl() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_quit = true;
    }
    m_wake.notify_one();
    if (m_worker.joinable()) m_worker.join();
}

void CWaitingTreeCtrl::DeleteChildItems(QTreeWidgetItem* item) {
    if (!item) {
        clear();
        return;
    }
    qDeleteAll(item->takeChildren());
}

void CWaitingTreeCtrl::PrepareFill(QTreeWidgetItem* item) {
    m_pendingItem = item;
    m_pending = true;
    if (isVisible()) viewport()->repaint();
    setUpdatesEnabled(false);
    m_waitItem = new QTreeWidgetItem(QStringList(m_waitText));
    if (item) item->addChild(m_waitItem);
    else addTopLevelItem(m_waitItem);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_steps = 1;
    m_progress = 0;
}

void CWaitingTreeCtrl::OnItemExpanded(QTreeWidgetItem* item) {
    if (m_filling) return;
    if (item->childCount() > 0) {
        if (!CanRefreshChildren(item)) return;
        DeleteChildItems(item);
    }
    PrepareFill(item);
    // The wait item is shown before the fill blocks the main thread (a tree not on screen shows nothing).
    setUpdatesEnabled(true);
    if (isVisible()) viewport()->repaint();
    FillPendingItem();
}

void CWaitingTreeCtrl::OnItemCollapsed(QTreeWidgetItem* item) {
    if (!m_filling && CanRefreshChildren(item)) DeleteChildItems(item);
}

void CWaitingTreeCtrl::FillPendingItem() {
    if (!m_pending) return;
    m_pending = false;
    m_filling = true;
    QTreeWidgetItem* item = m_pendingItem;
    OnWaitAnimationStart(m_waitItem);
    StartAnimation();
    setUpdatesEnabled(false);
    if (isVisible()) {
        m_snapshot = viewport()->grab();
        m_snapshotValid = true;
    }
    delete m_waitItem;
    m_waitItem = nullptr;
    const bool filled = FillChildItems(item);
    StopAnimation();
    OnWaitAnimationEnd();
    if (item) {
        if (filled)
            item->setChildIndicatorPolicy(item->childCount() > 0 ? QTreeWidgetItem::ShowIndicator
                                                                 : QTreeWidgetItem::DontShowIndicator);
        else if (item->childCount() == 0) item->setExpanded(false);
    }
    m_snapshot = QPixmap();
    m_snapshotValid = false;
    setUpdatesEnabled(true);
    m_filling = false;
}

void CWaitingTreeCtrl::FillRootItems() {
    PrepareFill(nullptr);
    FillPendingItem();
    const int horizontal = horizontalScrollBar()->value();
    if (topLevelItemCount() > 0) scrollToItem(topLevelItem(0));
    horizontalScrollBar()->setValue(horizontal);
}

void CWaitingTreeCtrl::AddFillProgress(int n) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_progress += n;
        m_progressSignalled = true;
    }
    m_wake.notify_one();
}

void CWaitingTreeCtrl::StartAnimation() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = false;
        // Both events start signalled, so the step hook runs twice at the start of every fill.
        m_tickSignalled = true;
        m_progressSignalled = true;
    }
    if (!m_worker.joinable()) m_worker = std::thread(&CWaitingTreeCtrl::WorkerLoop, this);
    else m_wake.notify_one();
}

// Once the stop flag is set under the lock, the worker posts no further step of this fill: it posts only
// while it holds the lock and sees the flag clear. So the fill need not wait for the worker to notice.
void CWaitingTreeCtrl::StopAnimation() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_tickSignalled = false;
        m_progressSignalled = false;
    }
    m_wake.notify_one();
}

void CWaitingTreeCtrl::WorkerLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_quit || (!m_stop && (m_tickSignalled || m_progressSignalled)); });
        if (m_quit) return;
        const bool tick = m_tickSignalled;
        if (tick) m_tickSignalled = false;
        else m_progressSignalled = false;
        const int steps = m_steps;
        const int progress = m_progress;
        // Delivered on the main thread; dropped if the tree is gone by then.
        QMetaObject::invokeMethod(
            this, [this, tick, steps, progress] { OnWaitAnimationStep(tick, steps, progress); },
            Qt::QueuedConnection);
    }
}

bool CWaitingTreeCtrl::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Paint && m_snapshotValid) {
        QPainter painter(viewport());
        painter.drawPixmap(0, 0, m_snapshot);
        AddFillProgress(0);
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}
