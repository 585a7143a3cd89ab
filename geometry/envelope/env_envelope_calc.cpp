#include "geometry/envelope/env_envelope_calc.h"

#include <algorithm>

#include "geometry/entities/block_descriptor.h"
#include "geometry/entities/cad_entity.h"
#include "geometry/envelope/env_memory_guard.h"
#include "geometry/envelope/env_trace.h"

namespace {

size_t PoseCount(const SEnvStageEntry& entry) { return entry.poses ? entry.poses->size() : 0; }

// Asks the guard with the storage the grids hold now.
bool MemoryOkWith(size_t gridBytes) {
    EnvMemoryGuard().gridBytes = gridBytes;
    return MemoryOk();
}

// The resumable pass over the envelope entries and the bands. Answers whether everything was drawn.
class CEnvelopePass {
public:
    CEnvelopePass(CEnvEnvelopeGrid& grid, const std::vector<SEnvStageEntry>& entries,
                  const std::vector<SEnvEdgeList>& edgeLists)
        : m_grid(grid), m_entries(entries), m_edgeLists(edgeLists) {}

    bool Run() {
        const bool entriesDone = DrawEntries();
        const bool bandsDone = DrawBands();
        // A shortfall in the bands alone would repeat the same round unchanged: give up drawn cells once by
        // going to low-memory mode, and fail when that happens again.
        if (entriesDone && !bandsDone && !SwitchToLowMemory()) {
            throw CEnvException(CEnvEnvelopeCalc::kEnvelopeStageSource, CEnvEnvelopeCalc::kEnvelopeStageLine);
        }
        return entriesDone && bandsDone;
    }

private:
    bool DrawEntries() {
        const size_t beganEntry = size_t(m_grid.m_resumeEntry);
        const size_t beganPose = size_t(m_grid.m_resumePose);
        size_t pose = beganPose;
        for (size_t e = beganEntry; e < m_entries.size(); ++e, pose = 0) {
            const SEnvStageEntry& entry = m_entries[e];
            const size_t count = PoseCount(entry);
            for (; pose < count; ++pose) {
                m_grid.SetPose((*entry.poses)[pose]);
                if (entry.body) m_grid.m_stepsDone += m_grid.DrawBodyEntities(*entry.body, false);
                m_grid.m_stepsDone += m_grid.DrawTracePaths(entry, pose, false);
                if (MemoryOkWith(m_grid.GetMemoryBytes())) continue;
                const bool lastOfAll = pose + 1 == count && e + 1 == m_entries.size();
                if (lastOfAll) return true;
                if (e == beganEntry && pose == beganPose && !SwitchToLowMemory()) {
                    throw CEnvException(CEnvEnvelopeCalc::kEnvelopeStageSource,
                                        CEnvEnvelopeCalc::kEnvelopeStageLine);
                }
                // This pose is drawn again in the next round, on top of the redrawn outline.
                m_grid.m_resumeEntry = int32_t(e);
                m_grid.m_resumePose = int32_t(pose);
                return false;
            }
        }
        return true;
    }

    bool DrawBands() {
        for (const SEnvEdgeList& list : m_edgeLists) {
            if (list.size() <= 3) continue;
            for (size_t k = 0; k < list.size(); ++k) {
                const SEnvEdgeSegment& s = list[k];
                if (k == 0 || k + 1 == list.size()) m_grid.DrawWorldLine(s.x0, s.y0, s.x1, s.y1, false);
                if (k == 0) continue;
                const SEnvEdgeSegment& p = list[k - 1];
                m_grid.DrawWorldLine(p.x0, p.y0, s.x0, s.y0, false);
                m_grid.DrawWorldLine(p.x1, p.y1, s.x1, s.y1, false);
                if (s.flags & SEnvEdgeSegment::kDrawInEnvelope)
                    m_grid.DrawWorldLine(s.x0, s.y0, s.x1, s.y1, false);
            }
            if (!MemoryOkWith(m_grid.GetMemoryBytes())) return false;
        }
        return true;
    }

