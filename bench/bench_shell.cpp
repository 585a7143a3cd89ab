// The shell's own cost, on the sample library, each against the least work that does the same job,
// measured in the same iteration; "ratio" = ours / reference.
//
// Start: the built program, started with "selobj=" the sample's 777 and asked to quit on its first painted
// preview page, against the minimal Qt widgets program bench/start_reference.cpp (the same library file
// copied into memory, that airplane's data inflated, a tool bar, a tree of the objects and the program's
// own first page painted with plain QPainter calls; it quits on that first paint), each a fresh process
// from its start to the line it writes on its first paint, on Qt's offscreen platform (0) and on an X
// server of its own, Xvfb (1). The program's start holds three deliberate waits: the splash's second (its
// 50 rounds of 20 ms end on fixed ticks), the first poll of the hand-over (100 ms) that takes the
// "selobj=" id, and the tree's 200 ms selection delay. The program counts the time in which it does wait in
// them (archive/deliberate_waits.h: its main thread asleep or idle in its event loop while one is open, less
// what its other threads worked meanwhile) and writes it on its line; "ratio" deducts that, and no more. The
// work a start does while a wait's timer is pending (the frame's first paint runs while the first poll is
// due) stays in the program's time, and a start that moves work into a wait shows it. The least these waits
// take, 1,285 ms, deducted before, took 7 to 30 ms of such work a start off the program's time offscreen and
// 43 to 71 ms on Xvfb. The reference's answers (rows of its memory copy, bytes inflated, items painted) must
// equal the program's. Goal: ratio <= 1.5 on both platforms.
//
// Click: from a selection to the painted data sheet of one airplane (1) and to the painted comparison of
// five (5), against building the same report document from the same document state plus painting the
// pages the preview shows with plain QPainter calls at the preview's scale, antialiased as the preview is,
// onto an image of the preview's size. Both must give the same pages and the same pixels on them. The
// selection enters where the tree's selection report enters the document (the tree's own 200 ms wait
// before it reports a single click is a deliberate delay and is left out); the comparison is the click
// that adds the fifth airplane to four compared ones. The rounds begin once the started window has been
// painted. Goal: ratio <= 1.2.
//
// Wall time, as a user waits for it: run when the machine is quiet.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/document/tarvik_doc.h"
#include "app/frame/main_frame.h"
#include "app/frame/tarvik_view.h"
#include "app/startup/tarvik_app.h"
#include "bench/bare_page_painter.h"
#include "bench/reference_memory_copy.h"
#include "library/object_library_reader.h"
#include "library/sqlite_access.h"
#include "platform/printengine/print_document.h"
#include "platform/printengine/print_preview.h"
#include "report/report_document.h"
#include "tests/support/bench_sample.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_settings.h"
#include "tests/support/thread_time.h"
#include "tools/sample_library.h"
#include "usage/usage_manager.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const CPrivateSettingsEnvironment g_settings;

// The sample installation and what the benchmarks look up in its library.
struct SSample {
    std::string library;
    std::vector<unsigned> airplanes;  // the first five compared
    unsigned startId = 0;             // the 777, shown at the start
    long long memoryRows = 0;         // rows of the reader's memory copy
    long long inflatedBytes = 0;      // the start airplane's stored data, inflated
};

const SSample* Prepare() {
    static const SSample* sample = []() -> const SSample* {
        TestApplication();
        const std::string runtime = g_settings.Folder().Path("runtime");
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        std::string error;
        const std::string data = g_settings.Folder().Path("data");
        if (!WriteSampleInstallation(HANGREL_SAMPLE_DESCRIPTION, data, g_settings.Folder().MachinePath(),
                                     error)) {
            fprintf(stderr, "bench_shell: %s\n", error.c_str());
            return nullptr;
        }
        // The usage question answered at an earlier start, as for a planner who has started it before.
        if (!CQssUsageReportManager::GetInstance().WriteConsent(true)) return nullptr;
        static SSample s;
        s.library = data + "/QOD/ObjectLibrary.hgr3obj";
        InitialiseLowerLayers();
        if (!CQODefDBReader::OpenLibrary(s.library, std::string())) return nullptr;
        s.airplanes = LibraryAirplaneIds();
        s.startId = AirplaneNamed(s.airplanes, "777");
        s.memoryRows = reference_copy::MemoryRows(GlobalSQLite().Handle());
        CQODefArchive stored;
        size_t inflated = 0;
        if (s.startId != 0 && CQODefDBReader::ReadObjectDataBlob(stored, s.startId))
            stored.ReadStream().GetReadPointer(inflated);
        s.inflatedBytes = static_cast<long long>(inflated);
        CQODefDBReader::CloseLibrary();
        if (s.airplanes.size() < 5 || s.startId == 0 || inflated == 0) return nullptr;
        s.airplanes.resize(5);
        return &s;
    }();
    return sample;
}

