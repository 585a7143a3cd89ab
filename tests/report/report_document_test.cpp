// The report document: pages in the view-mode order through the builders, the fall-back of the current
// page, the comparison and helicopter pages, and the frame every page gets (heading, rule, drawing,
// object heading, table, notes, footer, page number) at its positions with the fixed metrics.

#include "report/report_document.h"

#include <gtest/gtest.h>

#include "geometry/entities/block_descriptor.h"
#include "objmodel/data_helicopter.h"
#include "platform/printengine/print_document.h"
#include "report/vpe_table.h"
#include "tests/report/fake_report_source.h"
#include "tests/report/page_fixtures.h"

namespace {

// A builder that draws a 40 x 20 rectangle and fills a two-row table, or makes no page.
ReportPageBuilder PageOf(const std::string& label) {
    return [label](IReportDocumentSource&, CBlockDescriptor& block, CVpeTable& table) {
        const CCadStyle pen(0x000000);
        block.AddLineXY(0, 0, 40, 0, pen);
        block.AddLineXY(40, 0, 40, 20, pen);
        block.AddLineXY(40, 20, 0, 20, pen);
        block.AddLineXY(0, 20, 0, 0, pen);
        table.GetCell(0, 0).text = label;
        table.GetCell(1, 0).text = "Wingspan";
        table.GetCell(1, 1).text = "35.80 m";
        return true;
    };
}

SReportBuildOptions Options() {
    SReportBuildOptions options = FixedReportOptions();
    options.builders = {};
    return options;
}

CFakeReportSource OneAirplane() {
    CFakeReportSource source;
    source.shown.push_back(nullptr);  // the frame reads only how many objects are shown
    return source;
}

TEST(ReportDocument, PagesFollowTheViewModesAndKeysWithoutBuilderGiveNone) {
    CFakeReportSource source = OneAirplane();
    source.pageKey = PageKey::kJetBlast;
    SReportBuildOptions options = Options();
    options.builders.byKey[PageKey::kGeneral] = PageOf("general");
    options.builders.byKey[PageKey::kDoors] = PageOf("doors");
    options.builders.byKey[PageKey::kJetBlast] = PageOf("jet");
    options.builders.byKey[PageKey::kServicePoints] = [](auto&, auto&, auto&) { return false; };

    const auto document = BuildReportDocument(source, options);
    ASSERT_EQ(document->GetPageCount(), 3);
    const std::vector<SReportPageEntry> expected{
        {1, "General", 1}, {3, "Doors", 2}, {2, "Jet blast impact length", 3}};
    EXPECT_EQ(source.GetPageList(), expected);
    for (int n = 0; n < 3; ++n) {
        const SPrintPage& page = document->Pages()[n];
        EXPECT_EQ(page.description, expected[n].name);
        EXPECT_TRUE(FindPageText(page, "Hangrel 3 - " + expected[n].name)) << n;
        EXPECT_TRUE(FindPageText(page, "Page " + std::to_string(n + 1) + " of 3")) << n;
    }
    // The current key had a page: the preview moves to it.
    EXPECT_EQ(source.pageKey, PageKey::kJetBlast);
    EXPECT_EQ(source.previewPages.back(), 3);
    EXPECT_EQ(source.topBarUpdates, 1);
}

TEST(ReportDocument, CurrentKeyWithoutPageFallsBackToGeneral) {
    CFakeReportSource source = OneAirplane();
    source.pageKey = PageKey::kServiceArrangement;
    SReportBuildOptions options = Options();
    options.builders.byKey[PageKey::kGeneral] = PageOf("general");
    BuildReportDocument(source, options);
    EXPECT_EQ(source.pageKey, PageKey::kGeneral);
    EXPECT_EQ(source.previewPages.back(), 1);
}

TEST(ReportDocument, NothingShownComparisonAndHelicopter) {
    SReportBuildOptions options = Options();
    for (auto& builder : options.builders.byKey) builder = PageOf("any");

    CFakeReportSource nothing;
    nothing.pages = {{1, "old"}};
    EXPECT_EQ(BuildReportDocument(nothing, options)->GetPageCount(), 0);
    EXPECT_TRUE(nothing.GetPageList().empty());

    CFakeReportSource compare = OneAirplane();
    compare.shown.push_back(nullptr);
    compare.compareMode = true;
    const auto compared = BuildReportDocument(compare, options);
    ASSERT_EQ(compared->GetPageCount(), 1);
    EXPECT_EQ(compare.GetPageList(), (std::vector<SReportPageEntry>{{6, "Compare Aircraft", 1}}));
    EXPECT_TRUE(FindPageText(compared->Pages()[0], "Hangrel 3 - Compare Aircraft"));
    EXPECT_FALSE(FindPageText(compared->Pages()[0], "Jet - "));  // no object heading

    CFakeReportSource helicopter;
    helicopter.helicopter = std::make_shared<const CQODefDataHelicopter>();
    helicopter.pageKey = PageKey::kDoors;
    EXPECT_EQ(BuildReportDocument(helicopter, options)->GetPageCount(), 1);
    EXPECT_EQ(helicopter.GetPageList(), (std::vector<SReportPageEntry>{{7, "General", 1}}));
    EXPECT_EQ(helicopter.pageKey, PageKey::kGeneralOther);
}

TEST(ReportDocument, FrameStandsAtItsPositions) {
    CFakeReportSource source = OneAirplane();
    source.noteEntries = {(1u << 24) | 1, (2u << 24) | 2};  // a general note and a doors note
    source.texts = {"", "NOTE: check the stand\\nsecond line", "Doors only"};
    SReportBuildOptions options = Options();
    options.builders.byKey[PageKey::kGeneral] = PageOf("general");
    const auto document = BuildReportDocument(source, options);
    ASSERT_EQ(document->GetPageCount(), 1);
    const SPrintPage& page = document->Pages()[0];

    // Heading from the top-left margin, the page number right-aligned on the same line.
    const auto heading = FindPageText(page, "Hangrel 3 - General");
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->rect.left, 100);
    EXPECT_EQ(heading->rect.top, 100);
    const auto number = FindPageText(page, "Page 1 of 1");
    ASSERT_TRUE(number);
    EXPECT_EQ(number->rect.top, 100);
    EXPECT_LE(number->lineRight, 2000);
    EXPECT_GE(number->lineRight, 2000 - 2 * kTextPadding);

