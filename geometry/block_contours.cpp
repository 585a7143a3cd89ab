// Contours and chains of touching entities, and polylines built from ordered blocks.

#include <algorithm>
#include <utility>
#include <vector>

#include "geometry/block_descriptor.h"

namespace {

size_t IndexOf(ChainItem item) { return item & kChainIndexMask; }

// Whether the entity at index i is in a chain, for the chains under construction.
class CChainMembership {
public:
    explicit CChainMembership(size_t count) : m_in(count, false) {}
    bool Contains(size_t i) const { return i < m_in.size() && m_in[i]; }
    void Add(ChainItem item) {
        if (IndexOf(item) < m_in.size()) m_in[IndexOf(item)] = true;
    }

private:
    std::vector<bool> m_in;
};

}  // namespace

int CBlockDescriptor::SortContour(std::string& message, CBlockDescriptor& target, bool orderByY,
                                  double tolerance) const {
    message.clear();
    // Entities without length (and the kinds whose ends are both (0, 0)) are dropped without a word.
    std::vector<CCadEntity> list;
    std::string tooShort;
    for (const CCadEntity& e : m_entities) {
        const double length = e.GetEndPoint().DistanceTo(e.GetStartPoint());
        if (!(length >= 0.001)) continue;
        list.push_back(e);
        if (length < tolerance) tooShort += "\n" + e.GetDumpText();
    }
    if (!tooShort.empty()) {
        message = "To small element(s):" + tooShort;
        return -1;
    }

    // End elements have exactly one neighbour; lines are turned on the way so that they leave their
    // neighbours.
    std::vector<size_t> ends;
    double distance = 0.0;
    for (size_t p = 0; p < list.size(); ++p) {
        int neighbours = 0;
        for (size_t q = 0; q < list.size(); ++q) {
            if (q == p) continue;
            const int code = CCadEntity::GetTouchingEnds(distance, tolerance, list[q], list[p]);
            if (code <= 0) continue;
            ++neighbours;
            if ((code == 1 || code == 2) && list[p].GetKind() == kEntityLine) list[p].Reverse();
        }
        if (neighbours == 1) ends.push_back(p);
    }
    if (ends.empty()) return -1;  // empty, or closed on itself
    if (ends.size() != 2) {
        message = "SORT: Found more than 2 end points:\n";
        for (size_t i : ends) message += list[i].GetDumpText() + "\n";
        return -2;
    }

    const CKr2DPoint s0 = list[ends[0]].GetStartPoint(), s1 = list[ends[1]].GetStartPoint();
    int chosen;
    if (orderByY) {
        chosen = s0.y < s1.y ? 0 : 1;
        if (s0.x < -0.001) chosen = 1 - chosen;
    } else {
        chosen = s0.x > s1.x ? 0 : 1;
        if (s0.y < -0.001) chosen = 1 - chosen;
    }
    std::swap(list[ends[static_cast<size_t>(chosen)]], list[0]);

    for (size_t r = 1; r < list.size(); ++r) {
        for (size_t k = r; k < list.size(); ++k) {
            const int code = CCadEntity::GetTouchingEnds(distance, tolerance, list[k], list[r - 1]);
            if (code <= 0) continue;
            if (code == 1 || code == 2) list[r - 1].Reverse();
            if (code == 2 || code == 4) list[k].Reverse();
            if (k != r) std::swap(list[k], list[r]);
            break;
        }
    }

    target.m_key = m_key;
    target.m_entities.clear();
    for (const CCadEntity& e : list) target.Append(CCadEntity(e.m_geometry, e.m_penStyle, std::string()));
    return 0;
}

int CBlockDescriptor::SortContourInPlace(std::string& message, bool orderByY, double tolerance) {
    CBlockDescriptor sorted;
    const int result = SortContour(message, sorted, orderByY, tolerance);
    if (result == 0) *this = std::move(sorted);
    return result;
}

