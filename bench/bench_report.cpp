// Report output, each against the least work that does the same job with Qt alone (for the PDF, the same
// pages written without the encryption), both sides in every iteration, one after the other, in the
// processor time of the whole program; "ratio" = ours / reference, and the Time column is ours. Both
// sides' answers are compared after the rounds, and a benchmark whose sides disagree stops. Each side runs in
// a function of its own, kept out of line, so that an instruction profile tells them apart.
//
// Painting: a block of n lines and arcs fitted into a frame and written by the drawing painter, then
// replayed onto a 150 dpi page image, against bare QPainter fitting the same lines and arcs into the same
// frame and drawing them (Qt's own arcs) onto an image of the same size. Our arcs are chords within 0.8
// page units of the circle and our page positions whole tenths of a millimetre, so the pictures are
// compared by their ink: every clearly inked pixel of one must have ink within a pixel of it in the other.
// Goal: ratio within 1.5.
//
// Text measuring: our metrics measuring each sample text, against a QFontMetricsF kept ready measuring
// the same UTF-8 texts; every width must be the same.
//
// PDF: the five-page sample report written and encrypted, against Qt's PDF writer set up as ours drawing
// the same pages with plain QPainter calls, unencrypted, so that the ratio is what our writing and the
// encryption add. Goal: ratio within 1.3. Off the clock, the reference's pages (boxes and decoded contents)
// must be ours, and qpdf alone adding author and creator to it and encrypting it with the same settings
// must give a file that agrees with ours in encryption (revision, permissions, owner key), author, creator
// and every page; both encrypted files must open without a password.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <stdlib.h>

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <QApplication>
#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <exception>
#include <random>
#include <string>
#include <vector>

#include "bench/bare_page_painter.h"
#include "geometry/entities/block_descriptor.h"
#include "platform/printengine/print_output.h"
#include "platform/printengine/qt_text.h"
#include "report/vpe_painter.h"
#include "tests/support/dark_pixels.h"
#include "tests/support/sample_report.h"
#include "tests/support/thread_time.h"

