#include "geometry/envelope/env_envelope_calc.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "geometry/envelope/env_memory_guard.h"
#include "tests/support/envelope_shapes.h"

namespace {

constexpr uint64_t kPlenty = 1000000000;

// Answers plenty of free memory, except at the scripted checks (counted from 0 over every MemoryOk of a
// calculation, across both stages), where it answers none.
class CScriptedMemory : public IEnvMemoryStatus {
public:
    explicit CScriptedMemory(std::set<int> shortAt = {}, int shortFrom = INT_MAX)
        : m_shortAt(std::move(shortAt)), m_shortFrom(shortFrom) {}
    void Start() override {
        m_initialised = false;
        checks = 0;
    }
    uint64_t FreePhysical(uint64_t) override { return Answer(); }
    uint64_t FreeAddressSpace(uint64_t) override { return Answer(); }

    int checks = 0;

private:
    uint64_t Answer() {
        if (!m_initialised) {  // the question of InitMemoryGuard
            m_initialised = true;
            return kPlenty;
        }
        const int k = checks++;
        return m_shortAt.count(k) || k >= m_shortFrom ? 0 : kPlenty;
    }
    std::set<int> m_shortAt;
    int m_shortFrom;
    bool m_initialised = false;
};

// Fixed figures less the grids' storage, as the system's source answers them; the first answer after Start
// (the one that sets the budget) may differ, as when other programs take memory meanwhile.
class CByteMemory : public IEnvMemoryStatus {
public:
    CByteMemory(uint64_t atStart, uint64_t physical, uint64_t addressSpace)
        : m_atStart(atStart), m_physical(physical), m_addressSpace(addressSpace) {}
    void Start() override { m_started = false; }
    uint64_t FreePhysical(uint64_t gridBytes) override {
        if (!m_started) {
            m_started = true;
            return m_atStart;
        }
        return Less(m_physical, gridBytes);
    }
    uint64_t FreeAddressSpace(uint64_t gridBytes) override { return Less(m_addressSpace, gridBytes); }
    int shortfalls = 0;

private:
    uint64_t Less(uint64_t a, uint64_t b) {
        const uint64_t free = a > b ? a - b : 0;
        if (free <= EnvMemoryGuard().budget) ++shortfalls;
        return free;
    }
    uint64_t m_atStart, m_physical, m_addressSpace;
    bool m_started = false;
};

struct SMemoryScope {
    explicit SMemoryScope(IEnvMemoryStatus* status) { SetEnvMemoryStatus(status); }
    ~SMemoryScope() { SetEnvMemoryStatus(nullptr); }
};

// A rectangle body with trace points at its corners, turned about the origin through `sweep`; as envelope
// entry and, when asked, as lake entry.
struct SSpin {
    SSpin(double x0, double y0, double x1, double y1, double sweep, int count, bool lake)
        : body(MakeRectangleBody(x0, y0, x1, y1)), corners(RectangleCorners(x0, y0, x1, y1)),
          poses(SpinPoses(sweep, count)) {
        calc.m_envelopeEntries.push_back({&poses, &body, &corners});
        if (lake) calc.m_lakeEntries.push_back({&poses, &body, &corners});
    }
    CBlockDescriptor body;
    std::vector<std::pair<double, double>> corners;
    std::vector<SEnvPose> poses;
    CEnvEnvelopeCalc calc;
};

bool SamePlace(const CKr2DLocation& a, const CKr2DLocation& b) { return a.x == b.x && a.y == b.y; }

double Radius(const CKr2DLocation& l) { return std::hypot(l.x, l.y); }

void ExpectRadii(const std::vector<CKr2DLocation>& outline, double radius, double cell) {
    ASSERT_GT(outline.size(), 3u);
    for (const CKr2DLocation& l : outline) EXPECT_NEAR(Radius(l), radius, cell) << l.x << ", " << l.y;
}

bool Inside(const std::vector<CKr2DLocation>& ring, double x, double y) {
    bool inside = false;
    for (size_t a = 0, b = ring.size() - 1; a < ring.size(); b = a++) {
        if ((ring[a].y > y) != (ring[b].y > y) &&
            x < (ring[b].x - ring[a].x) * (y - ring[a].y) / (ring[b].y - ring[a].y) + ring[a].x) {
            inside = !inside;
        }
    }
    return inside;
}

double DistanceToRing(const std::vector<CKr2DLocation>& ring, double x, double y) {
    double best = INFINITY;
    for (size_t a = 0, b = ring.size() - 1; a < ring.size(); b = a++) {
        const double dx = ring[a].x - ring[b].x, dy = ring[a].y - ring[b].y;
        const double len2 = dx * dx + dy * dy;
        const double t =
            len2 > 0 ? std::clamp(((x - ring[b].x) * dx + (y - ring[b].y) * dy) / len2, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(ring[b].x + t * dx - x, ring[b].y + t * dy - y));
    }
    return best;
}

class EnvEnvelopeCalc : public ::testing::Test {
protected:
    CScriptedMemory m_memory;
    SMemoryScope m_scope{&m_memory};
};

}  // namespace

