// The report document of the data sheet (one sample airplane) and of the comparison (five airplanes),
// built by the program's document on the recording backend with Qt's metrics of the installed fonts:
// the whole build (time per page), then its parts one by one on the same pages: calculation (the
// airplanes' calculations with the report colours), drawing (their drawings' views), layout (the table
// filled and measured) and painting (drawing block and table written into the print document). The
// painted page's display list is then drawn onto a 150 dpi page image by our replay and, in the same
// iterations one after the other, by bare QPainter calls (bench/bare_page_painter.h) onto an image of the
// same size, both in the processor time of the whole program; "ratio" = ours / bare QPainter, and the
// Time column is ours. Both pictures must be the same pixel for pixel.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <json/json.h>

#include "app/document/tarvik_doc.h"
#include "bench/bare_page_painter.h"
#include "calc/calc_airplane.h"
#include "calc/lower_layers.h"
#include "drawing/factories/cad_factories.h"
#include "geometry/entities/block_descriptor.h"
#include "library/object_library_reader.h"
#include "platform/printengine/print_document.h"
#include "platform/printengine/print_output.h"
#include "platform/printengine/qt_text.h"
#include "platform/registry/registry_store.h"
#include "report/page_compare.h"
#include "report/page_data_sheet.h"
#include "report/report_colours.h"
#include "report/report_document.h"
#include "report/vpe_painter.h"
#include "report/vpe_table.h"
#include "tests/support/bench_sample.h"
#include "tests/support/dark_pixels.h"
#include "tests/support/temp_settings.h"
#include "tests/support/thread_time.h"
#include "tools/sample_library.h"

namespace {

constexpr double kDpi = 150.0;

// The program's document over the sample library, showing the data sheet of its 767 or the comparison of
// its first five airplanes. A sample with fewer than five airplanes gets copies of its first one, under
// ids its library does not use.
class CBenchDocuments {
public:
    CBenchDocuments() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "bench_report_pages";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
        m_settings.SetEnvironment();
        InitialiseLowerLayers();
        RegisterDrawingFactories();
        Json::Value description;
        std::ifstream(HANGREL_SAMPLE_DESCRIPTION) >> description;
        const std::string json = m_settings.Path("bench.json"), library = m_settings.Path("bench.hgr3obj");
        if (!WriteLibrary(description, json, library)) return;
        std::vector<unsigned> airplanes = LibraryAirplaneIds();
        if (airplanes.empty()) return;
        if (airplanes.size() < 5) {
            Json::Value first;
            for (const Json::Value& object : description["objects"])
                if (object["id"].asUInt() == airplanes.front()) first = object;
            unsigned id = airplanes.back();
            for (size_t n = airplanes.size(); n < 5; ++n) {
                Json::Value copy = first;
                copy["id"] = id = FreeObjectIdAfter(id);
                copy["designation"] = first["designation"].asString() + " (copy " + std::to_string(n) + ")";
                description["objects"].append(copy);
            }
            if (!WriteLibrary(description, json, library)) return;
            airplanes = LibraryAirplaneIds();
        }
        m_dataSheetId = AirplaneNamed(airplanes, "767");
        airplanes.resize(std::min<size_t>(airplanes.size(), 5));
        m_airplanes = airplanes;
        m_file = std::make_unique<CRegistryFile>(m_settings.UserPath(), true);
        m_one = std::make_unique<CTarvikDoc>(*m_file);
        if (m_dataSheetId != 0) m_one->SelectObject(m_dataSheetId, false);
        m_ready = m_airplanes.size() == 5 && m_dataSheetId != 0;
    }

    // The document of n airplanes: 1 the data sheet of the 767, 5 the comparison of five.
    CTarvikDoc& Document(int n) {
        if (n == 1 || !m_ready) return *m_one;
        if (!m_five) {
            m_five = std::make_unique<CTarvikDoc>(*m_file);
            m_five->OnTabChanged(2);
            for (unsigned id : m_airplanes) m_five->SelectObject(id, true);
        }
        return *m_five;
    }
    bool Ready() const { return m_ready; }

private:
    bool WriteLibrary(const Json::Value& description, const std::string& json, const std::string& library) {
        std::ofstream(json) << description;
        std::string error;
        if (WriteLibraryFromDescription(json, library, error) &&
            CQODefDBReader::OpenLibrary(library, std::string()))
            return true;
        fprintf(stderr, "bench_report_pages: the sample library could not be built or opened: %s\n",
                error.c_str());
        return false;
    }

