#pragma once

// The texture layer (src/texture/): texture lock, keeping every face's
// texture where it was on the face, for each face form.

#include <array>

#include "texture/axis_rule.h"
#include "map/turn_matrix.h"
#include "map/vec3.h"
#include "text/int_triple.h"
#include "text/parsed_line.h"
#include "texture/texture_edit.h"

// Reads a face line from `from`, "( p0 ) ( p1 ) ( p2 ) NAME" followed by classic fields
// "xoff yoff rotation xscale yscale" or axis fields
// "[ ux uy uz uoff ] [ vx vy vz voff ] rotation xscale yscale", and works out
// the texture offsets that keep every point's texture coordinates when the
// face moves to turn·p + offsets. Offsets that do not change get no edit.
// Under a turn, an axis-form face's texture axes turn with it (exactly, on
// their text); a classic face is kept (its fields are left as written).
face_kind lock_face_texture(const parsed_line& line, const char* from, const turn_matrix& turn,
                            const int_triple& offsets, axis_rule rule, face_lock& lock);
// The same, for a face whose three points are already read: `fields` is
// just past the third, `end` the line's end.
face_kind lock_face_fields(const vec3d (&points)[3], const char* fields, const char* end,
                           const turn_matrix& turn, const int_triple& offsets, axis_rule rule, face_lock& lock);

// Brush primitive faces, whose texture matrix ( ( m00 m01 m02 ) ( m10 m11
// m12 ) ) maps points projected on two axes derived from the face's normal:
// "( p0 ) ( p1 ) ( p2 ) MATRIX NAME ..." in brushDef blocks, and
// "( a b c d ) MATRIX NAME ..." in brushDef3 blocks. The edits set m02 and
// m12 (and under a turn the whole matrix) so that every point of the moved
// face keeps its texture coordinates. A brushDef face comes wound as it is
// written out (under a mirror, its second and third points swapped).
face_kind lock_brush_primitive_texture(const parsed_line& line, const char* from, const turn_matrix& turn,
                                       const int_triple& offsets, face_lock& lock);
face_kind lock_plane_primitive_texture(const parsed_line& line, const char* from, const turn_matrix& turn,
                                       const int_triple& offsets, face_lock& lock);
