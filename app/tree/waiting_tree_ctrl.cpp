#include "app/tree/waiting_tree_ctrl.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QMetaObject>
#include <QPainter>
#include <QScrollBar>
#include <QWindow>

// The view's window on the tree's items: an index carries its item's place, so every question the view
// asks is answered from the arrays without a search.
class CWaitingTreeModel final : public QAbstractItemModel {
public:
    explicit CWaitingTreeModel(CWaitingTreeCtrl& tree) : QAbstractItemModel(&tree), m_tree(tree) {}

    QModelIndex RowIndex(TreeItem item) const {
        if (item < 0) return {};
        return createIndex(m_tree.m_items[static_cast<size_t>(item)].row, 0, static_cast<quintptr>(item));
    }
    void BeginInsert(TreeItem parent, int first, int last) { beginInsertRows(RowIndex(parent), first, last); }
    void EndInsert() { endInsertRows(); }
    void BeginRemove(TreeItem parent, int first, int last) { beginRemoveRows(RowIndex(parent), first, last); }
    void EndRemove() { endRemoveRows(); }
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override {
        if (column != 0 || row < 0) return {};
        const TreeItem item = m_tree.ItemOf(parent);
        if (item == kNoTreeItem || !m_tree.Announced(item)) return {};
        const std::vector<TreeItem>& children = m_tree.Children(item);
        if (static_cast<size_t>(row) >= children.size()) return {};
        return createIndex(row, 0, static_cast<quintptr>(children[static_cast<size_t>(row)]));
    }
    QModelIndex parent(const QModelIndex& child) const override {
        const TreeItem item = m_tree.ItemOf(child);
        if (item < 0) return {};
        return RowIndex(m_tree.m_items[static_cast<size_t>(item)].parent);
    }
    int rowCount(const QModelIndex& parent) const override {
        if (parent.column() > 0) return 0;
        const TreeItem item = m_tree.ItemOf(parent);
        if (item == kNoTreeItem || !m_tree.Announced(item)) return 0;
        return static_cast<int>(m_tree.Children(item).size());
    }
    int columnCount(const QModelIndex& /*parent*/) const override { return 1; }
    bool hasChildren(const QModelIndex& parent) const override {
        if (parent.column() > 0) return false;
        const TreeItem item = m_tree.ItemOf(parent);
        if (item == kNoTreeItem) return false;
        return !m_tree.Children(item).empty() ||
               (item >= 0 && m_tree.m_items[static_cast<size_t>(item)].button);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole) return {};
        const TreeItem item = m_tree.ItemOf(index);
        return item < 0 ? QVariant() : QVariant(m_tree.GetItemText(item));
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    CWaitingTreeCtrl& m_tree;
};

CWaitingTreeCtrl::CWaitingTreeCtrl(QWidget* parent) : QTreeView(parent) {
    setHeaderHidden(true);
    setUniformRowHeights(true);
    m_model = new CWaitingTreeModel(*this);
    setModel(m_model);
    connect(this, &QTreeView::expanded, this, &CWaitingTreeCtrl::OnItemExpanded);
    connect(this, &QTreeView::collapsed, this, &CWaitingTreeCtrl::OnItemCollapsed);
}

CWaitingTreeCtrl::~CWaitingTreeCtrl() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_quit = true;
    }
    m_wake.notify_one();
    if (m_worker.joinable()) m_worker.join();
    // The model answers from this tree's arrays: it goes before they do. The view lets go of a model that
    // goes (it takes Qt's empty one); setting none first reset the view for nothing, which cost every exit
    // about 1.6 million instructions.
    delete m_model;
}

const std::vector<TreeItem>& CWaitingTreeCtrl::Children(TreeItem item) const {
    return item == kTreeRoot ? m_topLevel : m_items[static_cast<size_t>(item)].children;
}

TreeItem CWaitingTreeCtrl::ItemOf(const QModelIndex& index) const {
    if (!index.isValid()) return kTreeRoot;
    if (index.model() != m_model) return kNoTreeItem;
    return static_cast<TreeItem>(index.internalId());
}

QModelIndex CWaitingTreeCtrl::RowIndex(TreeItem item) const { return m_model->RowIndex(item); }

QModelIndex CWaitingTreeCtrl::IndexOf(TreeItem item) {
    if (item < 0) return {};
    Announce(m_items[static_cast<size_t>(item)].parent);
    return RowIndex(item);
}

