/*
 * Checks the print engine's outputs under a test Qt application against Qt's own answers and
 * against what lands on pixels, PDF files and the screen. A CPrintDocument collects pages of drawn
 * items, and RenderPageImage, WritePdf, PrintPages and CPrintPreview each replay those items, so
 * most tests first build a document and then inspect the result. Pixel positions assume the page's
 * 254 units per inch, which make an A4 page 2100 by 2970 units. PDFs are checked through the
 * external pdfinfo and pdftotext tools, in an STempFolder removed after the test. Fault-injection
 * guards simulate a full disk or set the umask only while they are in scope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QScreen>

#include "platform/printengine/font_metrics.h"
#include "platform/printengine/picture_read.h"
#include "platform/printengine/print_document.h"
#include "platform/printengine/print_output.h"
#include "platform/printengine/print_preview.h"
#include "platform/printengine/qt_text.h"
#include "tests/support/fault_injection.h"
#include "tests/support/file_modes.h"
#include "tests/support/qt_app.h"
#include "tests/support/run_command.h"

namespace {

// Owns a unique scratch folder. mkdtemp replaces the six X's in place, and path stays empty if it
// fails.
struct STempFolder {
    STempFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "hangrel-print-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~STempFolder() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

TEST(QtFontMetrics, ArialMeasuresWithArialCompatibleWidths) {
    TestApplication();
    const auto metrics = MakeQtFontMetrics();
    SFontSpec font;
    font.points = 10;
    // In the Arial-compatible font "W" advances 0.944 em: 10 points are 35.28 units, so 33.3.
    EXPECT_NEAR(metrics->TextWidth(font, "W"), 34, 1);
    // The width is taken over the whole string and rounded up once: two advances of about 33.3
    // give 66.6, hence 67 and not 2 × 34.
    EXPECT_EQ(metrics->TextWidth(font, "WW"), 67);
    // A line of 10 points is about 1.15 em high.
    EXPECT_NEAR(metrics->LineHeight(font), 41, 2);
    font.bold = true;
    // Bold is compared against a default-constructed spec and must come out wider for the same
    // text.
    EXPECT_GT(metrics->TextWidth(font, "abc"), metrics->TextWidth(SFontSpec{}, "abc"));
}

// The metrics keep each font and Qt's metrics of it (and drop the oldest past a few dozen): their answers
// are those of a font and metrics made afresh for each call, in every style, before and after a font was
// dropped.
TEST(QtFontMetrics, KeptFontsAnswerAsFreshOnes) {
    TestApplication();
    const auto metrics = MakeQtFontMetrics();
    QImage device(1, 1, QImage::Format_ARGB32);
    // 10000 dots per meter is 254 dots per inch, so each device pixel is one page unit, as the
    // metrics measure.
    device.setDotsPerMeterX(10000);
    device.setDotsPerMeterY(10000);
    const auto check = [&](const SFontSpec& font) {
        const QFontMetricsF fresh(MakeQtFont(font, device.logicalDpiY()), &device);
        for (const char* text : {"Wingspan 60.30 m", "AVAWAY", "\xc3\x9c\xc3\xa4"}) {
            // Widths and line heights are expected rounded up with ceil, the ascent rounded to
            // nearest with lround, which is the rounding the metrics must apply.
            EXPECT_EQ(metrics->TextWidth(font, text),
                      static_cast<int>(std::ceil(fresh.horizontalAdvance(QString::fromUtf8(text)))))
                << font.points << " " << text;
        }
        EXPECT_EQ(metrics->LineHeight(font), static_cast<int>(std::ceil(fresh.height()))) << font.points;
        EXPECT_EQ(metrics->Ascent(font), static_cast<int>(std::lround(fresh.ascent()))) << font.points;
    };
    // The second round asks again for fonts measured in the first. With 80 distinct specs, more
    // than a few dozen, the early ones have been dropped by then and must be made again. The
    // styles combine by divisibility, so 30 points is bold, italic and underlined at once.
    for (int round = 0; round < 2; ++round) {
        for (int points = 1; points <= 80; ++points) {
            SFontSpec font;
            font.points = points;
            font.bold = points % 2 == 0;
            font.italic = points % 3 == 0;
            font.underline = points % 5 == 0;
            check(font);
        }
    }
}

// A PNG is read by Qt's PNG reader alone, other pictures as Qt finds their format: the same pixels and size
// as Qt reads; bytes that hold no picture give none.
TEST(PictureRead, ReadsAsQtDoes) {
    TestApplication();
    QImage picture(19, 7, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x * 13, y * 31, x * y, 100 + x));
    for (const char* format : {"PNG", "BMP"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, format));
        const QImage read = ReadPicture(bytes.constData(), static_cast<size_t>(bytes.size()));
        EXPECT_EQ(read, QImage::fromData(bytes)) << format;
        EXPECT_FALSE(read.isNull()) << format;
        EXPECT_EQ(ReadPictureSize(bytes.constData(), static_cast<size_t>(bytes.size())), QSize(19, 7))
            << format;
        // Cut short after the signature: no picture.
        EXPECT_TRUE(ReadPicture(bytes.constData(), 12).isNull()) << format;
    }
    // 13 is the length of the text, so the whole buffer is offered and still holds no picture. The
    // size query then gives an empty QSize.
    EXPECT_TRUE(ReadPicture("not a picture", 13).isNull());
    EXPECT_TRUE(ReadPictureSize("not a picture", 13).isEmpty());
}

TEST(PageImage, ShowsABoxAndALineWhereTheyWereDrawn) {
    TestApplication();
    CPrintDocument doc(std::make_shared<CFixedFontMetrics>());
    doc.SetFillMode(0);
    // The low byte is red and the high byte blue, as the checks at 127 and 128 show.
    doc.SetFillColour(0x0000FF);  // red
    const SPagePoint box[] = {{200, 200}, {600, 200}, {600, 400}, {200, 400}, {200, 200}};
    doc.DrawPolyline(box, 5);
    doc.SetPenWidth(10);
    doc.SetPenColour(0xFF0000);  // blue
    doc.DrawLine(100, 1000, 2000, 1000);
    // 254 dots per inch: one pixel per page unit.
    const QImage image = RenderPageImage(doc, 1, 254.0);
    // At one pixel per unit the image is exactly the A4 page, 2100 by 2970.
    ASSERT_EQ(image.size(), QSize(2100, 2970));
    EXPECT_EQ(image.pixelColor(400, 300), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(1000, 1000), QColor(0, 0, 255));
    // The pen is 10 units wide around y = 1000, so 20 pixels below lies outside it.
    EXPECT_EQ(image.pixelColor(1000, 1020), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(700, 300), QColor(255, 255, 255));
    EXPECT_TRUE(RenderPageImage(doc, 2, 254.0).isNull());
    // At 1e6 dots per inch the page would be about 8.3 million pixels wide (2100 × 1e6 / 254), and
    // no image is made.
    EXPECT_TRUE(RenderPageImage(doc, 1, 1e6).isNull());
}

// Pictures are drawn from their own bytes: two pictures each show theirs, and a picture replaced under its
// id shows the new one at the next replay; bytes that do not decode draw nothing.
TEST(PageImage, PicturesShowTheirOwnPixelsAlsoWhenReplaced) {
    TestApplication();
    const auto png = [](QColor colour) {
        QImage image(8, 4, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, "PNG"));
        SPagePicture picture;
        picture.widthPixels = 8;
        picture.heightPixels = 4;
        picture.encoded.assign(bytes.begin(), bytes.end());
        return picture;
    };
    CPrintDocument doc(std::make_shared<CFixedFontMetrics>());
    doc.SetPicture(1, png(Qt::red));
    doc.SetPicture(2, png(Qt::blue));
    SPagePicture broken = png(Qt::green);
    // Halving the PNG bytes leaves data that does not decode, so picture 3's area must stay white.
    broken.encoded.resize(broken.encoded.size() / 2);
    doc.SetPicture(3, broken);
    doc.DrawPicture(100, 100, 900, 500, 1);
    doc.DrawPicture(100, 600, 900, 1000, 2);
    doc.DrawPicture(100, 1100, 900, 1500, 3);
    // After the first replay picture 1 is replaced by a green one, so the second replay must show
    // green there while picture 2 stays blue.
    const struct { QColor first, second; } rounds[] = {{Qt::red, Qt::blue}, {Qt::green, Qt::blue}};
    for (const auto& round : rounds) {
        const QImage image = RenderPageImage(doc, 1, 254.0);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.pixelColor(500, 300), round.first);
        EXPECT_EQ(image.pixelColor(500, 800), round.second);
        EXPECT_EQ(image.pixelColor(500, 1300), QColor(Qt::white));
        doc.SetPicture(1, png(Qt::green));
    }
}

// The replay keeps fonts and painter state between items: each item must still come out as if it were
// drawn alone, whatever text, font or turn came before it.
TEST(PageImage, EveryItemLooksAsIfDrawnAlone) {
    TestApplication();
    CPrintDocument doc;
    doc.SetFont("Arial", 12);
    doc.WriteText(100, 100, "Wingspan 35.8 m");
    doc.SetTextAngle(900);
    doc.WriteText(300, 1500, "Turned");
    doc.SetPenWidth(8);
    doc.SetPenColour(0x00AA00);
    doc.DrawLine(100, 400, 1800, 450);
    doc.SetTextAngle(0);
    doc.SetFont("Arial", 20);
    doc.WriteText(500, 600, "Larger");
    doc.SetFont("Arial", 12);
    doc.WriteText(500, 900, "Again the first font");
    const SPagePoint outline[] = {{200, 1800}, {900, 1700}, {700, 2400}, {200, 1800}};
    doc.SetFillMode(0);
    doc.SetFillColour(0xCCCCFF);
    doc.DrawPolyline(outline, 4);
    doc.SetBoxOption(1);
    doc.WriteCellBox(1000, 1800, 1600, 1950, "Cell");
    ASSERT_EQ(doc.GetPageCount(), 1);

    const double dpi = 100.0;
    const QImage whole = RenderPageImage(doc, 1, dpi);
    ASSERT_FALSE(whole.isNull());
    // The copied resolution sizes text against the same dots per inch as the whole render.
    QImage alone(whole.size(), whole.format());
    alone.setDotsPerMeterX(whole.dotsPerMeterX());
    alone.setDotsPerMeterY(whole.dotsPerMeterY());
    alone.fill(Qt::white);
    QPainter painter(&alone);
    // Scales page units to pixels, so at 100 dpi the 2100-unit page is about 827 pixels wide.
    painter.scale(dpi / 254.0, dpi / 254.0);
    const SPrintPage& page = doc.Pages()[0];
    for (const SPageItem& item : page.items) {
        painter.save();
        // A fresh backend per item, inside save and restore, leaves no font or painter state from
        // the item before. Any difference from the whole render then points at state that one
        // item's replay left behind for the next.
        CQPainterBackend backend(painter, doc);
        backend.BeginPage(page);
        backend.DrawItem(item);
        painter.restore();
    }
    painter.end();
    EXPECT_TRUE(whole == alone);
}

TEST(PdfOutput, HasEveryPageAndExtractableTexts) {
    TestApplication();
    STempFolder folder;
    CPrintDocument doc;
    doc.WriteText(kPosMarginLeft, kPosMarginTop, "[N B S12]Hangrel first page");
    doc.NewPage();
    doc.WriteTextBox(kPosMarginLeft, kPosMarginTop, kPosMarginRight, kPosFree, "[N R]Page 2 of 2");
    const std::string path = folder.path + "/out.pdf";
    std::string error;
    ASSERT_TRUE(WritePdf(doc, path, error)) << error;
    const std::string info = RunCommand("pdfinfo '" + path + "' 2>&1");
    // The run of spaces matches pdfinfo's fixed column layout.
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    EXPECT_NE(info.find("PDF version:     1.4"), std::string::npos) << info;
    const std::string text = RunCommand("pdftotext -layout '" + path + "' - 2>&1");
    EXPECT_NE(text.find("Hangrel first page"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 2 of 2"), std::string::npos) << text;

    // A document with nothing written is refused, and no file is left at its path.
    CPrintDocument empty;
    EXPECT_FALSE(WritePdf(empty, folder.path + "/empty.pdf", error));
    EXPECT_FALSE(std::filesystem::exists(folder.path + "/empty.pdf"));
}

TEST(PdfOutput, FullDiskKeepsTheOldFileWhole) {
    TestApplication();
    STempFolder folder;
    const std::string path = folder.path + "/out.pdf";
    CPrintDocument first;
    first.WriteText(kPosMarginLeft, kPosMarginTop, "[N S12]First");
    std::string error;
    ASSERT_TRUE(WritePdf(first, path, error)) << error;
    std::ifstream in(path, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CPrintDocument second;
    for (int page = 0; page < 3; ++page) {
        if (page > 0) second.NewPage();
        second.WriteText(kPosMarginLeft, kPosMarginTop, "[N S12]Second, page " + std::to_string(page + 1));
    }
    bool written = true;
    {
        const CDiskFullGuard full(1024);
        // The guard is scoped so the disk is "full" only for this write, and the checks below run
        // with room again.
        written = WritePdf(second, path, error);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.empty());
    std::ifstream again(path, std::ios::binary);
    // The earlier PDF must survive byte for byte, and the count below shows that no partial or
    // temporary file was left beside it.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), before);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder.path))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

// A PDF saved for colleagues is as readable as any new file of the user; one written over keeps the
// access its owner gave it.
TEST(PdfOutput, NewFilesTakeTheUmaskReplacedOnesKeepTheirMode) {
    TestApplication();
    STempFolder folder;
    CPrintDocument doc;
    doc.WriteText(kPosMarginLeft, kPosMarginTop, "[N S12]Shared");
    const std::string path = folder.path + "/shared.pdf";
    std::string error;
    for (const mode_t mask : {022, 002, 027}) {
        // Removing the file first makes each round create a new one, so only the umask decides its
        // mode: 0644, 0664 and 0640.
        std::filesystem::remove(path);
        {
            const CUmaskGuard guard(mask);
            ASSERT_TRUE(WritePdf(doc, path, error)) << error;
        }
        EXPECT_EQ(ModeOf(path), 0666u & ~mask) << mask;
    }
    // Under umask 077 a new file would get 0600. The replaced file must keep the 0664 set here.
    ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
    {
        const CUmaskGuard guard(077);
        ASSERT_TRUE(WritePdf(doc, path, error)) << error;
    }
    EXPECT_EQ(ModeOf(path), 0664u);
}

TEST(PrinterOutput, PrintsEveryPageOnThePaperOfTheSetup) {
    TestApplication();
    STempFolder folder;
    CPrintDocument doc(std::make_shared<CFixedFontMetrics>());
    SPrinterSetup setup;
    setup.landscape = true;
    setup.copies = 2;
    setup.marginLeft = 50;
    doc.SetPrinterSetup(setup);
    doc.WriteText(kPosMarginLeft, kPosMarginTop, "first");
    doc.NewPage();
    doc.WriteText(kPosMarginLeft, kPosMarginTop, "second");

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const std::string path = folder.path + "/printed.pdf";
    printer.setOutputFileName(QString::fromStdString(path));
    ApplyPrinterSetup(doc.GetPrinterSetup(), printer);
    EXPECT_EQ(ReadPrinterSetupFrom(printer).landscape, true);
    EXPECT_EQ(ReadPrinterSetupFrom(printer).marginLeft, 50);
    // In landscape the reported paper width is still the portrait 2100 units.
    EXPECT_EQ(ReadPrinterSetupFrom(printer).paperWidth, 2100);
    ASSERT_TRUE(PrintPages(doc, printer));
    const std::string info = RunCommand("pdfinfo '" + path + "' 2>&1");
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    // Landscape A4 in PDF points, width before height.
    EXPECT_NE(info.find("842 x 595"), std::string::npos) << info;
}

TEST(Preview, PaintsEachPageOnItsShadowOverTheGreyDesk) {
    TestApplication();
    CPrintDocument doc(std::make_shared<CFixedFontMetrics>());
    doc.WriteText(kPosMarginLeft, kPosMarginTop, "page");
    doc.NewPage();
    doc.WriteText(kPosMarginLeft, kPosMarginTop, "page");
    CPrintPreview preview;
    preview.resize(600, 400);
    preview.show();
    // Pending events run after show so the widget is laid out before the document arrives.
    QCoreApplication::processEvents();
    preview.SetDocument(&doc);
    preview.SetPreviewScale(0.1);  // both pages whole, one below the other
    QRect paper;
    ASSERT_TRUE(preview.GetPaperRectangle(paper));
    const QImage image = preview.viewport()->grab().toImage();
    const QColor desk(128, 128, 128), shadow(64, 64, 64), white(255, 255, 255);
    EXPECT_EQ(image.pixelColor(1, 1), desk);
    EXPECT_EQ(image.pixelColor(paper.center()), white);
    // The shadow is under 5 pixels wide: 2 pixels right of the page it is dark, 5 pixels right it
    // is desk again.
    EXPECT_EQ(image.pixelColor(paper.right() + 2, paper.center().y()), shadow);
    EXPECT_EQ(image.pixelColor(paper.right() + 5, paper.center().y()), desk);
    EXPECT_EQ(image.pixelColor(paper.center().x(), paper.bottom() + 10), desk);
    // The second page starts no more than 16 pixels below the first, so half its height down is
    // inside its paper.
    EXPECT_EQ(image.pixelColor(paper.center().x(), paper.bottom() + 16 + paper.height() / 2), white);
    preview.SetDocument(nullptr);
    // Without a document the former paper area is painted as desk.
    EXPECT_EQ(preview.viewport()->grab().toImage().pixelColor(paper.center()), desk);
}

// The preview's window as it stands on the screen, once every pending paint has run.
QImage OnScreen(QWidget& widget) {
    QCoreApplication::processEvents();
    // grabWindow copies the screen instead of rendering the widget again, so it shows what partial
    // repaints actually left.
    return QGuiApplication::primaryScreen()->grabWindow(widget.winId()).toImage();
}

TEST(Preview, ShowsAnotherDocumentOfTheSameLayoutAsAWholePaintWould) {
    TestApplication();
    CPrintDocument first(std::make_shared<CFixedFontMetrics>()),
        second(std::make_shared<CFixedFontMetrics>());
    for (CPrintDocument* doc : {&first, &second}) {
        doc->WriteText(kPosMarginLeft, kPosMarginTop, doc == &first ? "first" : "second page");
        doc->NewPage();
        // The second document's last text sits 500 units lower, so its pages differ from the
        // first's in the same layout.
        doc->WriteText(kPosMarginLeft, kPosMarginTop + (doc == &first ? 0 : 500), "page");
    }
    CPrintPreview preview;
    preview.resize(600, 400);
    preview.show();
    preview.SetDocument(&first);
    preview.SetPreviewScale(0.1);  // both pages whole, one below the other
    const QImage shownFirst = OnScreen(preview);
    // The pages lie where they lay: only they are painted again, and the desk and shadows stay.
    preview.SetDocument(&second);
    const QImage shownSecond = OnScreen(preview);
    ASSERT_FALSE(shownSecond.isNull());
    EXPECT_NE(shownSecond, shownFirst);
    preview.viewport()->update();
    // A full repaint must match what the partial update left on screen.
    EXPECT_EQ(OnScreen(preview), shownSecond);
    // Pages that move bring the desk and shadows along.
    preview.SetPreviewScale(0.07);
    const QImage smaller = OnScreen(preview);
    EXPECT_NE(smaller, shownSecond);
    preview.viewport()->update();
    EXPECT_EQ(OnScreen(preview), smaller);
}

TEST(Preview, ChangesPagesScalesAndTellsItsOwner) {
    TestApplication();
    CPrintDocument doc(std::make_shared<CFixedFontMetrics>());
    for (int i = 0; i < 3; ++i) {
        if (i) doc.NewPage();
        doc.WriteText(kPosMarginLeft, kPosMarginTop, "page");
    }
    CPrintPreview preview;
    preview.resize(600, 400);
    int pageSeen = 0, layouts = 0;
    preview.onPageChanged = [&](int page) { pageSeen = page; };
    preview.onLayoutChanged = [&] { ++layouts; };
    preview.SetDocument(&doc);
    EXPECT_EQ(preview.GetCurrentPage(), 1);
    EXPECT_EQ(pageSeen, 1);
    EXPECT_GT(layouts, 0);

    EXPECT_TRUE(preview.ShowPreviewPage(3));
    EXPECT_EQ(preview.GetCurrentPage(), 3);
    EXPECT_EQ(pageSeen, 3);
    // Scrolling a page back from page 3 must land on and report page 2.
    EXPECT_TRUE(preview.ScrollPreview(CPrintPreview::kScrollPageBack));
    EXPECT_EQ(pageSeen, 2);
    EXPECT_FALSE(preview.ShowPreviewPage(4));
    EXPECT_FALSE(preview.ScrollPreview(1));

    preview.SetPreviewScale(0.5);
    EXPECT_EQ(preview.GetPreviewScale(), 0.5);
    EXPECT_EQ(preview.GetCurrentPage(), 2);  // the page stays in view across a new scale
    QRect paper;
    ASSERT_TRUE(preview.GetPaperRectangle(paper));
    // Screen pixels per page unit are the preview scale times the screen's dots per inch over 254:
    // at 96 dpi and scale 0.5, about 0.19, so the paper is about 397 pixels wide.
    const double ppu = 0.5 * preview.logicalDpiY() / 254.0;
    EXPECT_NEAR(paper.width(), 2100 * ppu, 1.0);
    EXPECT_NEAR(paper.height(), 2970 * ppu, 1.0);
    preview.SetPreviewScale(1e9);
    // A scale far past the top is clamped to 8.
    EXPECT_EQ(preview.GetPreviewScale(), 8.0);

    preview.ShowPreview(1);
    EXPECT_TRUE(preview.isVisible());
    preview.ShowPreview(2);
    EXPECT_TRUE(preview.isVisible());
    preview.ShowPreview(3);
    EXPECT_FALSE(preview.isVisible());

    preview.SetDocument(nullptr);
    // Without a document the current page is 0 and there is no paper rectangle.
    EXPECT_EQ(preview.GetCurrentPage(), 0);
    EXPECT_FALSE(preview.GetPaperRectangle(paper));
}

}  // namespace
