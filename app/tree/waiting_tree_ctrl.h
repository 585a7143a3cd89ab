#pragma once
// A tree whose items get their children only when they are opened. While a derived class fills an item,
// the tree shows a "Loading..." item under it, stops repainting itself and paints a snapshot of what it
// showed instead, and a worker thread gives the derived class a step hook for an animation.
//
// The worker only waits on its two events; the hook it drives is delivered through the main thread's
// event queue, so nothing of the tree is ever touched from the worker. The worker is always joined.

#include <QPixmap>
#include <QTreeWidget>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class CWaitingTreeCtrl : public QTreeWidget {
public:
    explicit CWaitingTreeCtrl(QWidget* parent = nullptr);
    ~CWaitingTreeCtrl() override;

    // Fills the top level (the root has no item: FillChildItems gets null).
    void FillRootItems();
    // Adds n to the progress count and wakes the worker; called by a derived class while it fills.
    void AddFillProgress(int n);
    void DeleteChildItems(QTreeWidgetItem* item);
    const QString& GetWaitText() const { return m_waitText; }
    bool IsSnapshotValid() const { return m_snapshotValid; }

protected:
    virtual void OnWaitAnimationStart(QTreeWidgetItem* /*waitItem*/) {}
    virtual void OnWaitAnimationStep(bool /*tick*/, int /*steps*/, int /*progress*/) {}
    virtual void OnWaitAnimationEnd() {}
    virtual bool CanRefreshChildren(QTreeWidgetItem* /*item*/) { return false; }
    // Inserts the children of an item (null: the top level); false when it failed.
    virtual bool FillChildItems(QTreeWidgetItem* item) = 0;

    bool viewportEvent(QEvent* event) override;

private:
    void OnItemExpanded(QTreeWidgetItem* item);
    void OnItemCollapsed(QTreeWidgetItem* item);
    // Adds the wait item under the item (null: the top level) and records the item as pending.
    void PrepareFill(QTreeWidgetItem* item);
    void FillPendingItem();
    void StartAnimation();
    void StopAnimation();
    void WorkerLoop();

    QString m_waitText = QStringLiteral("Loading...");
    QTreeWidgetItem* m_waitItem = nullptr;
    QTreeWidgetItem* m_pendingItem = nullptr;
    bool m_pending = false;
    bool m_filling = false;
    QPixmap m_snapshot;
    bool m_snapshotValid = false;
    int m_steps = 0;
    int m_progress = 0;

    // The two auto-reset events of the worker and its stop flag, which ends the worker's part in a fill;
    // m_quit ends the worker. All guarded by m_mutex, as are the two counts while a fill runs.
    std::thread m_worker;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_tickSignalled = false;
    bool m_progressSignalled = false;
    bool m_stop = true;
    bool m_quit = false;
};
