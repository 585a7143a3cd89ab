// The airplane data sheet: every row of its table for a sample airplane in metric and imperial units and
// under each regulation, values that are missing or damaged, weights, designations, and the drawing with
// its dimensions fitted into the page.

#include "report/page_data_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <tuple>

#include "geometry/entities/block_descriptor.h"
#include "platform/printengine/print_document.h"
#include "platform/registry/registry_store.h"
#include "report/report_output.h"
#include "report/vpe_table.h"
#include "tests/report/fake_report_source.h"
#include "tests/report/page_fixtures.h"
#include "tests/support/temp_settings.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

CFakeReportSource Showing(const std::vector<std::shared_ptr<const CQODefDataAirplane>>& airplanes) {
    CFakeReportSource source;
    for (const auto& a : airplanes) source.shown.push_back(a);
    return source;
}

Rows SheetRows(const CFakeReportSource& source, bool heading = false) {
    CPrintDocument document(std::make_shared<CFixedFontMetrics>());
    CVpeTable table(document);
    EXPECT_TRUE(FillDataSheetTable(table, source, heading));
    return TableTexts(table);
}

std::vector<std::string> Labels(const Rows& rows) {
    std::vector<std::string> labels;
    for (const auto& row : rows) labels.push_back(row.empty() ? std::string() : row[0]);
    return labels;
}

const std::vector<std::string>* Row(const Rows& rows, const std::string& label) {
    for (const auto& row : rows)
        if (!row.empty() && row[0] == label) return &row;
    return nullptr;
}

TEST(DataSheet, EveryRowOfASampleAirplaneInMetresUnderIcao) {
    CTestUnits units(UnitCode::Meter);
    const CFakeReportSource source = Showing({SampleAirplane(1002)});
    const Rows expected = {
        {"Classification"},
        {"ICAO Code letter", " ", "C"},
        {"EASA Code letter", " ", "C"},
        {"FAA ADG", " ", "III"},
        {"FAA TDG", " ", "3"},
        {"IATA Type code", " ", "320"},
        {"ICAO Designator", " ", "A320"},
        {"ICAO Wake Turbulence Category", " ", "M"},
        {"Main dimensions"},
        {"Overall length", "(m)", "37.57"},
        {"Wingspan", "(m)", "34.10"},
        {"Tail height, min", "(m)", "11.83"},
        {"Tail height, max", "(m)", "12.08"},
        {"Wheelbase", "(m)", "12.64"},
        {"Nose to nose gear", "(m)", "5.07"},
        {"Nose to main gear center", "(m)", "17.71"},
        {"Cockpit to main gear center", "(m)", "15.30"},
        {"Main gear wheel span", "(m)", "8.95"},
        {"Outer engine span", "(m)", "11.50"},
        {"Turning characteristics"},
        // The manufacturer's effective angle of 70 deg on symmetric thrust, and its largest of 75 deg:
        // 12.64 / sin 70 deg; the wing tip 3.94 behind and 17.05 beside, the centre 12.64 / tan 70 deg out.
        {"With symmetric thrust/no diff. braking", " ", " "},
        {"     Nose gear angle, max", "(deg)", "70.0"},
        {"     Nose gear turning radius, min", "(m)", "13.45"},
        {"     Outer wing turning radius, min", "(m)", "22.01"},
        {"With asymmetric thrust/diff. braking", " ", " "},
        {"     Nose gear angle, max", "(deg)", "75.0"},
        {"     Nose gear turning radius, min", "(m)", "13.09"},
        {"     Outer wing turning radius, min", "(m)", "20.81"},
        {"Weights"},
        {"Maximum Taxi Weight (MTW)", "(kg)", "78,400"},
        {"Maximum Take-Off Weight (MTOW)", "(kg)", "78,000"},
        {"Maximum Landing Weight (MLW)", "(kg)", "66,000"},
    };
    const Rows rows = SheetRows(source);
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        // A section header spans the row: only its first cell is written.
        if (expected[i].size() == 1) EXPECT_EQ(rows[i][0], expected[i][0]) << i;
        else EXPECT_EQ(rows[i], expected[i]) << i;
    }
}