void CWaitingTreeCtrl::Announce(TreeItem item) {
    if (Announced(item)) return;
    Announce(m_items[static_cast<size_t>(item)].parent);
    const int count = GetChildCount(item);
    if (count == 0) {
        m_items[static_cast<size_t>(item)].announced = true;
        return;
    }
    m_model->BeginInsert(item, 0, count - 1);
    m_items[static_cast<size_t>(item)].announced = true;
    m_model->EndInsert();
}

int CWaitingTreeCtrl::GetChildCount(TreeItem item) const {
    return item == kNoTreeItem ? 0 : static_cast<int>(Children(item).size());
}

TreeItem CWaitingTreeCtrl::GetChildItem(TreeItem item, int row) const {
    if (item == kNoTreeItem || row < 0) return kNoTreeItem;
    const std::vector<TreeItem>& children = Children(item);
    return static_cast<size_t>(row) < children.size() ? children[static_cast<size_t>(row)] : kNoTreeItem;
}

QString CWaitingTreeCtrl::GetItemText(TreeItem item) const {
    if (item < 0) return {};
    if (item == m_waitItem) return m_waitText;
    return ItemLabel(item);
}

bool CWaitingTreeCtrl::ItemHasButton(TreeItem item) const {
    return item >= 0 && m_items[static_cast<size_t>(item)].button;
}

std::uint32_t CWaitingTreeCtrl::GetItemData(TreeItem item) const {
    return item >= 0 ? m_items[static_cast<size_t>(item)].data : kNoItemData;
}

void CWaitingTreeCtrl::ExpandItem(TreeItem item) {
    if (item >= 0) expand(IndexOf(item));
}

bool CWaitingTreeCtrl::IsItemExpanded(TreeItem item) const {
    // An item the view has not been told of is not open.
    return item >= 0 && Announced(m_items[static_cast<size_t>(item)].parent) && isExpanded(RowIndex(item));
}

TreeItem CWaitingTreeCtrl::GetSelectedItem() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? ItemOf(current) : kNoTreeItem;
}

void CWaitingTreeCtrl::SelectItem(TreeItem item) { setCurrentIndex(IndexOf(item)); }

TreeItem CWaitingTreeCtrl::NewItem(TreeItem parent, int row, std::uint32_t data, bool button) {
    TreeItem item;
    if (!m_freeItems.empty()) {
        item = m_freeItems.back();
        m_freeItems.pop_back();
    } else {
        item = static_cast<TreeItem>(m_items.size());
        m_items.emplace_back();
    }
    SItem& entry = m_items[static_cast<size_t>(item)];
    entry.parent = parent;
    entry.row = row;
    entry.data = data;
    entry.button = button;
    entry.announced = false;
    return item;
}

void CWaitingTreeCtrl::InsertItems(TreeItem parent, const std::vector<STreeNewItem>& items) {
    if (items.empty() || parent == kNoTreeItem) return;
    const int first = GetChildCount(parent);
    // Room first, so that no new item moves the parent's list while it is appended to.
    const size_t fresh = items.size() > m_freeItems.size() ? items.size() - m_freeItems.size() : 0;
    if (m_items.capacity() < m_items.size() + fresh)
        m_items.reserve(std::max(m_items.capacity() * 2, m_items.size() + fresh));
    // Children of an item the view has not been told of are told when it is (opened or passed through).
    const bool announce = Announced(parent);
    if (announce) m_model->BeginInsert(parent, first, first + static_cast<int>(items.size()) - 1);
    std::vector<TreeItem>& children =
        parent == kTreeRoot ? m_topLevel : m_items[static_cast<size_t>(parent)].children;
    children.reserve(children.size() + items.size());
    int row = first;
    for (const STreeNewItem& item : items) children.push_back(NewItem(parent, row++, item.data, item.button));
    if (announce) m_model->EndInsert();
}

void CWaitingTreeCtrl::FreeSubtree(TreeItem item) {
    SItem& entry = m_items[static_cast<size_t>(item)];
    std::vector<TreeItem> children = std::move(entry.children);
    entry.children.clear();
    entry.data = kNoItemData;
    entry.button = false;
    entry.announced = false;
    m_freeItems.push_back(item);
    for (TreeItem child : children) FreeSubtree(child);
}