// The median of the rounds' own ratios: one round slowed by the machine's other work moves it little.
double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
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

// ---------------------------------------------------------------------------------------------------------
// Start

// A finished child process: the wall time to its first line of output (each side writes one on its first
// paint) and to its end, its own processor time to its end, its exit code and its standard output.
struct SChildRun {
    double firstLineSeconds = 0.0;
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    int exitCode = -1;
    std::string output;
};

// HANGREL_BENCH_CHILD_WRAPPER, when set, is a command put before each side's child, split at blanks (for
// counting both sides' instructions in the same run: "valgrind --tool=callgrind ..."). Its times are then
// the wrapper's, not the program's.
std::vector<std::string> Wrapped(const std::vector<std::string>& arguments) {
    const char* wrapper = getenv("HANGREL_BENCH_CHILD_WRAPPER");
    std::vector<std::string> wrapped;
    for (const char* at = wrapper ? wrapper : ""; *at;) {
        const char* end = at + strcspn(at, " \t");
        if (end != at) wrapped.emplace_back(at, end);
        at = *end ? end + 1 : end;
    }
    wrapped.insert(wrapped.end(), arguments.begin(), arguments.end());
    return wrapped;
}

SChildRun RunChild(const std::vector<std::string>& commandLine) {
    SChildRun run;
    const std::vector<std::string> arguments = Wrapped(commandLine);
    int out[2];
    if (pipe(out) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned == 0) {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
            run.output.append(buffer, size_t(n));
            if (run.firstLineSeconds == 0.0 && run.output.find('\n') != std::string::npos)
                run.firstLineSeconds = Seconds(start);
        }
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            run.seconds = Seconds(start);
            run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                             1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    close(out[0]);
    return run;
}

// An X server of the benchmark's own on a free display, started on first use and ended with the program.
class CXvfb {
public:
    static const CXvfb& Instance() {
        static CXvfb server;
        return server;
    }
    // ":<n>", or empty when the server did not start.
    const std::string& Display() const { return m_display; }

    ~CXvfb() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }

