#include "rewrite/winding.h"

#include "text/map_chars.h"

namespace {

// A patch row lists at most this many control points to rewind.
constexpr int most_points = 64;

// The groups from `first` on, siblings that follow each other with only
// white space between; at most `most`.
int groups_in_a_row(const parsed_line& parsed, int first, int* groups, int most)
{
    int found = 0;
    for (int g = first; g >= 0 && found < most; g = parsed.next_sibling(g)) {
        const line_group& group = parsed.groups[static_cast<std::size_t>(g)];
        if (!group.closed) break;
        if (found > 0 && skip_space(parsed.groups[static_cast<std::size_t>(groups[found - 1])].after, parsed.end) !=
                                 group.open)
            break;
        groups[found++] = g;
    }
    return found;
}

// The line with its groups' texts placed in `order`, each in the place of
// the group at its index; the text between and around them kept.
void place(const line_parts& line, const parsed_line& parsed, const int* groups, const int* order, int count,
           std::string& room)
{
    auto group = [&](int i) -> const line_group& { return parsed.groups[static_cast<std::size_t>(groups[i])]; };
    room.assign(line.begin, group(0).open);
    for (int i = 0; i < count; ++i) {
        const line_group& g = group(order[i]);
        room.append(g.open, g.after);
        room.append(group(i).after, i + 1 < count ? group(i + 1).open : line.end);
    }
}

} // namespace

bool rewind_line(const line_parts& line, const parsed_line& parsed, line_mode mode, std::string& room)
{
    if (mode == line_mode::patch) {
        // A row: "( ( x y z u v ) ( … ) … )".
        const int outer = parsed.group_at(line.begin);
        if (outer < 0) return false;
        const int first = parsed.group_at(parsed.groups[static_cast<std::size_t>(outer)].open + 1);
        if (first < 0) return false;
        int points[most_points];
        const int count = groups_in_a_row(parsed, first, points, most_points);
        if (count < 2 || count == most_points) return false;
        int order[most_points];
        for (int i = 0; i < count; ++i) order[i] = count - 1 - i;
        place(line, parsed, points, order, count, room);
        return true;
    }
    if (mode != line_mode::world && mode != line_mode::brush_def) return false;
    int points[3];
    if (!parsed.face_points(line.begin, points)) return false;
    const int order[3] = {0, 2, 1};
    place(line, parsed, points, order, 3, room);
    return true;
}
