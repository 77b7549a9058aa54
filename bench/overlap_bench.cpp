// The overlap count of a merge on a generated pair of large maps: 100,000
// box brushes each, spread over the same 8192-unit cube (the worst case:
// they mingle everywhere), and the same pair with the second map placed
// beside the first.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "merge/overlap.h"

namespace {

// A fixed generator (splitmix64), so every run counts the same boxes.
std::uint64_t next(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::vector<piece_box> brushes(std::uint64_t seed, std::int64_t shift_x)
{
    std::vector<piece_box> pieces;
    for (int i = 0; i < 100000; ++i) {
        geometry_bounds b;
        micro_point lo, hi;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            lo[axis] = (static_cast<micro>(next(seed) % 8192) - 4096) * micro_per_unit;
            hi[axis] = lo[axis] + static_cast<micro>(8 + next(seed) % 120) * micro_per_unit;
        }
        lo[0] += shift_x * micro_per_unit;
        hi[0] += shift_x * micro_per_unit;
        b.include(lo);
        b.include(hi);
        pieces.push_back({b, i + 1});
    }
    return pieces;
}

void overlap_mingled(benchmark::State& state)
{
    const auto base = brushes(1, 0), moved = brushes(2, 0);
    for (auto _ : state) benchmark::DoNotOptimize(find_overlap(moved, base).count);
}

void overlap_beside(benchmark::State& state)
{
    const auto base = brushes(1, 0), moved = brushes(2, 8300);
    for (auto _ : state) benchmark::DoNotOptimize(find_overlap(moved, base).count);
}

} // namespace

BENCHMARK(overlap_mingled)->Unit(benchmark::kMillisecond);
BENCHMARK(overlap_beside)->Unit(benchmark::kMillisecond);