TEST(DataSheet, SectionHeadersAreKeyedBoxedAndSpanned) {
    CTestUnits units(UnitCode::Meter);
    const CFakeReportSource source = Showing({SampleAirplane(1002)});
    CPrintDocument document(std::make_shared<CFixedFontMetrics>());
    CVpeTable table(document);
    ASSERT_TRUE(FillDataSheetTable(table, source, false));
    const char* const titles[] = {"Classification", "Main dimensions", "Turning characteristics", "Weights"};
    for (unsigned n = 0; n < 4; ++n) {
        const SVpeTableCell& cell = table.FindCellByKey(n);
        EXPECT_EQ(cell.text, titles[n]);
        EXPECT_EQ(cell.border, 2);
        EXPECT_EQ(cell.style, 1);
        EXPECT_EQ(cell.hasBackground, 1);
        EXPECT_EQ(cell.backgroundColour, 0xE6E6E6);
        EXPECT_EQ(cell.joined, 1);
        EXPECT_EQ(table.GetCell(cell.row, 1).joined, 1);  // joined up to the last value column
    }
    EXPECT_EQ(table.GetColumnFormat(0).border, 15);
    EXPECT_EQ(table.GetColumnFormat(1).border, 13);
    EXPECT_EQ(table.GetColumnFormat(1).alignment, 3);
    EXPECT_EQ(table.GetColumnFormat(2).alignment, 3);
    EXPECT_EQ(table.GetCell(1, 2).alignment, 2);  // classification values are centred
}

struct SUnitsCase {
    const char* name;
    int regulation;  // stored: 0 FAA, 1 ICAO, 2 EASA
    int lengthUnit;
    int weightUnit;
    std::vector<std::string> classification;
    std::vector<std::string> length;  // the "Overall length" row
    std::vector<std::string> takeOff;
    bool footnote;
};

class UnitsAndRegulations : public testing::TestWithParam<SUnitsCase> {};

TEST_P(UnitsAndRegulations, RowsFollowTheDocument) {
    const SUnitsCase& c = GetParam();
    CTestUnits units(c.lengthUnit);
    CFakeReportSource source = Showing({SampleAirplane(1002)});
    source.regulation = c.regulation;
    source.weightUnit = c.weightUnit;
    const Rows rows = SheetRows(source);
    const std::vector<std::string> labels = Labels(rows);
    EXPECT_EQ(std::vector<std::string>(labels.begin() + 1, labels.begin() + 1 + c.classification.size()),
              c.classification);
    ASSERT_TRUE(Row(rows, "Overall length"));
    EXPECT_EQ(*Row(rows, "Overall length"), c.length);
    ASSERT_TRUE(Row(rows, "Maximum Take-Off Weight (MTOW)"));
    EXPECT_EQ(*Row(rows, "Maximum Take-Off Weight (MTOW)"), c.takeOff);
    EXPECT_EQ(labels.back() == "*Converted from kg value published by manufacturer.", c.footnote);
}

const std::vector<std::string> kFaaFirst{"FAA ADG", "FAA TDG", "ICAO Code letter", "EASA Code letter"};
const std::vector<std::string> kIcaoFirst{"ICAO Code letter", "EASA Code letter", "FAA ADG", "FAA TDG"};
const std::vector<std::string> kEasaFirst{"EASA Code letter", "ICAO Code letter", "FAA ADG", "FAA TDG"};
const std::vector<std::string> kMetres{"Overall length", "(m)", "37.57"};
const std::vector<std::string> kFeet{"Overall length", "(ft)", "123.26"};
const std::vector<std::string> kKg{"Maximum Take-Off Weight (MTOW)", "(kg)", "78,000"};
// 78,000 kg are 171,960.56 lb, cut to whole hundreds.
const std::vector<std::string> kLb{"Maximum Take-Off Weight (MTOW)", "(lb*)", "171,900"};