    // The rule under the heading across the margins, then drawing, object heading, table and notes one
    // under the other.
    std::vector<const SPageItem*> lines;
    for (const SPageItem& item : page.items) {
        if (item.kind == EPageItemKind::Line) lines.push_back(&item);
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front()->points,
              (std::vector<SPagePoint>{{100, heading->rect.bottom}, {2000, heading->rect.bottom}}));
    // The drawing is what stands in the display list between the rule and the object heading.
    int drawingBottom = 0;
    int drawingItems = 0;
    for (size_t i = 1 + (lines.front() - page.items.data()); i < page.items.size(); ++i) {
        const SPageItem& item = page.items[i];
        if (item.kind == EPageItemKind::Text && !item.lines.empty() && item.lines[0].text == "Jet - Model 1")
            break;
        if (item.kind != EPageItemKind::Line && item.kind != EPageItemKind::Polyline) continue;
        ++drawingItems;
        for (const SPagePoint& p : item.points) {
            EXPECT_GT(p.y, heading->rect.bottom);
            drawingBottom = std::max(drawingBottom, p.y);
        }
    }
    EXPECT_EQ(drawingItems, 4);
    EXPECT_GT(drawingBottom, heading->rect.bottom);
    const auto object = FindPageText(page, "Jet - Model 1");
    const auto table = FindPageText(page, "Wingspan");
    const auto notes = FindPageText(page, "Notes:");
    const auto note = FindPageText(page, "  - ");
    ASSERT_TRUE(object && table && notes && note);
    EXPECT_TRUE(object->font.bold);
    EXPECT_EQ(object->font.points, 12);
    EXPECT_LT(drawingBottom, object->rect.top);
    EXPECT_LE(object->rect.bottom, table->rect.top);
    EXPECT_LE(table->rect.bottom, notes->rect.top);
    EXPECT_EQ(note->text, "  - check the stand");
    EXPECT_LE(notes->rect.bottom, note->rect.top);
    EXPECT_FALSE(FindPageText(page, "  - Doors only"));

    // Footer: a rule three text lines above the bottom margin, the date and versions under it in 8 points.
    const int ruleY = 2870 - 3 * 40;
    EXPECT_EQ(lines.back()->points, (std::vector<SPagePoint>{{100, ruleY}, {2000, ruleY}}));
    const auto footer = FindPageText(page, "Printed: ");
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->text, "Printed: 13/12/2026 18:00     Version: 3.1.0.4/007");
    EXPECT_EQ(footer->rect.left, 105);
    EXPECT_EQ(footer->rect.top, ruleY + 10);
    EXPECT_EQ(footer->font.points, 8);
    EXPECT_LT(note->rect.bottom, ruleY);
}

TEST(ReportDocument, NoteTexts) {
    const struct {
        const char* stored;
        const char* shown;
    } kCases[] = {
        {"NOTE: remark", "remark"},   {"Note:remark", "remark"}, {"notes", "s"},
        {"first\\nsecond", "first"},  {"\\nkept", "\\nkept"},    {"plain text", "plain text"},
        {"Not a note", "Not a note"},
    };
    for (const auto& c : kCases) EXPECT_EQ(CutNoteText(c.stored), c.shown) << c.stored;

    CFakeReportSource source = OneAirplane();
    source.texts = {"", "x", "General", "Jet", "Both"};
    source.noteEntries = {(1u << 24) | 1, (1u << 24) | 2, (8u << 24) | 3, (9u << 24) | 4};
    EXPECT_EQ(GetPageNotes(source, PageKey::kGeneral), (std::vector<std::string>{"General", "Both"}));
    EXPECT_EQ(GetPageNotes(source, PageKey::kJetBlast), (std::vector<std::string>{"Jet", "Both"}));
    EXPECT_TRUE(GetPageNotes(source, PageKey::kServiceArrangement).empty());
    source.compareMode = true;
    EXPECT_TRUE(GetPageNotes(source, PageKey::kGeneral).empty());
}

}  // namespace
