/*
 * Makes the starting box and turns a box into its summary line, which printing writes and flushes.
 */
#include "bounds.h"

bounds bounds_init()
{
    bounds b;
    b.mins = {999999, 9999999, 9999999};
    b.maxs = {-999999, -999999, -9999999};
    return b;
}

std::string bounds_summary(const bounds& b)
{
    // Six ints of up to 11 characters each fit with room to spare.
    char line[160];
    int n = std::snprintf(line, sizeof line, "Mins (%d , %d , %d)     Maxs (%d , %d , %d)\n",
                          b.mins.x, b.mins.y, b.mins.z, b.maxs.x, b.maxs.y, b.maxs.z);
    return std::string(line, static_cast<std::size_t>(n));
}

bool bounds_print(const bounds& b, std::FILE* stream)
{
    const std::string line = bounds_summary(b);
    // The flush brings out write errors that buffering would hide.
    return std::fwrite(line.data(), 1, line.size(), stream) == line.size() && std::fflush(stream) == 0;
}
