#include "app/tree/select_object_tree.h"

#include <QMouseEvent>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

#include "app/document/tarvik_doc.h"
#include "library/object_library_reader.h"
#include "objmodel/name_tables.h"
#include "objmodel/regulations.h"
#include "settings/unit_server.h"

namespace {

constexpr std::uint64_t kAirplaneBit = 1ull << 0;
constexpr std::uint64_t kHelicopterBit = 1ull << 1;
constexpr std::uint64_t kHiddenBit = 1ull << 32;
constexpr int kEasa = 4;
constexpr std::uint16_t kWithdrawnStatus = 7;
constexpr char kHelicopters[] = "Helicopters";
constexpr char kAirplanes[] = "Airplanes";
constexpr char kRankedBy[] = "<<Ranked By...>>";
constexpr std::string_view kLeftOutGrouping = "Vornal Design";

struct SRanking {
    int code;
    std::int32_t attribute;
    bool ascending;
};

// In the order of the "<<Ranked By...>>" groupings; column n of the airplane query is dimension code n.
constexpr SRanking kRankings[] = {{1, 109, false}, {2, 113, false},  {3, 108, false},  {4, 112, false},
                                  {5, 114, false}, {6, 110, false},  {7, 123, true},   {8, 124, false},
                                  {9, 117, false}, {10, 116, false}, {11, 115, false}, {12, 122, false}};
constexpr SRanking kJetBlastRankings[] = {{13, 120, false}, {14, 121, false}, {15, 139, false},
                                          {16, 140, false}, {17, 118, false}, {18, 119, false}};
constexpr int kJetBlastCode = 20;
// The airplane query's columns: the manufacturer, then the attribute of dimension code 1 to 18.
constexpr std::int32_t kAirplaneColumns[] = {134, 109, 113, 108, 112, 114, 110, 123, 124, 117,
                                             116, 115, 122, 120, 121, 139, 140, 118, 119};

bool TermPasses(const SSelectObjectFilterTerm& term, std::uint64_t flags) {
    const std::uint64_t hit = flags & term.mask;
    switch (term.kind) {
    case 0:
        return hit == term.mask;
    case 1:
        return hit != 0;
    case 2:
        return hit != term.mask;
    case 3:
        return hit == 0;
    default:
        return false;
    }
}

// A list taken over from the previous call of a function and handed back when the call ends, so that a
// call made a thousand times in a row (filling every branch) allocates it about once; a call inside another
// finds it taken and starts an empty list of its own.
template <typename T>
class CSpareList {
public:
    explicit CSpareList(std::vector<T>& spare) : m_spare(spare), m_list(std::move(spare)) { m_list.clear(); }
    ~CSpareList() {
        m_list.clear();
        m_spare = std::move(m_list);
    }
    CSpareList(const CSpareList&) = delete;
    CSpareList& operator=(const CSpareList&) = delete;
    std::vector<T>& operator*() { return m_list; }

private:
    std::vector<T>& m_spare;
    std::vector<T> m_list;
};

// The node list: node ids of one build run on from its first id, so a node's position is its id less that
// first id; the children of a node are chained through their positions.
constexpr size_t kNoNode = static_cast<size_t>(-1);

}  // namespace

struct SSelectObjectNodeList {
    std::vector<SSelectObjectTreeNode> nodes;
    // Per position: first child and next sibling; the top level has its own first.
    std::vector<size_t> firstChild, nextSibling;
    size_t topFirst = kNoNode;
    int firstId = 0;
    size_t objects = 0;            // object rows listed
    std::vector<size_t> rowNodes;  // per object row: the position of its first node
    // Per object row: the place of its name in natural order (equal names share one), made when a long
    // branch first needs it. Every ranking lists the same names, often with equal values.
    mutable std::vector<int> nameRanks;
};

