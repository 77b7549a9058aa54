#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "text/int_triple.h"

// The smallest and largest coordinates of every moved point, exactly: a
// record that holds no point has mins above maxs.
struct bounds {
    int_triple mins;
    int_triple maxs;
    std::int64_t points = 0; // how many points widened them

    friend bool operator==(const bounds&, const bounds&) = default;
};

// A record without points.
bounds bounds_init();

inline bool bounds_empty(const bounds& b) { return b.mins.x > b.maxs.x; }

// The bounds as the summary line shows them: each corner starts from uneven
// values (mins 999999, 9999999, 9999999; maxs -999999, -999999, -9999999)
// and only points beyond them move it. The values are uneven on purpose:
// the summary line of a run that moves nothing has always shown them, and
// a coordinate beyond one never shows on the other side.
bounds bounds_clamped(const bounds& b);

// Widens the bounds by a point with fractional coordinates: `low` holds
// their floors and `high` their ceilings, so the box encloses the point.
inline void bounds_include(bounds& b, const int_triple& low, const int_triple& high)
{
    if (high.x > b.maxs.x) b.maxs.x = high.x;
    if (high.y > b.maxs.y) b.maxs.y = high.y;
    if (high.z > b.maxs.z) b.maxs.z = high.z;
    if (low.x < b.mins.x) b.mins.x = low.x;
    if (low.y < b.mins.y) b.mins.y = low.y;
    if (low.z < b.mins.z) b.mins.z = low.z;
    ++b.points;
}

// Widens the bounds by one moved point.
inline void bounds_include(bounds& b, const int_triple& point)
{
    bounds_include(b, point, point);
}

// Widens the bounds by all the points of another record.
inline void bounds_join(bounds& b, const bounds& other)
{
    if (bounds_empty(other)) return;
    bounds_include(b, other.mins, other.maxs);
    b.points += other.points - 1;
}

// The run's summary line (of the clamped bounds), line end included.
std::string bounds_summary(const bounds& b);

// Writes the summary line; false when the stream refuses it.
bool bounds_print(const bounds& b, std::FILE* stream);
