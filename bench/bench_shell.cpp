// The shell's own cost, on the sample library: from the start of the program to its first painted preview,
// and from a selection to the painted data sheet of one airplane and to the painted comparison of five.
// Each iteration runs both sides: the shell's path and building the same report document alone from the
// same document state; the counters give both times and "ratio" = shell / report alone (goal <= 1.5).
// Both sides must give the same number of pages, or the benchmark stops.
// The rounds begin once the started program's window has been painted.
// The selection enters where the tree's selection report enters the document; the tree's own 200 ms wait
// before it reports a single click is a deliberate delay and is left out. The comparison is the click that
// adds the fifth airplane to four compared ones (a double-click in the tree toggles an airplane in).
// The start path holds three deliberate waits: the splash's 50 rounds of 20 ms, the first poll of the
// hand-over (100 ms) that takes the "selobj=" id, and the tree's 200 ms selection delay. "shell_ms" is the
// whole wall time; "ratio" deducts the least those waits can take (their timers may fire 5 % early), so
// the deduction never flatters the shell.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <chrono>
#include <filesystem>
#include <functional>

#include "app/document/tarvik_doc.h"
#include "app/frame/main_frame.h"
#include "app/frame/tarvik_view.h"
#include "app/startup/tarvik_app.h"
#include "platform/printengine/print_document.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_settings.h"
#include "tools/sample_library.h"
#include "usage/usage_manager.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const CPrivateSettingsEnvironment g_settings;

bool Prepare() {
    static const bool ready = [] {
        TestApplication();
        const std::string runtime = g_settings.Folder().Path("runtime");
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        std::string error;
        if (!WriteSampleInstallation(HANGREL_SAMPLE_DESCRIPTION, g_settings.Folder().Path("data"),
                                     g_settings.Folder().MachinePath(), error))
            return false;
        // The usage question answered at an earlier start, as for a planner who has started it before.
        return CQssUsageReportManager::GetInstance().WriteConsent(true);
    }();
    return ready;
}

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Runs `act`, then the event loop until the view has painted a page; false after 60 s.
bool UntilPainted(CTarvikView& view, const std::function<void()>& act) {
    bool painted = false;
    view.SetFirstPaintAction([&] { painted = true; });
    act();
    QElapsedTimer clock;
    clock.start();
    while (!painted && clock.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return painted;
}

// Runs the event loop for `milliseconds`.
void RunEvents(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The report document alone, from the document's present state, as the program builds it (with its
// footer logo); its page count.
int BuildAlone(CTarvikDoc& doc, double& seconds) {
    const auto start = Clock::now();
    std::unique_ptr<CPrintDocument> report = CTarvikApp::BuildReport(doc);
    seconds = Seconds(start);
    return report ? report->GetPageCount() : -1;
}

// The least the start's deliberate waits take, in seconds: 50 x 20 ms of sleep, then the coarse timers of
// the hand-over poll (100 ms) and of the selection delay (200 ms), which may fire up to 5 % early.
constexpr double kStartWaits = 50 * 0.020 + 0.95 * (0.100 + 0.200);

void Report(benchmark::State& state, double shell, double alone, int iterations, double waits = 0.0) {
    state.counters["shell_ms"] = 1000 * shell / iterations;
    state.counters["report_alone_ms"] = 1000 * alone / iterations;
    if (waits > 0.0) state.counters["deducted_waits_ms"] = 1000 * waits;
    state.counters["ratio"] = (shell - waits * iterations) / alone;
}

void BM_StartToFirstPaint(benchmark::State& state) {
    if (!Prepare()) return state.SkipWithError("no sample library");
    double shell = 0, alone = 0;
    int n = 0;
    for (auto _ : state) {
        CTarvikApp app("hangrel-bench");
        const auto start = Clock::now();
        if (!app.InitInstance("selobj=1004") || !UntilPainted(app.Frame()->View(), [] {}))
            return state.SkipWithError("the program did not paint");
        shell += Seconds(start);
        double seconds = 0;
        if (BuildAlone(*app.Document(), seconds) != app.Frame()->View().GetReportDocument()->GetPageCount())
            return state.SkipWithError("the two sides differ in pages");
        alone += seconds;
        ++n;
        app.ExitInstance();
    }
    Report(state, shell, alone, n, kStartWaits);
}

void BM_SelectionToPaintedPages(benchmark::State& state) {
    if (!Prepare()) return state.SkipWithError("no sample library");
    const bool compare = state.range(0) == 5;
    CTarvikApp app("hangrel-bench");
    if (!app.InitInstance(std::string())) return state.SkipWithError("the program did not start");
    CTarvikDoc& doc = *app.Document();
    CTarvikView& view = app.Frame()->View();
    // A planner clicks in a window that is on the screen: its first painting (the whole frame and the
    // tree) belongs to the start, measured above, and is over before the first click.
    RunEvents(500);
    const unsigned airplanes[] = {1001, 1002, 1003, 1004, 1005};
    if (compare) {
        doc.OnTabChanged(2);
        // Four compared airplanes; each round the fifth is clicked in.
        if (!UntilPainted(view, [&] {
                for (unsigned id : airplanes) doc.SelectObject(id, true);
            }))
            return state.SkipWithError("the view did not paint");
    }
    double shell = 0, alone = 0;
    int n = 0;
    for (auto _ : state) {
        // Each round changes what is shown, so that the view has new pages to paint.
        const unsigned id = airplanes[n % 5];
        if (compare) {
            state.PauseTiming();
            const bool removed = UntilPainted(view, [&] { doc.SelectObject(id, true); });
            state.ResumeTiming();
            if (!removed || doc.GetShownCount() != 4) return state.SkipWithError("the airplane did not go");
        }
        const auto start = Clock::now();
        if (!UntilPainted(view, [&] { doc.SelectObject(id, compare); }))
            return state.SkipWithError("the view did not paint");
        shell += Seconds(start);
        if (doc.GetShownCount() != (compare ? 5 : 1)) return state.SkipWithError("wrong airplanes shown");
        double seconds = 0;
        if (BuildAlone(doc, seconds) != view.GetReportDocument()->GetPageCount())
            return state.SkipWithError("the two sides differ in pages");
        alone += seconds;
        ++n;
    }
    app.ExitInstance();
    if (n) Report(state, shell, alone, n);
}

BENCHMARK(BM_StartToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SelectionToPaintedPages)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