INSTANTIATE_TEST_SUITE_P(
    DataSheet, UnitsAndRegulations,
    testing::Values(SUnitsCase{"FaaImperial", 0, UnitCode::Feet, 1, kFaaFirst, kFeet, kLb, true},
                    SUnitsCase{"IcaoMetric", 1, UnitCode::Meter, 0, kIcaoFirst, kMetres, kKg, false},
                    SUnitsCase{"EasaMetricLb", 2, UnitCode::Meter, 1, kEasaFirst, kMetres, kLb, true},
                    SUnitsCase{"PoundsWithoutNote", 1, UnitCode::Feet, 2, kIcaoFirst, kFeet, kLb, false},
                    SUnitsCase{"UnknownIsIcao", 7, UnitCode::Meter, 0, kIcaoFirst, kMetres, kKg, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataSheet, MissingAndDamagedValuesShowADashNeverANumberTheyCannotBe) {
    CTestUnits units(UnitCode::Meter);
    const auto complete = SampleAirplane(1001);
    const auto missing = CopyOfSample(1002);
    ASSERT_TRUE(complete && missing);
    missing->SetMainFloat(1, 0.0f);                                          // no steering angle
    missing->SetMainFloat(CQODefDataAirplane::kSymmetricThrustAngle, 0.0f);  // on any thrust
    missing->SetMainFloat(CQODefDataAirplane::kOverallLength, NAN);          // damaged
    missing->SetMainFloat(CQODefDataAirplane::kMinTailHeight, 0.0f);         // not given
    missing->SetMainFloat(20, 0.0f);                                         // no engine span
    missing->SetMainFloat(36, 3.0e38f);                                      // damaged half span
    missing->text1.clear();
    missing->intProperties.clear();
    CFakeReportSource source = Showing({complete, missing});
    const Rows rows = SheetRows(source, true);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Overall length", "-"},
        {"Wingspan", "-"},
        {"Tail height, min", "-"},
        {"Tail height, max", "-"},
        {"Outer engine span", "-"},
        {"Nose gear angle, max", "-"},
        {"Nose gear turning radius, min", "-"},
        {"Outer wing turning radius, min", "-"},
        {"IATA Type code", "No data"},
        {"Maximum Take-Off Weight (MTOW)", "-"},
    };
    for (const auto& [label, value] : expected) {
        const auto* row = Row(rows, label);
        ASSERT_TRUE(row) << label;
        ASSERT_EQ(row->size(), 4u) << label;
        EXPECT_EQ((*row)[3], value) << label;
        EXPECT_NE((*row)[2], "-") << label;  // the complete airplane beside it has a value
    }
    for (const auto& row : rows)
        for (const std::string& text : row)
            for (const char* bad : {"nan", "inf", "e+"}) EXPECT_EQ(text.find(bad), std::string::npos) << text;

    // Nothing weighed: no weights section at all.
    const Rows alone = SheetRows(Showing({missing}));
    EXPECT_FALSE(Row(alone, "Weights"));
    EXPECT_FALSE(Row(alone, "IATA Type code"));
}

TEST(DataSheet, SymmetricThrustAngleSplitsTheTurningRows) {
    CTestUnits units(UnitCode::Meter);
    const auto withAngle = CopyOfSample(1002);
    ASSERT_TRUE(withAngle);
    withAngle->SetMainFloat(CQODefDataAirplane::kSymmetricThrustAngle,
                            static_cast<float>(60.0 * M_PI / 180.0));
    withAngle->intProperties.push_back({CQODefDataAirplane::kSeatingCapacity, 180});
    std::sort(withAngle->intProperties.begin(), withAngle->intProperties.end(),
              [](const auto& l, const auto& r) { return l.id < r.id; });
    const Rows rows = SheetRows(Showing({withAngle, SampleAirplane(1001)}), true);
    const Rows expected = {
        {"With symmetric thrust/no diff. braking", " ", " ", " "},
        {"     Nose gear angle, max", "(deg)", "60.0", "78.0"},
        // 12.64 / sin 60 deg = 14.60, the 737's 15.60 / sin 78 deg = 15.95; the wing tips 3.94 and 4.00
        // behind the turning centre's line, 17.05 + 12.64 / tan 60 deg and 17.895 + 15.60 / tan 78 deg
        // beside it.
        {"     Nose gear turning radius, min", "(m)", "14.60", "15.95"},
        {"     Outer wing turning radius, min", "(m)", "24.66", "21.58"},
        {"With asymmetric thrust/diff. braking", " ", " ", " "},
        {"     Nose gear angle, max", "(deg)", "75.0", "-"},
        {"     Nose gear turning radius, min", "(m)", "13.09", "-"},
        {"     Outer wing turning radius, min", "(m)", "20.81", "-"},
    };
    const auto first = std::find(rows.begin(), rows.end(), expected[0]);
    ASSERT_NE(first, rows.end());
    ASSERT_GE(rows.end() - first, static_cast<long>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(*(first + static_cast<long>(i)), expected[i]) << i;
    ASSERT_TRUE(Row(rows, "Seating capacity, max"));
    EXPECT_EQ(*Row(rows, "Seating capacity, max"),
              (std::vector<std::string>{"Seating capacity, max", " ", "180", "-"}));
}

// The minimum radii each sample airplane's data sheet gives against the published minimum radii at the
// same angle, within 3 %: the first turning rows are at the effective angle where the manufacturer
// publishes one, the second at the largest angle. The A320's outer wing 72.2 ft at its effective 70 deg
// and the 767-300's 116.4 ft at 65 deg (Planning and Design of Airports, Table 2-3, quoting the
// manufacturers); the 777-200's wing tip R4 44.2 m at its effective 64 deg (D6-58329 4.3) and its nose
// gear R3 27.6 m and wing tip R4 41.2 m at 70 deg (4.2). The 777's R3 at 64 deg, 29.0 m, is measured to
// the nose tyres' outside and lies 3.1 % beyond the sheet's radius to the gear's centre: not compared.
// No other published radius was found: 0.
TEST(DataSheet, TurningRadiiMeetThePublishedMinimumRadii) {
    CTestUnits units(UnitCode::Meter);
    const struct {
        unsigned id;
        int block;  // 0: the first angle row, 1: the second
        const char* angle;
        double noseGear, outerWing;  // published, metres
    } cases[] = {
        {1002, 0, "70.0", 0.0, 72.2 * 0.3048},
        {1003, 0, "65.0", 0.0, 116.4 * 0.3048},
        {1004, 0, "64.0", 0.0, 44.2},
        {1004, 1, "70.0", 27.6, 41.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " at " + c.angle);
        const Rows rows = SheetRows(Showing({SampleAirplane(c.id)}));
        auto angle = std::find_if(rows.begin(), rows.end(), [](const auto& row) {
            return !row.empty() && row[0] == "Turning characteristics";
        });
        ASSERT_NE(angle, rows.end());
        // The angle row of the block and the two radius rows after it, indented or not.
        for (int k = 0; k <= c.block; ++k) {
            angle = std::find_if(k == 0 ? angle : angle + 1, rows.end(), [](const auto& row) {
                return row.size() == 3 && row[0].find("Nose gear angle, max") != std::string::npos;
            });
            ASSERT_NE(angle, rows.end());
        }
        ASSERT_GE(rows.end() - angle, 3);
        EXPECT_EQ((*angle)[2], c.angle);
        const auto number = [](const std::string& text) {
            double value = NAN;
            std::from_chars(text.data(), text.data() + text.size(), value);
            return value;
        };
        const double noseGear = number((*(angle + 1))[2]), outerWing = number((*(angle + 2))[2]);
        EXPECT_NE((*(angle + 1))[0].find("Nose gear turning radius"), std::string::npos);
        EXPECT_NE((*(angle + 2))[0].find("Outer wing turning radius"), std::string::npos);
        if (c.noseGear > 0.0) {
            EXPECT_NEAR(noseGear, c.noseGear, 0.03 * c.noseGear);
        }
        EXPECT_NEAR(outerWing, c.outerWing, 0.03 * c.outerWing);
    }
}

// The 737-800's maximum design taxi weight, 79,242 kg and 174,700 lb (D6-58325-7 Rev C 2.1.3), stored as
// the published kilograms: in pounds the sheet converts them and cuts to whole hundreds, 174,600.
TEST(DataSheet, PublishedTaxiWeightInKilogramsAndPounds) {
    CTestUnits units(UnitCode::Meter);
    CFakeReportSource source = Showing({SampleAirplane(1001)});
    const Rows kg = SheetRows(source);
    ASSERT_TRUE(Row(kg, "Maximum Taxi Weight (MTW)"));
    EXPECT_EQ(*Row(kg, "Maximum Taxi Weight (MTW)"),
              (std::vector<std::string>{"Maximum Taxi Weight (MTW)", "(kg)", "79,242"}));
    source.weightUnit = 1;
    const Rows lb = SheetRows(source);
    ASSERT_TRUE(Row(lb, "Maximum Taxi Weight (MTW)"));
    EXPECT_EQ(*Row(lb, "Maximum Taxi Weight (MTW)"),
              (std::vector<std::string>{"Maximum Taxi Weight (MTW)", "(lb*)", "174,600"}));
}

// What each sample airplane's data sheet shows against the published figure it cites: the weights of
// the manufacturers' 2.1 / 2-1-1 tables (in kilograms, which both publish), the tail heights
// (2.3 / 2-3-0) and the nose-gear places (2.2 / 2-2-0), and the FAA Aircraft Characteristics Database's
// groups, designators, pilot's eye to main gear and main-gear width (feet, to their 0.1 ft and within
// 1 % for the width, which the sample builds from track and tyres).
TEST(DataSheet, SampleAirplanesShowThePublishedFigures) {
    constexpr int kKg = 0;
    const struct {
        unsigned id;
        int lengthUnit, weightUnit;
        const char* row;
        const char* shown;
        double tolerance;  // 0: the text itself
    } cases[] = {
        // B737-800: D6-58325-7 Rev C 2.1.3, 2.3.3, 2.2.6; FAA row B738.
        {1001, UnitCode::Meter, kKg, "Maximum Taxi Weight (MTW)", "79,242", 0},
        {1001, UnitCode::Meter, kKg, "Maximum Take-Off Weight (MTOW)", "79,015", 0},
        {1001, UnitCode::Meter, kKg, "Maximum Landing Weight (MLW)", "66,360", 0},
        {1001, UnitCode::Meter, kKg, "Tail height, min", "12.37", 0},
        {1001, UnitCode::Meter, kKg, "Tail height, max", "12.62", 0},
        {1001, UnitCode::Meter, kKg, "Nose to nose gear", "4.09", 0},
        {1001, UnitCode::Meter, kKg, "FAA ADG", "III", 0},
        {1001, UnitCode::Meter, kKg, "FAA TDG", "3", 0},
        {1001, UnitCode::Meter, kKg, "ICAO Designator", "B738", 0},
        {1001, UnitCode::Meter, kKg, "ICAO Wake Turbulence Category", "M", 0},
        {1001, UnitCode::Feet, kKg, "Cockpit to main gear center", "56.4", 0.05},
        {1001, UnitCode::Feet, kKg, "Main gear wheel span", "23", 0.23},
        // A320-200: AC A320 2-1-1 WV017, 2-2-0; FAA row A320.
        {1002, UnitCode::Meter, kKg, "Maximum Taxi Weight (MTW)", "78,400", 0},
        {1002, UnitCode::Meter, kKg, "Maximum Take-Off Weight (MTOW)", "78,000", 0},
        {1002, UnitCode::Meter, kKg, "Maximum Landing Weight (MLW)", "66,000", 0},
        {1002, UnitCode::Meter, kKg, "Nose to nose gear", "5.07", 0},
        {1002, UnitCode::Meter, kKg, "FAA TDG", "3", 0},
        {1002, UnitCode::Feet, kKg, "Cockpit to main gear center", "50.2", 0.05},
        {1002, UnitCode::Feet, kKg, "Main gear wheel span", "29.4", 0.294},
        // B767-300: D6-58328 Rev K 2.1.3, 2.3.2, 2.2.2; FAA row B763.
        {1003, UnitCode::Meter, kKg, "Maximum Taxi Weight (MTW)", "159,664", 0},
        {1003, UnitCode::Meter, kKg, "Maximum Take-Off Weight (MTOW)", "158,757", 0},
        {1003, UnitCode::Meter, kKg, "Maximum Landing Weight (MLW)", "136,077", 0},
        {1003, UnitCode::Meter, kKg, "Tail height, min", "15.39", 0},
        {1003, UnitCode::Meter, kKg, "Tail height, max", "16.03", 0},
        {1003, UnitCode::Meter, kKg, "Nose to nose gear", "4.55", 0},
        {1003, UnitCode::Meter, kKg, "FAA ADG", "IV", 0},
        {1003, UnitCode::Meter, kKg, "FAA TDG", "5", 0},
        {1003, UnitCode::Meter, kKg, "ICAO Wake Turbulence Category", "H", 0},
        {1003, UnitCode::Feet, kKg, "Cockpit to main gear center", "82.2", 0.05},
        {1003, UnitCode::Feet, kKg, "Main gear wheel span", "35.8", 0.358},
        // B777-200: D6-58329 Rev E 2.1.1, 2.3.1, 2.2.1; FAA row B772.
        {1004, UnitCode::Meter, kKg, "Maximum Taxi Weight (MTW)", "243,579", 0},
        {1004, UnitCode::Meter, kKg, "Maximum Take-Off Weight (MTOW)", "242,671", 0},
        {1004, UnitCode::Meter, kKg, "Maximum Landing Weight (MLW)", "201,848", 0},
        {1004, UnitCode::Meter, kKg, "Tail height, min", "18.42", 0},
        {1004, UnitCode::Meter, kKg, "Tail height, max", "18.76", 0},
        {1004, UnitCode::Meter, kKg, "Nose to nose gear", "5.89", 0},
        {1004, UnitCode::Meter, kKg, "FAA ADG", "V", 0},
        {1004, UnitCode::Meter, kKg, "FAA TDG", "5", 0},
        {1004, UnitCode::Feet, kKg, "Cockpit to main gear center", "96.8", 0.05},
        {1004, UnitCode::Feet, kKg, "Main gear wheel span", "42.3", 0.423},
        // A321-200: AC A321 2-1-1 WV011, 2-3-0, 2-2-0; FAA row A321.
        {1005, UnitCode::Meter, kKg, "Maximum Taxi Weight (MTW)", "93,900", 0},
        {1005, UnitCode::Meter, kKg, "Maximum Take-Off Weight (MTOW)", "93,500", 0},
        {1005, UnitCode::Meter, kKg, "Maximum Landing Weight (MLW)", "77,800", 0},
        {1005, UnitCode::Meter, kKg, "Tail height, min", "11.85", 0},
        {1005, UnitCode::Meter, kKg, "Tail height, max", "12.10", 0},
        {1005, UnitCode::Meter, kKg, "Overall length", "44.51", 0},
        {1005, UnitCode::Meter, kKg, "Wingspan", "34.10", 0},
        {1005, UnitCode::Meter, kKg, "Nose to nose gear", "5.07", 0},
        {1005, UnitCode::Feet, kKg, "Cockpit to main gear center", "64.2", 0.05},
        {1005, UnitCode::Feet, kKg, "Main gear wheel span", "29.4", 0.294},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.row);
        CTestUnits units(c.lengthUnit);
        CFakeReportSource source = Showing({SampleAirplane(c.id)});
        source.weightUnit = c.weightUnit;
        const Rows rows = SheetRows(source);
        const std::vector<std::string>* row = Row(rows, c.row);
        ASSERT_TRUE(row);
        ASSERT_EQ(row->size(), 3u);
        if (c.tolerance == 0.0) {
            EXPECT_EQ((*row)[2], c.shown);
            continue;
        }
        double shown = NAN, published = NAN;
        std::from_chars((*row)[2].data(), (*row)[2].data() + (*row)[2].size(), shown);
        std::from_chars(c.shown, c.shown + std::strlen(c.shown), published);
        EXPECT_NEAR(shown, published, c.tolerance) << (*row)[2];
    }
}

TEST(DataSheet, WeightsAreCutToTheirStepWithThousandsSeparators) {
    const struct {
        double kg, factor;
        int step;
        const char* text;
    } cases[] = {
        {78000, 1.0, 1, "78,000"},
        {78000, 2.2046226218487757, 100, "171,900"},
        {0, 1.0, 1, "-"},
        {-5, 1.0, 1, "-"},
        {999, 1.0, 1, "999"},
        {1000, 1.0, 1, "1,000"},
        {575000, 2.2046226218487757, 100, "1,267,600"},
        {NAN, 1.0, 1, "-"},
        {1e300, 1e300, 1, "-"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatWeight(c.kg, c.factor, c.step), c.text) << c.kg;
}

TEST(DataSheet, LongDesignationsBreakNearTheirMiddle) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"A320-200", "A320-200"},
        {"B737 MAX 8", "B737\nMAX 8"},
        // Blanks at 6 and 12 of 22 characters: 12 is nearer the middle (11).
        {"Abcdef Ghijk Lmnopqrst", "Abcdef Ghijk\nLmnopqrst"},
        {"A330-200/300", "A330-200\n/300"},
        {"A380/800-8000", "A380/800-8000"},  // the only "/" is before the middle
        {" ABCDEFGHIJK", " ABCDEFGHIJK"},    // a leading blank is no place to break
        {"AB CD EF GH", "AB CD\nEF GH"},
    };
    for (const auto& c : cases) EXPECT_EQ(BreakDesignation(c.in), c.out) << c.in;
}

