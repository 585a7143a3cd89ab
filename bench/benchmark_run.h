#pragma once
// Runs the benchmarks a program registered, as Google Benchmark's own main does, and also tells whether
// each one ran to its end: a benchmark that could not prepare its input, or whose two sides disagreed,
// reports an error (SkipWithError), which the library prints but does not turn into a failed exit.

// Parses the benchmark flags of the command line and runs the benchmarks they select, printing as the
// library's default reporter does. Answers the exit code: 0 when every benchmark run finished, 1 when any
// reported an error (each named on standard error) or an argument was not understood.
int RunBenchmarks(int argc, char** argv);