    CEnvEnvelopeGrid& m_grid;
    const std::vector<SEnvStageEntry>& m_entries;
    const std::vector<SEnvEdgeList>& m_edgeLists;
};

bool Contains(const std::vector<SEnvCell>& cells, SEnvCell cell) {
    return std::find(cells.begin(), cells.end(), cell) != cells.end();
}

}  // namespace

int CEnvEnvelopeCalc::Calculate(double envelopeCellSize, double lakeCellSize) {
    try {
        InitMemoryGuard();
        LakeList lakes;
        if (!m_lakeEntries.empty() || !m_edgeLists.empty()) RunLakeStage(lakeCellSize, lakes);
        RunEnvelopeStage(envelopeCellSize, lakes);
        EnvMemoryGuard().gridBytes = 0;
        return int(m_outlines.size());
    } catch (...) {
        // The memory exception, an allocation failure or anything else: the calculation fails as a whole.
        EnvMemoryGuard().gridBytes = 0;
        return -1;
    }
}

void CEnvEnvelopeCalc::RunLakeStage(double cellSize, LakeList& lakes) {
    CKr2DPoint min, max;
    ComputeSweptExtents(m_lakeEntries, m_edgeLists, min, max);
    CEnvLakeGrid grid(&m_lakeEntries, &m_edgeLists, min, max, cellSize);
    if (!grid.HasFrame()) return;
    SEnvOutlineGrid outline;
    outline.SetSize(grid.GetWidth(), grid.GetHeight());

    for (const SEnvStageEntry& entry : m_lakeEntries) {
        const size_t count = PoseCount(entry);
        for (size_t k = 0; k < count; ++k) {
            grid.SetPose((*entry.poses)[k]);
            if (entry.body) grid.DrawBodyEntities(*entry.body, true);
            grid.DrawTracePaths(entry, k, true);
            if (MemoryOkWith(grid.GetMemoryBytes() + outline.GetMemoryBytes())) continue;
            if (!SwitchToLowMemory()) throw CEnvException(kLakeStageSource, kLakeStageLine);
        }
    }

    for (const SEnvEdgeList& list : m_edgeLists) {
        if (list.size() <= 3) continue;
        for (size_t k = 0; k < list.size(); ++k) {
            const SEnvEdgeSegment& s = list[k];
            grid.DrawWorldLine(s.x0, s.y0, s.x1, s.y1, true);
            if (k == 0) continue;
            const SEnvEdgeSegment& p = list[k - 1];
            const bool wideFirst = grid.DrawWorldLine(p.x0, p.y0, s.x0, s.y0, true);
            const bool wideSecond = grid.DrawWorldLine(p.x1, p.y1, s.x1, s.y1, true);
            // Sides longer than a cell could leave the band open between two cross-sections.
            if (wideFirst || wideSecond) {
                grid.DrawWorldLine((p.x0 + s.x0) / 2, (p.y0 + s.y0) / 2, (p.x1 + s.x1) / 2, (p.y1 + s.y1) / 2,
                                   true);
            }
        }
    }

    std::vector<SEnvCell> cells;
    const int row = FindSeedRow(grid);
    if (row >= 0) {
        const SEnvCell start = grid.FindFirstSetInRow({0, row});
        if (start.i >= 0) TraceOutline(start, cells, grid);
    }
    DrawCellsWithBounds(outline, cells);

    // A cell that is empty, above a covered cell that is not on a boundary found so far, lies in a hole.
    for (int64_t i = outline.minI; i < outline.maxI; ++i) {
        for (int64_t j = outline.minJ; j < outline.maxJ; ++j) {
            if (grid.IsCellSetAt(i, j) || !grid.IsCellSetAt(i, j - 1) || outline.IsCellSetAt(i, j - 1))
                continue;
            std::vector<SEnvCell> hole;
            const SEnvCell start = grid.FindFirstSetInRow({int32_t(i), int32_t(j)});
            if (start.i >= 0) TraceOutline(start, hole, grid);
            for (const SEnvCell& c : hole) outline.SetCellAt(c.i, c.j);
            auto lake = std::make_unique<SEnvLakeRecord>();
            lake->seed = CKr2DPoint(grid.CellX(int32_t(i)), grid.CellY(int32_t(j)));
            lakes.push_back(std::move(lake));
        }
    }
}

