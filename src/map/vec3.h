#pragma once

// A point or a direction in space as a double triple, and the arithmetic
// the layers above do with it.

#include <array>
#include <cmath>

using vec3d = std::array<double, 3>;

inline constexpr double pi = 3.14159265358979323846;

inline double dot(const vec3d& a, const vec3d& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline vec3d cross(const vec3d& a, const vec3d& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The cosine and sine of a whole number of quarter turns, exactly (the
// library's are not exact there): false, leaving c and s, for any other
// angle.
inline bool quarter_turn(double degrees, double& c, double& s)
{
    const double turn = std::fmod(degrees, 360.0);
    const double quarter = turn / 90.0;
    if (quarter != std::floor(quarter)) return false;
    static constexpr double cosines[] = {1, 0, -1, 0};
    static constexpr double sines[] = {0, 1, 0, -1};
    const int q = (static_cast<int>(quarter) % 4 + 4) % 4;
    c = cosines[q];
    s = sines[q];
    return true;
}
