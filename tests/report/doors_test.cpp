// The doors page: the left doors from the nose backwards with their sill heights in metric and imperial
// units, and the airplanes that get no page.

#include "report/page_doors.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/entities/block_descriptor.h"
#include "objmodel/data_airplane.h"
#include "platform/printengine/print_document.h"
#include "report/vpe_table.h"
#include "tests/report/fake_report_source.h"
#include "tests/report/page_fixtures.h"

namespace {

constexpr std::uint64_t kSideViewAllowed = 1ull << 22;

SQODefDoorRecord Door(int number, float x, float y, float height, float sillMax, float sillMin) {
    SQODefDoorRecord door;
    door.number = static_cast<std::uint8_t>(number);
    door.x = x;
    door.y = y;
    door.y2 = height;
    door.SetSillHeights(sillMax, sillMin);
    return door;
}

struct SDoorsCase {
    const char* name;
    int unit;
    std::vector<std::vector<std::string>> rows;
};

class DoorTables : public testing::TestWithParam<SDoorsCase> {};

// The sample A320's doors: 5.04 and 29.53 m behind its nose.
TEST_P(DoorTables, LeftDoorsFromTheNoseWithSillHeights) {
    const SDoorsCase& c = GetParam();
    CTestUnits units(c.unit);
    const auto airplane = CopyOfSample(1002);
    ASSERT_TRUE(airplane);
    airplane->head.propertyFlags |= kSideViewAllowed;
    CFakeReportSource source;
    source.shown.push_back(airplane);
    CPrintDocument document(std::make_shared<CFixedFontMetrics>());
    CVpeTable table(document);
    CBlockDescriptor block;
    ASSERT_TRUE(BuildDoorsPage(block, table, source));
    EXPECT_EQ(TableTexts(table), c.rows);
    EXPECT_EQ(table.GetCell(0, 2).joined, 1);
    EXPECT_EQ(table.GetRowFormat(0).backgroundColour, 0xE6E6E6);
    EXPECT_EQ(table.GetColumnFormat(3).alignment, 3);
}

INSTANTIATE_TEST_SUITE_P(Doors, DoorTables,
                         testing::Values(SDoorsCase{"Metres",
                                                    UnitCode::Meter,
                                                    {{" ", "Nose to", "Door sill height", ""},
                                                     {"Name", "door center (m)", "Min (m)", "Max (m)"},
                                                     {"(1) 1L", "5.04", "3.38", "3.48"},
                                                     {"(2) 2L", "29.53", "3.40", "3.60"}}},
                                         SDoorsCase{"Feet",
                                                    UnitCode::Feet,
                                                    {{" ", "Nose to", "Door sill height", ""},
                                                     {"Name", "door center (ft)", "Min (ft)", "Max (ft)"},
                                                     {"(1) 1L", "16.54", "11.09", "11.42"},
                                                     {"(2) 2L", "96.88", "11.15", "11.81"}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Doors, EntriesRunFromTheNoseAndEqualPlacesKeepTheirOrder) {
    const auto airplane = CopyOfSample(1002);
    ASSERT_TRUE(airplane);
    airplane->doors = {Door(2, 0.0f, 2.0f, 1.8f, 3.0f, 2.8f), Door(1, 10.0f, 2.0f, 1.8f, 3.0f, 2.8f),
                       Door(3, 0.0f, 0.0f, 2.0f, 3.0f, 2.0f), Door(4, 12.0f, -2.0f, 1.8f, 3.0f, 2.8f),
                       Door(5, NAN, 2.0f, 1.8f, 3.0f, 2.8f)};
    const std::vector<SDoorEntry> entries = CollectLeftDoors(*airplane);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].door.number, 1);
    EXPECT_EQ(entries[1].door.number, 2);
    EXPECT_EQ(entries[2].door.number, 3);
    EXPECT_DOUBLE_EQ(entries[0].x, -10.0);
    EXPECT_DOUBLE_EQ(entries[2].centreHeight, 3.0);  // lowest sill 2.0 plus half the door's 2.0
}

TEST(Doors, NoPageWithoutLeftDoorsOrSideView) {
    CTestUnits units(UnitCode::Meter);
    const auto right = CopyOfSample(1002);
    const auto hidden = CopyOfSample(1002);
    const auto none = CopyOfSample(1002);
    ASSERT_TRUE(right && hidden && none);
    for (auto& door : right->doors) door.y = -door.y;
    right->head.propertyFlags |= kSideViewAllowed;
    none->doors.clear();
    none->head.propertyFlags |= kSideViewAllowed;
    for (const auto& airplane : {right, hidden, none}) {
        CFakeReportSource source;
        source.shown.push_back(airplane);
        CPrintDocument document(std::make_shared<CFixedFontMetrics>());
        CVpeTable table(document);
        CBlockDescriptor block;
        EXPECT_FALSE(BuildDoorsPage(block, table, source));
        EXPECT_EQ(table.RowCount(), 0);
    }
}

// Each sample airplane's doors page against the figures it cites: the door centres of the
// manufacturers' door-location figures (2.7.1 / 2-7-0) and the sill heights of their ground-clearance
// tables (2.3 / 2-3-0). Only doors whose place and sill are both published are stored; the A320-200,
// whose sill heights were not found, has no doors page.
TEST(Doors, SampleAirplanesShowThePublishedDoorsAndSills) {
    CTestUnits units(UnitCode::Meter);
    const struct {
        unsigned id;
        std::vector<std::vector<std::string>> doors;  // name, door centre from the nose, min and max sill
    } cases[] = {
        {1001, {{"(1) 1L", "5.03", "2.59", "2.74"}}},  // D6-58325-7 Rev C
        {1002, {}},                                    // no page
        {1003, {{"(1) 1L", "5.70", "4.14", "4.50"}}},  // D6-58328 Rev K
        {1004, {{"(1) 1L", "6.75", "4.71", "5.00"}, {"(2) 2L", "17.07", "4.88", "5.07"}}},  // D6-58329 Rev E
        {1005, {{"(1) 1L", "5.02", "3.39", "3.48"}}},                                       // AC A321
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        CFakeReportSource source;
        source.shown.push_back(SampleAirplane(c.id));
        CPrintDocument document(std::make_shared<CFixedFontMetrics>());
        CVpeTable table(document);
        CBlockDescriptor block;
        EXPECT_EQ(BuildDoorsPage(block, table, source), !c.doors.empty());
        std::vector<std::vector<std::string>> doors = TableTexts(table);
        if (!doors.empty()) doors.erase(doors.begin(), doors.begin() + 2);  // the heading rows
        EXPECT_EQ(doors, c.doors);
    }
}

}  // namespace