namespace {

using SNodeList = SSelectObjectNodeList;

// The node list of the last build, shared by every tree; a tree keeps the one it shows.
std::shared_ptr<const SNodeList>& CurrentNodes() {
    static std::shared_ptr<const SNodeList> list = std::make_shared<SNodeList>();
    return list;
}

// Never reset: node ids stay unique for the whole run.
int& NextNodeId() {
    static int next = 0;
    return next;
}

// The position of a node of the present build; kNoNode for -1 and for ids of earlier builds.
size_t PositionOf(const SNodeList& list, int id) {
    if (id < list.firstId || static_cast<size_t>(id - list.firstId) >= list.nodes.size()) return kNoNode;
    return static_cast<size_t>(id - list.firstId);
}

// Open-addressing tables of the build, with no allocation per entry (a build makes thousands, and freeing
// them one by one cost as much as making them): slots of (hash, position + 1) or of (object id + 1).
class CGroupTable {
public:
    // The position of the grouping (parent, text); kNoNode when there is none.
    size_t Find(const SNodeList& list, int parent, std::string_view text, std::uint64_t hash) const {
        if (m_slots.empty()) return kNoNode;
        for (size_t at = hash & (m_slots.size() - 1);; at = (at + 1) & (m_slots.size() - 1)) {
            const SSlot& slot = m_slots[at];
            if (slot.position == 0) return kNoNode;
            if (slot.hash != hash) continue;
            const SSelectObjectTreeNode& node = list.nodes[slot.position - 1];
            if (node.parentId == parent && node.text == text) return slot.position - 1;
        }
    }
    void Insert(std::uint64_t hash, size_t position) {
        if (2 * (m_count + 1) > m_slots.size()) Grow();
        Place({hash, position + 1});
        ++m_count;
    }
    static std::uint64_t Hash(int parent, std::string_view text) {
        return std::hash<std::string_view>()(text) ^
               (static_cast<std::uint64_t>(parent) * 0x9E3779B97F4A7C15ull);
    }

private:
    struct SSlot {
        std::uint64_t hash = 0;
        size_t position = 0;
    };
    void Place(const SSlot& entry) {
        size_t at = entry.hash & (m_slots.size() - 1);
        while (m_slots[at].position != 0) at = (at + 1) & (m_slots.size() - 1);
        m_slots[at] = entry;
    }
    void Grow() {
        std::vector<SSlot> old = std::move(m_slots);
        m_slots.assign(old.empty() ? 256 : 2 * old.size(), SSlot{});
        for (const SSlot& entry : old) {
            if (entry.position != 0) Place(entry);
        }
    }
    std::vector<SSlot> m_slots;
    size_t m_count = 0;
};

class CIdSet {
public:
    explicit CIdSet(size_t expected) {
        size_t size = 256;
        while (size < 2 * expected) size *= 2;
        m_slots.assign(size, 0);
    }
    // False when the id was there already.
    bool Insert(unsigned id) {
        if (2 * (m_count + 1) > m_slots.size()) Grow();
        if (!Place(std::uint64_t(id) + 1)) return false;
        ++m_count;
        return true;
    }
    size_t Count() const { return m_count; }

private:
    bool Place(std::uint64_t key) {
        size_t at = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & (m_slots.size() - 1);
        for (; m_slots[at] != 0; at = (at + 1) & (m_slots.size() - 1)) {
            if (m_slots[at] == key) return false;
        }
        m_slots[at] = key;
        return true;
    }
    void Grow() {
        std::vector<std::uint64_t> old = std::move(m_slots);
        m_slots.assign(2 * old.size(), 0);
        for (std::uint64_t key : old) {
            if (key != 0) Place(key);
        }
    }
    std::vector<std::uint64_t> m_slots;
    size_t m_count = 0;
};

// What a build needs besides the list: groupings by (parent, text), so building stays linear in the number
// of objects; the object ids whose rows were read; the last child of each node. An object is listed once
// under a parent: all its nodes come from its own row, so the parents of the present row are enough,
// except for a row that repeats an object id (damaged data), which looks through the parent's children.
struct SNodeBuild {
    SNodeList& list;
    CGroupTable groups;
    CIdSet listed;
    std::vector<size_t> lastChild;
    size_t topLast = kNoNode;
};

// Appends a node under its parent; its position.
size_t AppendNode(SNodeBuild& build, SSelectObjectTreeNode node) {
    SNodeList& list = build.list;
    const size_t at = list.nodes.size();
    node.id = list.firstId + static_cast<int>(at);
    const size_t parent = PositionOf(list, node.parentId);
    list.nodes.push_back(std::move(node));
    list.firstChild.push_back(kNoNode);
    list.nextSibling.push_back(kNoNode);
    build.lastChild.push_back(kNoNode);
    size_t& first = parent == kNoNode ? list.topFirst : list.firstChild[parent];
    size_t& last = parent == kNoNode ? build.topLast : build.lastChild[parent];
    if (last == kNoNode) first = at;
    else list.nextSibling[last] = at;
    last = at;
    return at;
}

int AddGroupNode(SNodeBuild& build, std::string_view text, int parent, int kind) {
    const std::uint64_t hash = CGroupTable::Hash(parent, text);
    if (const size_t found = build.groups.Find(build.list, parent, text, hash); found != kNoNode)
        return build.list.nodes[found].id;
    SSelectObjectTreeNode node;
    node.parentId = parent;
    node.text = text;
    node.kind = kind;
    const size_t at = AppendNode(build, std::move(node));
    build.groups.Insert(hash, at);
    return build.list.nodes[at].id;
}

// The parents under which the object of the present row was listed.
struct SRowParents {
    std::vector<int> parents;
    bool repeated = false;
    int index = -1;
};

void BeginObjectRow(SNodeBuild& build, SRowParents& row, unsigned objectId) {
    row.parents.clear();
    row.index = -1;
    row.repeated = !build.listed.Insert(objectId);
}

bool HasObjectChild(const SNodeList& list, int parent, unsigned objectId) {
    const size_t at = PositionOf(list, parent);
    for (size_t child = at == kNoNode ? list.topFirst : list.firstChild[at]; child != kNoNode;
         child = list.nextSibling[child]) {
        const SSelectObjectTreeNode& node = list.nodes[child];
        if (node.kind == TreeNodeKind::kObject && node.objectId == objectId) return true;
    }
    return false;
}

void AddObjectNode(SNodeBuild& build, const CQODefObjectInfo& head, int parent, bool ascending, double value,
                   SRowParents& row) {
    if (std::find(row.parents.begin(), row.parents.end(), parent) != row.parents.end()) return;
    if (row.repeated && HasObjectChild(build.list, parent, head.objectId)) return;
    if (row.index < 0) {
        row.index = static_cast<int>(build.list.rowNodes.size());
        build.list.rowNodes.push_back(build.list.nodes.size());
    }
    row.parents.push_back(parent);
    SSelectObjectTreeNode node;
    node.row = row.index;
    node.parentId = parent;
    node.text = head.text1;
    node.value = value;
    node.ascending = ascending;
    node.kind = TreeNodeKind::kObject;
    node.objectId = head.objectId;
    AppendNode(build, std::move(node));
}

double ParseNumber(const std::string& text) {
    double value = 0.0;
    const char* begin = text.data();
    while (begin < text.data() + text.size() && *begin == ' ') ++begin;
    const auto result = std::from_chars(begin, text.data() + text.size(), value);
    return result.ec == std::errc() && std::isfinite(value) ? value : 0.0;
}

// The label of an object with a value: the value (sort key in thousandths) in brackets, then its text.
std::string ValuedLabel(int key, const std::string& text) {
    std::string label(1, '[');
    label.append(FormatLength(0x800, std::abs(static_cast<double>(key)) / 1000.0)).append("] ").append(text);
    return label;
}

const std::vector<int>& NameRanks(const SNodeList& list) {
    if (list.nameRanks.size() == list.rowNodes.size()) return list.nameRanks;
    const auto name = [&](std::uint32_t row) -> const std::string& {
        return list.nodes[list.rowNodes[row]].text;
    };
    std::vector<std::uint32_t> order(list.rowNodes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return CompareLabelsNatural(name(a), name(b)) < 0; });
    list.nameRanks.assign(order.size(), 0);
    int rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && CompareLabelsNatural(name(order[i - 1]), name(order[i])) != 0)
            rank = static_cast<int>(i);
        list.nameRanks[order[i]] = rank;
    }
    return list.nameRanks;
}

