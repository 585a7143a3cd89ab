#include "geometry/envelope/env_trace.h"

#include <algorithm>
#include <cmath>

#include "geometry/entities/block_descriptor.h"
#include "geometry/entities/cad_entity.h"

namespace {

constexpr int kStepI[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
constexpr int kStepJ[8] = {1, 1, 1, 0, -1, -1, -1, 0};
// Code by (di + 1) * 3 + (dj + 1).
constexpr int kCodeOf[9] = {6, 7, 0, 5, -1, 1, 4, 3, 2};
constexpr int kLeft = 7;

bool NeighbourCovered(const CAEnvGrid& grid, SEnvCell c, int code) {
    return grid.IsCellSetAt(int64_t(c.i) + kStepI[code], int64_t(c.j) + kStepJ[code]);
}

// The code of the next move from c, searching clockwise from just past the backtrack cell and ending with it
// (which is covered, so a step after the first never fails); -1 when no neighbour is covered.
int NextMove(const CAEnvGrid& grid, SEnvCell c, int backtrack) {
    const bool odd = backtrack & 1;
    const int first = (backtrack + (odd ? 3 : 2)) & 7;
    const int count = odd ? 6 : 7;
    for (int k = 0; k < count; ++k) {
        const int code = (first + k) & 7;
        if (NeighbourCovered(grid, c, code)) return code;
    }
    return -1;
}

// The walk shared by both traces; onAppend sees every cell appended.
template <class OnAppend>
bool Walk(SEnvCell start, const CAEnvGrid& grid, std::vector<SEnvCell>& out, OnAppend onAppend) {
    if (!grid.IsCellSet(start) || NeighbourCovered(grid, start, kLeft)) return false;
    const size_t base = out.size();
    // A closed walk visits each (cell, arrival direction) pair at most once: 8 steps per covered cell bound
    // it.
    const uint64_t limit = 8 * grid.GetSetCellCount() + 8;
    const uint64_t perimeter = (uint64_t(grid.GetWidth()) + grid.GetHeight()) * 4 / 3;
    out.reserve(base + size_t(std::min(perimeter, limit)));

    auto append = [&](SEnvCell c) {
        out.push_back(c);
        onAppend(c);
    };
    append(start);
    // First step: the left neighbour is empty, so search clockwise beginning at it.
    int code = -1;
    for (int k = 0; k < 7 && code < 0; ++k) {
        if (NeighbourCovered(grid, start, (kLeft + k) & 7)) code = (kLeft + k) & 7;
    }
    if (code < 0) return true;  // a lone cell
    SEnvCell current = GetNeighbour(start, code);
    int backtrack = GetDirection(start, current);
    append(current);
    const SEnvCell second = current;

    uint64_t steps = 1;
    while (LookAhead(current, backtrack, grid) != second) {
        do {
            const int move = NextMove(grid, current, backtrack);
            if (move < 0 || ++steps > limit) {
                out.resize(base);
                return false;
            }
            const SEnvCell previous = current;
            current = GetNeighbour(current, move);
            backtrack = GetDirection(previous, current);
            append(current);
        } while (current != start);
    }
    return true;
}

}  // namespace

SEnvCell GetNeighbour(SEnvCell c, int code) {
    if (code < 0 || code > 7) return {0, 0};
    return {int32_t(int64_t(c.i) + kStepI[code]), int32_t(int64_t(c.j) + kStepJ[code])};
}

int GetDirection(SEnvCell neighbour, SEnvCell centre) {
    const int64_t di = int64_t(neighbour.i) - centre.i, dj = int64_t(neighbour.j) - centre.j;
    if (di < -1 || di > 1 || dj < -1 || dj > 1) return -1;
    return kCodeOf[(di + 1) * 3 + (dj + 1)];
}

SEnvCell LookAhead(SEnvCell current, int backtrack, const CAEnvGrid& grid) {
    const int code = NextMove(grid, current, backtrack);
    if (code < 0) return {-999999999, -999999999};
    return GetNeighbour(current, code);
}

bool TraceOutline(SEnvCell start, std::vector<SEnvCell>& out, const CAEnvGrid& grid) {
    return Walk(start, grid, out, [](SEnvCell) {});
}

bool TraceOutlineBounded(SEnvCell start, const CAEnvGrid& grid, std::vector<SEnvCell>& out,
                         SEnvCellBox& box) {
    SEnvCellBox b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    const bool traced = Walk(start, grid, out, [&b](SEnvCell c) {
        b.minI = std::min(b.minI, c.i);
        b.minJ = std::min(b.minJ, c.j);
        b.maxI = std::max(b.maxI, c.i);
        b.maxJ = std::max(b.maxJ, c.j);
    });
    if (traced) box = b;
    return traced;
}

namespace {

// The first row that an entity of the given kinds of the first entry's body gives at its first pose; -1 when
// none gives one.
int BodySeedRow(CEnvLakeGrid& grid, bool circles) {
    if (!grid.m_entries || grid.m_entries->empty()) return -1;
    const SEnvStageEntry& entry = grid.m_entries->front();
    if (!entry.body || !entry.poses || entry.poses->empty()) return -1;
    grid.SetPose(entry.poses->front());
    for (const CCadEntity& entity : entry.body->m_entities) {
        const int32_t kind = entity.GetKind();
        const bool wanted = circles ? kind == kEntityCircle
                                    : kind == kEntityLine || kind == kEntityArc || kind == kEntityEllipticArc;
        if (!wanted) continue;
        const int32_t row = grid.SeedRowOfEntity(entity);
        if (row >= 0) return row;
    }
    return -1;
}

}  // namespace

int FindSeedRow(CEnvLakeGrid& grid) {
    if (!grid.HasFrame()) return -1;
    // The first entry's body at its first pose: the first line or arc that gives a row. Entities that give
    // none (texts, an arc whose points lie in a row) are passed over, so that one of them at the head of a
    // body does not lose the whole envelope.
    if (const int row = BodySeedRow(grid, false); row >= 0) return row;
    if (grid.m_edgeLists) {
        for (const SEnvEdgeList& list : *grid.m_edgeLists) {
            if (list.size() < 2) continue;
            int32_t i = 0, j = 0;
            const CKr2DPoint first = list[list.size() / 2].GetFirstPoint();
            return grid.CellOf(first.x, first.y, i, j) ? j : -1;
        }
    }
    // Circles come last: only the envelope stage draws them (in the lake stage their row may hold nothing),
    // but a body drawn only as circles still has an envelope.
    return BodySeedRow(grid, true);
}

std::vector<CKr2DLocation> CellsToLocations(const CEnvLakeGrid& grid, const std::vector<SEnvCell>& cells) {
    std::vector<CKr2DLocation> out;
    const size_t n = cells.size();
    if (n < 3) return out;
    // Direction of the step into cell k (k >= 1), on the full circle.
    auto stepInto = [&cells](size_t k) {
        return std::atan2(double(cells[k].j) - cells[k - 1].j, double(cells[k].i) - cells[k - 1].i);
    };
    // Halfway between two directions, the short way round.
    auto between = [](double a, double b) { return a + std::remainder(b - a, 2.0 * kKrPi) / 2.0; };
    const bool closed = cells.front() == cells.back();
    out.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        double heading = 0.0;
        if (k == 0 || k == n - 1) {
            heading = closed ? between(stepInto(n - 1), stepInto(1)) : stepInto(k == 0 ? 1 : n - 1);
        } else {
            heading = between(stepInto(k), stepInto(k + 1));
        }
        out.emplace_back(grid.CellX(cells[k].i), grid.CellY(cells[k].j), heading);
    }
    return out;
}

void DrawCellsBack(std::vector<SEnvCell>& cells, CAEnvGrid& grid) {
    if (cells.size() < 2) return;
    CAEnvLine line(&grid);
    const SEnvCell* previous = &cells.front();
    for (size_t k = cells.size(); k-- > 0;) {  // the closing segment first, then back along the list
        line.SetEnds(previous->i, previous->j, cells[k].i, cells[k].j);
        line.Draw();
        previous = &cells[k];
    }
    cells.clear();
}

void DrawCellsWithBounds(SEnvOutlineGrid& target, std::vector<SEnvCell>& cells) {
    target.minI = INT32_MAX;
    target.maxI = INT32_MIN;
    target.minJ = INT32_MAX;
    target.maxJ = INT32_MIN;
    for (const SEnvCell& c : cells) {
        target.maxI = std::max(target.maxI, c.i);
        target.minI = std::min(target.minI, c.i);
        target.maxJ = std::max(target.maxJ, c.j);
        target.minJ = std::min(target.minJ, c.j);
        target.SetCellAt(c.i, c.j);
    }
    cells.clear();
}
