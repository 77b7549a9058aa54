#pragma once

// Reading and writing the numbers of a face's texture fields, shared by
// every face form that texture lock understands.

#include "map/vec3.h"
#include "text/decimal.h"
#include "text/parsed_line.h"
#include "texture/texture_edit.h"

namespace texture_fields {

// The plane normal of three face points, (p0 - p1) x (p2 - p1), not normalised.
inline vec3d face_normal(const vec3d (&p)[3])
{
    return cross({p[0][0] - p[1][0], p[0][1] - p[1][1], p[0][2] - p[1][2]},
                 {p[2][0] - p[1][0], p[2][1] - p[1][1], p[2][2] - p[1][2]});
}

// A texture field's value; false when a double cannot hold it well enough
// for the digits written: too large, beyond the double range, or a nonzero
// number that a double turns into 0.
bool field_value(const map_number& n, double& value);

// A scale; 0 counts as 1.
bool scale_value(const map_number& n, double& scale);

// The three points that start a face at `from`, "( p0 ) ( p1 ) ( p2 )",
// valued. Returns just past them, or nullptr.
const char* face_points(const parsed_line& line, const char* from, vec3d (&points)[3]);


// Adds an edit that writes the number's value less `shift`, with at most
// `digits` after the point, in its place, unless that writes the same as
// the value itself. False when either value cannot be written as texture
// lock must.
bool shift_number(const map_number& number, double shift, int digits, face_lock& lock);

} // namespace texture_fields
