/*
 * Tests the print document model with metrics whose sizes follow the point size exactly, so every
 * expected rectangle can be worked out by hand. It covers text flags read from a bracket prefix,
 * then position codes, wrapping and alignment, cached measurements, saved settings, page breaks,
 * polylines, printer set-up records and replay to a recording backend. Writes add items to the
 * current page and set the last object's rectangle. Later calls can read that rectangle back
 * through the kPosLast codes.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/printengine/print_document.h"
#include "platform/printengine/text_flags.h"
#include "tests/support/counting_font_metrics.h"

namespace {

// Fixed metrics: a character is 2 x points wide, a line 4 x points high; texts carry 5 units of padding
// on each side.
std::unique_ptr<CPrintDocument> MakeDocument() {
    auto doc = std::make_unique<CPrintDocument>(std::make_shared<CFixedFontMetrics>());
    doc->SetFont("Arial", 10);
    return doc;
}

// Reads the last object's four edges through position codes, in the order left, top, right,
// bottom.
SPageRect LastRect(const CPrintDocument& doc) {
    return {doc.GetPosition(kPosLastLeft), doc.GetPosition(kPosLastTop), doc.GetPosition(kPosLastRight),
            doc.GetPosition(kPosLastBottom)};
}

// By the expected flags, B sets bold, S a size, L, R and CE the alignment, TO opacity, BCRGB the
// background and RGB the colour; a text with no prefix, or with an unclosed bracket, keeps its
// whole text and default flags.
TEST(TextFlags, FormsUsedByThePages) {
    struct Case {
        const char* text;
        const char* body;
        STextFlags flags;
    };
    STextFlags plain;
    plain.plain = true;
    STextFlags heading = plain;
    heading.bold = true;
    heading.points = 12;
    STextFlags left = plain;
    left.align = ETextAlign::Left;
    STextFlags cell = plain;
    cell.align = ETextAlign::Centre;
    cell.points = 9;
    cell.bold = true;
    cell.opaque = true;
    cell.background = MakeColourRef(255, 255, 255);
    // A colour of 0 is what "RGB 0 0 0" is expected to give, and MakeColourRef(255, 255, 255) is
    // what "BCRGB 255 255 255" is expected to give.
    cell.colour = 0;
    STextFlags right = plain;
    right.align = ETextAlign::Right;
    right.points = 9;
    right.bold = true;
    right.opaque = true;
    // 0xE6E6E6 is the value that "BCRGB 230 230 230" is expected to parse to.
    right.background = 0xE6E6E6;
    right.colour = MakeColourRef(1, 2, 3);
    const Case cases[] = {
        {"[N B S12]Boeing", "Boeing", heading},
        {"[N L\t]line", "line", left},
        {"[N CE S9B TO BCRGB 255 255 255 RGB 0 0 0]x", "x", cell},
        {"[N R S9B TO BCRGB 230 230 230 RGB 1 2 3 ]Width", "Width", right},
        {"[N]Printed", "Printed", plain},
        {"no flags", "no flags", STextFlags{}},
        {"[N B unclosed", "[N B unclosed", STextFlags{}},
        {"", "", STextFlags{}},
    };
    for (const Case& c : cases) {
        const SFlaggedText parsed = ParseTextFlags(c.text);
        EXPECT_EQ(parsed.body, c.body) << c.text;
        EXPECT_TRUE(parsed.flags == c.flags) << c.text;
    }
}

// A colour with a component over 255, or with too few components, is dropped; sizes clamp into 1
// to 1000 even when the digits overflow; an unknown token is skipped and the tokens after it are
// still read.
TEST(TextFlags, BadNumbersAreIgnoredOrClamped) {
    EXPECT_FALSE(ParseTextFlags("[RGB 300 0 0]a").flags.colour.has_value());
    EXPECT_FALSE(ParseTextFlags("[RGB 1 2]a").flags.colour.has_value());
    EXPECT_EQ(ParseTextFlags("[S0]a").flags.points, 1);
    EXPECT_EQ(ParseTextFlags("[S99999999999999999999]a").flags.points, 1000);
    EXPECT_EQ(ParseTextFlags("[XYZ B]a").flags.bold, true);
}

TEST(PrintDocument, PositionCodesAfterEachKindOfWrite) {
    auto doc = MakeDocument();
    doc->StartPage();
    // A new page's margins are 100 on the left and top, 2000 on the right and 2870 at the bottom.
    EXPECT_EQ(doc->GetPosition(kPosMarginLeft), 100);
    EXPECT_EQ(doc->GetPosition(kPosMarginRight), 2000);
    EXPECT_EQ(doc->GetPosition(kPosMarginTop), 100);
    EXPECT_EQ(doc->GetPosition(kPosMarginBottom), 2870);

    // "Hello" at 10 points: 5 x 20 + 10 wide, 40 high.
    doc->WriteText(kPosMarginLeft, 200, "Hello");
    EXPECT_EQ(LastRect(*doc), (SPageRect{100, 200, 210, 240}));
    EXPECT_EQ(doc->GetPosition(kPosLastWidth), 110);
    EXPECT_EQ(doc->GetPosition(kPosLastHeight), 40);

    // A box with a free bottom below the last object; a flag size changes the height.
    doc->WriteTextBox(kPosLastLeft, kPosLastBottom, 1000, kPosFree, "[N S12]Hi");
    // At 12 points a line is 48 high, so the box starts at the last bottom, 240, and ends at 288,
    // with its right edge at 1000.
    EXPECT_EQ(LastRect(*doc), (SPageRect{100, 240, 1000, 288}));
    // Right edge and bottom as lengths.
    doc->WriteTextBox(300, 400, -500, -60, "x");
    // A negative right or bottom is a length from the left or top: 300 + 500 = 800 and 400 + 60 =
    // 460.
    EXPECT_EQ(LastRect(*doc), (SPageRect{300, 400, 800, 460}));
    // Measuring sets the last object and writes nothing.
    const size_t items = doc->Pages()[0].items.size();
    doc->MeasureText(kPosMarginLeft, kPosMarginTop, "abc");
    // "abc" is 3 x 20 + 10 = 70 wide, so it spans 100 to 170 from the margin corner.
    EXPECT_EQ(LastRect(*doc), (SPageRect{100, 100, 170, 140}));
    doc->MeasureTextBox(kPosMarginLeft, kPosMarginTop, 500, kPosFree, "a b c");
    EXPECT_EQ(LastRect(*doc), (SPageRect{100, 100, 500, 140}));
    // Neither measure added an item to the first page.
    EXPECT_EQ(doc->Pages()[0].items.size(), items);
    // Lines leave the last object alone; codes work in them.
    doc->DrawLine(kPosMarginLeft, kPosLastBottom, kPosMarginRight, kPosLastBottom);
    // kPosLastBottom resolves to 140, the measured box's bottom, at both ends of the line.
    EXPECT_EQ(doc->Pages()[0].items.back().points, (std::vector<SPagePoint>{{100, 140}, {2000, 140}}));
    EXPECT_EQ(LastRect(*doc), (SPageRect{100, 100, 500, 140}));
    // Pictures keep their proportions when the bottom is free.
    SPagePicture logo;
    logo.widthPixels = 422;
    logo.heightPixels = 89;
    doc->SetPicture(141, logo);
    doc->DrawPicture(1620, 2700, -380, kPosFree, 141);
    // The picture is 380 wide, so its height is 380 * 89 / 422 = 80 in integer division, ending at
    // 2780.
    EXPECT_EQ(LastRect(*doc), (SPageRect{1620, 2700, 2000, 2700 + 380 * 89 / 422}));

    EXPECT_TRUE(doc->SetPosition(kPosLastBottom, 777));
    EXPECT_EQ(doc->GetPosition(kPosLastBottom), 777);
    EXPECT_TRUE(doc->SetPosition(kPosMarginLeft, 150));
    EXPECT_EQ(doc->GetPosition(kPosMarginLeft), 150);
    // SetPosition does not accept -50 as a code and returns false.
    EXPECT_FALSE(doc->SetPosition(-50, 1));
}

TEST(PrintDocument, TextsWrapAlignAndCentreInCells) {
    auto doc = MakeDocument();
    // Room of 200 - 10: "aaaa bbbb cccc" (14 characters, 280) breaks into two lines of 180 and 80.
    doc->WriteTextBox(0, 0, 200, kPosFree, "aaaa bbbb cccc");
    const SPageItem& wrapped = doc->Pages()[0].items.back();
    ASSERT_EQ(wrapped.lines.size(), 2u);
    EXPECT_EQ(wrapped.lines[0].text, "aaaa bbbb");
    EXPECT_EQ(wrapped.lines[1].text, "cccc");
    // The second baseline is one 40-unit line below the first line's baseline of 30.
    EXPECT_EQ(wrapped.lines[1].baseline, 40 + 30);
    // Two lines of 40 give a height of 80.
    EXPECT_EQ(doc->GetPosition(kPosLastHeight), 80);

    // Right and centre alignment inside a wider box; the text's padding stays on the right.
    doc->WriteTextBox(0, 0, 500, kPosFree, "[N R]ab");
    // Right alignment places the 40-wide "ab" five units of padding in from the right edge: 500 -
    // 5 - 40 = 455.
    EXPECT_EQ(doc->Pages()[0].items.back().lines[0].x, 500 - 5 - 40);
    doc->WriteTextBox(0, 0, 500, kPosFree, "[N CE]ab");
    // Centring the 50-wide padded text gives (500 - 50) / 2 = 225, plus the left padding of 5, so
    // 230.
    EXPECT_EQ(doc->Pages()[0].items.back().lines[0].x, (500 - 50) / 2 + 5);

    // A cell box frames itself with the box option and fills with the flags' background.
    doc->SetBoxOption(1);
    doc->SetPenColour(0x123456);
    doc->WriteCellBox(0, 0, 300, 100, "[N TO BCRGB 230 230 230]x");
    const std::vector<SPageItem>& items = doc->Pages()[0].items;
    // A cell box writes its frame item just before its text item, hence the index size - 2.
    const SPageItem& box = items[items.size() - 2];
    EXPECT_EQ(box.kind, EPageItemKind::Box);
    EXPECT_TRUE(box.framed);
    EXPECT_EQ(box.pen.colour, 0x123456u);
    EXPECT_EQ(box.fill, (SPageFill{true, 0xE6E6E6}));
    // A 40-high line in a 100-high cell starts 30 down, and its baseline lies a further 30 below
    // that, at 60.
    EXPECT_EQ(items.back().lines[0].baseline, (100 - 40) / 2 + 30);  // centred vertically

    // A text without background flags covers its box in an opaque document fill.
    doc->SetFillMode(0);
    doc->SetFillColour(0xABCDEF);
    doc->WriteTextBox(0, 0, 300, kPosFree, "covering");
    EXPECT_EQ(items[items.size() - 2].kind, EPageItemKind::Box);
    EXPECT_EQ(items[items.size() - 2].fill, (SPageFill{true, 0xABCDEF}));
    EXPECT_FALSE(items[items.size() - 2].framed);
}

// A text measured before it is written, and written again, is measured once: its width, and its font's line
// height and ascent, are kept for the document's life. Measuring them for each write and each measure was
// most of a report's build.
TEST(PrintDocument, EachTextIsMeasuredOncePerFont) {
    // The counting metrics record each width asked for, keyed by points, bold and text, and count
    // line height and ascent queries.
    const auto metrics = std::make_shared<CCountingFontMetrics>();
    CPrintDocument doc(metrics);
    doc.SetFont("Arial", 10);
    doc.MeasureText(kPosMarginLeft, kPosMarginTop, "Wingspan");
    doc.WriteTextBox(0, 0, kPosFree, kPosFree, "Wingspan");
    // The two lines of this text are measured apart, so "Length" gets an entry of its own.
    doc.WriteText(0, 100, "Wingspan\nLength");
    // The B flag makes a bold 10-point font, which is a separate key from the plain "Wingspan".
    doc.WriteCellBox(0, 200, 500, 300, "[N B]Wingspan");
    doc.SetFontSize(12);
    doc.WriteText(0, 400, "Wingspan");
    const std::map<std::tuple<int, bool, std::string>, int> once = {{{10, false, "Wingspan"}, 1},
                                                                    {{10, false, "Length"}, 1},
                                                                    {{10, true, "Wingspan"}, 1},
                                                                    {{12, false, "Wingspan"}, 1}};
    // Every key was measured only once, even though the plain 10-point "Wingspan" was asked for
    // three times.
    EXPECT_EQ(metrics->widths, once);
    // Three fonts: 10 points, 10 points bold, 12 points.
    EXPECT_EQ(metrics->lineHeights, 3);
    EXPECT_EQ(metrics->ascents, 3);
    // The answers are the metrics' own.
    EXPECT_EQ(doc.Pages()[0].items.back().lines[0].width, 8 * 2 * 12);
}

TEST(PrintDocument, SavedSettingsComeBackByNumber) {
    auto doc = MakeDocument();
    doc->SetPenWidth(3);
    doc->SetFillMode(0);
    // Slot 7 keeps pen width 3, fill mode 0 and the 10-point font set by MakeDocument.
    doc->SaveSettings(7);
    doc->SetPenWidth(9);
    doc->SetFillMode(1);
    doc->SetFontSize(20);
    EXPECT_TRUE(doc->RestoreSettings(7));
    EXPECT_EQ(doc->GetFillMode(), 0);
    EXPECT_EQ(doc->GetFontSize(), 10);
    doc->DrawLine(0, 0, 10, 10);
    // The restored pen width of 3, not 9, reaches the next line drawn.
    EXPECT_EQ(doc->Pages()[0].items.back().pen.width, 3);
    doc->DiscardSettings(7);
    // A slot that has been discarded can no longer be restored.
    EXPECT_FALSE(doc->RestoreSettings(7));
    doc->SetFontSize(0);
    // A font size of 0 is raised to 1.
    EXPECT_EQ(doc->GetFontSize(), 1);
}

TEST(PrintDocument, AutoPageBreakMovesATextToANewPage) {
    auto doc = MakeDocument();
    doc->StartPage();
    // Text at 2850 would end at 2890, past the bottom margin of 2870, so it moves to a new page at
    // the top margin of 100.
    doc->WriteText(kPosMarginLeft, 2850, "low");
    ASSERT_EQ(doc->GetPageCount(), 2);
    EXPECT_EQ(doc->GetCurrentPageNumber(), 2);
    EXPECT_EQ(doc->GetPosition(kPosLastTop), 100);
    doc->SetAutoPageBreak(false);
    // With automatic page breaks off, the same text stays on page 2 and ends at 2890.
    doc->WriteText(kPosMarginLeft, 2850, "low");
    EXPECT_EQ(doc->GetPageCount(), 2);
    EXPECT_EQ(doc->GetPosition(kPosLastBottom), 2890);

    // Pages are numbered from 1: page 1 can be selected, but 0 and 3 of two cannot, and the
    // description goes to the selected page.
    EXPECT_TRUE(doc->SelectPage(1));
    doc->SetPageDescription("General");
    EXPECT_EQ(doc->Pages()[0].description, "General");
    EXPECT_FALSE(doc->SelectPage(3));
    EXPECT_FALSE(doc->SelectPage(0));
}

TEST(PrintDocument, PolylinesByHandleAndFilledWhenClosedAndOpaque) {
    auto doc = MakeDocument();
    // The returned handle names the polyline for later points; a different handle, or 0, is
    // refused.
    const int handle = doc->BeginPolyline(3);
    EXPECT_TRUE(doc->AddPolylinePoint(handle, 1, 2));
    EXPECT_TRUE(doc->AddPolylinePoint(handle, 3, 4));
    EXPECT_FALSE(doc->AddPolylinePoint(handle + 1, 5, 6));
    EXPECT_FALSE(doc->AddPolylinePoint(0, 5, 6));
    // Points added by handle land in the last item, in the order they were added.
    EXPECT_EQ(doc->Pages()[0].items.back().points, (std::vector<SPagePoint>{{1, 2}, {3, 4}}));

    doc->SetFillMode(0);
    doc->SetFillColour(0xFF00FF);
    const SPagePoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 0}};
    // The square's last point equals its first, so it is closed, and with fill mode 0 it takes the
    // fill colour.
    doc->DrawPolyline(square, 4);
    EXPECT_EQ(doc->Pages()[0].items.back().fill, (SPageFill{true, 0xFF00FF}));
    doc->SetObjectTag(5);
    doc->DrawPolyline(square, 4);
    // The object tag set before a drawing is stored on that drawing's item.
    EXPECT_EQ(doc->Pages()[0].items.back().tag, 5);
}

TEST(PrinterSetupRecord, RoundTripsAndRefusesDamage) {
    SPrinterSetup setup;
    setup.printerName = "Office";
    setup.landscape = true;
    setup.marginLeft = 50;
    setup.copies = 3;
    const std::vector<uint8_t> bytes = EncodePrinterSetup(setup);
    ASSERT_TRUE(DecodePrinterSetup(bytes).has_value());
    // Decoding the encoded bytes gives back an equal set-up.
    EXPECT_EQ(*DecodePrinterSetup(bytes), setup);

    std::vector<std::vector<uint8_t>> damaged;
    damaged.push_back({});
    damaged.push_back(std::vector<uint8_t>(bytes.begin(), bytes.end() - 1));  // cut short
    damaged.push_back(bytes);
    damaged.back().push_back(0);  // trailing byte
    damaged.push_back(bytes);
    damaged.back()[0] = 'X';  // magic
    damaged.push_back(bytes);
    damaged.back()[5] = 0xFF;  // name length past the end
    damaged.back()[6] = 0xFF;
    SPrinterSetup zeroCopies = setup;
    zeroCopies.copies = 0;
    // A set-up with zero copies, or with a paper width of 2000000, still encodes but must not
    // decode.
    damaged.push_back(EncodePrinterSetup(zeroCopies));
    SPrinterSetup hugePaper = setup;
    hugePaper.paperWidth = 2000000;
    damaged.push_back(EncodePrinterSetup(hugePaper));
    // Every damaged record must give no value; the index in the message names the one that failed.
    for (size_t i = 0; i < damaged.size(); ++i) EXPECT_FALSE(DecodePrinterSetup(damaged[i])) << i;

    // The paper of later pages follows the set-up read.
    auto doc = MakeDocument();
    // The document refuses the record that was cut short.
    EXPECT_FALSE(doc->ReadPrinterSetup(damaged[1]));
    EXPECT_TRUE(doc->ReadPrinterSetup(bytes));
    doc->NewPage();
    // After the landscape set-up is read, the next page is 2970 wide and 2100 high.
    EXPECT_EQ(doc->GetPageWidth(), 2970);
    EXPECT_EQ(doc->GetPageHeight(), 2100);
}

TEST(RecordingBackend, ReplaysEveryPageInOrder) {
    auto doc = MakeDocument();
    doc->DrawLine(0, 0, 1, 1);
    doc->NewPage();
    doc->WriteText(0, 0, "two");
    // Replay hands each page's items to the recording backend in page order.
    CRecordingBackend recording;
    doc->Replay(recording);
    ASSERT_EQ(recording.pages.size(), 2u);
    EXPECT_EQ(recording.pages[0].items[0].kind, EPageItemKind::Line);
    EXPECT_EQ(recording.pages[1].items[0].lines[0].text, "two");
    // With only two pages, page 3 cannot be replayed.
    EXPECT_FALSE(doc->ReplayPage(3, recording));
}

}  // namespace