namespace {

constexpr double kDpi = 150.0;
// The drawing's frame on the page, in tenths of a millimetre.
constexpr int kFrameLeft = 100, kFrameTop = 100, kFrameRight = 2000, kFrameBottom = 2870;

void EnsureApplication() {
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "bench_report";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
}

void Report(benchmark::State& state, double ours, double reference) {
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = 1000 * ours / n;
    state.counters["reference_ms"] = 1000 * reference / n;
    state.counters["ratio"] = ours / reference;
}

CBlockDescriptor RandomBlock(int64_t n) {
    std::mt19937 random(4711);
    std::uniform_real_distribution<double> coordinate(0.0, 100.0);
    std::uniform_real_distribution<double> offset(-3.0, 3.0);
    CBlockDescriptor block(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        const double x = coordinate(random), y = coordinate(random);
        if (i % 2 == 0) {
            block.AddLineXY(x, y, x + offset(random), y + offset(random));
        } else {
            const double r = 1.0 + std::fabs(offset(random));
            block.AddArc({x - r, y}, {x, y + r}, {x + r, y});  // a half circle over the top
        }
    }
    block.AddLineXY(0, 0, 100, 100);
    return block;
}

// The reference painting: each three-point arc becomes Qt's arc of its circle, the block's extents (arcs
// by the quadrant points they pass) are fitted into the frame centred, as the painter fits, and every
// line and arc is drawn with Qt's antialiased pen of one page unit.
[[gnu::noinline]] QImage BareQPainterPicture(const CBlockDescriptor& block) {
    struct SArc {
        double cx, cy, r, start, sweep;  // radians, counter-clockwise positive
    };
    constexpr double kPi = 3.14159265358979323846;
    std::vector<SArc> arcs;
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    const auto grow = [&](double x, double y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    for (const CCadEntity& e : block.m_entities) {
        if (e.GetKind() == kEntityLine) {
            grow(e.m_geometry.line.fromX, e.m_geometry.line.fromY);
            grow(e.m_geometry.line.toX, e.m_geometry.line.toY);
            continue;
        }
        const SThreePointArc& a = e.m_geometry.arc;
        const double bx = a.throughX - a.startX, by = a.throughY - a.startY;
        const double qx = a.endX - a.startX, qy = a.endY - a.startY;
        const double d = 2 * (bx * qy - by * qx);
        const double ux = (qy * (bx * bx + by * by) - by * (qx * qx + qy * qy)) / d;
        const double uy = (bx * (qx * qx + qy * qy) - qx * (bx * bx + by * by)) / d;
        const double cx = a.startX + ux, cy = a.startY + uy, r = std::hypot(ux, uy);
        const auto angle = [&](double x, double y) { return std::atan2(y - cy, x - cx); };
        const auto ccw = [&](double from, double to) { return std::fmod(to - from + 4 * kPi, 2 * kPi); };
        const double start = angle(a.startX, a.startY);
        double sweep = ccw(start, angle(a.endX, a.endY));
        if (ccw(start, angle(a.throughX, a.throughY)) > sweep) sweep -= 2 * kPi;
        arcs.push_back({cx, cy, r, start, sweep});
        grow(a.startX, a.startY);
        grow(a.endX, a.endY);
        for (int quadrant = 0; quadrant < 4; ++quadrant) {
            const double at = quadrant * kPi / 2;
            const double along = sweep >= 0 ? ccw(start, at) : ccw(at, start);
            if (along <= std::fabs(sweep)) grow(cx + r * std::cos(at), cy + r * std::sin(at));
        }
    }
    const double fw = kFrameRight - kFrameLeft, fh = kFrameBottom - kFrameTop;
    const double scale = std::min(fw / (maxX - minX), fh / (maxY - minY));
    const double left = kFrameLeft + (fw - (maxX - minX) * scale) / 2;
    const double top = kFrameTop + (fh - (maxY - minY) * scale) / 2;
    const auto page = [&](double x, double y) {
        return QPointF(left + (x - minX) * scale, top + (maxY - y) * scale);
    };

    QImage image(static_cast<int>(2100 * kDpi / 254.0), static_cast<int>(2970 * kDpi / 254.0),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(kDpi / 254.0, kDpi / 254.0);
    QPen pen(Qt::black);
    pen.setWidthF(1.0);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    auto arc = arcs.begin();
    for (const CCadEntity& e : block.m_entities) {
        if (e.GetKind() == kEntityLine) {
            const SCadLine& l = e.m_geometry.line;
            p.drawLine(page(l.fromX, l.fromY), page(l.toX, l.toY));
            continue;
        }
        const double r = arc->r * scale;
        const QPointF c = page(arc->cx, arc->cy);
        p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r),
                  static_cast<int>(std::lround(arc->start * 2880 / kPi)),
                  static_cast<int>(std::lround(arc->sweep * 2880 / kPi)));
        ++arc;
    }
    p.end();
    return image;
}

// Pixels of `a` inked at least a quarter that have no ink at all within `radius` pixels in `b`.
int64_t InkMissing(const QImage& a, const QImage& b, int radius) {
    const int w = b.width(), h = b.height();
    // Ink of b spread over the radius, along the rows and then the columns.
    std::vector<uint8_t> rows(static_cast<size_t>(w) * h, 0), near(rows.size(), 0);
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (qGray(line[x]) >= 255) continue;
            for (int i = std::max(0, x - radius); i <= std::min(w - 1, x + radius); ++i)
                rows[size_t(y) * w + i] = 1;
        }
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (rows[size_t(y) * w + x])
                for (int j = std::max(0, y - radius); j <= std::min(h - 1, y + radius); ++j)
                    near[size_t(j) * w + x] = 1;
    int64_t missing = 0;
    for (int y = 0; y < std::min(h, a.height()); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        for (int x = 0; x < std::min(w, a.width()); ++x)
            missing += qGray(line[x]) < 192 && !near[size_t(y) * w + x];
    }
    return missing;
}

// Our painting: the painter fits the block and writes it into a page, which is replayed onto an image.
[[gnu::noinline]] QImage PainterPicture(const CBlockDescriptor& block) {
    CPrintDocument doc(std::make_shared<CFixedFontMetrics>());
    doc.StartPage();
    CVpePainter painter(doc);
    painter.SetFrame(kFrameLeft, kFrameTop, kFrameRight, kFrameBottom);
    painter.SetBlock(block);
    painter.Paint();
    return RenderPageImage(doc, 1, kDpi);
}