TEST(DataSheet, TextsAndNonAirplanes) {
    EXPECT_EQ(TextOrNoData(""), "No data");
    EXPECT_EQ(TextOrNoData("B738"), "B738");
    CFakeReportSource nothing;
    CPrintDocument document(std::make_shared<CFixedFontMetrics>());
    CVpeTable table(document);
    CBlockDescriptor block;
    EXPECT_FALSE(FillDataSheetTable(table, nothing, false));
    EXPECT_FALSE(BuildDataSheetPage(table, nothing, block));
    EXPECT_EQ(table.RowCount(), 0);
}

// The bounding box of the page's lines and polylines above a y, but for rules across the whole width.
SPageRect DrawingBox(const SPrintPage& page, int above) {
    SPageRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const SPageItem& item : page.items) {
        if (item.kind != EPageItemKind::Line && item.kind != EPageItemKind::Polyline) continue;
        if (item.points.size() == 2 && item.points[0].x == 100 && item.points[1].x == 2000) continue;
        for (const SPagePoint& p : item.points) {
            if (p.y >= above) continue;
            box.left = std::min(box.left, p.x);
            box.right = std::max(box.right, p.x);
            box.top = std::min(box.top, p.y);
            box.bottom = std::max(box.bottom, p.y);
        }
    }
    return box;
}

