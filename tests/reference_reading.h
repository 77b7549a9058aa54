#pragma once

// A plain reading of a line's groups, a character at a time and a question
// at a time, as the tool read lines before it parsed them once: the parsed
// line must give the same answers (the tests and the fuzzer compare them).

#include <string>
#include <string_view>

#include "text/map_chars.h"
#include "text/map_syntax.h"
#include "text/parsed_line.h"

namespace reference {

// The ')' matching the '(' at `open`, or `end`.
inline const char* matching_close(const char* open, const char* end)
{
    int depth = 0;
    for (const char* p = open; p < end; ++p) {
        if (*p == '(') ++depth;
        else if (*p == ')' && --depth == 0) return p;
    }
    return end;
}

// The ')' closing a group of exactly `count` numbers at `open`, or nullptr.
inline const char* numbers_group(const char* open, const char* end, map_number* numbers, int count)
{
    const char* close = scan_numbers(open + 1, end, numbers, count);
    return close && close < end && *close == ')' ? close : nullptr;
}

// Only numbers and white space between open + 1 and stop.
inline bool only_numbers(const char* open, const char* stop)
{
    const char* p = skip_space(open + 1, stop);
    while (p < stop) {
        map_number n;
        const char* next = scan_number(p, stop, n);
        if (!next) return false;
        p = skip_space(next, stop);
    }
    return true;
}

// "( ( a b c ) ( d e f ) )", white space aside, at p after white space.
inline bool texture_matrix(const char* p, const char* end)
{
    p = skip_space(p, end);
    if (p == end || *p != '(') return false;
    p = skip_space(p + 1, end);
    for (int row = 0; row < 2; ++row) {
        map_number numbers[3];
        if (p == end || *p != '(') return false;
        const char* close = numbers_group(p, end, numbers, 3);
        if (!close) return false;
        p = skip_space(close + 1, end);
    }
    return p < end && *p == ')';
}

// Just past three groups of three numbers at `from`, white space before and
// between them, or nullptr.
inline const char* face_points(const char* from, const char* end)
{
    const char* p = from;
    for (int i = 0; i < 3; ++i) {
        p = skip_space(p, end);
        map_number numbers[3];
        const char* close = p < end && *p == '(' ? numbers_group(p, end, numbers, 3) : nullptr;
        if (!close) return nullptr;
        p = close + 1;
    }
    return p;
}

// What the parsed line says differently from this reading, or "".
inline std::string disagreement(std::string_view text)
{
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    parsed_line line;
    parse_line(begin, end, line);
    std::size_t index = 0;
    for (const char* open = find_char(begin, end, '('); open < end; open = find_char(open + 1, end, '('), ++index) {
        if (index >= line.groups.size() || line.groups[index].open != open) return "a group is missing";
        const line_group& g = line.groups[index];
        const char* close = matching_close(open, end);
        if (g.closed != (close < end) || g.after != (close < end ? close + 1 : end)) return "a group ends elsewhere";
        for (int count = 1; count <= 5; ++count) {
            map_number numbers[5];
            const bool holds = numbers_group(open, end, numbers, count) != nullptr;
            if (line.holds(g, count) != holds) return "a group holds other numbers";
            for (int i = 0; holds && i < count; ++i)
                if (line.numbers_of(g)[i].text != numbers[i].text) return "a number is read differently";
        }
        if (g.child_count == 0 && (g.number_count >= 0) != only_numbers(open, close))
            return "a group's numbers are told differently";
        if (line.is_texture_matrix(static_cast<int>(index)) != texture_matrix(open, end))
            return "a texture matrix is told differently";
        if (line.group_at(open) != static_cast<int>(index)) return "a group is not found where it opens";
    }
    if (index != line.groups.size()) return "a group too many";
    int points[3];
    for (const char* from : {begin, find_char(begin, end, '(')})
        if (line.face_points(from, points) != face_points(from, end)) return "a face's points are told differently";
    return "";
}

} // namespace reference
