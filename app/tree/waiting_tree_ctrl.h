#pragma once
// A tree whose items get their children only when they are opened. While a derived class fills an item,
// the tree shows a "Loading..." item under it, stops repainting itself and paints a snapshot of what it
// showed instead, and a worker thread gives the derived class a step hook for an animation.
//
// The items live in plain arrays of the tree's own item model: an item is a place in them, with its
// parent, its children, a data value of the derived class and whether it shows an expand button. Its text
// is asked of the derived class only when the view shows it, so filling a branch makes no text and no
// object per item. The view learns of an item's children only once it can show them (the item is opened,
// or an item below it is handed out as an index): branches filled under closed items cost the view
// nothing.
//
// The worker only waits on its two events; the hook it drives is delivered through the main thread's
// event queue, so nothing of the tree is ever touched from it. One worker serves every fill of a tree: it
// starts with the first fill and is joined when the tree goes (a thread started and joined for each fill
// cost more than most fills).

#include <QPixmap>
#include <QTreeView>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// An item of a waiting tree. kTreeRoot stands for the top level; kNoTreeItem for no item.
using TreeItem = int;
inline constexpr TreeItem kTreeRoot = -1;
inline constexpr TreeItem kNoTreeItem = -2;

struct STreeNewItem {
    std::uint32_t data = 0;
    bool button = false;  // shows an expand button before it is filled
};

class CWaitingTreeModel;

class CWaitingTreeCtrl : public QTreeView {
public:
    static constexpr std::uint32_t kNoItemData = UINT32_MAX;

    explicit CWaitingTreeCtrl(QWidget* parent = nullptr);
    ~CWaitingTreeCtrl() override;

    // Fills the top level (FillChildItems gets kTreeRoot).
    void FillRootItems();
    // Adds n to the progress count and wakes the worker; called by a derived class while it fills.
    void AddFillProgress(int n);
    // Deletes every child of an item (kTreeRoot: every item).
    void DeleteChildItems(TreeItem item);
    const QString& GetWaitText() const { return m_waitText; }
    bool IsSnapshotValid() const { return m_snapshotValid; }

    int GetChildCount(TreeItem item) const;
    TreeItem GetChildItem(TreeItem item, int row) const;
    // The item's text: the wait text for the wait item, else the derived class's label.
    QString GetItemText(TreeItem item) const;
    bool ItemHasButton(TreeItem item) const;
    // The derived class's value of an item; kNoItemData for the wait item and for no item.
    std::uint32_t GetItemData(TreeItem item) const;
    void ExpandItem(TreeItem item);
    bool IsItemExpanded(TreeItem item) const;
    // The current item (the one a selection reports); kNoTreeItem when there is none.
    TreeItem GetSelectedItem() const;
    void SelectItem(TreeItem item);
    // The item's index; the view is told of the items on its path first.
    QModelIndex IndexOf(TreeItem item);
    TreeItem ItemOf(const QModelIndex& index) const;

protected:
    virtual void OnWaitAnimationStart(TreeItem /*waitItem*/) {}
    virtual void OnWaitAnimationStep(bool /*tick*/, int /*steps*/, int /*progress*/) {}
    virtual void OnWaitAnimationEnd() {}
    virtual bool CanRefreshChildren(TreeItem /*item*/) { return false; }
    // Inserts the children of an item (kTreeRoot: the top level); false when it failed.
    virtual bool FillChildItems(TreeItem item) = 0;
    // The text of an item the derived class inserted.
    virtual QString ItemLabel(TreeItem item) const = 0;

    // Appends children to an item, in the order given.
    void InsertItems(TreeItem parent, const std::vector<STreeNewItem>& items);

    bool viewportEvent(QEvent* event) override;

private:
    friend class CWaitingTreeModel;
    struct SItem {
        TreeItem parent = kTreeRoot;
        int row = 0;
        std::uint32_t data = kNoItemData;
        bool button = false;
        bool announced = false;  // the view has been told of the children
        std::vector<TreeItem> children;
    };

    const std::vector<TreeItem>& Children(TreeItem item) const;
    bool Announced(TreeItem item) const {
        return item == kTreeRoot || m_items[static_cast<size_t>(item)].announced;
    }
    // Tells the view of the item's children, and before that of the items on its path.
    void Announce(TreeItem item);
    QModelIndex RowIndex(TreeItem item) const;
    TreeItem NewItem(TreeItem parent, int row, std::uint32_t data, bool button);
    void FreeSubtree(TreeItem item);
    void OnItemExpanded(const QModelIndex& index);
    void OnItemCollapsed(const QModelIndex& index);
    // Adds the wait item under the item and records the item as pending.
    void PrepareFill(TreeItem item);
    void FillPendingItem();
    void StartAnimation();
    void StopAnimation();
    void WorkerLoop();

    CWaitingTreeModel* m_model = nullptr;
    std::vector<SItem> m_items;
    std::vector<TreeItem> m_topLevel;
    std::vector<TreeItem> m_freeItems;  // places of deleted items, used again

    QString m_waitText = QStringLiteral("Loading...");
    TreeItem m_waitItem = kNoTreeItem;
    TreeItem m_pendingItem = kNoTreeItem;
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