TEST(DataSheet, PageShowsTheDimensionedDrawingFittedAboveTheTable) {
    CTestUnits units(UnitCode::Meter);
    for (const unsigned id : {1001u, 1002u, 1003u, 1004u}) {
        CFakeReportSource source = Showing({SampleAirplane(id)});
        source.viewModes = {PageKey::kGeneral};
        const auto document = BuildReportDocument(source, FixedReportOptions());
        ASSERT_EQ(document->GetPageCount(), 1) << id;
        const SPrintPage& page = document->Pages()[0];
        const auto* data = dynamic_cast<const CQODefDataAirplane*>(source.shown[0].get());
        // The length and the span stand on the drawing, with their unit.
        for (const double metres : {static_cast<double>(data->OverallLength()), 2.0 * data->HalfWingspan()}) {
            const std::string text = FormatLength(0, metres);
            EXPECT_TRUE(FindPageText(page, text)) << id << " " << text;
        }
        const auto heading = FindPageText(page, "Hangrel 3 - General");
        const auto table = FindPageText(page, "Classification");
        ASSERT_TRUE(heading && table) << id;
        const SPageRect box = DrawingBox(page, table->rect.top);
        EXPECT_GE(box.left, 100) << id;
        EXPECT_LE(box.right, 2000) << id;
        EXPECT_GT(box.top, heading->rect.bottom) << id;
        // Fitted: the drawing fills the frame's width or its height.
        const int frameHeight = table->rect.top - heading->rect.bottom;
        EXPECT_TRUE(box.Width() > 1900 * 8 / 10 || box.Height() > frameHeight * 7 / 10)
            << id << " " << box.Width() << " x " << box.Height() << " in " << frameHeight;
        // Indented under its thrust heading where the airplane stores an angle for symmetric thrust.
        EXPECT_TRUE(FindPageText(page, "Outer wing turning radius, min") ||
                    FindPageText(page, "     Outer wing turning radius, min"))
            << id;
    }
}