TEST(EnvMemoryGuard, InitialModeAndBudget) {
    struct {
        uint64_t free;
        bool low;
        uint64_t budget;
    } const cases[] = {
        {6000000, false, 3000000}, {5000000, false, 2500000},         {4000000, true, 5000000},
        {0, true, 5000000},        {20000000000, false, 10000000000},  // budgets beyond 32 bits on large
                                                                       // machines
    };
    for (const auto& c : cases) {
        CByteMemory memory(c.free, c.free, kPlenty);
        SMemoryScope scope(&memory);
        InitMemoryGuard();
        EXPECT_EQ(EnvMemoryGuard().lowMemory, c.low) << c.free;
        EXPECT_EQ(EnvMemoryGuard().budget, c.budget) << c.free;
    }
}

TEST(EnvMemoryGuard, BudgetMustStayStrictlyBelowFreeMemoryOfTheMode) {
    CByteMemory memory(6000000, 6000000, 12000000);
    SMemoryScope scope(&memory);
    InitMemoryGuard();
    EnvMemoryGuard().gridBytes = 2999999;
    EXPECT_TRUE(MemoryOk());
    EnvMemoryGuard().gridBytes = 3000000;  // free 3,000,000 equals the budget
    EXPECT_FALSE(MemoryOk());

    ASSERT_TRUE(SwitchToLowMemory());
    EXPECT_EQ(EnvMemoryGuard().budget, 10000000u);
    EXPECT_FALSE(SwitchToLowMemory());
    EnvMemoryGuard().gridBytes = 1999999;  // now measured against the address space
    EXPECT_TRUE(MemoryOk());
    EnvMemoryGuard().gridBytes = 2000000;
    EXPECT_FALSE(MemoryOk());

    InitMemoryGuard();  // every calculation starts afresh
    EXPECT_FALSE(EnvMemoryGuard().lowMemory);
    EXPECT_EQ(EnvMemoryGuard().gridBytes, 0u);
}

TEST(EnvMemoryGuard, SystemSourceCountsGridBytesAgainstTheStartFigure) {
    CEnvSystemMemoryStatus status;
    status.Start();
    const uint64_t free = status.FreePhysical(0);
    ASSERT_GT(free, 1000000u);
    EXPECT_EQ(status.FreePhysical(1000000), free - 1000000);
    EXPECT_EQ(status.FreePhysical(UINT64_MAX), 0u);
    EXPECT_GT(status.FreeAddressSpace(0), 0u);
}

TEST(EnvException, MessageOnlyIntoALargeEnoughBuffer) {
    const CEnvException e(CEnvEnvelopeCalc::kLakeStageSource, CEnvEnvelopeCalc::kLakeStageLine);
    const std::string text = "Memory exception in 'AEnvLakeGrid' line:392";
    EXPECT_EQ(e.what(), text);
    for (unsigned max : {unsigned(text.size()), unsigned(text.size() + 1), 0u}) {
        char buffer[64];
        std::memset(buffer, 'x', sizeof buffer);
        unsigned help = 7;
        const bool copied = e.GetErrorMessage(buffer, max, &help);
        EXPECT_EQ(copied, max > text.size()) << max;
        EXPECT_EQ(copied ? std::string(buffer) : std::string(buffer, 1), copied ? text : "x") << max;
        EXPECT_EQ(help, 7u);
    }
}