void CWaitingTreeCtrl::DeleteChildItems(TreeItem item) {
    if (item == kNoTreeItem) return;
    if (item == kTreeRoot) {
        m_model->BeginReset();
        m_items.clear();
        m_topLevel.clear();
        m_freeItems.clear();
        m_waitItem = kNoTreeItem;
        m_model->EndReset();
        return;
    }
    const int count = GetChildCount(item);
    if (count == 0) return;
    const bool announced = Announced(item);
    if (announced) m_model->BeginRemove(item, 0, count - 1);
    std::vector<TreeItem> children = std::move(m_items[static_cast<size_t>(item)].children);
    m_items[static_cast<size_t>(item)].children.clear();
    for (TreeItem child : children) {
        if (child == m_waitItem) m_waitItem = kNoTreeItem;
        FreeSubtree(child);
    }
    if (announced) m_model->EndRemove();
}

void CWaitingTreeCtrl::PrepareFill(TreeItem item) {
    m_pendingItem = item;
    m_pending = true;
    if (isVisible()) viewport()->repaint();
    setUpdatesEnabled(false);
    InsertItems(item, {STreeNewItem{kNoItemData, false}});
    m_waitItem = Children(item).back();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_steps = 1;
    m_progress = 0;
}

void CWaitingTreeCtrl::OnItemExpanded(const QModelIndex& index) {
    const TreeItem item = ItemOf(index);
    if (item < 0) return;
    Announce(item);
    if (m_filling) return;
    if (GetChildCount(item) > 0) {
        if (!CanRefreshChildren(item)) return;
        DeleteChildItems(item);
    }
    PrepareFill(item);
    // The wait item is shown before the fill blocks the main thread (a tree not on screen shows nothing).
    setUpdatesEnabled(true);
    if (isVisible()) viewport()->repaint();
    FillPendingItem();
}

void CWaitingTreeCtrl::OnItemCollapsed(const QModelIndex& index) {
    const TreeItem item = ItemOf(index);
    if (!m_filling && item >= 0 && CanRefreshChildren(item)) DeleteChildItems(item);
}

void CWaitingTreeCtrl::FillPendingItem() {
    if (!m_pending) return;
    m_pending = false;
    m_filling = true;
    const TreeItem item = m_pendingItem;
    OnWaitAnimationStart(m_waitItem);
    StartAnimation();
    setUpdatesEnabled(false);
    // Only what is on screen is kept: before its window is first shown (the start fills the tree right
    // after the frame is shown, before the window system shows it) there is nothing to keep, and
    // rendering the tree into a picture of its own cost the start 1.5 million instructions and 220 page
    // faults.
    const QWindow* shown = window()->windowHandle();
    if (isVisible() && shown && shown->isExposed()) {
        m_snapshot = viewport()->grab();
        m_snapshotValid = true;
    }
    // The wait item is the last child of the item being filled.
    if (m_waitItem >= 0) {
        const int row = m_items[static_cast<size_t>(m_waitItem)].row;
        const bool announced = Announced(item);
        if (announced) m_model->BeginRemove(item, row, row);
        std::vector<TreeItem>& children =
            item == kTreeRoot ? m_topLevel : m_items[static_cast<size_t>(item)].children;
        children.pop_back();
        FreeSubtree(m_waitItem);
        m_waitItem = kNoTreeItem;
        if (announced) m_model->EndRemove();
    }
    const bool filled = FillChildItems(item);
    StopAnimation();
    OnWaitAnimationEnd();
    if (item >= 0) {
        if (filled) m_items[static_cast<size_t>(item)].button = GetChildCount(item) > 0;
        else if (GetChildCount(item) == 0) collapse(IndexOf(item));
    }
    m_snapshot = QPixmap();
    m_snapshotValid = false;
    setUpdatesEnabled(true);
    m_filling = false;
}

void CWaitingTreeCtrl::FillRootItems() {
    PrepareFill(kTreeRoot);
    FillPendingItem();
    // The first top-level item is the first row: showing it is scrolling to the start (asking the view to
    // scroll to the item would make it lay out every shown row at once, on every refill).
    const int horizontal = horizontalScrollBar()->value();
    if (!m_topLevel.empty()) verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(horizontal);
}

// Outside a fill (a branch filled directly, as on the way to a selected object) the worker sleeps: it is
// not woken for nothing.
void CWaitingTreeCtrl::AddFillProgress(int n) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_progress += n;
        m_progressSignalled = true;
        wake = !m_stop;
    }
    if (wake) m_wake.notify_one();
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
    return QTreeView::viewportEvent(event);
}
