#pragma once
// The library as a tree to pick objects from: helicopters by title; airplanes by manufacturer and title,
// and ranked by their main dimensions under "<<Ranked By...>>" (all airplanes, and each manufacturer's),
// grouped by classification, with the value in front of the name. The node list is built once from the
// library's object lists and shared by every tree; tree items are filled from it when a branch opens.

#include <QTimer>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/tree/waiting_tree_ctrl.h"
#include "archive/deliberate_waits.h"
#include "objmodel/object_info.h"

class CSelectObjectTreeCtrlDataCallback;
struct SSelectObjectNodeList;

namespace TreeNodeKind {
inline constexpr int kAirplaneGroup = 1;
inline constexpr int kHelicopterGroup = 2;
inline constexpr int kObject = 3;
inline constexpr int kRankingGroup = 4;
}  // namespace TreeNodeKind

struct SSelectObjectTreeNode {
    int id = 0;
    int parentId = -1;
    std::string text;
    double value = 0.0;
    bool ascending = true;
    int kind = 0;
    unsigned objectId = 0;
    int row = -1;  // an object's row in the build (the nodes of one row share its name)
};

// One term of an object filter, tested on the 64-bit property flags F of an object header with the mask M:
// kind 0 every bit of M in F, 1 some bit, 2 not every bit, 3 no bit.
struct SSelectObjectFilterTerm {
    std::uint64_t value = 0;
    std::uint64_t mask = 0;
    int kind = 0;
    int join = 0;
};

struct SSelectObjectFilter {
    int state = 0;  // 0 idle, 1 term open, 2 further terms follow, 3 complete
    CQODefObjectInfo scratch;
    std::uint64_t scratchMask = 0;  // the second pair of flag words of the scratch header
    std::vector<SSelectObjectFilterTerm> terms;
};

// Opens a term (`later` kind when the filter's state is 2, else `first`) and hands out the scratch header,
// whose property flags (and the same bits in scratchMask) the caller sets.
CQODefObjectInfo& BeginFilterTerm(SSelectObjectFilter& filter, int first, int later);
void EndFilterTerm(SSelectObjectFilter& filter);
bool FlagsPassFilterTerms(std::uint32_t low, std::uint32_t high, const SSelectObjectFilter& filter);
bool ObjectPassesFilter(const SSelectObjectFilter& filter, const CQODefObjectInfo& head);

// The filters the left form builds: what enters the node list, and what is shown (airplanes only in
// compare mode).
SSelectObjectFilter MakeBuildFilter();
SSelectObjectFilter MakeDisplayFilter(bool compareMode);

// The process-wide node list.
void BuildObjectNodeList(const SSelectObjectFilter& buildFilter);
const std::vector<SSelectObjectTreeNode>& ObjectNodeList();
// The children of a node (-1: the top level) in list order, without scanning the whole list.
std::vector<const SSelectObjectTreeNode*> ChildNodes(int parentId);
// The labels from the top level down to an object; empty when its header cannot be read.
std::vector<std::string> GetObjectTreePath(unsigned objectId);
// The grouping text of an airplane's classification under the current regulation.
std::string ClassificationText(const CQODefObjectInfo& head);
// Natural order of labels, ignoring case: "A9" before "A10", "abc" before "abcd".
int CompareLabelsNatural(const std::string& a, const std::string& b);

struct SSelectObjectTreeEvent {
    bool toggle = false;  // a double-click
    unsigned objectId = 0;
    std::string label;
};

class CSelectObjectTreeCtrlEvent {
public:
    virtual void OnObjectSelected(const SSelectObjectTreeEvent& event) = 0;
    virtual void OnTreeActivated() {}

protected:
    ~CSelectObjectTreeCtrlEvent() = default;
};

class CSelectObjectTreeCtrl : public CWaitingTreeCtrl {
public:
    static constexpr int kSelectionDelayMs = 200;

    explicit CSelectObjectTreeCtrl(QWidget* parent = nullptr);

    void SetDataCallback(CSelectObjectTreeCtrlDataCallback* callback) { m_callback = callback; }
    void SetEventReceiver(CSelectObjectTreeCtrlEvent* receiver) { m_receiver = receiver; }
    void SetBuildFilter(SSelectObjectFilter filter) { m_buildFilter = std::move(filter); }
    void SetDisplayFilter(SSelectObjectFilter filter) { m_displayFilter = std::move(filter); }
    void ShowStandardKinds();

    // Rebuilds what the tree shows (the node list too when the records are dropped), keeping the selected
    // object when it can.
    void Refresh(bool dropRecords);
    bool SelectObjectInTree(unsigned objectId);
    unsigned GetSelectedObjectId() const;

protected:
    bool FillChildItems(TreeItem item) override;
    QString ItemLabel(TreeItem item) const override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // An item's label is its node's text, or for an object with a value "[value] " and the node's text
    // (put together only when the label is asked for), or a grouping's own text in m_ownLabels.
    struct SItemRecord {
        int kind = 0;
        int nodeId = 0;
        unsigned objectId = 0;
        int sortKey = INT_MAX;
        int ownLabel = -1;
    };
    const SItemRecord* RecordOf(TreeItem item) const;
    bool SelectTreePath(const std::vector<std::string>& path);
    void StopSelectionDelay();
    void OnSelectionTimer();
    void OnDoubleClicked(const QModelIndex& index);

    CSelectObjectTreeCtrlDataCallback* m_callback = nullptr;
    CSelectObjectTreeCtrlEvent* m_receiver = nullptr;
    SSelectObjectFilter m_buildFilter;
    SSelectObjectFilter m_displayFilter;
    std::vector<int> m_shownKinds;
    std::vector<SItemRecord> m_records;
    std::vector<std::string> m_ownLabels;
    // The node list the items were filled from: kept while they show it, also after a new one is built.
    std::shared_ptr<const SSelectObjectNodeList> m_nodes;
    QTimer m_selectionTimer;
    deliberate_waits::CWait m_selectionWait;  // open while the selection delay runs
};
