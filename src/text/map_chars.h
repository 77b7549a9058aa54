#pragma once

// The characters of map text: which are white space where, digits and
// signs, lowering, and the scans every reader of a line uses.

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace map_chars_detail {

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

} // namespace map_chars_detail

// White space inside a line: space, tab, CR, vertical tab and form feed.
// A line's LF is never part of it, so scans stop at the LF.
inline bool is_space(char c) { return map_chars_detail::has_class(c, map_chars_detail::in_line_space); }
// Blanks around a brace or keyword line: space, tab, CR and LF.
inline bool is_blank(char c) { return map_chars_detail::has_class(c, map_chars_detail::edge_blank); }
// White space as C's %d skips it.
inline bool is_c_space(char c) { return map_chars_detail::has_class(c, map_chars_detail::c_space); }

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_sign(char c) { return c == '+' || c == '-'; }
inline char lower_ascii(char c) { return static_cast<unsigned char>(c - 'A') < 26 ? static_cast<char>(c + 32) : c; }

// Whether two texts are the same but for ASCII case.
inline bool same_letters(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
    return true;
}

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

// Calls each(line) for each line of `lines`, without its LF (the last
// line may have none).
template <class Each>
inline void for_each_line(std::string_view lines, Each each)
{
    const char* p = lines.data();
    const char* const end = p + lines.size();
    while (p < end) {
        const char* const nl = find_char(p, end, '\n');
        each(std::string_view(p, static_cast<std::size_t>(nl - p)));
        p = nl == end ? end : nl + 1;
    }
}
