// The service points page: rows by type and position (one row for both sides of a point, nose first),
// their table in metric and imperial units, the numbered markers at the stored positions in the
// annotation colours, and an airplane without service points.

#include "report/page_service_points.h"

#include <gtest/gtest.h>

#include <cmath>

#include <map>

#include "geometry/entities/block_descriptor.h"
#include "objmodel/name_tables.h"
#include "platform/printengine/print_document.h"
#include "report/vpe_table.h"
#include "tests/report/fake_report_source.h"
#include "tests/report/page_fixtures.h"

namespace {

SQODefServicePointPosition Point(int kind, float x, float y, float h1 = 0, float h2 = 0,
                                 float direction = 0) {
    SQODefServicePointPosition p;
    p.kind = static_cast<std::uint16_t>(kind);
    p.x = x;
    p.y = y;
    p.values = {h1, h2, direction};
    return p;
}

TEST(ServicePoints, RowsJoinBothSidesOfAPointAndRunFromTheNose) {
    const auto airplane = CopyOfSample(1002);
    ASSERT_TRUE(airplane);
    airplane->servicePointPositions = {
        Point(4, 12.0f, 3.0f, 0.8f, 1.2f),
        Point(4, 12.004f, -2.5f),            // one row, both sides
        Point(4, 12.02f, -1.0f),             // 0.02 further: a row of its own
        Point(12, 15.0f, 0.0f, 0.0f, 1.2f),  // on the centre line: left
        Point(7, 12.0f, 1.0f),               // another type at the same place
        Point(9, NAN, 1.0f),                 // damaged: left out
        Point(12, 15.001f, 2.0f),            // the later left point wins
    };
    const std::vector<SServicePointRow> rows = CollectServicePointRows(*airplane);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].type, 12);
    EXPECT_DOUBLE_EQ(rows[0].leftY, 2.0f);
    EXPECT_EQ(rows[0].leftDirection, 0.0);  // negative: none
    EXPECT_EQ(rows[0].rightY, DBL_MAX);
    EXPECT_DOUBLE_EQ(rows[1].x, 12.02f);
    EXPECT_EQ(rows[1].leftY, DBL_MAX);
    EXPECT_DOUBLE_EQ(rows[1].rightY, 1.0);
    // Rows at 12.0: type 4 with both sides, type 7 (equal x: either order).
    std::map<int, SServicePointRow> at12;
    for (size_t i = 2; i < 4; ++i) at12[rows[i].type] = rows[i];
    ASSERT_EQ(at12.count(4), 1u);
    EXPECT_DOUBLE_EQ(at12[4].leftY, 3.0);
    EXPECT_DOUBLE_EQ(at12[4].rightY, 2.5);
    EXPECT_DOUBLE_EQ(at12[4].height1, 0.8f);
    EXPECT_DOUBLE_EQ(at12[4].height2, 1.2f);
    EXPECT_EQ(at12.count(7), 1u);
}

struct SUnitCase {
    const char* name;
    int unit;
    std::vector<std::vector<std::string>> rows;
};

class ServicePointTables : public testing::TestWithParam<SUnitCase> {};

TEST_P(ServicePointTables, HeadingAndOneRowPerPoint) {
    const SUnitCase& c = GetParam();
    CTestUnits units(c.unit);
    const auto airplane = CopyOfSample(1002);
    ASSERT_TRUE(airplane);
    // Places 12.20 and 3.00 m behind the nose.
    const float nose = airplane->NosePosition();
    airplane->servicePointPositions = {Point(4, nose - 12.2f, -10.0f, 0.8f, 1.2f),
                                       Point(12, nose - 3.0f, 1.0f, 0.0f, 1.5f),
                                       Point(4, nose - 12.2f, 10.0f)};
    CFakeReportSource source;
    source.shown.push_back(airplane);
    CPrintDocument document(std::make_shared<CFixedFontMetrics>());
    CVpeTable table(document);
    CBlockDescriptor block;
    ASSERT_TRUE(BuildServicePointsPage(table, source, block));
    std::vector<std::vector<std::string>> expected = {
        {" ", " ", "", "From center", "", "Height"},
        {"Name", " ", "From nose", "Left", "Right", "above ground"},
    };
    for (const auto& row : c.rows) expected.push_back(row);
    ASSERT_EQ(TableTexts(table), expected);
    EXPECT_EQ(table.GetCell(0, 3).joined, 1);
    EXPECT_EQ(table.GetCell(0, 3).border, 14);
    EXPECT_EQ(table.GetCell(2, 0).border, 15);
    EXPECT_EQ(table.GetCell(2, 1).alignment, 3);
    EXPECT_EQ(table.GetRowFormat(1).backgroundColour, 0xE6E6E6);
    EXPECT_EQ(table.GetColumnFormat(5).alignment, 3);
}