TEST_F(EnvEnvelopeCalc, NothingToDrawKeepsTheOutlinesHeld) {
    CEnvEnvelopeCalc calc;
    EXPECT_EQ(calc.Calculate(0.1, 0.5), 0);
    calc.m_outlines.push_back({CKr2DLocation(0, 0, 0)});
    EXPECT_EQ(calc.Calculate(0.1, 0.5), 1);
}

TEST_F(EnvEnvelopeCalc, SingleBodyAtSinglePoseGivesItsOutline) {
    SSpin spin(-1.0, -0.5, 2.0, 0.5, 0.0, 1, false);
    spin.poses = {{10.0, 20.0, 0.0}};
    ASSERT_EQ(spin.calc.Calculate(0.1, 0.5), 1);
    CKr2DPoint min(DBL_MAX, DBL_MAX), max(-DBL_MAX, -DBL_MAX);
    for (const CKr2DLocation& l : spin.calc.m_outlines[0]) l.GetPoint().UpdateExtent(min, max);
    EXPECT_NEAR(min.x, 9.0, 1e-9);
    EXPECT_NEAR(max.x, 12.0, 1e-9);
    EXPECT_NEAR(min.y, 19.5, 1e-9);
    EXPECT_NEAR(max.y, 20.5, 1e-9);
}

TEST_F(EnvEnvelopeCalc, BodyTurnedAboutAPointGivesAnnulus) {
    const double cell = 0.05;
    SSpin spin(2.0, -0.5, 4.0, 0.5, 2 * M_PI, 361, true);
    ASSERT_EQ(spin.calc.Calculate(cell, 0.25), 2);
    ExpectRadii(spin.calc.m_outlines[0], std::hypot(4.0, 0.5), cell);
    ExpectRadii(spin.calc.m_outlines[1], 2.0, cell);

    const EnvOutlineCopy copy = CopyEnvelopeOutlines(spin.calc);
    ASSERT_EQ(copy.size(), 2u);
    ASSERT_EQ(copy[1].size(), spin.calc.m_outlines[1].size());
    EXPECT_EQ(copy[1][5][0], spin.calc.m_outlines[1][5].x);
    EXPECT_EQ(copy[1][5][2], spin.calc.m_outlines[1][5].heading);
}

TEST_F(EnvEnvelopeCalc, HolesFoundOnlyWhereTheSweepCloses) {
    struct {
        const char* name;
        double sweep;
        bool lake;
        int outlines;
    } const cases[] = {
        {"U-turn", M_PI, true, 1},
        {"three quarters", 1.5 * M_PI, true, 1},
        {"full circle", 2 * M_PI, true, 2},
        {"full circle without lake entries", 2 * M_PI, false, 1},
    };
    for (const auto& c : cases) {
        CBlockDescriptor body = MakeRectangleBody(-1.0, -1.0, 1.0, 1.0);
        const auto corners = RectangleCorners(-1.0, -1.0, 1.0, 1.0);
        const std::vector<SEnvPose> poses = TurnPoses(6.0, -M_PI / 2, c.sweep, 120);
        CEnvEnvelopeCalc calc;
        calc.m_envelopeEntries.push_back({&poses, &body, &corners});
        if (c.lake) calc.m_lakeEntries.push_back({&poses, &body, &corners});
        EXPECT_EQ(calc.Calculate(0.05, 0.25), c.outlines) << c.name;
    }
}

