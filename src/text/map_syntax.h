#pragma once

// The text layer (src/text/): the bytes and numbers of map text, below
// everything that knows what a map means.

// What a map's text is made of: its characters, numbers, groups and texture
// matrices. Every reader of map text (the rewriter, the texture lock, the
// block tracking) asks here.

#include <cstdint>
#include <optional>
#include <string_view>

#include "text/decimal.h"
#include "text/map_chars.h"

// Blanks off both ends.
std::string_view trim_line(std::string_view line);

// The ')' that matches the '(' at `open`, counting nested groups, or `end`
// when the group never closes.
const char* matching_close(const char* open, const char* end);
// Just past the group's matching ')', or `end` when it never closes.
const char* group_end(const char* open, const char* end);

bool has_digit(const char* from, const char* to);
// Only numbers and white space between open + 1 and stop, as in a patch's
// dimensions group.
bool only_numbers(const char* open, const char* stop);

// A number's value as the nearest double (for geometry, never for moving).
double number_value(const map_number& n);

// Reads `count` numbers separated by white space (or touching where the next
// one starts with a sign), then optional white space. Returns the position
// after that white space, or nullptr when the text is not `count` numbers.
const char* scan_numbers(const char* p, const char* end, map_number* numbers, int count);

// The position of the ')' that closes a group of exactly `count` numbers
// opening at `open`, or nullptr.
const char* numbers_group(const char* open, const char* end, map_number* numbers, int count);

// A brush primitive's texture matrix, "( ( m00 m01 m02 ) ( m10 m11 m12 ) )"
// exactly, white space aside, at p after optional white space. Returns just
// past it, or nullptr.
const char* scan_texture_matrix(const char* p, const char* end, map_number (&rows)[2][3]);

// A line that is one "key" "value" pair, blanks around it aside.
struct key_value_line {
    std::string_view line;
    std::string_view key;
    std::string_view value; // inside `line`
};
std::optional<key_value_line> read_key_value(std::string_view line);
