#include "bench/benchmark_run.h"

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void Finishes(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(state.iterations());
}

// As a benchmark whose input could not be built: it stops before its loop.
void CannotPrepareItsInput(benchmark::State& state) { state.SkipWithError("no input"); }

// As a benchmark whose two sides gave different answers in a round.
void SidesDisagree(benchmark::State& state) {
    for (auto _ : state) {
        state.SkipWithError("the two sides differ");
        break;
    }
}

BENCHMARK(Finishes);
BENCHMARK(CannotPrepareItsInput);
BENCHMARK(SidesDisagree);

int RunWith(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "test_bench");
    arguments.push_back("--benchmark_min_time=0.001");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return RunBenchmarks(static_cast<int>(argv.size()) - 1, argv.data());
}

TEST(BenchmarkRun, ABenchmarkThatReportsAnErrorFailsTheProgram) {
    struct Case {
        const char* filter;
        int exitCode;
    };
    for (const Case& c : {Case{"^Finishes$", 0}, Case{"^CannotPrepareItsInput$", 1},
                          Case{"^SidesDisagree$", 1}, Case{"^(Finishes|SidesDisagree)$", 1}, Case{".", 1}}) {
        EXPECT_EQ(RunWith({std::string("--benchmark_filter=") + c.filter}), c.exitCode) << c.filter;
    }
}

TEST(BenchmarkRun, AnArgumentItDoesNotKnowFailsTheProgram) {
    EXPECT_EQ(RunWith({"--benchmark_filter=^Finishes$", "--no-such-flag"}), 1);
}

}  // namespace
