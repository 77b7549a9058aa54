#pragma once

// What texture lock hands the rewriter for one face: the texture fields to
// replace, with their new text.

#include <cstddef>

// One texture field to be replaced in a face line.
struct texture_edit {
    const char* begin; // the field's text in the line
    const char* end;
    char text[64];     // its new text
    std::size_t size;
};

enum class face_kind {
    not_face, // the line does not start with three points
    kept,     // three points, but texture fields of no known form
    locked,   // the edits hold the offsets that keep the texture in place
};

// The edits of one face, in line order: at most two offsets, and under a
// turn the six numbers of an axis-form face's texture axes.
struct face_lock {
    texture_edit edits[8];
    int edit_count = 0;
};