// Sort key of an object node: its value in thousandths, negated when larger values come first.
int SortKeyOf(const SSelectObjectTreeNode& node) {
    const double scaled = std::trunc(node.value * 1000.0);
    const double clamped =
        std::clamp(scaled, -static_cast<double>(INT_MAX - 1), static_cast<double>(INT_MAX - 1));
    const int key = static_cast<int>(clamped);
    return node.ascending ? key : -key;
}

}  // namespace

CQODefObjectInfo& BeginFilterTerm(SSelectObjectFilter& filter, int first, int later) {
    const int kind = filter.state == 2 ? later : first;
    if (!filter.terms.empty() && filter.terms.back().mask == 0)
        filter.terms.back() = SSelectObjectFilterTerm{};
    else filter.terms.emplace_back();
    filter.terms.back().kind = kind;
    filter.state = 1;
    filter.scratch.propertyFlags = 0;
    filter.scratchMask = 0;
    return filter.scratch;
}

void EndFilterTerm(SSelectObjectFilter& filter) {
    if (filter.state == 1 && !filter.terms.empty()) {
        if (filter.scratchMask != 0) {
            filter.terms.back().value |= filter.scratch.propertyFlags;
            filter.terms.back().mask |= filter.scratch.propertyFlags;
        } else if (filter.terms.size() > 1) {
            filter.terms.pop_back();
        }
    }
    filter.state = 0;
    filter.scratch.propertyFlags = 0;
    filter.scratchMask = 0;
}

bool FlagsPassFilterTerms(std::uint32_t low, std::uint32_t high, const SSelectObjectFilter& filter) {
    const std::uint64_t flags = (static_cast<std::uint64_t>(high) << 32) | low;
    bool result = true;
    for (size_t i = 0; i < filter.terms.size(); ++i) {
        const bool pass = TermPasses(filter.terms[i], flags);
        result = i == 0 ? pass : (result && pass);
    }
    return result;
}