TEST_F(EnvEnvelopeCalc, TwoBodiesClosingTheRingTogetherEncloseOneHole) {
    CBlockDescriptor body = MakeRectangleBody(-1.0, -1.0, 1.0, 1.0);
    const auto corners = RectangleCorners(-1.0, -1.0, 1.0, 1.0);
    const std::vector<SEnvPose> first = TurnPoses(6.0, 0.0, M_PI + 0.1, 60);
    const std::vector<SEnvPose> second = TurnPoses(6.0, M_PI, M_PI + 0.1, 60);
    CEnvEnvelopeCalc calc;
    for (const auto* poses : {&first, &second}) {
        calc.m_envelopeEntries.push_back({poses, &body, &corners});
        calc.m_lakeEntries.push_back({poses, &body, &corners});
    }
    ASSERT_EQ(calc.Calculate(0.05, 0.25), 2);
    ExpectRadii(calc.m_outlines[1], 5.0, 0.05);
}

TEST_F(EnvEnvelopeCalc, EveryPlacedCornerLiesInsideTheOutline) {
    const double cell = 0.05;
    CBlockDescriptor body = MakeRectangleBody(-1.5, -1.0, 4.0, 1.0);
    const auto corners = RectangleCorners(-1.5, -1.0, 4.0, 1.0);
    std::vector<SEnvPose> poses = TurnPoses(5.0, -M_PI / 2, M_PI, 90);
    for (int k = 1; k <= 10; ++k) poses.push_back({-0.5 * k, 5.0, M_PI});  // out of the U-turn
    CEnvEnvelopeCalc calc;
    calc.m_envelopeEntries.push_back({&poses, &body, &corners});
    ASSERT_EQ(calc.Calculate(cell, 0.25), 1);
    const std::vector<CKr2DLocation>& outline = calc.m_outlines[0];
    for (const SEnvPose& p : poses) {
        for (const auto& [x, y] : corners) {
            const double wx = x * std::cos(p.heading) - y * std::sin(p.heading) + p.x;
            const double wy = x * std::sin(p.heading) + y * std::cos(p.heading) + p.y;
            EXPECT_TRUE(Inside(outline, wx, wy) || DistanceToRing(outline, wx, wy) <= cell)
                << wx << ", " << wy;
        }
    }
}

namespace {

void AddRectangle(CBlockDescriptor& body, double x0, double y0, double x1, double y1) {
    for (const CCadEntity& line : MakeRectangleBody(x0, y0, x1, y1).m_entities) body.AddEntity(line);
}

}  // namespace

// Bodies placed off whole cells whose first entity gives no row, or a row that rounding could miss: the
// envelope is still found and spans the body.
TEST_F(EnvEnvelopeCalc, SeedRowIsARowTheBodyDraws) {
    const double cell = 0.1;
    struct {
        const char* name;
        void (*build)(CBlockDescriptor&);
        double width, height;  // of the outline
    } const cases[] = {
        // The arc's points all round to row 11 (y 1.064 to 1.07); row 10 holds nothing.
        {"short elliptic arc at the top, b = 1.07",
         [](CBlockDescriptor& b) {
             b.AddEllipticArc(CKr2DPoint(0, 0), 2.0, 1.07, 0.0, M_PI / 2, M_PI / 2 + 0.2);
         },
         0.2, 0.0},
        {"short elliptic arc at the top, b = 1.03",
         [](CBlockDescriptor& b) {
             b.AddEllipticArc(CKr2DPoint(0, 0), 2.0, 1.03, 0.0, M_PI / 2, M_PI / 2 + 0.2);
         },
         0.2, 0.0},
        {"whole ellipse",
         [](CBlockDescriptor& b) { b.AddEllipticArc(CKr2DPoint(0, 0), 2.0, 1.0, 0.0, 0.0, 2 * M_PI); }, 4.0,
         2.0},
        {"three-point arc with its points in a row first",
         [](CBlockDescriptor& b) {
             b.AddArc(CKr2DPoint(-1, 0), CKr2DPoint(0, 0), CKr2DPoint(1, 0));
             AddRectangle(b, -1.5, -0.75, 1.5, 0.75);
         },
         3.0, 1.5},
        {"text first",
         [](CBlockDescriptor& b) {
             b.AddText(CKr2DPoint(0, 0), "A", 0.2, 0.0);
             AddRectangle(b, -1.5, -0.75, 1.5, 0.75);
         },
         3.0, 1.5},
    };
    for (const auto& c : cases) {
        CBlockDescriptor body;
        c.build(body);
        const std::vector<SEnvPose> poses = {{10.03, 20.07, 0.0}};
        CEnvEnvelopeCalc calc;
        calc.m_envelopeEntries.push_back({&poses, &body, nullptr});
        const int outlines = calc.Calculate(cell, 0.5);
        EXPECT_EQ(outlines, 1) << c.name;
        if (outlines != 1) continue;
        CKr2DPoint min(DBL_MAX, DBL_MAX), max(-DBL_MAX, -DBL_MAX);
        for (const CKr2DLocation& l : calc.m_outlines[0]) l.GetPoint().UpdateExtent(min, max);
        EXPECT_NEAR(max.x - min.x, c.width, 1.5 * cell) << c.name;
        EXPECT_NEAR(max.y - min.y, c.height, 1.5 * cell) << c.name;
    }
}

