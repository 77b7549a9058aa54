// Writes a large synthetic map for benchmarks: the same seed and size always
// give the same bytes. Usage: make_map <seed> <megabytes> <path> [percent]
// where percent is the share of faces with fractional points (default 5).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A fixed generator (splitmix64), so the maps do not depend on the
// standard library's distributions.
class random_source {
public:
    explicit random_source(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int between(int low, int high) { return low + static_cast<int>(next() % static_cast<std::uint64_t>(high - low + 1)); }
    bool chance(int percent) { return between(1, 100) <= percent; }

private:
    std::uint64_t state_;
};

const char* const texture_names[] = {"Stone/Floor_01", "BRICK/RedWall", "metal/Grate_2", "Wood/Plank_Dark",
                                     "common/CAULK",   "sky/Night",     "Tech/Panel_07", "rock/Cliff_Mossy"};
const char* const fractions[] = {"0.5", "0.25", "0.125", "0.03125", "0.753141626913774", "000"};

std::string coordinate(random_source& r, bool fractional)
{
    std::string text = std::to_string(r.between(-4096, 4096));
    if (fractional) text += std::string(".") + (fractions[r.between(0, 5)] + 2);
    return text;
}

std::string point(random_source& r, bool fractional)
{
    return "( " + coordinate(r, fractional) + " " + coordinate(r, fractional) + " " + coordinate(r, fractional) + " )";
}

void brush(random_source& r, int number, int fractional_percent, std::string& out)
{
    out += "// brush " + std::to_string(number) + "\n{\n";
    for (int face = 0; face < 6; ++face) {
        const bool fractional = r.chance(fractional_percent);
        out += point(r, fractional) + " " + point(r, fractional) + " " + point(r, fractional) + " " +
               texture_names[r.between(0, 7)] + " 0 0 0 1 1\n";
    }
    out += "}\n";
}

void point_entity(random_source& r, std::string& out)
{
    out += "{\n\"classname\" \"light\"\n\t\"origin\" \"" + coordinate(r, false) + " " + coordinate(r, false) + " " +
           coordinate(r, false) + "\"\n\"light\" \"" + std::to_string(r.between(100, 600)) +
           "\"\n\"_color\" \"1 0.9 0.7\"\n}\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s <seed> <megabytes> <path> [percent of fractional faces]\n", argv[0]);
        return 2;
    }
    const int fractional_percent = argc == 5 ? std::atoi(argv[4]) : 5;
    random_source r(std::strtoull(argv[1], nullptr, 10));
    const std::uint64_t target = std::strtoull(argv[2], nullptr, 10) << 20;
    std::FILE* file = std::fopen(argv[3], "wb");
    if (!file) {
        std::perror(argv[3]);
        return 1;
    }
    std::string chunk = "// synthetic benchmark map\n{\n\"classname\" \"worldspawn\"\n\"message\" \"Benchmark\"\n";
    std::uint64_t written = 0;
    int brushes = 0;
    bool in_world = true;
    while (written + chunk.size() < target) {
        if (in_world && brushes > 0 && brushes % 5000 == 0) {
            chunk += "}\n";
            in_world = false;
        }
        if (in_world) brush(r, brushes++, fractional_percent, chunk);
        else if (r.chance(95)) {
            chunk += "{\n\"classname\" \"func_detail\"\n";
            brush(r, brushes++, fractional_percent, chunk);
            chunk += "}\n";
        } else {
            point_entity(r, chunk);
        }
        if (chunk.size() > (1u << 20)) {
            written += std::fwrite(chunk.data(), 1, chunk.size(), file);
            chunk.clear();
        }
    }
    if (in_world) chunk += "}\n";
    written += std::fwrite(chunk.data(), 1, chunk.size(), file);
    return std::fclose(file) == 0 ? 0 : 1;
}