bool ObjectPassesFilter(const SSelectObjectFilter& filter, const CQODefObjectInfo& head) {
    const std::vector<std::uint32_t>& ids = filter.scratch.idList1;
    if (filter.terms.empty() && ids.empty()) return true;
    if (!FlagsPassFilterTerms(static_cast<std::uint32_t>(head.propertyFlags),
                              static_cast<std::uint32_t>(head.propertyFlags >> 32), filter))
        return false;
    if (ids.empty()) return true;
    if (ids.front() == 0) return head.idList1.empty();
    if (head.idList1.empty()) return true;
    return std::any_of(head.idList1.begin(), head.idList1.end(),
                       [&](std::uint32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); });
}

namespace {

void AddSecondTerm(SSelectObjectFilter& filter) {
    filter.state = 2;
    CQODefObjectInfo& scratch = BeginFilterTerm(filter, 0, 2);
    scratch.propertyFlags |= kHiddenBit;
    filter.scratchMask |= kHiddenBit;
    if (std::find(scratch.idList1.begin(), scratch.idList1.end(), 0u) == scratch.idList1.end())
        scratch.idList1.push_back(0);
    EndFilterTerm(filter);
    filter.state = 3;
}

}  // namespace

SSelectObjectFilter MakeBuildFilter() {
    SSelectObjectFilter filter;
    CQODefObjectInfo& scratch = BeginFilterTerm(filter, 1, 3);
    scratch.propertyFlags |= kAirplaneBit | kHelicopterBit;
    filter.scratchMask |= kAirplaneBit | kHelicopterBit;
    EndFilterTerm(filter);
    AddSecondTerm(filter);
    return filter;
}

SSelectObjectFilter MakeDisplayFilter(bool compareMode) {
    SSelectObjectFilter filter;
    CQODefObjectInfo& scratch = compareMode ? BeginFilterTerm(filter, 0, 2) : BeginFilterTerm(filter, 1, 3);
    const std::uint64_t bits = compareMode ? kAirplaneBit : (kAirplaneBit | kHelicopterBit);
    scratch.propertyFlags |= bits;
    filter.scratchMask |= bits;
    EndFilterTerm(filter);
    AddSecondTerm(filter);
    return filter;
}

std::string ClassificationText(const CQODefObjectInfo& head) {
    std::string group;
    switch (GetCurrentRegulation()) {
    case 0:
        return "ICAO code " + GetAircraftGroupName(0, group, head.byte1);
    case kEasa:
        return "EASA code " + GetAircraftGroupName(kEasa, group, head.byte1);
    default:
        return "FAA ADG " + GetAircraftGroupName(1, group, head.byte2);
    }
}