private:
    CXvfb() {
        int ready[2];
        if (pipe(ready) != 0) return;
        const std::string fd = std::to_string(ready[1]);
        const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                              "1920x1080x24", "-nolisten",  "tcp",      nullptr};
        // Its standard streams go nowhere: a server left behind by a benchmark that crashed must not hold
        // the caller's log open.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", O_RDWR, 0);
        if (posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        // The server writes its display number once it takes connections.
        std::string number;
        pollfd wait{ready[0], POLLIN, 0};
        char c = 0;
        while (m_pid > 0 && poll(&wait, 1, 20000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        if (!number.empty()) m_display = ":" + number;
    }

    pid_t m_pid = 0;
    std::string m_display;
};

// The program's own first page at the start, written for the reference; its item count.
int WriteStartPage(const SSample& sample, const std::string& path) {
    CTarvikApp app("hangrel-bench");
    if (!app.InitInstance("selobj=" + std::to_string(sample.startId)) ||
        !UntilPainted(app.Frame()->View(), [] {})) {
        return -1;
    }
    const std::shared_ptr<const CPrintDocument> report = app.Frame()->View().GetReportDocument();
    if (!report || report->GetPageCount() == 0) return -1;
    bare_page::EncodedPictures pictures;
    for (const SPageItem& item : report->Pages()[0].items) {
        const SPagePicture* picture =
            item.kind == EPageItemKind::Picture ? report->FindPicture(item.pictureId) : nullptr;
        if (picture)
            pictures.emplace_back(item.pictureId,
                                  std::string(picture->encoded.begin(), picture->encoded.end()));
    }
    std::ofstream out(path, std::ios::binary);
    bare_page::WritePage(out, report->Pages()[0], pictures);
    const int items = int(report->Pages()[0].items.size());
    app.ExitInstance();
    return out.flush() ? items : -1;
}

void BM_StartToFirstPaint_VsMinimalProgram(benchmark::State& state) {
    const SSample* sample = Prepare();
    if (!sample) return state.SkipWithError("the sample library could not be built, or lacks its airplanes");
    const bool xvfb = state.range(0) == 1;
    if (xvfb && CXvfb::Instance().Display().empty()) return state.SkipWithError("Xvfb did not start");
    const std::string pageList = g_settings.Folder().Path("start-page.txt");
    const int items = WriteStartPage(*sample, pageList);
    if (items <= 0) return state.SkipWithError("the program did not paint in the benchmark's own process");
    // The children run on the platform asked for; the benchmark's own process stays offscreen.
    setenv("HANGREL_QUIT_AFTER_FIRST_PAINT", "1", 1);
    setenv("QT_QPA_PLATFORM", xvfb ? "xcb" : "offscreen", 1);
    if (xvfb) setenv("DISPLAY", CXvfb::Instance().Display().c_str(), 1);
    const std::vector<std::string> program{HANGREL_PROGRAM, "selobj=" + std::to_string(sample->startId)};
    const std::vector<std::string> reference{HANGREL_START_REFERENCE, sample->library,
                                             std::to_string(sample->startId), pageList};
    const std::string answers = "rows " + std::to_string(sample->memoryRows) + " inflated " +
                                std::to_string(sample->inflatedBytes) + " items " + std::to_string(items) +
                                "\n";
    // The program's line on its first paint: "painted, waited <seconds> s".
    const auto waited = [](const std::string& line) {
        static const std::string before = "painted, waited ", after = " s\n";
        double seconds = -1.0;
        if (line.rfind(before, 0) != 0 || line.size() < before.size() + after.size() ||
            line.compare(line.size() - after.size(), after.size(), after) != 0)
            return seconds;
        const char* end = line.data() + line.size() - after.size();
        const auto [at, error] = std::from_chars(line.data() + before.size(), end, seconds);
        return error == std::errc() && at == end ? seconds : -1.0;
    };
    const auto runBoth = [&](SChildRun& ours, SChildRun& theirs) -> const char* {
        ours = RunChild(program);
        if (ours.exitCode != 0 || waited(ours.output) < 0) return "the program did not start and paint";
        theirs = RunChild(reference);
        if (theirs.exitCode != 0) return "the minimal program did not start and paint";
        if (theirs.output != answers) {
            fprintf(stderr, "bench_shell: the minimal program answered \"%s\", the program \"%s\"\n",
                    theirs.output.c_str(), answers.c_str());
            return "the minimal program gave other answers";
        }
        return nullptr;
    };
    // One untimed round: neither side pays for reading its libraries and the file into the system's cache.
    SChildRun ours, theirs;
    const char* failure = runBoth(ours, theirs);
    double oursSeconds = 0, oursWaited = 0, referenceSeconds = 0, oursToEnd = 0, referenceToEnd = 0,
           oursCpu = 0, referenceCpu = 0;
    std::vector<double> ratios;
    int n = 0;
    for (auto _ : state) {
        if (failure) break;
        failure = runBoth(ours, theirs);
        const double oursWait = waited(ours.output);
        oursSeconds += ours.firstLineSeconds;
        oursWaited += oursWait;
        oursToEnd += ours.seconds;
        oursCpu += ours.cpuSeconds;
        referenceSeconds += theirs.firstLineSeconds;
        referenceToEnd += theirs.seconds;
        referenceCpu += theirs.cpuSeconds;
        ratios.push_back((ours.firstLineSeconds - oursWait) / theirs.firstLineSeconds);
        ++n;
    }
    unsetenv("HANGREL_QUIT_AFTER_FIRST_PAINT");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (failure) return state.SkipWithError(failure);
    state.counters["ours_ms"] = 1000 * oursSeconds / n;
    state.counters["reference_ms"] = 1000 * referenceSeconds / n;
    state.counters["deducted_waits_ms"] = 1000 * oursWaited / n;
    state.counters["ratio"] = (oursSeconds - oursWaited) / referenceSeconds;
    state.counters["median_ratio"] = Median(ratios);
    // To the end of each process, and its processor time to its end (the waits take none).
    state.counters["ours_to_end_ms"] = 1000 * oursToEnd / n;
    state.counters["reference_to_end_ms"] = 1000 * referenceToEnd / n;
    state.counters["ours_cpu_ms"] = 1000 * oursCpu / n;
    state.counters["reference_cpu_ms"] = 1000 * referenceCpu / n;
    state.counters["cpu_ratio"] = oursCpu / referenceCpu;
}

// ---------------------------------------------------------------------------------------------------------
// Click

// The reference's image: the report's pages where the preview shows them, each painted with plain QPainter
// calls onto white paper at the preview's scale; the rest of the image is left as it was. The image is
// kept from round to round, as the preview keeps its window: Qt keeps the glyphs it drew for the device.
void PaintShownPages(const CPrintDocument& report, const CPrintPreview& preview,
                     const bare_page::Pictures& pictures, QImage& image, std::vector<QRect>& shown) {
    if (image.size() != preview.viewport()->size()) {
        image = QImage(preview.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        const int dpi = preview.viewport()->logicalDpiY();
        image.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
        image.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
    }
    QPainter painter(&image);
    const QPoint offset(-preview.horizontalScrollBar()->value(), -preview.verticalScrollBar()->value());
    const double scale = preview.PixelsPerUnit();
    shown.clear();
    for (int i = 0; i < report.GetPageCount(); ++i) {
        const QRect rect = preview.PageRect(i).translated(offset);
        if (!rect.intersects(image.rect())) continue;
        shown.push_back(rect & image.rect());
        painter.fillRect(rect, Qt::white);
        painter.save();
        painter.setClipRect(rect);
        painter.translate(rect.topLeft());
        painter.scale(scale, scale);
        bare_page::PaintPage(painter, report.Pages()[size_t(i)], pictures);
        painter.restore();
    }
}

// The footer's date and time on the report's first page, so that the reference prints the same; empty
// when there is none.
std::string PrintedAt(const CPrintDocument& report) {
    static const std::string before = "Printed: ", after = "     Version: ";
    for (const SPageItem& item : report.Pages()[0].items) {
        for (const STextLine& line : item.lines) {
            const size_t end = line.text.find(after);
            if (line.text.rfind(before, 0) == 0 && end != std::string::npos)
                return line.text.substr(before.size(), end - before.size());
        }
    }
    return std::string();
}

// Pixels of the shown pages that differ between the preview and the reference's image.
long long DifferentPixels(CPrintPreview& preview, const QImage& reference, const std::vector<QRect>& shown) {
    const QImage screen = preview.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage painted = reference.convertToFormat(QImage::Format_RGB32);
    if (screen.size() != painted.size()) return -1;
    long long differ = 0;
    for (const QRect& rect : shown) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
            for (int x = rect.left(); x <= rect.right(); ++x) differ += a[x] != b[x];
        }
    }
    return differ;
}

