// The report colours put into an airplane's attribute set, and dimension annotations: which lines,
// arrowheads and text they add, in which colour, for horizontal, vertical and diagonal pairs of points.

#include "report/report_colours.h"

#include <gtest/gtest.h>

#include <cmath>

#include "calc/calc_airplane.h"
#include "geometry/entities/block_descriptor.h"
#include "platform/printengine/print_document.h"
#include "report/vpe_painter.h"
#include "tests/report/fake_report_source.h"
#include "tests/report/page_fixtures.h"

namespace {

void ExpectReportStyle(const CCadStyle& style, TColourRef colour) {
    EXPECT_EQ(style.m_rgb, colour);
    EXPECT_EQ(style.m_colourIndex, 0);
    EXPECT_EQ(style.m_mode, 1);
    EXPECT_EQ(style.m_pattern, 0xFFF0);
}

TEST(ReportColours, AirplaneSetTakesTheDocumentsColours) {
    const auto sample = SampleAirplane(1002);
    ASSERT_TRUE(sample);
    CFakeReportSource source;
    source.fillColour = 0x123456;
    source.airplaneColour = 0x00AA00;
    CQODefCalcAirplane calc(*sample, 1);
    CQODefAttrAirplane& set = *dynamic_cast<CQODefAttrAirplane*>(calc.GetWrittenSet());
    set.m_styles[4] = CCadStyle(0x999999);
    set.m_styles.erase(5);
    set.m_palette.m_level = 255;
    ASSERT_TRUE(ApplyAirplaneColours(source, calc));

    EXPECT_EQ(set.m_styles.at(4).m_mode, 0);  // switched off, so the drawing leaves it out
    EXPECT_FALSE(set.GetStyle(4).IsSet());
    EXPECT_EQ(set.m_styles.count(5), 0u);  // not created
    ExpectReportStyle(set.GetStyle(3), 0x123456);
    ExpectReportStyle(set.GetOwnPen(), 0x00AA00);
    ExpectReportStyle(set.GetStyle(2), 0x00AA00);
    ExpectReportStyle(set.GetStyle(7), 0);
    ExpectReportStyle(set.m_palette.m_styles[0], 0xA50000);
    ExpectReportStyle(set.m_palette.m_styles[7], 0x003FFF);
    EXPECT_EQ(set.m_palette.m_level, 0);
    ExpectReportStyle(set.m_placedObjects.m_styles.at(3), 0xFF8000);

    // A calculation that only reads its set is left alone.
    const CQODefAttrAirplane before = set;
    CQODefCalcAirplane reader(*sample, static_cast<const CQODefAttrAirplane&>(before));
    EXPECT_FALSE(ApplyAirplaneColours(source, reader));
    EXPECT_FALSE(ApplyVehicleColours(source, reader));
}

struct SDimensionCase {
    const char* name;
    CKr2DPoint p1, p2;
    double position;
    bool horizontal;
    double extensionEnd;  // the coordinate across the dimension where both extension lines end
    // The value beside the line on the extension lines' side: its anchor, width code and flags.
    CKr2DPoint text;
    double widthCode;
    uint32_t flags;
};

class DimensionCases : public testing::TestWithParam<SDimensionCase> {};

TEST_P(DimensionCases, LinesArrowheadsAndTextInTheAnnotationColour) {
    const SDimensionCase& c = GetParam();
    CFakeReportSource source;
    source.annotation[0] = 0x0000FF;
    CBlockDescriptor block;
    DrawDimension("12.50 m", block, source, c.p1, c.p2, c.position, -10.0, 2.0);
    ASSERT_EQ(block.GetCount(), 6u);

    const auto lineOf = [&](int i) { return block.GetEntity(i).m_geometry.line; };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(block.GetEntity(i).GetKind(), kEntityLine) << i;
        ExpectReportStyle(block.GetEntity(i).m_penStyle, 0x0000FF);
        EXPECT_EQ(block.GetEntity(i).m_layerName, "");
    }
    const CKr2DPoint ends[2] = {c.p1, c.p2};
    CKr2DPoint onLine[2];
    for (int i = 0; i < 2; ++i) {
        const SCadLine l = lineOf(i);
        EXPECT_DOUBLE_EQ(l.fromX, ends[i].x);
        EXPECT_DOUBLE_EQ(l.fromY, ends[i].y);
        EXPECT_DOUBLE_EQ(c.horizontal ? l.toX : l.toY, c.horizontal ? ends[i].x : ends[i].y);
        EXPECT_DOUBLE_EQ(c.horizontal ? l.toY : l.toX, c.extensionEnd);
        onLine[i] = c.horizontal ? CKr2DPoint(ends[i].x, c.position) : CKr2DPoint(c.position, ends[i].y);
    }
    const SCadLine dimension = lineOf(2);
    EXPECT_DOUBLE_EQ(dimension.fromX, onLine[0].x);
    EXPECT_DOUBLE_EQ(dimension.fromY, onLine[0].y);
    EXPECT_DOUBLE_EQ(dimension.toX, onLine[1].x);
    EXPECT_DOUBLE_EQ(dimension.toY, onLine[1].y);

