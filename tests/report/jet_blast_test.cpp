// The jet-blast page: one plan per engine setting with its contours in the level styles, the scale and
// the legend, and the table of impact lengths behind the tail per setting and speed in metric and
// imperial units; an airplane with take-off contours only, and one without contours.

#include "report/page_jet_blast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "geometry/entities/block_descriptor.h"
#include "platform/printengine/print_document.h"
#include "report/vpe_table.h"
#include "tests/report/fake_report_source.h"
#include "tests/report/page_fixtures.h"

namespace {

struct SJetBlastCase {
    const char* name;
    int unit;
    std::vector<std::vector<std::string>> rows;
};

class JetBlastTables : public testing::TestWithParam<SJetBlastCase> {};

// The sample A320 has one contour per setting, all of the slowest level (56 km/h): idle reaching 60 m
// behind the tail, break away 150 m, take off 450 m.
TEST_P(JetBlastTables, ImpactLengthsBehindTheTailPerSettingAndSpeed) {
    const SJetBlastCase& c = GetParam();
    CTestUnits units(c.unit);
    CFakeReportSource source;
    source.shown.push_back(SampleAirplane(1002));
    source.distanceUnit = c.unit;
    CPrintDocument document(std::make_shared<CFixedFontMetrics>());
    CVpeTable table(document);
    CBlockDescriptor block;
    ASSERT_TRUE(BuildJetBlastPage(source, block, table));
    std::vector<std::vector<std::string>> expected = {
        {"Engine thrust", "", "Jet blast impact length"},
        {"setting", "", "56 km/h"},
    };
    for (const auto& row : c.rows) expected.push_back(row);
    EXPECT_EQ(TableTexts(table), expected);
    EXPECT_EQ(table.GetCell(2, 2).alignment, 3);
}

// A second speed level: a column of its own under the joined heading, "-" centred where a setting has
// no contour of that level.
TEST(JetBlast, EachLevelHasItsColumn) {
    CTestUnits units(UnitCode::Meter);
    const auto airplane = CopyOfSample(1002);
    ASSERT_TRUE(airplane);
    SQODefJetBlastContour faster = airplane->jetBlast.contours.back();
    ASSERT_EQ(faster.Setting(), 3);
    faster.header[0] = static_cast<std::uint8_t>(3 | 2 << 4);  // take off at 160 km/h, the same part
    airplane->jetBlast.contours.push_back(faster);
    CFakeReportSource source;
    source.shown.push_back(airplane);
    CPrintDocument document(std::make_shared<CFixedFontMetrics>());
    CVpeTable table(document);
    CBlockDescriptor block;
    ASSERT_TRUE(BuildJetBlastPage(source, block, table));
    const std::vector<std::vector<std::string>> expected = {
        {"Engine thrust", "", "Jet blast impact length", ""},
        {"setting", "", "56 km/h", "160 km/h"},
        {"Take off", "(m)", "450", "450"},
        {"Break away", "(m)", "150", "-"},
        {"Idle", "(m)", "60", "-"},
    };
    EXPECT_EQ(TableTexts(table), expected);
    EXPECT_EQ(table.GetCell(0, 2).joined, 1);
    EXPECT_EQ(table.GetCell(3, 3).alignment, 2);
    EXPECT_EQ(table.GetCell(2, 3).alignment, 3);
}

INSTANTIATE_TEST_SUITE_P(JetBlast, JetBlastTables,
                         testing::Values(SJetBlastCase{"Metres",
                                                       UnitCode::Meter,
                                                       {{"Take off", "(m)", "450"},
                                                        {"Break away", "(m)", "150"},
                                                        {"Idle", "(m)", "60"}}},
                                         SJetBlastCase{"Feet",
                                                       UnitCode::Feet,
                                                       {{"Take off", "(ft)", "1476"},
                                                        {"Break away", "(ft)", "492"},
                                                        {"Idle", "(ft)", "197"}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The filled contour areas of a level style, with the y span they cover.
struct SFilled {
    int count = 0;
    double minY = 1e300, maxY = -1e300;
};
SFilled FilledAreas(const CBlockDescriptor& block, TColourRef colour) {
    SFilled filled;
    for (size_t i = 0; i < block.GetCount(); ++i) {
        const CCadEntity& e = block.GetEntity(static_cast<int>(i));
        if (e.GetKind() != kEntityArea || !e.m_fillStyle.IsSet() || e.m_fillStyle.m_rgb != colour) continue;
        CBlockDescriptor one;
        one.AddEntity(e);
        CKr2DPoint min, max;
        if (!one.GetExtents(min, max)) continue;
        ++filled.count;
        filled.minY = std::min(filled.minY, min.y);
        filled.maxY = std::max(filled.maxY, max.y);
    }
    return filled;
}

TEST(JetBlast, OnePlanPerSettingWithItsContoursScaleAndLegend) {
    CTestUnits units(UnitCode::Meter);
    const auto airplane = SampleAirplane(1002);
    ASSERT_TRUE(airplane);
    CFakeReportSource source;
    source.shown.push_back(airplane);
    source.annotation[7] = 0x0000FF;
    CPrintDocument document(std::make_shared<CFixedFontMetrics>());
    CVpeTable table(document);
    CBlockDescriptor block;
    ASSERT_TRUE(BuildJetBlastPage(source, block, table));
    const double s = airplane->HalfWingspan();
    // The contours are all of level 0 (its report colour): take off on top, break away 2.4 half spans
    // lower, idle 4.8 lower, each within its plan's band; the legend's one square beside them.
    const TColourRef level0 = 0xA50000;
    const SFilled filled = FilledAreas(block, level0);
    EXPECT_GE(filled.count, 4);
    for (const double shift : {0.0, -2.4, -4.8}) {
        int inBand = 0;
        for (size_t i = 0; i < block.GetCount(); ++i) {
            const CCadEntity& e = block.GetEntity(static_cast<int>(i));
            if (e.GetKind() != kEntityArea || !e.m_fillStyle.IsSet() || e.m_fillStyle.m_rgb != level0)
                continue;
            CBlockDescriptor one;
            one.AddEntity(e);
            CKr2DPoint min, max;
            if (one.GetExtents(min, max) && std::fabs((min.y + max.y) / 2.0 - shift * s) < 1.2 * s) ++inBand;
        }
        EXPECT_GE(inBand, 1) << shift;
    }
    for (const TColourRef faster : {0x00FF3Fu, 0xFFDF7Fu}) EXPECT_EQ(FilledAreas(block, faster).count, 0);
    EXPECT_EQ(FilledAreas(block, source.fillColour).count, 3);  // three plans
    int labels = 0, legend = 0;
    double tickTop = -1e300, legendBottom = 1e300;
    for (size_t i = 0; i < block.GetCount(); ++i) {
        const CCadEntity& e = block.GetEntity(static_cast<int>(i));
        if (e.GetKind() == kEntityLine && e.m_drawingFlags == 0x6005u)
            tickTop = std::max({tickTop, e.m_geometry.line.fromY, e.m_geometry.line.toY});
        if (e.GetKind() != kEntityText) {
            if (e.GetKind() != kEntityArea) {
                EXPECT_EQ(e.m_penStyle.m_rgb, 0x0000FFu);
            }
            continue;
        }
        if (e.GetText().find(" m") != std::string::npos && e.m_drawingFlags == 0x6005u) ++labels;
        if (e.GetText().find("km/h") != std::string::npos) {
            ++legend;
            legendBottom = std::min(legendBottom, e.m_geometry.text.y);
        }
    }
    // Labels every 100 m from the main gear's plan edge back past the idle contour, 60 m behind the tail.
    EXPECT_GE(labels, 5);
    EXPECT_EQ(legend, 1);
    // The legend stands above the scale's ticks, not on them.
    EXPECT_GT(legendBottom, tickTop);
}

TEST(JetBlast, TakeOffOnlyAndNoContours) {
    CTestUnits units(UnitCode::Meter);
    const auto takeOff = CopyOfSample(1002);
    ASSERT_TRUE(takeOff);
    std::erase_if(takeOff->jetBlast.contours,
                  [](const SQODefJetBlastContour& c) { return c.Setting() != 3; });
    CFakeReportSource source;
    source.shown.push_back(takeOff);
    CPrintDocument document(std::make_shared<CFixedFontMetrics>());
    CVpeTable table(document);
    CBlockDescriptor block;
    ASSERT_TRUE(BuildJetBlastPage(source, block, table));
    EXPECT_EQ(TableTexts(table)[1], (std::vector<std::string>{"setting", "", "56 km/h"}));
    EXPECT_EQ(TableTexts(table)[3], (std::vector<std::string>{"Break away", "(m)", "-"}));
    EXPECT_EQ(TableTexts(table)[4], (std::vector<std::string>{"Idle", "(m)", "-"}));
    EXPECT_EQ(table.GetCell(4, 2).alignment, 2);  // a missing length is centred
    EXPECT_EQ(table.GetCell(2, 2).alignment, 3);
    // One plan: its body is the only area in the document's fill colour.
    EXPECT_EQ(FilledAreas(block, source.fillColour).count, 1);

    const auto none = CopyOfSample(1002);
    none->jetBlast.contours.clear();
    CFakeReportSource empty;
    empty.shown.push_back(none);
    CVpeTable other(document);
    CBlockDescriptor nothing;
    EXPECT_FALSE(BuildJetBlastPage(empty, nothing, other));
    EXPECT_EQ(other.RowCount(), 0);
}

}  // namespace
