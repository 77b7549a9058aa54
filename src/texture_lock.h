#pragma once

#include <cstddef>

#include "int_triple.h"

// One texture offset to be replaced in a face line.
struct texture_edit {
    const char* begin; // the offset's text in the line
    const char* end;
    char text[64];     // its new text
    std::size_t size;
};

enum class face_kind {
    not_face, // the line does not start with three points
    kept,     // three points, but texture fields of no known form
    locked,   // the edits hold the offsets that keep the texture in place
};

struct face_lock {
    texture_edit edits[2];
    int edit_count = 0;
};

// How a classic face picks its base axes from its normal n.
enum class axis_rule {
    largest, // the largest component of n; ties go to Z, then X, then Y
    margin,  // +Z, -Z, +X, -X, +Y, -Y in turn, from best = 0: an axis is taken
             // only when n · axis > best + 0.0001 (n normalised)
};

// Reads a face line, "( p0 ) ( p1 ) ( p2 ) NAME" followed by classic fields
// "xoff yoff rotation xscale yscale" or axis fields
// "[ ux uy uz uoff ] [ vx vy vz voff ] rotation xscale yscale", and works out
// the texture offsets that keep every point's texture coordinates when the
// face moves by `offsets`. Offsets that do not change get no edit.
face_kind lock_face_texture(const char* begin, const char* end, const int_triple& offsets, axis_rule rule,
                            face_lock& lock);

// Brush primitive faces, whose texture matrix ( ( m00 m01 m02 ) ( m10 m11
// m12 ) ) maps points projected on two axes derived from the face's normal:
// "( p0 ) ( p1 ) ( p2 ) MATRIX NAME ..." in brushDef blocks, and
// "( a b c d ) MATRIX NAME ..." in brushDef3 blocks. The edits set m02 and
// m12 so that every point of the moved face keeps its texture coordinates.
face_kind lock_brush_primitive_texture(const char* begin, const char* end, const int_triple& offsets,
                                       face_lock& lock);
face_kind lock_plane_primitive_texture(const char* begin, const char* end, const int_triple& offsets,
                                       face_lock& lock);
