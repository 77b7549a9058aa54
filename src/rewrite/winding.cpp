#include "rewrite/winding.h"

#include "text/map_syntax.h"

namespace {

struct span {
    const char* begin;
    const char* end;
};

// The groups in [from, end) that follow each other with only white space
// between, from the first '(' on; at most `most`.
int groups_in_a_row(const char* from, const char* end, span* groups, int most)
{
    int found = 0;
    for (const char* p = skip_space(from, end); found < most && p < end && *p == '('; p = skip_space(p, end)) {
        const char* close = matching_close(p, end);
        if (close == end) break;
        groups[found++] = {p, close + 1};
        p = close + 1;
    }
    return found;
}

// [begin, end) with the groups' texts placed in `order`, each in the place
// of the group at its index; the text between and around them kept.
line_parts placed(const line_parts& line, const span* groups, const int* order, int count, std::string& room)
{
    room.assign(line.begin, groups[0].begin);
    for (int i = 0; i < count; ++i) {
        const span& g = groups[order[i]];
        room.append(g.begin, g.end);
        const char* next = i + 1 < count ? groups[i + 1].begin : line.end;
        room.append(groups[i].end, next);
    }
    return {room.data(), room.data() + room.size(), line.eol};
}

} // namespace

line_parts rewound(const line_parts& line, line_mode mode, std::string& room)
{
    if (mode == line_mode::patch) {
        // A row: "( ( x y z u v ) ( … ) … )".
        const char* outer = skip_space(line.begin, line.end);
        if (outer == line.end || *outer != '(') return line;
        const char* close = matching_close(outer, line.end);
        constexpr int most = 64;
        span points[most];
        const int count = groups_in_a_row(outer + 1, close, points, most);
        if (count < 2 || count == most) return line;
        int order[most];
        for (int i = 0; i < count; ++i) order[i] = count - 1 - i;
        return placed(line, points, order, count, room);
    }
    if (mode != line_mode::world && mode != line_mode::brush_def) return line;
    span points[3];
    if (groups_in_a_row(line.begin, line.end, points, 3) != 3) return line;
    map_number numbers[3];
    for (const span& g : points)
        if (!numbers_group(g.begin, g.end, numbers, 3)) return line;
    const int order[3] = {0, 2, 1};
    return placed(line, points, order, 3, room);
}
