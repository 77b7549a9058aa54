#pragma once

// What a map's text is made of: its characters, numbers, groups and texture
// matrices. Every reader of map text (the rewriter, the texture lock, the
// block tracking) asks here.

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "decimal.h"

namespace map_syntax_detail {

enum : std::uint8_t {
    in_line_space = 1, // separates numbers and fields inside a line
    edge_blank = 2,    // trimmed off a line's ends when looking for braces and keywords
    c_space = 4,       // what C's isspace skips before an offset
};

inline constexpr std::array<std::uint8_t, 256> classes = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned char c : {' ', '\t', '\r', '\v', '\f'}) table[c] |= in_line_space;
    for (unsigned char c : {' ', '\t', '\r', '\n'}) table[c] |= edge_blank;
    for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) table[c] |= c_space;
    return table;
}();

inline bool has_class(char c, std::uint8_t mask) { return (classes[static_cast<unsigned char>(c)] & mask) != 0; }

} // namespace map_syntax_detail

// White space inside a line: space, tab, CR, vertical tab and form feed.
// A line's LF is never part of it, so scans stop at the LF.
inline bool is_space(char c) { return map_syntax_detail::has_class(c, map_syntax_detail::in_line_space); }
// Blanks around a brace or keyword line: space, tab, CR and LF.
inline bool is_blank(char c) { return map_syntax_detail::has_class(c, map_syntax_detail::edge_blank); }
// White space as C's %d skips it.
inline bool is_c_space(char c) { return map_syntax_detail::has_class(c, map_syntax_detail::c_space); }

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_sign(char c) { return c == '+' || c == '-'; }
inline char lower_ascii(char c) { return static_cast<unsigned char>(c - 'A') < 26 ? static_cast<char>(c + 32) : c; }

inline const char* skip_space(const char* p, const char* end)
{
    while (p < end && is_space(*p)) ++p;
    return p;
}

// The first `c` in [from, end), or end.
inline const char* find_char(const char* from, const char* end, char c)
{
    const void* hit = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return hit ? static_cast<const char*>(hit) : end;
}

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
