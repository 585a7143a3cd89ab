#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include "geometry/entities/block_descriptor.h"
#include "platform/printengine/print_document.h"
#include "report/vpe_painter.h"
#include "tests/support/counting_font_metrics.h"

namespace {

struct PainterFixture : ::testing::Test {
    CPrintDocument doc{std::make_shared<CFixedFontMetrics>()};
    CVpePainter painter{doc};
    void SetUp() override {
        doc.SetFont("Arial", 10);
        doc.StartPage();
    }
    const std::vector<SPageItem>& Items() const { return doc.Pages()[0].items; }
};

TEST_F(PainterFixture, FitsTheBlockByItsTighterAxisAndAlignsTheOther) {
    CBlockDescriptor block;
    block.AddLineXY(20, 5, 120, 105);  // 100 x 100 drawing units
    struct Case {
        int x1, y1, x2, y2;
        int originX, originY;
    };
    // Frame 2000 x 1000: scale 10, so 1000 wide in 2000; centred, left (x2 < 0) or right (x1 < 0).
    const Case cases[] = {
        {0, 0, 2000, 1000, 500 - 200, 1050},
        {0, 0, -2000, 1000, 0 - 200, 1050},
        {-0, 0, 2000, 1000, 500 - 200, 1050},
        {-100, 0, 2100, 1000, 1100 - 200, 1050},
        // Frame 1000 x 3000: scale 10 by width; centred, top (y2 < 0) or bottom (y1 < 0).
        {0, 0, 1000, 3000, -200, 1000 + 1050},
        {0, 0, 1000, -3000, -200, 1050},
        {0, -100, 1000, 3100, -200, 2100 + 1050},
    };
    for (const Case& c : cases) {
        painter.SetFrame(c.x1, c.y1, c.x2, c.y2);
        painter.SetBlock(block);
        EXPECT_DOUBLE_EQ(painter.GetScale(), 10.0);
        EXPECT_EQ(painter.GetOriginX(), c.originX) << c.x1 << " " << c.y1 << " " << c.x2 << " " << c.y2;
        EXPECT_EQ(painter.GetOriginY(), c.originY) << c.x1 << " " << c.y1 << " " << c.x2 << " " << c.y2;
    }
    painter.SetFrame(0, 0, 2000, 1000);
    painter.SetBlock(CBlockDescriptor(block));  // a block handed over is kept by the painter
    EXPECT_TRUE(painter.Paint());
    ASSERT_EQ(Items().size(), 1u);
    EXPECT_EQ(Items()[0].points, (std::vector<SPagePoint>{{500, 1000}, {1500, 0}}));
    // The drawn extents become the last object.
    EXPECT_EQ(doc.GetPosition(kPosLastLeft), 500);
    EXPECT_EQ(doc.GetPosition(kPosLastTop), 0);
    EXPECT_EQ(doc.GetPosition(kPosLastRight), 1500);
    EXPECT_EQ(doc.GetPosition(kPosLastBottom), 1000);
}

TEST_F(PainterFixture, WritesEachKindAreasFirst) {
    CBlockDescriptor block;
    block.AddLineXY(0, 0, 100, 0);
    block.AddArc({0, 0}, {50, 50}, {100, 0});  // clockwise: turned round
    block.AddCircle({50, 50}, 10);
    block.AddEllipticArc({50, 50}, 20, 10, 0, 0, 3.14159);
    block.AddText({50, 80}, "A", 5, 0);
    CBlockDescriptor other;
    other.AddLineXY(0, 0, 1, 1);
    block.AddBlockReference(other, CMatrix3D());
    CCadPolyLine& line = block.AddPolyline(0, "", 0);
    line.AddVertex(10, 0);
    line.AddVertex(10, 10);
    CCadPolyLine& area = block.AddArea(CCadStyle(0x00FF00));
    area.AddVertex(20, 0);
    area.AddVertex(20, 20);

    painter.SetFrame(0, 0, 1000, 1000);
    painter.SetBlock(block);
    EXPECT_FALSE(painter.Paint());  // the block reference
    std::vector<EPageItemKind> kinds;
    for (const SPageItem& item : Items()) kinds.push_back(item.kind);
    using K = EPageItemKind;
    EXPECT_EQ(kinds, (std::vector<K>{K::Polyline, K::Polyline, K::Line, K::Polyline, K::Polyline, K::Polyline,
                                     K::Text, K::Polyline}));
    // The area: its outline closed, then filled in its fill colour; the document's fill comes back.
    EXPECT_EQ(Items()[0].points.front(), Items()[0].points.back());
    EXPECT_FALSE(Items()[0].fill.opaque);
    EXPECT_EQ(Items()[1].fill, (SPageFill{true, 0x00FF00}));
    EXPECT_EQ(doc.GetFillMode(), 1);
    // The clockwise arc is turned round: written from its end, over the top, to its start.
    const std::vector<SPagePoint>& arc = Items()[3].points;
    const double scale = painter.GetScale();
    EXPECT_EQ(arc.back(), (SPagePoint{painter.GetOriginX(), painter.GetOriginY()}));
    EXPECT_EQ(arc.front(),
              (SPagePoint{painter.GetOriginX() + static_cast<int>(100 * scale), painter.GetOriginY()}));
    EXPECT_GT(arc.size(), 10u);
    for (const SPagePoint& p : arc) EXPECT_LE(p.y, painter.GetOriginY());
    // Circle points lie within the tolerance of the radius.
    const SPagePoint centre{painter.GetOriginX() + static_cast<int>(50 * scale),
                            painter.GetOriginY() - static_cast<int>(50 * scale)};
    for (const SPagePoint& p : Items()[4].points) {
        EXPECT_NEAR(std::hypot(p.x - centre.x, p.y - centre.y), 10 * scale, 2.0);
    }
}

TEST_F(PainterFixture, LineOfOnePagePointWritesNothing) {
    CBlockDescriptor block;
    block.AddLineXY(0, 0, 100, 100);
    block.AddLineXY(50, 50, 50.01, 50.01);
    painter.SetFrame(0, 0, 100, 100);
    painter.SetBlock(block);
    doc.SetPosition(kPosLastBottom, 7);
    EXPECT_TRUE(painter.Paint());
    EXPECT_EQ(Items().size(), 1u);
}

TEST_F(PainterFixture, TextLinesStackAndSizeByScale) {
    CBlockDescriptor block;
    block.AddLineXY(0, 0, 100, 100);
    block.AddText({50, 50}, "A\\nBB", 10, 0);
    block.GetEntity(-1).m_drawingFlags = 0x1000;  // centred on its anchor
    painter.SetFrame(0, 0, 1000, 1000);
    painter.SetBlock(block);
    EXPECT_TRUE(painter.Paint());
    ASSERT_EQ(Items().size(), 3u);
    const SPageItem& a = Items()[1];
    const SPageItem& b = Items()[2];
    // 10 units at scale 10 are 100 page units, 28 points: lines 112 high, "BB" 112 + 10 wide.
    EXPECT_EQ(a.font.points, 100 * 72 / 254);
    EXPECT_EQ(a.lines[0].text, "A");
    EXPECT_EQ(b.lines[0].text, "BB");
    EXPECT_EQ(a.rect.top, 500 - 112);
    EXPECT_EQ(b.rect.top, a.rect.bottom);
    EXPECT_EQ(a.rect.left, 500 - 122 / 2);
    EXPECT_EQ(a.rect.right, a.rect.left + 122);
    // The document's font is as before.
    EXPECT_EQ(doc.GetFontSize(), 10);
}

// A text sized in points keeps its page size whatever the scale; the block's extents give it none. Where it
// would stand past the frame, the drawing is fitted with the text's box inside; a text that fits, or one
// too wide for the frame at any scale, leaves the fit by the drawing alone.
TEST_F(PainterFixture, TextsInPointsStandInsideTheFrame) {
    struct Case {
        const char* name;
        CKr2DPoint anchor;
        double widthCode;
        uint32_t flags;
        std::string text;
        bool refitted;
        bool fits;
    };
    // A 100 x 100 drawing in a 1000 x 1000 frame inside the page's margins: scale 10, touching all four
    // sides.
    const Case cases[] = {
        {"inside", {50, 50}, kTextCentred, 0x1000, "ABCDE", false, true},
        {"starting at the right edge", {100, 50}, kTextStartsAtAnchor, 0x1000, "ABCDE", true, true},
        {"ending at the left edge", {0, 50}, kTextEndsAtAnchor, 0x1000, "ABCDE", true, true},
        {"centred on the right edge", {100, 50}, kTextCentred, 0x1000, "ABCDE", true, true},
        {"above the top edge", {50, 100}, kTextCentred, 0x0000, "ABCDE", true, true},
        {"two lines hanging below the bottom edge", {50, 0}, kTextCentred, 0x2000, "A\\nB", true, true},
        {"wider than the frame", {100, 50}, kTextCentred, 0x1000, std::string(60, 'W'), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPrintDocument document(std::make_shared<CFixedFontMetrics>());
        document.SetFont("Arial", 10);
        document.StartPage();
        CBlockDescriptor block;
        block.AddLineXY(0, 0, 100, 100);
        block.AddTextWithWidth(c.anchor, c.text, c.widthCode, -12.0, 0.0);
        block.GetEntity(-1).m_drawingFlags = c.flags;
        CVpePainter fitted(document);
        fitted.SetFrame(100, 100, 1100, 1100);
        document.SetPosition(kPosLastBottom, 333);
        fitted.SetBlock(block);
        // Measuring the text leaves the document's font and last object as they were.
        EXPECT_EQ(document.GetFontSize(), 10);
        EXPECT_EQ(document.GetPosition(kPosLastBottom), 333);
        EXPECT_EQ(fitted.GetScale() < 10.0, c.refitted) << fitted.GetScale();
        EXPECT_TRUE(std::isfinite(fitted.GetScale()) && fitted.GetScale() > 0.0);
        EXPECT_TRUE(fitted.Paint());
        if (!c.fits) continue;
        SPageRect all{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        const auto take = [&](int x, int y) {
            all.left = std::min(all.left, x);
            all.right = std::max(all.right, x);
            all.top = std::min(all.top, y);
            all.bottom = std::max(all.bottom, y);
        };
        for (const SPageItem& item : document.Pages()[0].items) {
            for (const SPagePoint& p : item.points) take(p.x, p.y);
            if (item.kind == EPageItemKind::Text) {
                take(item.rect.left, item.rect.top);
                take(item.rect.right, item.rect.bottom);
            }
        }
        EXPECT_GE(all.left, 100);
        EXPECT_GE(all.top, 100);
        EXPECT_LE(all.right, 1100);
        EXPECT_LE(all.bottom, 1100);
        // Still as large as the frame allows: the drawing with its text spans the frame on one axis.
        EXPECT_TRUE(all.Width() >= 990 || all.Height() >= 990) << all.Width() << " x " << all.Height();
    }
}

// A label sized in points is measured when the drawing is fitted, before it is written and as it is
// written: the metrics are asked once for each of its lines, the fit's answer serving the others.
TEST(Painter, EachLabelLineIsMeasuredOnce) {
    const auto metrics = std::make_shared<CCountingFontMetrics>();
    CPrintDocument document(metrics);
    document.SetFont("Arial", 10);
    document.StartPage();
    CBlockDescriptor block;
    block.AddLineXY(0, 0, 100, 100);
    block.AddTextWithWidth({100, 50}, "Wingspan\\n60.30 m", kTextStartsAtAnchor, -12.0, 0.0);
    block.AddTextWithWidth({0, 50}, "Length", kTextEndsAtAnchor, -12.0, 0.0);
    CVpePainter fitted(document);
    fitted.SetFrame(100, 100, 1100, 1100);
    fitted.SetBlock(block);
    EXPECT_LT(fitted.GetScale(), 10.0);  // fitted with its labels inside the frame
    EXPECT_TRUE(fitted.Paint());
    for (const auto& [text, times] : metrics->widths) EXPECT_EQ(times, 1) << std::get<2>(text);
    EXPECT_EQ(metrics->widths.count({12, false, "60.30 m"}), 1u);
}

TEST_F(PainterFixture, PenFromFlagsAndPaletteColours) {
    std::vector<uint32_t> palette = {0xFFFFFF, 0xE6E6E6, 0x0000AA};
    CBlockDescriptor block;
    block.AddLineXY(0, 0, 100, 100);
    block.GetEntity(-1).m_penStyle = CCadStyle::FromPatternWord(2);  // palette entry 2, not a colour
    block.GetEntity(-1).m_drawingFlags = (1u << 14) | (1u << 15) | (2u << 8) | 7;
    block.AddLineXY(0, 100, 100, 0, CCadStyle(0x123456));
    painter.SetFrame(0, 0, 100, 100);
    painter.SetBlock(block);
    painter.SetPalette(&palette);
    painter.Paint();
    EXPECT_EQ(Items()[0].pen, (SPagePen{7, 2, 0x0000AA}));
    EXPECT_EQ(Items()[1].pen, (SPagePen{1, 0, 0x123456}));
    CVpePainter noPalette(doc);
    noPalette.SetFrame(0, 0, 100, 100);
    noPalette.SetBlock(block);
    noPalette.Paint();
    EXPECT_EQ(Items()[2].pen.colour, 0u);
}

TEST_F(PainterFixture, AreaWithoutFillStyleIsWrittenOnceInTheEntityFill) {
    CBlockDescriptor block;
    CCadPolyLine& area = block.AddArea(CCadStyle());
    area.AddVertex(10, 0);
    area.AddVertex(10, 10);
    block.GetEntity(-1).m_drawingFlags = 1u << 11;
    painter.SetFrame(0, 0, 100, 100);
    painter.SetBlock(block);
    EXPECT_TRUE(painter.Paint());
    ASSERT_EQ(Items().size(), 1u);
    EXPECT_EQ(Items()[0].fill, (SPageFill{true, 0xFFFFFF}));
}

TEST_F(PainterFixture, NothingToScaleByPaintsNothing) {
    struct Case {
        bool withLine;
        int x1, y1, x2, y2;
    };
    const Case cases[] = {{false, 0, 0, 100, 100}, {true, 0, 0, 0, 0}, {true, 50, 50, 50, 100}};
    for (const Case& c : cases) {
        CBlockDescriptor block;
        if (c.withLine) block.AddLineXY(0, 0, 10, 10);
        painter.SetFrame(c.x1, c.y1, c.x2, c.y2);
        painter.SetBlock(block);
        doc.SetPosition(kPosLastBottom, 333);
        EXPECT_TRUE(painter.Paint());
        EXPECT_FALSE(painter.IsFitted());
        EXPECT_TRUE(Items().empty());
        EXPECT_EQ(doc.GetPosition(kPosLastBottom), 333);
    }
    // A block of references only: nothing measurable, and the answer still says it was not written.
    CBlockDescriptor refs, other;
    other.AddLineXY(0, 0, 1, 1);
    refs.AddBlockReference(other, CMatrix3D());
    painter.SetFrame(0, 0, 100, 100);
    painter.SetBlock(refs);
    EXPECT_FALSE(painter.Paint());
    // A block of one horizontal line has no height: it fits by its width.
    CBlockDescriptor flat;
    flat.AddLineXY(0, 0, 10, 0);
    painter.SetBlock(flat);
    EXPECT_DOUBLE_EQ(painter.GetScale(), 10.0);
    EXPECT_TRUE(std::isfinite(painter.GetScale()));
}

}  // namespace
