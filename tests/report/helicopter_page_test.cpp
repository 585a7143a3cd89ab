// The helicopter page: its table for the sample helicopter in metric and imperial units, on skids and on
// wheels, with and without ICAO designator; the drawing in one or three views with the landing and safety
// areas of the current regulation; the page as the report document lays it out.

#include "report/page_helicopter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "geometry/entities/block_descriptor.h"
#include "objmodel/regulations.h"
#include "platform/printengine/print_document.h"
#include "report/vpe_table.h"
#include "tests/report/fake_report_source.h"
#include "tests/report/page_fixtures.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;
using D = CQODefDataHelicopter;

CFakeReportSource Showing(std::shared_ptr<const CQODefDataHelicopter> helicopter) {
    CFakeReportSource source;
    source.helicopter = std::move(helicopter);
    source.title = "EC135 T2 (sample)";
    return source;
}

// The table's rows; a section header spans its row, so only its first cell is kept.
Rows TableRows(const CFakeReportSource& source) {
    CPrintDocument document(std::make_shared<CFixedFontMetrics>());
    CVpeTable table(document);
    EXPECT_TRUE(FillHelicopterTable(table, source));
    Rows rows = TableTexts(table);
    for (int r = 0; r < table.RowCount(); ++r) {
        if (table.GetCell(r, 0).border == 2) rows[static_cast<size_t>(r)].resize(1);
    }
    return rows;
}

// The current regulation while it lives; the one before afterwards.
class CRegulation {
public:
    explicit CRegulation(int32_t code) : m_before(GetCurrentRegulation()) {
        EXPECT_TRUE(SetCurrentRegulation(code));
    }
    ~CRegulation() { (void)SetCurrentRegulation(m_before); }
    CRegulation(const CRegulation&) = delete;
    CRegulation& operator=(const CRegulation&) = delete;

private:
    int32_t m_before;
};

// How often each text stands in the block.
std::map<std::string, int> TextCounts(const CBlockDescriptor& block) {
    std::map<std::string, int> counts;
    for (const CCadEntity& e : block.m_entities)
        if (e.GetKind() == kEntityText) ++counts[e.m_geometry.text.value];
    return counts;
}

CKr2DPoint Extent(const CBlockDescriptor& block, bool max) {
    CKr2DPoint lo, hi;
    EXPECT_TRUE(block.GetExtents(lo, hi));
    return max ? hi : lo;
}

TEST(HelicopterPage, RowsOfTheSampleInMetresAndFeet) {
    const struct {
        int unit;
        Rows rows;
    } cases[] = {
        {UnitCode::Meter,
         {{"Classification"},
          {"ICAO Designator", " ", "EC35"},
          {"Main dimensions"},
          {"Overall length", "(m)", "12.16"},
          {"Skid length", "(m)", "2.70"},
          {"Skid width", "(m)", "2.00"},
          {"Rotor diameter", "(m)", "10.20"}}},
        {UnitCode::Feet,
         {{"Classification"},
          {"ICAO Designator", " ", "EC35"},
          {"Main dimensions"},
          {"Overall length", "(ft)", "39.90"},
          {"Skid length", "(ft)", "8.86"},
          {"Skid width", "(ft)", "6.56"},
          {"Rotor diameter", "(ft)", "33.46"}}},
    };
    for (const auto& c : cases) {
        CTestUnits units(c.unit);
        EXPECT_EQ(TableRows(Showing(SampleHelicopter())), c.rows) << c.unit;
    }
}

TEST(HelicopterPage, SectionsAreKeyedFromZeroAndSpanned) {
    CTestUnits units(UnitCode::Meter);
    const auto plain = CopyOfSampleHelicopter();
    ASSERT_TRUE(plain);
    plain->textProperties.clear();
    for (const auto& [data, titles] : {std::pair<std::shared_ptr<const D>, std::vector<std::string>>{
                                           SampleHelicopter(), {"Classification", "Main dimensions"}},
                                       {plain, {"Main dimensions"}}}) {
        CPrintDocument document(std::make_shared<CFixedFontMetrics>());
        CVpeTable table(document);
        ASSERT_TRUE(FillHelicopterTable(table, Showing(data)));
        for (unsigned n = 0; n < titles.size(); ++n) {
            const SVpeTableCell& cell = table.FindCellByKey(n);
            EXPECT_EQ(cell.text, titles[n]);
            EXPECT_EQ(cell.style, 1);
            EXPECT_EQ(cell.backgroundColour, 0xE6E6E6);
            EXPECT_EQ(cell.joined, 1);
        }
        EXPECT_EQ(table.GetCell(0, 0).text, titles.front());
        EXPECT_EQ(table.RowCount(), titles.size() == 1 ? 5 : 7);
        EXPECT_EQ(table.GetColumnFormat(1).alignment, 3);
        EXPECT_EQ(table.GetColumnFormat(2).alignment, 3);
    }
}