// A body drawn only as circles (a disc and a smaller one off its centre), moved 0.5 m along x per pose: its
// envelope is the swept disc.
TEST_F(EnvEnvelopeCalc, BodyOfCirclesOnlyGivesItsEnvelope) {
    const double cell = 0.1;
    CBlockDescriptor body;
    body.AddCircle(CKr2DPoint(0.0, 0.0), 1.0);
    body.AddCircle(CKr2DPoint(0.3, 0.2), 0.4);
    for (int count : {1, 2, 20}) {
        SCOPED_TRACE(count);
        std::vector<SEnvPose> poses;
        for (int k = 0; k < count; ++k) poses.push_back({10.03 + 0.5 * k, 20.07, 0.0});
        CEnvEnvelopeCalc calc;
        calc.m_envelopeEntries.push_back({&poses, &body, nullptr});
        ASSERT_EQ(calc.Calculate(cell, 0.5), 1);
        CKr2DPoint min(DBL_MAX, DBL_MAX), max(-DBL_MAX, -DBL_MAX);
        for (const CKr2DLocation& l : calc.m_outlines[0]) l.GetPoint().UpdateExtent(min, max);
        EXPECT_NEAR(min.x, 10.03 - 1.0, 1.5 * cell);
        EXPECT_NEAR(max.x, 10.03 + 0.5 * (count - 1) + 1.0, 1.5 * cell);
        EXPECT_NEAR(min.y, 20.07 - 1.0, 1.5 * cell);
        EXPECT_NEAR(max.y, 20.07 + 1.0, 1.5 * cell);
    }
}

TEST_F(EnvEnvelopeCalc, EdgeBandsNeedMoreThanThreeSegments) {
    for (size_t count : {3u, 4u}) {
        CEnvEnvelopeCalc calc;
        SEnvEdgeList band;
        for (size_t k = 0; k < count; ++k) band.push_back({double(k), 0.0, double(k), 1.0, 0});
        calc.m_edgeLists.push_back(band);
        EXPECT_EQ(calc.Calculate(0.1, 0.5), count > 3 ? 1 : 0) << count;
    }
}