void BM_PainterOntoImage_VsBareQPainter(benchmark::State& state) {
    EnsureApplication();
    const CBlockDescriptor block = RandomBlock(state.range(0));
    // Two rounds of each off the clock. The first pays for the fonts and the raster engine's set-up; the
    // page images of the second, made while the first's are still held, are where the allocator then
    // keeps them from round to round (the first freed raises its thresholds), instead of fresh memory
    // faulted in page by page, which made a brief run of one round two to five times the reference.
    QImage image, reference;
    for (int round = 0; round < 2; ++round) {
        image = PainterPicture(block);
        reference = BareQPainterPicture(block);
    }
    double oursSeconds = 0, referenceSeconds = 0;
    for (auto _ : state) {
        double start = ProcessSeconds();
        image = PainterPicture(block);
        const double ours = ProcessSeconds() - start;
        oursSeconds += ours;
        state.SetIterationTime(ours);

        start = ProcessSeconds();
        reference = BareQPainterPicture(block);
        referenceSeconds += ProcessSeconds() - start;
    }
    if (image.size() != reference.size()) return state.SkipWithError("the pictures differ in size");
    const int64_t missing = InkMissing(image, reference, 1) + InkMissing(reference, image, 1);
    state.counters["dark_pixels"] = static_cast<double>(DarkPixels(image));
    state.counters["reference_dark_pixels"] = static_cast<double>(DarkPixels(reference));
    if (missing > 0) return state.SkipWithError("the pictures differ: ink of one side missing in the other");
    Report(state, oursSeconds, referenceSeconds);
}

const std::vector<std::string>& SampleTexts() {
    static const std::vector<std::string> texts = {
        "Wingspan", "60.30", "Max take-off weight", "kg", "Hangrel 3 - General", "Turning radius 35.20 m"};
    return texts;
}

// The widths of the sample texts, ours: through the print engine's metrics, which keep each font and its
// metrics.
[[gnu::noinline]] void OurWidths(const IFontMetrics& metrics, const SFontSpec& font,
                                 std::vector<int>& widths) {
    for (size_t i = 0; i < SampleTexts().size(); ++i) widths[i] = metrics.TextWidth(font, SampleTexts()[i]);
}

// The same widths from Qt's metrics of that font, kept ready.
[[gnu::noinline]] void ReadyQtWidths(const QFontMetricsF& metrics, std::vector<int>& widths) {
    for (size_t i = 0; i < SampleTexts().size(); ++i) {
        const std::string& text = SampleTexts()[i];
        widths[i] = static_cast<int>(std::ceil(
            metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())))));
    }
}

void BM_MeasureText_VsReadyQtMetrics(benchmark::State& state) {
    EnsureApplication();
    // Each side measures every sample text this many times a round: enough calls that reading the clock
    // is lost in them.
    constexpr int kRepeats = 20;
    const auto metrics = MakeQtFontMetrics();
    SFontSpec font;
    font.points = 9;
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(10000);
    device.setDotsPerMeterY(10000);
    const QFontMetricsF ready(MakeQtFont(font, device.logicalDpiY()), &device);
    std::vector<int> ours(SampleTexts().size()), reference(SampleTexts().size());
    // One measuring of each off the clock: the first loads the font and shapes its glyphs, 60 times the cost
    // of a later call, which a brief run of one round counted as ours.
    OurWidths(*metrics, font, ours);
    ReadyQtWidths(ready, reference);
    if (ours != reference) return state.SkipWithError("the widths differ");
    double oursSeconds = 0, referenceSeconds = 0;
    for (auto _ : state) {
        double start = ProcessSeconds();
        for (int k = 0; k < kRepeats; ++k) OurWidths(*metrics, font, ours);
        const double one = ProcessSeconds() - start;
        oursSeconds += one;
        state.SetIterationTime(one);

        start = ProcessSeconds();
        for (int k = 0; k < kRepeats; ++k) ReadyQtWidths(ready, reference);
        referenceSeconds += ProcessSeconds() - start;
        if (ours != reference) return state.SkipWithError("the widths differ");
    }
    const double calls =
        static_cast<double>(state.iterations()) * kRepeats * static_cast<double>(SampleTexts().size());
    state.counters["ours_us_per_call"] = 1e6 * oursSeconds / calls;
    state.counters["reference_us_per_call"] = 1e6 * referenceSeconds / calls;
    state.counters["ratio"] = oursSeconds / referenceSeconds;
}