    // Arrowheads: tips on the dimension line's ends, turned by the direction from p1 to p2 (the first
    // the other way round), so along an axis their bodies lie between the extension lines.
    const double t = std::atan2(c.p2.y - c.p1.y, c.p2.x - c.p1.x);
    for (int i = 0; i < 2; ++i) {
        const CCadEntity& head = block.GetEntity(3 + i);
        ASSERT_EQ(head.GetKind(), kEntityArea);
        ExpectReportStyle(head.m_fillStyle, 0x0000FF);
        const CMatrix3D& m = head.m_area.m_outline.m_placement;
        EXPECT_NEAR(m.At(0, 3), onLine[i].x, 1e-9);
        EXPECT_NEAR(m.At(1, 3), onLine[i].y, 1e-9);
        const double angle = i == 0 ? t + M_PI : t;
        EXPECT_NEAR(m.At(0, 0), std::cos(angle), 1e-9);
        EXPECT_NEAR(m.At(1, 0), std::sin(angle), 1e-9);
    }
    if (c.p1.x == c.p2.x || c.p1.y == c.p2.y) {
        const double length = std::hypot(onLine[1].x - onLine[0].x, onLine[1].y - onLine[0].y);
        for (int i = 0; i < 2; ++i) {
            const CMatrix3D& m = block.GetEntity(3 + i).m_area.m_outline.m_placement;
            const double backX = m.At(0, 3) - 2.0 * m.At(0, 0), backY = m.At(1, 3) - 2.0 * m.At(1, 0);
            const CKr2DPoint other = onLine[1 - i];
            EXPECT_NEAR(std::hypot(backX - other.x, backY - other.y), length - 2.0, 1e-9);
        }
    }
    const CCadEntity& text = block.GetEntity(5);
    EXPECT_EQ(text.GetKind(), kEntityText);
    EXPECT_EQ(text.GetText(), "12.50 m");
    EXPECT_DOUBLE_EQ(text.m_geometry.text.x, c.text.x);
    EXPECT_DOUBLE_EQ(text.m_geometry.text.y, c.text.y);
    EXPECT_DOUBLE_EQ(text.m_geometry.text.width, c.widthCode);
    EXPECT_DOUBLE_EQ(text.m_geometry.text.height, -10.0);
    EXPECT_EQ(text.m_drawingFlags, c.flags);
}

// Arrow size 2: the value stands a third of it off the line; above (0x800) or hanging below (0x2800) a
// horizontal line, starting (-1) or ending (-2) beside a vertical one, centred on its middle (0x1800).
constexpr double kOff = 2.0 / 3.0;
const SDimensionCase kDimensionCases[] = {
    {"EqualY", {-20, 0}, {20, 0}, 5.0, true, 7.0, {0, 5.0 + kOff}, kTextCentred, 0x800},
    {"EqualYBelow", {20, 1}, {-20, 1}, -5.0, true, -7.0, {0, -5.0 - kOff}, kTextCentred, 0x2800},
    {"EqualX", {3, -17}, {3, 17}, 30.0, false, 32.0, {30.0 + kOff, 0}, kTextStartsAtAnchor, 0x1800},
    {"DiagonalIsVertical", {0, 0}, {10, 10}, -4.0, false, -6.0, {-4.0 - kOff, 5}, kTextEndsAtAnchor, 0x1800},
    {"SteepAtZero", {1, 0}, {2, 10}, 0.0, false, 2.0, {kOff, 5}, kTextStartsAtAnchor, 0x1800},
};

INSTANTIATE_TEST_SUITE_P(ReportColours, DimensionCases, testing::ValuesIn(kDimensionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReportColours, PaintedDimensionIsInTheAnnotationColourWithItsTextOnWhiteAboveTheLine) {
    CFakeReportSource source;
    source.annotation[0] = 0xFF0000;  // blue
    CBlockDescriptor block;
    DrawDimension("40.00 m", block, source, {-20, 0}, {20, 0}, 5.0, -10.0, 2.0);
    CPrintDocument document(std::make_shared<CFixedFontMetrics>());
    document.StartPage();
    CVpePainter painter(document);
    painter.SetFrame(100, 100, 2000, 1000);
    painter.SetBlock(block);
    EXPECT_TRUE(painter.Paint());
    int lines = 0, texts = 0;
    const SPageItem *text = nullptr, *dimension = nullptr;
    for (const SPageItem& item : document.Pages()[0].items) {
        if (item.kind == EPageItemKind::Text) {
            ++texts;
            text = &item;
            EXPECT_TRUE(item.fill.opaque);
            EXPECT_EQ(item.fill.colour, 0xFFFFFFu);
        } else {
            ++lines;
            EXPECT_EQ(item.pen.colour, 0xFF0000u);
            if (item.kind == EPageItemKind::Line && item.points[0].y == item.points[1].y) dimension = &item;
        }
    }
    EXPECT_EQ(texts, 1);
    EXPECT_GE(lines, 5);
    // The text stands clear above the dimension line, over its middle.
    ASSERT_TRUE(text && dimension);
    EXPECT_LT(text->rect.bottom, dimension->points[0].y);
    EXPECT_NEAR((text->rect.left + text->rect.right) / 2.0,
                (dimension->points[0].x + dimension->points[1].x) / 2.0, 1.0);
}

}  // namespace
