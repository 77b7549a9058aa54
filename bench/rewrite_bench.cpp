// Throughput of rewrite_line for each kind of line a map holds.
#include <benchmark/benchmark.h>

#include <string>

#include "line_rewriter.h"

namespace {

void rewrite_repeatedly(benchmark::State& state, const std::string& line)
{
    const rewrite_settings settings{{8, -8, 16}};
    map_context context;
    bounds b = bounds_init();
    byte_buffer out;
    rewrite_line("{\n", settings, context, b, out); // the map's first line, as in a real run
    for (auto _ : state) {
        out.clear();
        benchmark::DoNotOptimize(rewrite_line(line, settings, context, b, out));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}

void face_line(benchmark::State& state)
{
    rewrite_repeatedly(state, "( 3374 -477 4004 ) ( 230 2138 985 ) ( 1106 3904 4046 ) rock/Cliff_Mossy 0 0 0 1 1\n");
}

void face_line_with_fractions(benchmark::State& state)
{
    rewrite_repeatedly(state, "( -3575.0 -394.5 1062.125 ) ( 2281.03125 -842.753141626913774 1254.75 ) "
                              "( -3730.25 -1470.25 2737.25 ) sky/Night 0 0 0 1 1\n");
}

void comment_line(benchmark::State& state) { rewrite_repeatedly(state, "// brush 1234\n"); }

void origin_line(benchmark::State& state) { rewrite_repeatedly(state, "\t\"origin\" \"-1184 2360 88\"\n"); }

void key_line(benchmark::State& state) { rewrite_repeatedly(state, "\"classname\" \"light\"\n"); }

} // namespace

BENCHMARK(face_line);
BENCHMARK(face_line_with_fractions);
BENCHMARK(comment_line);
BENCHMARK(origin_line);
BENCHMARK(key_line);