TEST(HelicopterPage, WheelRowsOnlyWithTwoWheelGroupsAndANoseWheel) {
    CTestUnits units(UnitCode::Meter);
    CQODefGadgetDataWheel nose, main;
    nose.x = 3.0f;
    SQODefTyre tyre;
    tyre.flags = 1;
    tyre.length = 0.4f;
    tyre.width = 0.15f;
    nose.tyres = {tyre};
    tyre.width = 0.2f;
    for (const float y : {-1.5f, 1.5f}) {
        tyre.y = y;
        main.tyres.push_back(tyre);
    }
    const struct {
        const char* name;
        std::vector<CQODefGadgetDataWheel> groups;
        float wheel0;
        std::vector<std::string> labels;
        std::vector<std::string> values;
    } cases[] = {
        {"nose wheel and main wheels", {nose, main}, 3.0f, {"Wheel base", "Wheel track"}, {"3.10", "3.20"}},
        {"a nose wheel but one wheel group", {main}, 3.0f, {"Skid length", "Skid width"}, {"2.70", "2.00"}},
        {"two groups without a wheel-0 position",
         {nose, main},
         0.0f,
         {"Skid length", "Skid width"},
         {"2.70", "2.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto data = CopyOfSampleHelicopter();
        ASSERT_TRUE(data);
        data->textProperties.clear();
        data->wheelGroups.groups = c.groups;
        data->dimensions[D::kWheel0Position] = c.wheel0;
        data->dimensions[D::kWheelBase] = 3.1f;
        const Rows rows = TableRows(Showing(data));
        ASSERT_EQ(rows.size(), 5u);
        EXPECT_EQ(rows[0], std::vector<std::string>{"Main dimensions"});
        EXPECT_EQ(rows[1][0], "Overall length");
        for (size_t i = 0; i < 2; ++i)
            EXPECT_EQ(rows[2 + i], (std::vector<std::string>{c.labels[i], "(m)", c.values[i]}));
        EXPECT_EQ(rows[4][0], "Rotor diameter");
    }
}

TEST(HelicopterPage, DrawsTheLandingAndSafetyAreasOfTheCurrentRegulation) {
    // The sample's length 12.16 and rotor 10.2, its rotor hub at x = 0: the outermost area is the
    // 132.16 by 90 rectangle (ICAO) or the square of side 1.5 D + 2 x 6.096 (FAA).
    const double faaHalfSide = (1.5 * 12.16 + 2.0 * 6.096) / 2.0;
    const struct {
        int32_t regulation;
        std::map<std::string, int> labels;
        double halfLength, halfWidth;
    } cases[] = {
        {kRegulationIcao,
         {{"SA-IMC", 2}, {"SA-VMC", 2}, {"PZ", 2}, {"PA", 2}, {"FATO", 2}, {"TLOF", 2}},
         (12.16 + 120.0) / 2.0,
         45.0},
        {kRegulationFaa,
         {{"SA", 2}, {"FATO", 2}, {"TLOF", 2}, {"PO", 2}, {"PA", 2}},
         faaHalfSide,
         faaHalfSide},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.regulation);
        CRegulation regulation(c.regulation);
        CFakeReportSource source = Showing(SampleHelicopter());
        CPrintDocument document(std::make_shared<CFixedFontMetrics>());
        CVpeTable table(document);
        CBlockDescriptor block;
        ASSERT_TRUE(BuildHelicopterPage(table, source, block));
        EXPECT_EQ(TextCounts(block), c.labels);
        EXPECT_NEAR(Extent(block, false).x, -c.halfLength, 1e-4);
        EXPECT_NEAR(Extent(block, true).x, c.halfLength, 1e-4);
        EXPECT_NEAR(Extent(block, false).y, -c.halfWidth, 1e-4);
        EXPECT_NEAR(Extent(block, true).y, c.halfWidth, 1e-4);
        // Under the areas stands the helicopter: its outline and the filled area of each area kind.
        const auto polylines =
            std::count_if(block.m_entities.begin(), block.m_entities.end(),
                          [](const CCadEntity& e) { return e.GetKind() == kEntityPolyline; });
        EXPECT_GT(polylines, static_cast<long>(c.labels.size()));
    }
}

TEST(HelicopterPage, ThreeViewsWithDimensionsOnlyWithBothPropertyBits) {
    CTestUnits units(UnitCode::Meter);
    CRegulation regulation(kRegulationIcao);
    const struct {
        std::uint64_t bits;
        int views;
        bool dimensions;
    } cases[] = {
        {0, 1, false},
        {1ull << 23, 1, false},
        {1ull << 22, 1, false},
        {(1ull << 22) | (1ull << 23), 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        const auto data = CopyOfSampleHelicopter();
        ASSERT_TRUE(data);
        data->head.propertyFlags |= c.bits;
        CFakeReportSource source = Showing(data);
        source.viewModes = {PageKey::kGeneral};
        const auto document = BuildReportDocument(source, FixedReportOptions());
        ASSERT_EQ(document->GetPageCount(), 1);
        EXPECT_EQ(source.GetPageList(),
                  (std::vector<SReportPageEntry>{{PageKey::kGeneralOther, "General", 1}}));
        const SPrintPage& page = document->Pages()[0];
        EXPECT_TRUE(FindPageText(page, "Hangrel 3 - General"));
        EXPECT_TRUE(FindPageText(page, "EC35"));
        // The length beside the turned view and the rotor diameter over the second one.
        EXPECT_EQ(FindPageText(page, FormatLength(0, 12.16)).has_value(), c.dimensions);
        EXPECT_EQ(FindPageText(page, FormatLength(0, 10.2)).has_value(), c.dimensions);

        CVpeTable table(*document);
        CBlockDescriptor block;
        ASSERT_TRUE(BuildHelicopterPage(table, source, block));
        EXPECT_EQ(TextCounts(block)["TLOF"], 2 * c.views);
    }
}

TEST(HelicopterPage, NoPageWithoutAHelicopter) {
    CFakeReportSource nothing;
    nothing.shown.push_back(SampleAirplane(1002));
    CPrintDocument document(std::make_shared<CFixedFontMetrics>());
    CVpeTable table(document);
    CBlockDescriptor block;
    EXPECT_FALSE(FillHelicopterTable(table, nothing));
    EXPECT_FALSE(BuildHelicopterPage(table, nothing, block));
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_EQ(block.GetCount(), 0);
}

}  // namespace
