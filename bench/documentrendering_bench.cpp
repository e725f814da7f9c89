// Report and picture rendering: a 20-page PDF with images, PNG renders of a large assembly.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
