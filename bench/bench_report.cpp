// Report output. Painting: a block of n lines and arcs fitted and written by the drawing painter, then
// replayed onto a page image, against bare QPainter drawing the same lines and arcs (at the same page
// positions) onto an image of the same size; both sides' dark pixels are counted as their answer. Text
// measuring: our metrics per call against a QFontMetricsF kept ready. PDF: the five-page sample report
// written and encrypted, against Qt writing the same pages unencrypted.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cmath>
#include <random>
#include <vector>

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include "geometry/entities/arc_descriptor.h"
#include "platform/printengine/print_output.h"
#include "platform/printengine/qt_text.h"
#include "report/vpe_painter.h"
#include "tests/report/sample_report.h"
#include "tests/support/dark_pixels.h"

namespace {

constexpr double kDpi = 150.0;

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

void BM_PainterOntoImage(benchmark::State& state) {
    EnsureApplication();
    const CBlockDescriptor block = RandomBlock(state.range(0));
    QImage image;
    for (auto _ : state) {
        CPrintDocument doc(std::make_shared<CFixedFontMetrics>());
        doc.StartPage();
        CVpePainter painter(doc);
        painter.SetFrame(100, 100, 2000, 2870);
        painter.SetBlock(block);
        painter.Paint();
        image = RenderPageImage(doc, 1, kDpi);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["dark_pixels"] = static_cast<double>(DarkPixels(image));
    state.SetComplexityN(state.range(0));
}

void BM_Reference_BareQPainter(benchmark::State& state) {
    EnsureApplication();
    const CBlockDescriptor block = RandomBlock(state.range(0));
    // The same fit as the painter's, worked out once: page positions of every line and arc.
    CPrintDocument fitDoc(std::make_shared<CFixedFontMetrics>());
    CVpePainter fit(fitDoc);
    fit.SetFrame(100, 100, 2000, 2870);
    fit.SetBlock(block);
    const double s = fit.GetScale();
    const double ox = fit.GetOriginX(), oy = fit.GetOriginY();
    std::vector<QLineF> lines;
    struct SArc {
        QRectF rect;
        int start, span;
    };
    std::vector<SArc> arcs;
    for (const CCadEntity& e : block.m_entities) {
        if (e.GetKind() == kEntityLine) {
            const SCadLine& l = e.m_geometry.line;
            lines.emplace_back(ox + l.fromX * s, oy - l.fromY * s, ox + l.toX * s, oy - l.toY * s);
        } else {
            CBlockDescriptorArc arc(e.m_geometry.arc);
            arc.CalcCentre();
            const double r = arc.GetRadius() * s;
            const QPointF c(ox + arc.GetCentre().x * s, oy - arc.GetCentre().y * s);
            arcs.push_back({QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 0, 180 * 16});
        }
    }
    const int width = static_cast<int>(2100 * kDpi / 254.0), height = static_cast<int>(2970 * kDpi / 254.0);
    QImage image;
    for (auto _ : state) {
        image = QImage(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.scale(kDpi / 254.0, kDpi / 254.0);
        QPen pen(Qt::black);
        pen.setWidthF(1.0);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        for (const QLineF& l : lines) p.drawLine(l);
        for (const SArc& a : arcs) p.drawArc(a.rect, a.start, a.span);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["dark_pixels"] = static_cast<double>(DarkPixels(image));
    state.SetComplexityN(state.range(0));
}

const std::vector<std::string>& SampleTexts() {
    static const std::vector<std::string> texts = {
        "Wingspan", "60.30", "Max take-off weight", "kg", "Hangrel 3 - General", "Turning radius 35.20 m"};
    return texts;
}

void BM_MeasureText(benchmark::State& state) {
    EnsureApplication();
    const auto metrics = MakeQtFontMetrics();
    SFontSpec font;
    font.points = 9;
    size_t i = 0;
    int64_t sum = 0;
    for (auto _ : state) sum += metrics->TextWidth(font, SampleTexts()[i++ % SampleTexts().size()]);
    benchmark::DoNotOptimize(sum);
}

void BM_Reference_CachedQtMetrics(benchmark::State& state) {
    EnsureApplication();
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(10000);
    device.setDotsPerMeterY(10000);
    SFontSpec font;
    font.points = 9;
    const QFontMetricsF metrics(MakeQtFont(font, device.logicalDpiY()), &device);
    std::vector<QString> texts;
    for (const std::string& t : SampleTexts()) texts.push_back(QString::fromStdString(t));
    size_t i = 0;
    int64_t sum = 0;
    for (auto _ : state)
        sum += static_cast<int64_t>(std::ceil(metrics.horizontalAdvance(texts[i++ % texts.size()])));
    benchmark::DoNotOptimize(sum);
}

void BM_PdfEncrypted(benchmark::State& state) {
    EnsureApplication();
    CPrintDocument doc;
    BuildSampleReport(doc);
    SPdfOptions options;
    options.encrypt = true;
    options.ownerPassword = "benchmark-owner-password-00000";
    options.permissions = 2052;
    options.author = options.creator = "Hangrel 3";
    doc.SetPdfOptions(options);
    std::vector<char> plain, finished;
    std::string error;
    for (auto _ : state) {
        if (!RenderPdf(doc, plain, error) || !SecurePdf(doc.GetPdfOptions(), plain, finished, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(finished.data());
    }
    state.counters["bytes"] = static_cast<double>(finished.size());
}

void BM_Reference_PdfQtUnencrypted(benchmark::State& state) {
    EnsureApplication();
    CPrintDocument doc;
    BuildSampleReport(doc);
    std::vector<char> plain;
    std::string error;
    for (auto _ : state) {
        if (!RenderPdf(doc, plain, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(plain.data());
    }
    state.counters["bytes"] = static_cast<double>(plain.size());
}

BENCHMARK(BM_PainterOntoImage)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_BareQPainter)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasureText);
BENCHMARK(BM_Reference_CachedQtMetrics);
BENCHMARK(BM_PdfEncrypted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_PdfQtUnencrypted)->Unit(benchmark::kMillisecond);

}  // namespace