void BuildObjectNodeList(const SSelectObjectFilter& buildFilter) {
    // The trees that show the last list keep it; the process-wide one is let go first, so that a tree
    // that drops its own before a rebuild leaves only one list in memory.
    // A rebuild mostly lists what the last one did: its size is the room made (700 nodes at least).
    const size_t room = std::max<size_t>(700, CurrentNodes()->nodes.size());
    const size_t objects = CurrentNodes()->objects;
    CurrentNodes() = std::make_shared<SNodeList>();
    auto fresh = std::make_shared<SNodeList>();
    SNodeList& list = *fresh;
    list.nodes.reserve(room);
    list.firstChild.reserve(room);
    list.nextSibling.reserve(room);
    list.firstId = NextNodeId();
    SNodeBuild build{list, CGroupTable(), CIdSet(objects), {}, kNoNode};
    build.lastChild.reserve(room);

    if (FlagsPassFilterTerms(static_cast<std::uint32_t>(kHelicopterBit), 0, buildFilter)) {
        const int helicopters = AddGroupNode(build, kHelicopters, -1, TreeNodeKind::kHelicopterGroup);
        SQODefListQuery query;
        query.columns.push_back({201, 1, 0, 0, std::string()});
        // The helicopter table may hold a row for every object: only helicopters belong here, and the
        // others are left out by SQLite before their heads are read (every row returned has the bit).
        query.anyHeadFlags = kHelicopterBit;
        SQODefListCursor cursor;
        SQODefListRow row;
        SRowParents parents;
        while (CQODefDBReader::QueryObjectList(cursor, query, row)) {
            const int title =
                AddGroupNode(build, row.info.designation, helicopters, TreeNodeKind::kHelicopterGroup);
            BeginObjectRow(build, parents, row.info.objectId);
            AddObjectNode(build, row.info, title, true, 0.0, parents);
        }
    }

    const int airplanes = AddGroupNode(build, kAirplanes, -1, TreeNodeKind::kAirplaneGroup);
    const int topRanked = AddGroupNode(build, kRankedBy, airplanes, TreeNodeKind::kRankingGroup);
    // Every airplane asks for the groups of all dimensions under both "<<Ranked By...>>" and for its
    // classification's group under each dimension it has a value of. Those groups are remembered per
    // "<<Ranked By...>>" (a slot) as they are made, so a row looks up its maker and its classification
    // by text once and everything else by position; they are still made when first asked for, in the
    // same order.
    constexpr size_t kJetGroup = std::size(kRankings) + std::size(kJetBlastRankings);
    std::string rankingNames[kJetGroup + 1];
    for (size_t i = 0; i < std::size(kRankings); ++i) rankingNames[i] = MainDimensionName(kRankings[i].code);
    for (size_t i = 0; i < std::size(kJetBlastRankings); ++i)
        rankingNames[std::size(kRankings) + i] = MainDimensionName(kJetBlastRankings[i].code);
    rankingNames[kJetGroup] = MainDimensionName(kJetBlastCode);
    struct SRankedSlot {
        int parent = 0;  // its "<<Ranked By...>>"
        int groups[kJetGroup + 1];
        std::vector<std::pair<int, int>> classGroups[kJetGroup];  // (classification, group) per dimension
        SRankedSlot() { std::fill(std::begin(groups), std::end(groups), -1); }
    };
    std::vector<SRankedSlot> ranked(1);
    ranked[0].parent = topRanked;
    struct SMaker {
        int maker;
        size_t slot;
    };
    std::unordered_map<std::string, SMaker> makers;
    std::unordered_map<std::string, int> classes;
    std::vector<const std::string*> classTexts;  // the keys of classes, by number

    SQODefListQuery query;
    for (std::int32_t column : kAirplaneColumns) query.columns.push_back({column, 1, 0, 0, std::string()});
    SQODefListCursor cursor;
    SQODefListRow row;
    SRowParents parents;
    while (CQODefDBReader::QueryObjectList(cursor, query, row)) {
        const CQODefObjectInfo& head = row.info;
        if (row.values.size() != std::size(kAirplaneColumns)) continue;
        const std::string& manufacturer = row.values[0].value;
        if (manufacturer.empty() || !ObjectPassesFilter(buildFilter, head) || head.valueF == kWithdrawnStatus)
            continue;
        auto found = makers.find(manufacturer);
        if (found == makers.end()) {
            const int maker = AddGroupNode(build, manufacturer, airplanes, TreeNodeKind::kAirplaneGroup);
            ranked.emplace_back().parent = AddGroupNode(build, kRankedBy, maker, TreeNodeKind::kRankingGroup);
            found = makers.emplace(manufacturer, SMaker{maker, ranked.size() - 1}).first;
        }
        const int maker = found->second.maker;
        SRankedSlot* sides[2] = {&ranked[0], &ranked[found->second.slot]};
        BeginObjectRow(build, parents, head.objectId);
        AddObjectNode(build, head, AddGroupNode(build, head.designation, maker, TreeNodeKind::kAirplaneGroup),
                      true, 0.0, parents);
        const auto [known, added] =
            classes.try_emplace(ClassificationText(head), static_cast<int>(classTexts.size()));
        if (added) classTexts.push_back(&known->first);
        const int classification = known->second;
        auto group = [&](SRankedSlot& slot, size_t at) {
            int& id = slot.groups[at];
            if (id < 0) {
                const int parent =
                    at < std::size(kRankings) || at == kJetGroup ? slot.parent : slot.groups[kJetGroup];
                id = AddGroupNode(build, rankingNames[at], parent, TreeNodeKind::kRankingGroup);
            }
            return id;
        };
        auto rank = [&](size_t at, const SRanking& ranking) {
            const int dimensions[2] = {group(*sides[0], at), group(*sides[1], at)};
            const std::string& column = row.values[static_cast<size_t>(ranking.code)].value;
            if (column.empty()) return;
            const double value = ParseNumber(column);
            for (int side = 0; side < 2; ++side) {
                std::vector<std::pair<int, int>>& made = sides[side]->classGroups[at];
                auto it = std::find_if(made.begin(), made.end(), [&](const std::pair<int, int>& m) {
                    return m.first == classification;
                });
                if (it == made.end()) {
                    const std::string& text = *classTexts[static_cast<size_t>(classification)];
                    made.emplace_back(classification, AddGroupNode(build, text, dimensions[side],
                                                                   TreeNodeKind::kRankingGroup));
                    it = made.end() - 1;
                }
                AddObjectNode(build, head, it->second, ranking.ascending, value, parents);
            }
        };
        for (size_t i = 0; i < std::size(kRankings); ++i) rank(i, kRankings[i]);
        group(*sides[0], kJetGroup);
        group(*sides[1], kJetGroup);
        for (size_t i = 0; i < std::size(kJetBlastRankings); ++i)
            rank(std::size(kRankings) + i, kJetBlastRankings[i]);
    }
    list.objects = build.listed.Count();
    NextNodeId() = list.firstId + static_cast<int>(list.nodes.size());
    CurrentNodes() = std::move(fresh);
}

