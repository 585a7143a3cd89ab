#include "bench/benchmark_run.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

// Passes every report on to the display reporter and keeps the names of the runs that reported an error.
class CErrorNoticingReporter : public benchmark::BenchmarkReporter {
public:
    explicit CErrorNoticingReporter(benchmark::BenchmarkReporter* display) : m_display(display) {}

    bool ReportContext(const Context& context) override { return m_display->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) m_failed.push_back(run.benchmark_name() + ": " + run.error_message);
        }
        m_display->ReportRuns(runs);
    }
    void Finalize() override { m_display->Finalize(); }

    const std::vector<std::string>& Failed() const { return m_failed; }

private:
    benchmark::BenchmarkReporter* m_display;
    std::vector<std::string> m_failed;
};

}  // namespace

int RunBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The library keeps the default display reporter for the whole process (made once, never freed).
    CErrorNoticingReporter reporter(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const std::string& failed : reporter.Failed()) std::cerr << "benchmark failed: " << failed << '\n';
    return reporter.Failed().empty() ? 0 : 1;
}