// Our side: the selection, until the preview has painted the new pages.
[[gnu::noinline]] bool ClickToPaintedPages(CTarvikDoc& doc, CTarvikView& view, unsigned id, bool compare) {
    return UntilPainted(view, [&] { doc.SelectObject(id, compare); });
}

// The reference: the same report built from the same document state, then its shown pages painted.
[[gnu::noinline]] std::unique_ptr<CPrintDocument>
BuildAndPaintBare(CTarvikDoc& doc, const CPrintPreview& preview, const SReportBuildOptions& options,
                  const bare_page::Pictures& pictures, QImage& image, std::vector<QRect>& shown,
                  double& built) {
    const auto start = Clock::now();
    std::unique_ptr<CPrintDocument> report = BuildReportDocument(doc, options);
    built = Seconds(start);
    PaintShownPages(*report, preview, pictures, image, shown);
    return report;
}

// The pictures of the report's first page (the program's logo), for the reference's own build and its
// painting, decoded once as the program keeps them decoded.
void TakePictures(const CPrintDocument& report, SReportBuildOptions& options, bare_page::Pictures& pictures) {
    for (const SPageItem& item : report.Pages()[0].items) {
        const SPagePicture* picture =
            item.kind == EPageItemKind::Picture ? report.FindPicture(item.pictureId) : nullptr;
        if (!picture) continue;
        options.logo = std::make_shared<const SPagePicture>(*picture);
        QImage image;
        image.loadFromData(picture->encoded.data(), static_cast<int>(picture->encoded.size()));
        pictures.emplace_back(item.pictureId, std::move(image));
    }
}