const std::vector<SSelectObjectTreeNode>& ObjectNodeList() { return CurrentNodes()->nodes; }

std::vector<const SSelectObjectTreeNode*> ChildNodes(int parentId) {
    std::vector<const SSelectObjectTreeNode*> children;
    const SNodeList& list = *CurrentNodes();
    const size_t parent = PositionOf(list, parentId);
    if (parent == kNoNode && parentId != -1) return children;
    for (size_t at = parent == kNoNode ? list.topFirst : list.firstChild[parent]; at != kNoNode;
         at = list.nextSibling[at])
        children.push_back(&list.nodes[at]);
    return children;
}

std::vector<std::string> GetObjectTreePath(unsigned objectId) {
    CQODefObjectInfo head;
    if (!CQODefDBReader::ReadObjectInfo(objectId, head)) return {};
    if (head.propertyFlags & kHelicopterBit) return {kHelicopters, head.designation, head.text1};
    return {kAirplanes, CQODefDBReader::ReadAttribute134(objectId), head.designation, head.text1};
}

int CompareLabelsNatural(const std::string& a, const std::string& b) {
    // Every branch sorts its labels with this: plain loops over the bytes, no views or calls per step.
    // ASCII letters only: the labels are UTF-8, whose other bytes no single-byte case rule may change.
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : int(c); };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const char* x = a.data();
    const char* y = b.data();
    const size_t nx = a.size(), ny = b.size();
    for (size_t i = 0; i < nx; ++i) {
        if (i >= ny) return 1;
        if (digit(x[i]) && digit(y[i])) {
            // The digit runs from i compared as numbers of any length: their significant digits.
            size_t sx = i, sy = i;
            while (sx < nx && x[sx] == '0') ++sx;
            while (sy < ny && y[sy] == '0') ++sy;
            size_t ex = sx, ey = sy;
            while (ex < nx && digit(x[ex])) ++ex;
            while (ey < ny && digit(y[ey])) ++ey;
            if (ex - sx != ey - sy) return ex - sx < ey - sy ? -1 : 1;
            for (; sx < ex; ++sx, ++sy) {
                if (x[sx] != y[sy]) return x[sx] < y[sy] ? -1 : 1;
            }
        } else if (x[i] != y[i]) {
            const int cx = lower(static_cast<unsigned char>(x[i])),
                      cy = lower(static_cast<unsigned char>(y[i]));
            if (cx != cy) return cx < cy ? -1 : 1;
        }
    }
    return ny > nx ? -1 : 0;
}

CSelectObjectTreeCtrl::CSelectObjectTreeCtrl(QWidget* parent) : CWaitingTreeCtrl(parent) {
    setMouseTracking(true);
    m_selectionTimer.setSingleShot(true);
    m_selectionTimer.setInterval(kSelectionDelayMs);
    connect(&m_selectionTimer, &QTimer::timeout, this, &CSelectObjectTreeCtrl::OnSelectionTimer);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        StopSelectionDelay();
        if (!m_receiver) return;
        m_selectionTimer.start();
        m_selectionWait.Open();
    });
    connect(this, &QAbstractItemView::doubleClicked, this, &CSelectObjectTreeCtrl::OnDoubleClicked);
}

void CSelectObjectTreeCtrl::ShowStandardKinds() { m_shownKinds = {0, 1, 2, 4}; }

const CSelectObjectTreeCtrl::SItemRecord* CSelectObjectTreeCtrl::RecordOf(TreeItem item) const {
    const std::uint32_t index = GetItemData(item);
    return index < m_records.size() ? &m_records[index] : nullptr;
}

QString CSelectObjectTreeCtrl::ItemLabel(TreeItem item) const {
    const SItemRecord* record = RecordOf(item);
    if (!record) return {};
    if (record->ownLabel >= 0)
        return QString::fromStdString(m_ownLabels[static_cast<size_t>(record->ownLabel)]);
    if (!m_nodes) return {};
    const size_t at = PositionOf(*m_nodes, record->nodeId);
    if (at == kNoNode) return {};
    const std::string& text = m_nodes->nodes[at].text;
    if (record->kind == TreeNodeKind::kObject && record->sortKey != INT_MAX)
        return QString::fromStdString(ValuedLabel(record->sortKey, text));
    return QString::fromStdString(text);
}