std::string Name(int type) {
    return ServicePointTypeToName(type) + " (" + ServicePointTypeToLabel(type) + ")";
}

INSTANTIATE_TEST_SUITE_P(
    ServicePoints, ServicePointTables,
    testing::Values(SUnitCase{"Metres",
                              UnitCode::Meter,
                              {{"(1) " + Name(12), "(m)", "3.00", "1.00", "", "1.50"},
                               {"(2) " + Name(4), "(m)", "12.20", "10.00", "10.00", "0.80/1.20"}}},
                    SUnitCase{"Feet",
                              UnitCode::Feet,
                              {{"(1) " + Name(12), "(ft)", "9.84", "3.28", "", "4.92"},
                               {"(2) " + Name(4), "(ft)", "40.03", "32.81", "32.81", "2.62/3.94"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServicePoints, NumberedMarkersStandAtTheStoredPositions) {
    CTestUnits units(UnitCode::Meter);
    const auto airplane = SampleAirplane(1002);
    ASSERT_TRUE(airplane);
    CFakeReportSource source;
    source.shown.push_back(airplane);
    source.annotation[5] = 0x0000FF;
    source.annotation[6] = 0x00FF00;
    CPrintDocument document(std::make_shared<CFixedFontMetrics>());
    CVpeTable table(document);
    CBlockDescriptor block;
    ASSERT_TRUE(BuildServicePointsPage(table, source, block));
    const std::vector<SServicePointRow> rows = CollectServicePointRows(*airplane);
    ASSERT_EQ(rows.size(), airplane->servicePointPositions.size());
    const double t = airplane->OverallLength() / 50.0;
    // Each marker: leader, disc, number, dot, in that order; the dot is centred on the point.
    std::vector<std::pair<std::string, CKr2DPoint>> numbers, dots;
    for (size_t i = 0; i < block.GetCount(); ++i) {
        const CCadEntity& e = block.GetEntity(static_cast<int>(i));
        EXPECT_EQ(e.m_penStyle.m_rgb, 0x0000FFu);  // every pen in the sixth annotation colour
        EXPECT_EQ(e.m_penStyle.m_mode, 1);
        // The plan's own service-point symbols carry letter codes; the markers' numbers are digits.
        if (e.GetKind() == kEntityText && !e.GetText().empty() &&
            e.GetText().find_first_not_of("0123456789") == std::string::npos)
            numbers.push_back({e.GetText(), {e.m_geometry.text.x, e.m_geometry.text.y}});
        if (e.GetKind() == kEntityArea && e.m_fillStyle.m_rgb == 0x0000FF) {
            const CMatrix3D& m = e.m_area.m_outline.m_placement;
            dots.push_back({std::to_string(dots.size() + 1), {m.At(0, 3) - t / 6.0, m.At(1, 3)}});
        }
    }
    ASSERT_EQ(numbers.size(), rows.size());
    ASSERT_EQ(dots.size(), rows.size());
    for (size_t n = 0; n < rows.size(); ++n) {
        EXPECT_EQ(numbers[n].first, std::to_string(n + 1));
        const SServicePointRow& row = rows[n];
        const double y = row.leftY != DBL_MAX ? -row.leftY : row.rightY;
        EXPECT_NEAR(dots[n].second.x, -row.x, 1e-9) << n;
        EXPECT_NEAR(dots[n].second.y, y, 1e-9) << n;
        // The number stands 2.5 t from the point in the turned marker direction, its text 0.9 t lower.
        const double d = (row.leftY != DBL_MAX ? row.leftDirection : row.rightDirection) + M_PI;
        EXPECT_NEAR(numbers[n].second.x, -row.x + 2.5 * t * std::cos(d), 1e-6) << n;
        EXPECT_NEAR(numbers[n].second.y, y + 2.5 * t * std::sin(d) - 0.9 * t, 1e-6) << n;
    }
    // Nose first: the numbers run down the fuselage.
    for (size_t n = 1; n < rows.size(); ++n) EXPECT_GT(rows[n - 1].x, rows[n].x);
}

TEST(ServicePoints, AnAirplaneWithoutServicePointsGetsAnEmptyPage) {
    const auto airplane = CopyOfSample(1001);
    ASSERT_TRUE(airplane);
    airplane->servicePointPositions.clear();
    CFakeReportSource source;
    source.shown.push_back(airplane);
    CPrintDocument document(std::make_shared<CFixedFontMetrics>());
    CVpeTable table(document);
    CBlockDescriptor block;
    EXPECT_TRUE(BuildServicePointsPage(table, source, block));
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_EQ(block.GetCount(), 0u);
}

}  // namespace
