// Throughput of the rewriter for each kind of line a map holds, through the
// route the tool runs: whole read blocks (here 64 KiB of one kind of line)
// through rewrite_block. The general route, which rewrite_line always
// takes, is measured beside it for face lines.
#include <benchmark/benchmark.h>

#include <string>

#include "rewrite/map_rewriter.h"
#include "text/padded_lines.h"

namespace {

const rewrite_settings settings{{{8, -8, 16}}};

// A block of copies of `line`, after the map's first line.
std::string block_of(const std::string& line)
{
    std::string block = "{\n";
    while (block.size() < (std::size_t{1} << 16)) block += line;
    return block;
}

void rewrite_blocks(benchmark::State& state, const std::string& line)
{
    const padded_copy block(block_of(line));
    byte_buffer out;
    for (auto _ : state) {
        rewrite_context context;
        bounds b = bounds_init();
        out.clear();
        line_report report;
        benchmark::DoNotOptimize(rewrite_block(block.lines(), settings, context, {b}, out, report));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block.lines().text().size()));
}

void rewrite_single_lines(benchmark::State& state, const std::string& line)
{
    rewrite_context context;
    bounds b = bounds_init();
    byte_buffer out;
    rewrite_line("{\n", settings, context, {b}, out); // the map's first line, as in a real run
    for (auto _ : state) {
        out.clear();
        benchmark::DoNotOptimize(rewrite_line(line, settings, context, {b}, out));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}

const std::string face = "( 3374 -477 4004 ) ( 230 2138 985 ) ( 1106 3904 4046 ) rock/Cliff_Mossy 0 0 0 1 1\n";
const std::string fractional_face = "( -3575.0 -394.5 1062.125 ) ( 2281.03125 -842.753141626913774 1254.75 ) "
                                    "( -3730.25 -1470.25 2737.25 ) sky/Night 0 0 0 1 1\n";

void face_lines(benchmark::State& state) { rewrite_blocks(state, face); }
void face_lines_with_fractions(benchmark::State& state) { rewrite_blocks(state, fractional_face); }
void comment_lines(benchmark::State& state) { rewrite_blocks(state, "// brush 1234\n"); }
void brace_lines(benchmark::State& state) { rewrite_blocks(state, "{\n}\n"); }
void origin_lines(benchmark::State& state) { rewrite_blocks(state, "\t\"origin\" \"-1184 2360 88\"\n"); }
void key_lines(benchmark::State& state) { rewrite_blocks(state, "\"classname\" \"light\"\n"); }
void face_line_general_route(benchmark::State& state) { rewrite_single_lines(state, face); }

} // namespace

BENCHMARK(face_lines);
BENCHMARK(face_lines_with_fractions);
BENCHMARK(comment_lines);
BENCHMARK(brace_lines);
BENCHMARK(origin_lines);
BENCHMARK(key_lines);
BENCHMARK(face_line_general_route);