    std::unique_ptr<QApplication> m_app;
    CTempSettingsFolder m_settings;
    bool m_ready = false;
    unsigned m_dataSheetId = 0;
    std::vector<unsigned> m_airplanes;
    std::unique_ptr<CRegistryFile> m_file;
    std::unique_ptr<CTarvikDoc> m_one, m_five;
};

CBenchDocuments& Documents() {
    static CBenchDocuments documents;
    return documents;
}

CTarvikDoc* Ready(benchmark::State& state) {
    CBenchDocuments& documents = Documents();
    CTarvikDoc& document = documents.Document(static_cast<int>(state.range(0)));
    if (!documents.Ready() || document.GetShownCount() != state.range(0)) {
        state.SkipWithError("the sample library could not be built or opened, or lacks its 767");
        return nullptr;
    }
    return &document;
}

std::vector<const CQODefDataAirplane*> Airplanes(const CTarvikDoc& document) {
    std::vector<const CQODefDataAirplane*> airplanes;
    for (const auto& shown : document.GetShownObjects())
        airplanes.push_back(dynamic_cast<const CQODefDataAirplane*>(shown.get()));
    return airplanes;
}

SReportBuildOptions Options() {
    SReportBuildOptions options;
    options.metrics = MakeQtFontMetrics();
    options.printedAt = [] { return std::string("13/12/2026 18:00"); };
    return options;
}

// The page's drawing block and filled table, as the page builder makes them.
bool BuildPageContent(CTarvikDoc& document, CBlockDescriptor& block, CVpeTable& table) {
    return document.IsCompareMode() ? BuildComparePage(block, table, document)
                                    : BuildDataSheetPage(table, document, block);
}

// The painting part of the page frame: the drawing block fitted above the table, then the table.
void PaintPage(CPrintDocument& out, const CBlockDescriptor& block, CVpeTable& table,
               const std::vector<uint32_t>& palette) {
    out.StartPage();
    CVpePainter painter(out);
    painter.SetPalette(&palette);
    painter.SetFrame(100, 150, 2000, table.GetTotalHeight() + 300 - 2870);
    painter.SetBlock(block);
    painter.Paint();
    table.Write((2100 - table.GetTotalWidth()) / 2, out.GetPosition(kPosLastBottom) + 10);
}