// The reference PDF: Qt's writer set up as ours is (version, creator, resolution, each page's paper), the
// pages drawn by plain QPainter calls, unencrypted, into a buffer kept from round to round so that its
// bytes do not grow on the clock.
[[gnu::noinline]] bool BareQtPdf(const std::vector<SPrintPage>& pages, const bare_page::Pictures& pictures,
                                 const SPdfOptions& options, QBuffer& buffer) {
    const auto layout = [](const SPrintPage& page) {
        const QPageSize paper(
            QSizeF(std::min(page.width, page.height) / 10.0, std::max(page.width, page.height) / 10.0),
            QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        return QPageLayout(paper, page.width > page.height ? QPageLayout::Landscape : QPageLayout::Portrait,
                           QMarginsF(0, 0, 0, 0));
    };
    if (!buffer.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    {
        QPdfWriter writer(&buffer);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_4);
        writer.setCreator(QString::fromStdString(options.creator));
        writer.setResolution(1200);
        writer.setPageLayout(layout(pages[0]));
        QPainter painter(&writer);
        for (size_t i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                writer.setPageLayout(layout(pages[i]));
                writer.newPage();
            }
            painter.resetTransform();
            painter.scale(1200 / 254.0, 1200 / 254.0);
            bare_page::PaintPage(painter, pages[i], pictures);
        }
    }
    buffer.close();
    return true;
}

// What our export must equal: Qt's unencrypted file given author and creator and encrypted by qpdf alone
// for printing only (no user password), passing Qt's compressed streams through.
bool QpdfEncrypted(const QByteArray& plain, const SPdfOptions& options, std::vector<char>& out,
                   std::string& error) {
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("reference.pdf", plain.constData(), static_cast<size_t>(plain.size()));
        QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
        info.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(options.author));
        info.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString(options.creator));
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.setObjectStreamMode(qpdf_o_disable);
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setMinimumPDFVersion("1.4");
        writer.setR3EncryptionParametersInsecure("", options.ownerPassword.c_str(), false, false, false,
                                                 false, false, false, qpdf_r3p_full);
        writer.write();
        const std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
        const char* data = reinterpret_cast<const char*>(written->getBuffer());
        out.assign(data, data + written->getSize());
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

// What a reader of a file sees, opened without a password: how it is encrypted (version, revision,
// permissions, owner key, author, creator; empty when it is not), and each page's box and decoded
// contents. Not opened when the file does not open so.
struct SPdfAnswer {
    bool opened = false;
    std::string encryption;
    std::string pages;
};

SPdfAnswer ReadPdfAnswer(const char* data, size_t size) {
    SPdfAnswer answer;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("answer.pdf", data, size);
        int revision = 0, permissions = 0;
        if (pdf.isEncrypted(revision, permissions)) {
            if (!pdf.userPasswordMatched()) return answer;
            QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
            answer.encryption =
                pdf.getPDFVersion() + " R" + std::to_string(revision) + " P" + std::to_string(permissions) +
                " O" + pdf.getTrailer().getKey("/Encrypt").getKey("/O").getStringValue() + " " +
                info.getKey("/Author").getUTF8Value() + " " + info.getKey("/Creator").getUTF8Value();
        }
        for (QPDFObjectHandle page : pdf.getAllPages()) {
            Pl_Buffer contents("contents");
            page.pipePageContents(&contents);
            const std::unique_ptr<Buffer> bytes(contents.getBuffer());
            answer.pages += "\n" + page.getKey("/MediaBox").unparse() + "\n";
            answer.pages.append(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize());
        }
        answer.opened = true;
    } catch (const std::exception&) {
        answer.opened = false;
    }
    return answer;
}