// Pose checks of a spin of 20 poses (envelope entry only): which checks run short, and what follows.
TEST(EnvEnvelopeCalcMemory, ScriptedShortfallsResumeSwitchAndThrow) {
    SSpin reference(2.0, -0.5, 4.0, 0.5, M_PI, 20, false);
    {
        CScriptedMemory plenty;
        SMemoryScope scope(&plenty);
        ASSERT_EQ(reference.calc.Calculate(0.05, 0.25), 1);
    }
    struct {
        const char* name;
        std::set<int> shortAt;
        int shortFrom;
        int result;
        bool low;
        int checks;
    } const cases[] = {
        {"none", {}, INT_MAX, 1, false, 20},
        {"resumed at pose 5", {5}, INT_MAX, 1, false, 6 + 15},
        {"twice at pose 5: low-memory mode", {5, 6}, INT_MAX, 1, true, 6 + 1 + 15},
        {"again in low-memory mode", {5, 6, 7}, INT_MAX, -1, true, 8},
        {"at the very last pose", {19}, INT_MAX, 1, false, 20},
        {"from the first pose on", {}, 0, -1, true, 2},
    };
    for (const auto& c : cases) {
        CScriptedMemory memory(c.shortAt, c.shortFrom);
        SMemoryScope scope(&memory);
        SSpin spin(2.0, -0.5, 4.0, 0.5, M_PI, 20, false);
        spin.calc.m_outlines.push_back({});  // held before: stays on failure
        EXPECT_EQ(spin.calc.Calculate(0.05, 0.25), c.result < 0 ? -1 : c.result + 1) << c.name;
        EXPECT_EQ(EnvMemoryGuard().lowMemory, c.low) << c.name;
        EXPECT_EQ(memory.checks, c.checks) << c.name;
        if (c.result < 0) {
            EXPECT_EQ(spin.calc.m_outlines.size(), 1u) << c.name;
        } else {
            ASSERT_EQ(spin.calc.m_outlines.size(), 2u) << c.name;
            const auto& got = spin.calc.m_outlines[1];
            const auto& want = reference.calc.m_outlines[0];
            ASSERT_EQ(got.size(), want.size()) << c.name;
            for (size_t k = 0; k < got.size(); ++k) EXPECT_TRUE(SamePlace(got[k], want[k])) << c.name;
        }
    }
}

TEST(EnvEnvelopeCalcMemory, LakeStageSwitchesOnceThenThrows) {
    struct {
        std::set<int> shortAt;
        int result;
    } const cases[] = {{{3}, 2}, {{3, 8}, -1}};
    for (const auto& c : cases) {
        CScriptedMemory memory(c.shortAt);
        SMemoryScope scope(&memory);
        SSpin spin(2.0, -0.5, 4.0, 0.5, 2 * M_PI, 73, true);
        EXPECT_EQ(spin.calc.Calculate(0.05, 0.25), c.result);
        EXPECT_TRUE(EnvMemoryGuard().lowMemory);
    }
}

TEST(EnvEnvelopeCalcMemory, ShortfallInTheBandsIsBounded) {
    struct {
        std::set<int> shortAt;
        int shortFrom;
        int result;
    } const cases[] = {{{0}, INT_MAX, 1}, {{}, 0, -1}};
    for (const auto& c : cases) {
        CScriptedMemory memory(c.shortAt, c.shortFrom);
        SMemoryScope scope(&memory);
        CEnvEnvelopeCalc calc;
        SEnvEdgeList band;
        for (int k = 0; k < 5; ++k) band.push_back({double(k), 0.0, double(k), 1.0, 0});
        calc.m_edgeLists.push_back(band);
        EXPECT_EQ(calc.Calculate(0.1, 0.5), c.result);
        EXPECT_TRUE(EnvMemoryGuard().lowMemory);
        EXPECT_EQ(memory.checks, 2);
    }
}

// The grid's own storage, not a scripted answer, runs past the budget: the stage gives up its drawn cells,
// resumes, and traces the same outline as without a limit.
TEST(EnvEnvelopeCalcMemory, GridStorageBeyondTheBudgetResumesToTheSameOutline) {
    const double cell = 0.005;
    SSpin reference(2.0, -0.5, 4.0, 0.5, 2 * M_PI, 73, false);
    {
        CScriptedMemory plenty;
        SMemoryScope scope(&plenty);
        ASSERT_EQ(reference.calc.Calculate(cell, 0.25), 1);
    }
    // A budget of 3,000,000 bytes, and room beyond it for the block table and one pool of blocks, not two.
    CByteMemory memory(6000000, 3000000 + 200000, kPlenty);
    SMemoryScope scope(&memory);
    SSpin spin(2.0, -0.5, 4.0, 0.5, 2 * M_PI, 73, false);
    ASSERT_EQ(spin.calc.Calculate(cell, 0.25), 1);
    EXPECT_GT(memory.shortfalls, 0);
    EXPECT_FALSE(EnvMemoryGuard().lowMemory);
    const auto& got = spin.calc.m_outlines[0];
    const auto& want = reference.calc.m_outlines[0];
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < got.size(); ++k) EXPECT_TRUE(SamePlace(got[k], want[k])) << k;
}
