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

std::string coordinate(random_source& r)
{
    return std::to_string(r.between(-4096, 4096));
}

// A whole number, with `fraction` (digits after the point) when not empty.
std::string number(int value, const char* fraction)
{
    return *fraction ? std::to_string(value) + "." + fraction : std::to_string(value);
}

// A box brush, as editors write one: each face by a corner and two more
// points along its edges, wound so that its normal points out. A face with
// fractional points gives all its numbers the same fraction: its plane moves
// by less than a unit and stays square to the axes, so the brush stays a box.
void brush(random_source& r, int number_in_map, int fractional_percent, std::string& out)
{
    out += "// brush " + std::to_string(number_in_map) + "\n{\n";
    int lo[3], hi[3];
    for (int axis = 0; axis < 3; ++axis) {
        lo[axis] = r.between(-4096, 3584);
        hi[axis] = lo[axis] + r.between(8, 512);
    }
    // For each face: its corner (lo or hi) and the axes its two edges run along.
    const struct {
        bool high;
        int first, second;
    } faces[6] = {{false, 1, 2}, {false, 2, 0}, {false, 0, 1}, {true, 1, 0}, {true, 0, 2}, {true, 2, 1}};
    for (const auto& face : faces) {
        const char* fraction = r.chance(fractional_percent) ? fractions[r.between(0, 5)] + 2 : "";
        const int* corner = face.high ? hi : lo;
        std::string line;
        for (int p = 0; p < 3; ++p) {
            int q[3] = {corner[0], corner[1], corner[2]};
            if (p == 1) q[face.first] += r.between(1, 4096);
            if (p == 2) q[face.second] += r.between(1, 4096);
            line += "( " + number(q[0], fraction) + " " + number(q[1], fraction) + " " + number(q[2], fraction) + " ) ";
        }
        out += line + texture_names[r.between(0, 7)] + " 0 0 0 1 1\n";
    }
    out += "}\n";
}

void point_entity(random_source& r, std::string& out)
{
    out += "{\n\"classname\" \"light\"\n\t\"origin\" \"" + coordinate(r) + " " + coordinate(r) + " " +
           coordinate(r) + "\"\n\"light\" \"" + std::to_string(r.between(100, 600)) +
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