// Empty when our encrypted file shows the pages the unencrypted reference wrote and is what Qt and qpdf
// alone make of that reference; else what differs.
std::string PdfDifference(const std::vector<char>& ours, const QByteArray& reference,
                          const SPdfOptions& options, std::vector<char>& encryptedReference) {
    const SPdfAnswer mine = ReadPdfAnswer(ours.data(), ours.size());
    if (!mine.opened || mine.encryption.empty() || mine.pages.empty())
        return "our PDF does not open without a password or is not encrypted";
    const SPdfAnswer plain = ReadPdfAnswer(reference.constData(), static_cast<size_t>(reference.size()));
    if (!plain.opened || !plain.encryption.empty()) return "the reference PDF does not open unencrypted";
    if (plain.pages != mine.pages) return "the PDF files differ in their pages";
    std::string error;
    if (!QpdfEncrypted(reference, options, encryptedReference, error)) return error;
    const SPdfAnswer encrypted = ReadPdfAnswer(encryptedReference.data(), encryptedReference.size());
    if (!encrypted.opened || encrypted.encryption != mine.encryption || encrypted.pages != mine.pages)
        return "the PDF files differ from Qt's encrypted by qpdf in what they show or how they are encrypted";
    return std::string();
}

void BM_PdfEncrypted_VsBareQtUnencrypted(benchmark::State& state) {
    EnsureApplication();
    // Qt's PDF writer takes two buffers of 16 MiB for every page it compresses, on both sides. By default
    // the allocator maps such blocks from the system and unmaps them on every page, or hands the top of its
    // heap back after each round, and each side faults the memory in again: half of each side's time when
    // this benchmark ran alone, none after the painting benchmark's images had raised the allocator's own
    // thresholds. Both are set here, for the rest of the program, so that the heap stays between rounds.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    CPrintDocument doc;
    BuildSampleReport(doc);
    SPdfOptions options;
    options.encrypt = true;
    options.ownerPassword = "benchmark-owner-password-00000";
    options.permissions = 2052;
    options.author = options.creator = "Hangrel 3";
    doc.SetPdfOptions(options);
    // The reference decodes the pages' pictures once, as our output keeps the last few it decoded.
    bare_page::Pictures pictures;
    for (const SPrintPage& page : doc.Pages())
        for (const SPageItem& item : page.items)
            if (const SPagePicture* picture =
                    item.kind == EPageItemKind::Picture ? doc.FindPicture(item.pictureId) : nullptr) {
                QImage image;
                image.loadFromData(picture->encoded.data(), static_cast<int>(picture->encoded.size()));
                pictures.emplace_back(item.pictureId, image);
            }
    std::vector<char> plain, finished, encryptedReference;
    QBuffer reference;
    std::string error;
    const auto ours = [&] {
        return RenderPdf(doc, plain, error) && SecurePdf(doc.GetPdfOptions(), plain, finished, error);
    };
    const auto bare = [&] {
        if (BareQtPdf(doc.Pages(), pictures, options, reference)) return true;
        error = "the reference PDF could not be written";
        return false;
    };
    // Two rounds off the clock. The first loads fonts, Qt's writer and qpdf for both sides and compares
    // their answers, so that sides that disagree stop before the rounds; the second leaves the processor's
    // caches as every timed round finds them, the reference's writing last, not the comparison (after
    // the comparison, a run of one round gave ours a tenth more than a run of hundreds).
    if (!ours() || !bare()) return state.SkipWithError(error.c_str());
    error = PdfDifference(finished, reference.data(), options, encryptedReference);
    if (!error.empty()) return state.SkipWithError(error.c_str());
    if (!ours() || !bare()) return state.SkipWithError(error.c_str());
    double oursSeconds = 0, referenceSeconds = 0;
    for (auto _ : state) {
        double start = ProcessSeconds();
        if (!ours()) return state.SkipWithError(error.c_str());
        const double one = ProcessSeconds() - start;
        oursSeconds += one;
        state.SetIterationTime(one);

        start = ProcessSeconds();
        if (!bare()) return state.SkipWithError(error.c_str());
        referenceSeconds += ProcessSeconds() - start;
    }
    error = PdfDifference(finished, reference.data(), options, encryptedReference);
    if (!error.empty()) return state.SkipWithError(error.c_str());
    state.counters["bytes"] = static_cast<double>(finished.size());
    state.counters["reference_bytes"] = static_cast<double>(reference.data().size());
    state.counters["qpdf_reference_bytes"] = static_cast<double>(encryptedReference.size());
    Report(state, oursSeconds, referenceSeconds);
}

BENCHMARK(BM_PainterOntoImage_VsBareQPainter)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasureText_VsReadyQtMetrics)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PdfEncrypted_VsBareQtUnencrypted)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
