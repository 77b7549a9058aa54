#pragma once

// How a classic face picks its base texture axes from its normal n.
enum class axis_rule {
    largest, // the largest component of n; ties go to Z, then X, then Y
    margin,  // +Z, -Z, +X, -X, +Y, -Y in turn, from best = 0: an axis is taken
             // only when n · axis > best + 0.0001 (n normalised)
};
