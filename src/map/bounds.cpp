/*
 * Creates empty records and reports finished ones: printing formats the line, which clamps into a
 * new record, so the exact bounds stay unchanged.
 */
#include "map/bounds.h"

#include <algorithm>
#include <climits>

bounds bounds_init()
{
    bounds b;
    // Inverted extremes let the first included point set both corners.
    b.mins = {INT32_MAX, INT32_MAX, INT32_MAX};
    b.maxs = {INT32_MIN, INT32_MIN, INT32_MIN};
    return b;
}

bounds bounds_clamped(const bounds& exact)
{
    bounds b;
    // A mins.x of 2000000 becomes 999999, while -64 stays.
    b.mins = {std::min(exact.mins.x, 999999), std::min(exact.mins.y, 9999999), std::min(exact.mins.z, 9999999)};
    b.maxs = {std::max(exact.maxs.x, -999999), std::max(exact.maxs.y, -999999), std::max(exact.maxs.z, -9999999)};
    return b;
}

std::string bounds_summary(const bounds& exact)
{
    const bounds b = bounds_clamped(exact);
    // Six numbers of at most 11 characters plus 32 fixed ones make 98, so nothing is cut.
    char line[160];
    int n = std::snprintf(line, sizeof line, "Mins (%d , %d , %d)     Maxs (%d , %d , %d)\n",
                          b.mins.x, b.mins.y, b.mins.z, b.maxs.x, b.maxs.y, b.maxs.z);
    return std::string(line, static_cast<std::size_t>(n));
}

bool bounds_print(const bounds& b, std::FILE* stream)
{
    const std::string line = bounds_summary(b);
    // Flushing brings out write errors that buffering would hide.
    return std::fwrite(line.data(), 1, line.size(), stream) == line.size() && std::fflush(stream) == 0;
}
