// The main of every benchmark program: a benchmark that could not run to its end fails the program.
#include "bench/benchmark_run.h"

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