void BM_ClickToPaintedPages_VsBuildAndBarePaint(benchmark::State& state) {
    const SSample* sample = Prepare();
    if (!sample) return state.SkipWithError("the sample library could not be built, or lacks its airplanes");
    const bool compare = state.range(0) == 5;
    CTarvikApp app("hangrel-bench");
    if (!app.InitInstance(std::string())) return state.SkipWithError("the program did not start");
    CTarvikDoc& doc = *app.Document();
    CTarvikView& view = app.Frame()->View();
    // A planner clicks in a window that is on the screen: its first painting (the whole frame and the
    // tree) belongs to the start, measured above, and is over before the first click.
    RunEvents(500);
    const std::vector<unsigned>& airplanes = sample->airplanes;
    if (compare) {
        doc.OnTabChanged(2);
        // Four compared airplanes; each round the fifth is clicked in.
        if (!UntilPainted(view, [&] {
                for (unsigned id : airplanes) doc.SelectObject(id, true);
            }))
            return state.SkipWithError("the view did not paint");
    }
    double ours = 0, reference = 0, referenceBuild = 0, oursCpu = 0, referenceCpu = 0;
    std::vector<double> ratios;
    int n = 0;
    long long pixels = 0;
    QImage image;
    SReportBuildOptions options;
    bare_page::Pictures pictures;
    for (auto _ : state) {
        // Each round changes what is shown, so that the view has new pages to paint.
        const unsigned id = airplanes[size_t(n) % airplanes.size()];
        if (compare) {
            state.PauseTiming();
            const bool removed = UntilPainted(view, [&] { doc.SelectObject(id, true); });
            state.ResumeTiming();
            if (!removed || doc.GetShownCount() != 4) return state.SkipWithError("the airplane did not go");
        }
        auto start = Clock::now();
        double cpu = ProcessSeconds();
        if (!ClickToPaintedPages(doc, view, id, compare))
            return state.SkipWithError("the view did not paint");
        const double oursOnce = Seconds(start);
        oursCpu += ProcessSeconds() - cpu;
        ours += oursOnce;
        if (doc.GetShownCount() != (compare ? 5 : 1)) return state.SkipWithError("wrong airplanes shown");

        if (n == 0) TakePictures(*view.GetReportDocument(), options, pictures);
        if (const std::string printed = PrintedAt(*view.GetReportDocument()); !printed.empty())
            options.printedAt = [printed] { return printed; };
        std::vector<QRect> shown;
        double built = 0;
        start = Clock::now();
        cpu = ProcessSeconds();
        const std::unique_ptr<CPrintDocument> report =
            BuildAndPaintBare(doc, *view.GetPreview(), options, pictures, image, shown, built);
        const double referenceOnce = Seconds(start);
        referenceCpu += ProcessSeconds() - cpu;
        reference += referenceOnce;
        ratios.push_back(oursOnce / referenceOnce);
        referenceBuild += built;

        state.PauseTiming();
        const bool samePages = report->GetPageCount() == view.GetReportDocument()->GetPageCount();
        const long long differ = samePages ? DifferentPixels(*view.GetPreview(), image, shown) : -1;
        for (const QRect& rect : shown) pixels += (long long)rect.width() * rect.height();
        state.ResumeTiming();
        if (!samePages) return state.SkipWithError("the two sides differ in pages");
        if (shown.empty() || differ != 0) {
            fprintf(stderr, "bench_shell: %lld pixels of the shown pages differ\n", differ);
            return state.SkipWithError("the two sides differ in pixels");
        }
        ++n;
    }
    app.ExitInstance();
    if (n == 0) return;
    state.counters["ours_ms"] = 1000 * ours / n;
    state.counters["reference_ms"] = 1000 * reference / n;
    state.counters["reference_build_ms"] = 1000 * referenceBuild / n;
    state.counters["ratio"] = ours / reference;
    state.counters["median_ratio"] = Median(ratios);
    state.counters["cpu_ratio"] = oursCpu / referenceCpu;
    state.counters["compared_pixels"] = double(pixels) / n;
}

BENCHMARK(BM_StartToFirstPaint_VsMinimalProgram)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_ClickToPaintedPages_VsBuildAndBarePaint)
    ->Arg(1)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