bool CBlockDescriptor::FindNeighbours(std::vector<SEntityTouch>& touches, ChainItem item, double tolerance) const {
    touches.clear();
    const size_t b = IndexOf(item);
    const size_t count = std::min(m_entities.size(), kMaxChainEntities);
    if (b >= count) return false;
    for (size_t j = 0; j < count; ++j) {
        if (j == b) continue;
        double distance = 0.0;
        const int code = CCadEntity::GetTouchingEnds(distance, tolerance, m_entities[j], m_entities[b]);
        if (code == 0) continue;
        ChainItem given = item & ~kChainReversed;
        ChainItem neighbour = static_cast<ChainItem>(j);
        if (code == 1 || code == 2) given |= kChainReversed;
        if (code == 2 || code == 4) neighbour |= kChainReversed;
        if (distance < 1e-6) {
            given |= kChainTouching;
            neighbour |= kChainTouching;
            distance = 0.0;
        }
        touches.push_back({distance, given, neighbour});
    }
    return !touches.empty();
}

int CBlockDescriptor::BuildChains(CEntityChainList& chains, double tolerance) const {
    chains.clear();
    const size_t count = std::min(m_entities.size(), kMaxChainEntities);
    CChainMembership chained(count);
    std::vector<SEntityTouch> touches;
    for (size_t i = 0; i < count; ++i) {
        if (chained.Contains(i)) continue;
        FindNeighbours(touches, static_cast<ChainItem>(i), tolerance);
        if (touches.size() > 1) continue;  // inside a run: reached from one of its ends
        if (touches.empty()) {
            chains.push_back({static_cast<ChainItem>(i)});
            chained.Add(static_cast<ChainItem>(i));
            continue;
        }
        CEntityChain chain{touches[0].item, touches[0].neighbour};
        chained.Add(touches[0].item);
        chained.Add(touches[0].neighbour);
        for (;;) {
            FindNeighbours(touches, chain.back(), tolerance);
            const SEntityTouch* next = nullptr;
            double best = 1000.0;
            for (const SEntityTouch& t : touches) {
                if (chained.Contains(IndexOf(t.neighbour))) continue;
                if (t.distance < 0.0001) {
                    next = &t;
                    break;
                }
                if (t.distance < best) {
                    best = t.distance;
                    next = &t;
                }
            }
            if (next == nullptr) break;
            chain.push_back(next->neighbour);
            chained.Add(next->neighbour);
        }
        chains.push_back(std::move(chain));
    }
    return 0;
}

bool CBlockDescriptor::IsInChains(const CEntityChainList& chains, size_t index) {
    for (const CEntityChain& chain : chains)
        for (ChainItem item : chain)
            if (IndexOf(item) == index) return true;
    return false;
}

CCadEntity CBlockDescriptor::GetChainEntity(ChainItem item) const {
    if (IndexOf(item) >= m_entities.size()) return CCadEntity();
    CCadEntity entity = m_entities[IndexOf(item)];
    if (item & kChainReversed) entity.Reverse();
    return entity;
}

bool CBlockDescriptor::AppendChain(const CEntityChain& chain, const CBlockDescriptor& source) {
    for (ChainItem item : chain) Append(source.GetChainEntity(item));
    return true;
}

bool CCadPolyLine::BuildFromBlock(const CBlockDescriptor& block) {
    if (block.m_entities.empty()) return true;
    const CKr2DPoint origin = block.m_entities.front().GetStartPoint();
    m_placement.SetTranslation(origin.x, origin.y);
    CKr2DPoint previous = origin;
    for (const CCadEntity& e : block.m_entities) {
        if (e.GetStartPoint().DistanceTo(previous) > 0.01) return false;
        const CCadEntityGeometry& g = e.m_geometry;
        if (g.kind == kEntityLine) {
            const double x = g.line.toX - origin.x, y = g.line.toY - origin.y;
            m_vertices.push_back({x, y, x, y});
        } else if (g.kind == kEntityArc) {
            m_vertices.push_back(
                {g.arc.endX - origin.x, g.arc.endY - origin.y, g.arc.throughX - origin.x, g.arc.throughY - origin.y});
        } else {
            return false;
        }
        previous = e.GetEndPoint();
    }
    return true;
}
