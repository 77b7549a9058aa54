#pragma once

#include <cstdio>
#include <string>

#include "int_triple.h"

// The smallest and largest coordinates of every moved point.
struct bounds {
    int_triple mins;
    int_triple maxs;

    friend bool operator==(const bounds&, const bounds&) = default;
};

// The starting values are uneven on purpose: the summary line of a run
// that moves nothing has always shown exactly these numbers.
bounds bounds_init();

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
}

// Widens the bounds by one moved point.
inline void bounds_include(bounds& b, const int_triple& point)
{
    bounds_include(b, point, point);
}

// The run's summary line, line end included.
std::string bounds_summary(const bounds& b);

// Writes the summary line; false when the stream refuses it.
bool bounds_print(const bounds& b, std::FILE* stream);