bool CSelectObjectTreeCtrl::FillChildItems(TreeItem item) {
    const SItemRecord* parentRecord = RecordOf(item);
    if (item != kTreeRoot && !parentRecord) return false;
    // The top level is filled from the last node list; its branches from the same one.
    if (item == kTreeRoot) m_nodes = CurrentNodes();
    if (!m_nodes) return true;
    const SNodeList& list = *m_nodes;
    const int parent = parentRecord ? parentRecord->nodeId : -1;
    const size_t parentAt = PositionOf(list, parent);
    if (parent != -1 && parentAt == kNoNode) return true;
    const bool helicoptersShown =
        FlagsPassFilterTerms(static_cast<std::uint32_t>(kHelicopterBit), 0, m_displayFilter);
    // A grouping whose label is not its node's text gets its own (from the callback, with the regulation's
    // name, without a sort prefix).
    struct SChild {
        SItemRecord record;
        const std::string* text;  // the node's text
        int row;                  // an object's row
    };
    const auto label = [&](const SChild& child) -> const std::string& {
        return child.record.ownLabel >= 0 ? m_ownLabels[static_cast<size_t>(child.record.ownLabel)]
                                          : *child.text;
    };
    const auto valued = [](const SChild& child) {
        return child.record.kind == TreeNodeKind::kObject && child.record.sortKey != INT_MAX;
    };
    static std::vector<SChild> spareChildren;
    CSpareList<SChild> childList(spareChildren);
    std::vector<SChild>& children = *childList;
    std::string own;
    for (size_t at = parentAt == kNoNode ? list.topFirst : list.firstChild[parentAt]; at != kNoNode;
         at = list.nextSibling[at]) {
        const SSelectObjectTreeNode& node = list.nodes[at];
        if (node.kind == TreeNodeKind::kHelicopterGroup && !helicoptersShown) continue;
        SChild entry{{node.kind, node.id, node.objectId, INT_MAX, -1}, &node.text, node.row};
        if (node.kind == TreeNodeKind::kObject) {
            if (const int key = SortKeyOf(node); key != 0) entry.record.sortKey = key;
            children.push_back(entry);
            continue;
        }
        if (!m_shownKinds.empty() &&
            std::find(m_shownKinds.begin(), m_shownKinds.end(), node.kind) == m_shownKinds.end())
            continue;
        const bool fromCallback = node.text.empty() && m_callback;
        if (fromCallback) own = m_callback->GetItemText(static_cast<unsigned>(node.id));
        const std::string& text = fromCallback ? own : node.text;
        if (text.empty() || text == kLeftOutGrouping) continue;
        const bool easa = GetCurrentRegulation() == kEasa && text.find("ICAO") != std::string::npos;
        if (!fromCallback && !easa && text.front() != '@') {
            children.push_back(entry);
            continue;
        }
        if (!fromCallback) own = text;
        if (easa) {
            for (size_t found = own.find("ICAO"); found != std::string::npos;
                 found = own.find("ICAO", found + 4))
                own.replace(found, 4, "EASA");
        }
        if (own.front() == '@') {
            entry.record.sortKey = std::atoi(own.c_str() + 1);
            own = own.size() > 3 ? own.substr(3) : std::string();
        }
        entry.record.ownLabel = static_cast<int>(m_ownLabels.size());
        m_ownLabels.push_back(std::move(own));
        own.clear();
        children.push_back(entry);
    }
    if (children.empty()) return true;
    // The order is sorted as (key, position) pairs, so that the entries themselves never move and only
    // equal keys look at the labels; a list that comes in order is only checked. Labels of equal sort keys
    // begin with the same "[value] ", which ends in a blank: their order is that of the texts after it.
    struct SOrder {
        int key;
        std::uint32_t at;
    };
    static std::vector<SOrder> spareOrder;
    CSpareList<SOrder> orderList(spareOrder);
    std::vector<SOrder>& order = *orderList;
    order.resize(children.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = {children[i].record.sortKey, static_cast<std::uint32_t>(i)};
    const auto shown = [&](const SChild& child) {
        return valued(child) ? ValuedLabel(child.record.sortKey, *child.text) : label(child);
    };
    // Two objects of one key compare by their names: by the names' places in natural order, found once
    // for all names of the node list by the first long branch (rankings list the same names again and
    // again, often all with one value); a short branch before that compares the names themselves.
    constexpr size_t kLongBranch = 64;
    const bool ranked = list.nameRanks.size() == list.rowNodes.size() && !list.rowNodes.empty();
    const std::vector<int>* ranks = ranked || children.size() >= kLongBranch ? &NameRanks(list) : nullptr;
    const auto names = [&](const SChild& x, const SChild& y) {
        if (!ranks || x.row < 0 || y.row < 0) return CompareLabelsNatural(*x.text, *y.text);
        const int rx = (*ranks)[static_cast<size_t>(x.row)], ry = (*ranks)[static_cast<size_t>(y.row)];
        return rx == ry ? 0 : (rx < ry ? -1 : 1);
    };
    const auto object = [](const SChild& child) { return child.record.kind == TreeNodeKind::kObject; };
    // Unranked (INT_MAX) first, then by key; equal keys by label, equal labels in list order.
    const auto before = [&](const SOrder& a, const SOrder& b) {
        if (a.key != b.key) {
            const bool au = a.key == INT_MAX, bu = b.key == INT_MAX;
            return au != bu ? au : a.key < b.key;
        }
        const SChild& x = children[a.at];
        const SChild& y = children[b.at];
        int c = 0;
        if (object(x) && object(y)) c = names(x, y);  // both with a value or both without: their texts
        else if (!valued(x) && !valued(y)) c = CompareLabelsNatural(label(x), label(y));
        else c = CompareLabelsNatural(shown(x), shown(y));  // an object beside a grouping of its key
        return c != 0 ? c < 0 : a.at < b.at;
    };
    if (!std::is_sorted(order.begin(), order.end(), before)) std::sort(order.begin(), order.end(), before);
    static std::vector<STreeNewItem> spareItems;
    CSpareList<STreeNewItem> itemList(spareItems);
    std::vector<STreeNewItem>& items = *itemList;
    items.reserve(children.size());
    for (const SOrder& entry : order) {
        const SChild& child = children[entry.at];
        items.push_back(
            {static_cast<std::uint32_t>(m_records.size()), child.record.kind != TreeNodeKind::kObject});
        m_records.push_back(child.record);
    }
    InsertItems(item, items);
    AddFillProgress(static_cast<int>(items.size()));
    return true;
}

void CSelectObjectTreeCtrl::Refresh(bool dropRecords) {
    unsigned remembered = GetSelectedObjectId();
    if (remembered >= 1000000) remembered = 0;
    StopSelectionDelay();
    DeleteChildItems(kTreeRoot);
    if (dropRecords) {
        m_records.clear();
        m_ownLabels.clear();
    }
    if (m_records.empty()) {
        m_nodes.reset();
        BuildObjectNodeList(m_buildFilter);
    }
    FillRootItems();
    if (remembered != 0 && SelectObjectInTree(remembered)) {
        // Selected again as it was, not chosen: reported, it would show the object again, in place of
        // what the document kept (leaving Compare keeps the first airplane, not the one selected last).
        StopSelectionDelay();
        return;
    }
    if (GetChildCount(kTreeRoot) > 0) ExpandItem(GetChildItem(kTreeRoot, 0));
}

bool CSelectObjectTreeCtrl::SelectTreePath(const std::vector<std::string>& path) {
    if (path.empty()) return false;
    TreeItem current = kTreeRoot;
    for (const std::string& label : path) {
        if (GetChildCount(current) == 0 && current != kTreeRoot) FillChildItems(current);
        const int filled = GetChildCount(current);
        const QString wanted = QString::fromStdString(label);
        TreeItem next = kNoTreeItem;
        for (int i = 0; i < filled && next == kNoTreeItem; ++i) {
            const TreeItem child = GetChildItem(current, i);
            if (GetItemText(child).compare(wanted, Qt::CaseInsensitive) == 0) next = child;
        }
        if (next == kNoTreeItem) return false;
        current = next;
    }
    SelectItem(current);
    scrollTo(IndexOf(current));
    return true;
}

bool CSelectObjectTreeCtrl::SelectObjectInTree(unsigned objectId) {
    return SelectTreePath(GetObjectTreePath(objectId));
}

unsigned CSelectObjectTreeCtrl::GetSelectedObjectId() const {
    const SItemRecord* record = RecordOf(GetSelectedItem());
    return record ? record->objectId : 0;
}

void CSelectObjectTreeCtrl::StopSelectionDelay() {
    m_selectionTimer.stop();
    m_selectionWait.Close();
}

void CSelectObjectTreeCtrl::OnSelectionTimer() {
    StopSelectionDelay();
    const TreeItem current = GetSelectedItem();
    const SItemRecord* record = RecordOf(current);
    if (!record || !m_receiver) return;
    m_receiver->OnObjectSelected({false, record->objectId, GetItemText(current).toStdString()});
}

void CSelectObjectTreeCtrl::OnDoubleClicked(const QModelIndex& index) {
    StopSelectionDelay();
    const TreeItem item = ItemOf(index);
    const SItemRecord* record = RecordOf(item);
    if (!m_receiver || !record || record->kind != TreeNodeKind::kObject) return;
    m_receiver->OnObjectSelected({true, record->objectId, GetItemText(item).toStdString()});
}

void CSelectObjectTreeCtrl::mouseMoveEvent(QMouseEvent* event) {
    if (m_receiver) m_receiver->OnTreeActivated();
    CWaitingTreeCtrl::mouseMoveEvent(event);
}