// The document of a user whose stored printer set-up is landscape or portrait, as the program's document
// hands the report its settings.
struct SPrintedSource : CFakeReportSource {
    CRegistryFile* userSettings = nullptr;
    CRegistryFile* GetReportUserSettings() override { return userSettings; }
};

constexpr TColourRef kAnnotationColour = 0x0000C0;
constexpr TColourRef kAirplaneColour = 0x008000;

bool Overlap(const SPageRect& a, const SPageRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class DimensionLabels : public testing::TestWithParam<std::tuple<bool, int, unsigned>> {};

// The values written on the drawing stay inside the page's margins and off the airplane: each text box
// (as the page is replayed) overlaps no line or outline of the airplane's views, whose boxes are read
// from the items in the airplane's own colour and the tyres' black, not the annotation colour.
TEST_P(DimensionLabels, StandInsideTheMarginsAndOffTheAirplane) {
    const auto [landscape, unit, id] = GetParam();
    CTempSettingsFolder folder;
    CRegistry registry(folder.MachinePath(), folder.UserPath());
    {
        CPrintDocument chosen(std::make_shared<CFixedFontMetrics>());
        SPrinterSetup setup;
        setup.landscape = landscape;
        chosen.SetPrinterSetup(setup);
        ASSERT_TRUE(SavePrinterSetup(chosen, registry.User()));
    }
    CTestUnits units(unit);
    SPrintedSource source;
    source.userSettings = &registry.User();
    source.shown.push_back(SampleAirplane(id));
    ASSERT_TRUE(source.shown[0]);
    source.viewModes = {PageKey::kGeneral};
    source.distanceUnit = unit;
    source.annotation[0] = kAnnotationColour;
    source.airplaneColour = kAirplaneColour;
    const auto document = BuildReportDocument(source, FixedReportOptions());
    ASSERT_EQ(document->GetPageCount(), 1);
    CRecordingBackend recorded;
    ASSERT_TRUE(document->ReplayPage(1, recorded));
    const CRecordingBackend::SRecordedPage& page = recorded.pages[0];
    ASSERT_EQ(page.width > page.height, landscape);
    const SPageMargins margins;
    const SPageRect inside{margins.left, margins.top, page.width - margins.right,
                           page.height - margins.bottom};

    const auto* data = dynamic_cast<const CQODefDataAirplane*>(source.shown[0].get());
    std::vector<std::string> labels = {FormatLength(0, data->OverallLength()),
                                       FormatLength(0, 2.0 * data->HalfWingspan())};
    // The tail heights are two lines, each a text box of its own.
    if (data->HasThreeViews()) {
        labels.push_back(FormatLength(0, data->MaxTailHeight()));
        labels.push_back(FormatLength(0, data->MinTailHeight()));
    }
    SPrintPage replayed;
    replayed.items = page.items;
    const auto heading = FindPageText(replayed, "Jet - Model 1");
    ASSERT_TRUE(heading);
    std::vector<SPageRect> airplane;
    for (const SPageItem& item : page.items) {
        if ((item.kind != EPageItemKind::Line && item.kind != EPageItemKind::Polyline) ||
            item.pen.colour == kAnnotationColour)
            continue;
        SPageRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (const SPagePoint& p : item.points) {
            box.left = std::min(box.left, p.x);
            box.right = std::max(box.right, p.x);
            box.top = std::min(box.top, p.y);
            box.bottom = std::max(box.bottom, p.y);
        }
        // The page's own rules and the table stand outside the drawing, above and below it.
        if (box.bottom < heading->rect.top && box.Width() < inside.Width()) airplane.push_back(box);
    }
    ASSERT_GT(airplane.size(), 10u);
    for (const std::string& label : labels) {
        SCOPED_TRACE(label);
        std::optional<SPageText> text;
        for (const SPageText& t : PageTexts(replayed))
            if (t.text == label) text = t;
        ASSERT_TRUE(text);
        SPageRect box = text->rect;
        box.right = std::max(box.right, text->lineRight);
        EXPECT_GE(box.left, inside.left);
        EXPECT_GE(box.top, inside.top);
        EXPECT_LE(box.right, inside.right);
        EXPECT_LE(box.bottom, inside.bottom);
        for (const SPageRect& part : airplane) {
            EXPECT_FALSE(Overlap(box, part))
                << "text " << box.left << "," << box.top << " - " << box.right << "," << box.bottom
                << " over " << part.left << "," << part.top << " - " << part.right << "," << part.bottom;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DataSheet, DimensionLabels,
                         testing::Combine(testing::Bool(),
                                          testing::Values(UnitCode::Meter, UnitCode::FeetInch),
                                          testing::Values(1001u, 1002u, 1003u, 1004u, 1005u)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Landscape" : "Portrait") +
                                    (std::get<1>(info.param) == UnitCode::Meter ? "Metres" : "FeetInches") +
                                    std::to_string(std::get<2>(info.param));
                         });

}  // namespace
