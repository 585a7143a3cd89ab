#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "drawing/contours/contour_offset.h"
#include "tests/drawing/drawing_fixtures.h"

namespace {

CBlockDescriptor Chain(const std::vector<std::vector<double>>& pieces) {
    CBlockDescriptor block;
    for (const std::vector<double>& p : pieces) {
        if (p.size() == 3) block.AddCircle({p[0], p[1]}, p[2]);
        else if (p.size() == 4) block.AddLineXY(p[0], p[1], p[2], p[3]);
        else block.AddArc({p[0], p[1]}, {p[2], p[3]}, {p[4], p[5]});
    }
    return block;
}

TEST(ContourOffset, HandComputedChains) {
    const struct {
        const char* what;
        std::vector<std::vector<double>> chain;
        bool withoutCaps;
        std::vector<std::string> expected;
    } cases[] = {
        {"one line with caps: the start cap, then the line",
         {{10, 0, -10, 0}},
         false,
         {"Arc: Start[12.000:0.000] End[10.000:2.000] Pnt[11.414:1.414]",
          "Line: From[10.000:2.000] To[-10.000:2.000]"}},
        {"a left turn joins round the corner; the capped last line ends on its end's horizontal",
         {{10, 0, -10, 0}, {-10, 0, -10, -5}},
         false,
         {"Arc: Start[12.000:0.000] End[10.000:2.000] Pnt[11.414:1.414]",
          "Line: From[10.000:2.000] To[-10.000:2.000]",
          "Arc: Start[-10.000:2.000] End[-12.000:0.000] Pnt[-11.414:1.414]",
          "Line: From[-12.000:0.000] To[-12.000:-5.000]"}},
        {"a right turn adds no join: the offsets cross",
         {{0, 0, 10, 0}, {10, 0, 10, -5}},
         true,
         {"Line: From[0.000:-2.000] To[10.000:-2.000]", "Line: From[8.000:0.000] To[8.000:-5.000]"}},
        {"a last line heading along +x keeps its own offset end (it never meets its end's horizontal)",
         {{0, 5, -5, 0}, {-5, 0, 5, 0}},
         false,
         {"Arc: Start[2.000:5.000] End[-1.414:6.414] Pnt[0.765:6.848]",
          "Line: From[-1.414:6.414] To[-6.414:1.414]",
          "Arc: Start[-6.414:1.414] End[-5.000:-2.000] Pnt[-6.848:-0.765]",
          "Line: From[-5.000:-2.000] To[5.000:-2.000]"}},
        {"an arc run counter-clockwise grows concentrically",
         {{0, -5, 0, 0}, {0, 0, -1.4644661, 3.5355339, -5, 5}},
         true,
         // cos(pi/2) is not quite 0: the offset line ends a hair below the axis.
         {"Line: From[2.000:-5.000] To[2.000:-0.000]",
          "Arc: Start[2.000:0.000] End[-5.000:7.000] Pnt[-0.050:4.950]"}},
        {"a leading arc grows concentrically, joined from the centre line by the cap",
         {{4.3301270, 2.5, 2.5, 4.3301270, 0, 5}},
         false,
         {"Arc: Start[6.330:2.500] End[6.062:3.500] Pnt[6.262:3.018]",
          "Arc: Start[6.062:3.500] End[0.000:7.000] Pnt[3.500:6.062]"}},
        {"without caps a leading arc has no join",
         {{4.3301270, 2.5, 2.5, 4.3301270, 0, 5}},
         true,
         {"Arc: Start[6.062:3.500] End[0.000:7.000] Pnt[3.500:6.062]"}},
        {"a line going straight on needs no join",
         {{10, 0, 5, 0}, {5, 0, -10, 0}},
         true,
         {"Line: From[10.000:2.000] To[5.000:2.000]", "Line: From[5.000:2.000] To[-10.000:2.000]"}},
        {"a line shorter than a millimetre and a leading circle add nothing",
         {{0, 0, 3}, {10, 0, -10, 0}, {-10, 0, -10, 0.0001}, {-10, 0, -10, -5}},
         false,
         {"Arc: Start[12.000:0.000] End[10.000:2.000] Pnt[11.414:1.414]",
          "Line: From[10.000:2.000] To[-10.000:2.000]",
          "Arc: Start[-10.000:2.000] End[-12.000:0.000] Pnt[-11.414:1.414]",
          "Line: From[-12.000:0.000] To[-12.000:-5.000]"}},
        {"nothing but circles: nothing", {{0, 0, 3}}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CBlockDescriptor source = Chain(c.chain);
        source.AddCircle({0, 0}, 1);  // passed over
        CBlockDescriptor out;
        out.AddLineXY(1, 1, 2, 2);
        out.m_drawingFlags = 0x1234;
        ASSERT_TRUE(OffsetChain(source, c.withoutCaps, out, 2.0));
        EXPECT_EQ(out.m_drawingFlags, 0);
        EXPECT_EQ(Dump(out), c.expected);
    }
}

TEST(ContourOffset, JoinsTooSlightForAnArcAreTheirChords) {
    // A counter-clockwise regular polygon of radius 10 turning 0.0024 at each corner: grown by 0.5 to its
    // right the joins span about 0.0012, less than 0.001 in x and y where they run diagonally.
    const int n = 2618;
    CBlockDescriptor source;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n, b = 2.0 * M_PI * (i + 1) / n;
        source.AddLineXY(10 * std::cos(a), 10 * std::sin(a), 10 * std::cos(b), 10 * std::sin(b));
    }
    CBlockDescriptor out;
    ASSERT_TRUE(OffsetChain(source, true, out, 0.5));
    for (const CCadEntity& e : out.m_entities) {
        CBlockDescriptor lines;
        lines.AddEntity(e);
        CBlockDescriptor sampled;
        lines.CopyAsLinesTo(sampled, 0.001);
        for (const CCadEntity& piece : sampled.m_entities) {
            const CKr2DPoint p = piece.GetEndPoint();
            EXPECT_NEAR(std::hypot(p.x, p.y), 10.5, 1e-4);
        }
    }
}

}  // namespace