void BM_WholeReport(benchmark::State& state) {
    CTarvikDoc* document = Ready(state);
    if (!document) return;
    const SReportBuildOptions options = Options();
    int pages = 0;
    for (auto _ : state) {
        const std::unique_ptr<CPrintDocument> report = BuildReportDocument(*document, options);
        pages = report->GetPageCount();
        benchmark::DoNotOptimize(report.get());
    }
    state.counters["pages"] = pages;
    // Seconds per page.
    state.counters["per_page"] =
        benchmark::Counter(static_cast<double>(pages),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Calculation(benchmark::State& state) {
    CTarvikDoc* document = Ready(state);
    if (!document) return;
    const std::vector<const CQODefDataAirplane*> airplanes = Airplanes(*document);
    for (auto _ : state) {
        for (const CQODefDataAirplane* a : airplanes) {
            CQODefCalcAirplane calc(*a, 1);
            ApplyAirplaneColours(*document, calc);
            benchmark::DoNotOptimize(&calc);
        }
    }
}

void BM_Drawing(benchmark::State& state) {
    CTarvikDoc* document = Ready(state);
    if (!document) return;
    std::vector<std::unique_ptr<CQODefCalcAirplane>> calcs;
    for (const CQODefDataAirplane* a : Airplanes(*document)) {
        calcs.push_back(std::make_unique<CQODefCalcAirplane>(*a, 1));
        ApplyAirplaneColours(*document, *calcs.back());
    }
    size_t entities = 0;
    for (auto _ : state) {
        entities = 0;
        for (const auto& calc : calcs) {
            const std::unique_ptr<CQODefCadBase> made = CreateCadByCalc(*calc);
            CBlockDescriptor view;
            dynamic_cast<CQODefCadVehicle&>(*made).DrawSelectedView(view, true);
            entities += view.GetCount();
        }
    }
    state.counters["entities"] = static_cast<double>(entities);
}

void BM_Layout(benchmark::State& state) {
    CTarvikDoc* document = Ready(state);
    if (!document) return;
    CPrintDocument out(MakeQtFontMetrics());
    out.StartPage();
    int width = 0;
    for (auto _ : state) {
        CVpeTable table(out);
        FillDataSheetTable(table, *document, document->IsCompareMode());
        width = table.GetTotalWidth() + table.GetTotalHeight();
    }
    benchmark::DoNotOptimize(width);
}

// A print document holding the painted page (drawing and table), and the page's block kept for painting.
struct SPaintedPage {
    std::unique_ptr<CPrintDocument> out;
    CBlockDescriptor block;
};

// A fresh print document with the page's block and filled table (the builder's work, not painting).
std::unique_ptr<CVpeTable> PreparePage(CTarvikDoc& document, SPaintedPage& page) {
    page.out = std::make_unique<CPrintDocument>(MakeQtFontMetrics());
    page.block = CBlockDescriptor();
    auto table = std::make_unique<CVpeTable>(*page.out);
    BuildPageContent(document, page.block, *table);
    return table;
}

// Prepares the page outside the timing and paints it inside.
void PaintOnce(benchmark::State& state, CTarvikDoc& document, SPaintedPage& page) {
    state.PauseTiming();
    std::unique_ptr<CVpeTable> table = PreparePage(document, page);
    state.ResumeTiming();
    PaintPage(*page.out, page.block, *table, document.GetPalette());
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
}

void BM_Painting(benchmark::State& state) {
    CTarvikDoc* document = Ready(state);
    if (!document) return;
    SPaintedPage page;
    for (auto _ : state) PaintOnce(state, *document, page);
    state.counters["items"] = static_cast<double>(page.out->Pages()[0].items.size());
}

// Our replay of the page's display list onto a 150 dpi page image, as the page's pictures are made.
[[gnu::noinline]] QImage ReplayPicture(const CPrintDocument& out) { return RenderPageImage(out, 1, kDpi); }

// The reference: the same display list drawn with bare QPainter calls onto an image of the same size.
[[gnu::noinline]] QImage BareQPainterPicture(const SPrintPage& list, const bare_page::Pictures& pictures) {
    const double scale = kDpi / 254.0;
    QImage image(static_cast<int>(list.width * scale), static_cast<int>(list.height * scale),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(static_cast<int>(kDpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(static_cast<int>(kDpi / 0.0254 + 0.5));
    image.fill(Qt::white);
    QPainter p(&image);
    p.scale(scale, scale);
    bare_page::PaintPage(p, list, pictures);
    p.end();
    return image;
}

// Pixels that differ between two pictures; -1 when their sizes differ.
int64_t DifferentPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int64_t differ = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) differ += p[column] != q[column];
    }
    return differ;
}

void BM_ReplayOntoImage_VsBareQPainter(benchmark::State& state) {
    CTarvikDoc* document = Ready(state);
    if (!document) return;
    SPaintedPage page;
    std::unique_ptr<CVpeTable> table = PreparePage(*document, page);
    PaintPage(*page.out, page.block, *table, document->GetPalette());
    const SPrintPage& list = page.out->Pages()[0];
    // The reference decodes the page's pictures once, as our replay keeps the last few it decoded.
    bare_page::Pictures pictures;
    for (const SPageItem& item : list.items)
        if (const SPagePicture* picture =
                item.kind == EPageItemKind::Picture ? page.out->FindPicture(item.pictureId) : nullptr) {
            QImage image;
            image.loadFromData(picture->encoded.data(), static_cast<int>(picture->encoded.size()));
            pictures.emplace_back(item.pictureId, image);
        }
    QImage image, reference;
    double oursSeconds = 0, referenceSeconds = 0;
    for (auto _ : state) {
        double start = ProcessSeconds();
        image = ReplayPicture(*page.out);
        const double ours = ProcessSeconds() - start;
        oursSeconds += ours;
        state.SetIterationTime(ours);

        start = ProcessSeconds();
        reference = BareQPainterPicture(list, pictures);
        referenceSeconds += ProcessSeconds() - start;
    }
    const int64_t differ = DifferentPixels(image, reference);
    state.counters["items"] = static_cast<double>(list.items.size());
    state.counters["dark_pixels"] = static_cast<double>(DarkPixels(image));
    state.counters["reference_dark_pixels"] = static_cast<double>(DarkPixels(reference));
    if (image.isNull() || differ != 0) {
        std::fprintf(stderr, "bench_report_pages: %lld pixels differ\n", static_cast<long long>(differ));
        return state.SkipWithError("the pictures differ");
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = 1000 * oursSeconds / n;
    state.counters["reference_ms"] = 1000 * referenceSeconds / n;
    state.counters["ratio"] = oursSeconds / referenceSeconds;
}

BENCHMARK(BM_WholeReport)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Calculation)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Drawing)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Layout)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Painting)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayOntoImage_VsBareQPainter)->Arg(1)->Arg(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