void CEnvEnvelopeCalc::RunEnvelopeStage(double cellSize, LakeList& lakes) {
    CKr2DPoint min, max;
    ComputeSweptExtents(m_envelopeEntries, m_edgeLists, min, max);
    std::vector<SEnvLakeRecord*> lakePointers;
    for (const auto& lake : lakes) lakePointers.push_back(lake.get());
    CEnvEnvelopeGrid grid(&m_envelopeEntries, &m_edgeLists, min, max, lakePointers, cellSize);
    if (!grid.HasFrame()) return;

    std::vector<SEnvCell> outer;
    bool finished = false;
    for (int round = 0; !finished; ++round) {
        if (round == kMaxEnvelopeRounds) throw CEnvException(kEnvelopeStageSource, kEnvelopeStageLine);
        grid.Clear();
        DrawCellsBack(outer, grid);
        outer.clear();
        finished = CEnvelopePass(grid, m_envelopeEntries, m_edgeLists).Run();

        const int row = FindSeedRow(grid);
        if (row < 0) return;
        const SEnvCell start = grid.FindFirstSetInRow({0, row});
        if (start.i >= 0) TraceOutline(start, outer, grid);

        for (SEnvLakeRecord* lake : lakePointers) {
            DrawCellsBack(lake->cells, grid);
            lake->cells.clear();
            const SEnvCell start2 =
                lake->seedI < 0 ? SEnvCell{} : grid.FindFirstSetInRow({lake->seedI, lake->seedJ});
            if (start2 == SEnvCell{}) continue;
            // A candidate whose boundary is the outer outline was a cell the lake stage's outer trace passed
            // diagonally, not a hole.
            if (!lake->confirmed && !Contains(outer, start2)) lake->confirmed = 1;
            if (!lake->confirmed) continue;
            if (finished) {
                TraceOutlineBounded(start2, grid, lake->cells, lake->box);
            } else {
                TraceOutline(start2, lake->cells, grid);
            }
        }
    }

    std::vector<CKr2DLocation> outerOutline = CellsToLocations(grid, outer);
    if (outerOutline.empty()) return;
    m_outlines.push_back(std::move(outerOutline));
    // Several candidates may have traced the same hole; it is kept once. Candidates never confirmed (or
    // filled by later drawing) have no boundary and give no outline.
    while (!lakes.empty()) {
        std::unique_ptr<SEnvLakeRecord> lake = std::move(lakes.back());
        lakes.pop_back();
        const bool repeated = std::any_of(lakes.begin(), lakes.end(),
                                          [&lake](const auto& other) { return other->box == lake->box; });
        if (repeated) continue;
        std::vector<CKr2DLocation> hole = CellsToLocations(grid, lake->cells);
        if (!hole.empty()) m_outlines.push_back(std::move(hole));
    }
}

EnvOutlineCopy CopyEnvelopeOutlines(const CEnvEnvelopeCalc& calc) {
    EnvOutlineCopy copy;
    copy.reserve(calc.m_outlines.size());
    for (const std::vector<CKr2DLocation>& outline : calc.m_outlines) {
        std::vector<std::array<double, 3>>& points = copy.emplace_back();
        points.reserve(outline.size());
        for (const CKr2DLocation& l : outline) points.push_back({l.x, l.y, l.heading});
    }
    return copy;
}
