#include "text/parsed_line.h"

#include <algorithm>

#include "text/map_chars.h"

namespace {

// The numbers inside the group just opened, from p (past its '('). Returns
// where reading stopped: its ')' or the line's end when it holds only
// numbers, else the first thing that is not one, with the group's numbers
// dropped.
const char* read_group_numbers(const char* p, const char* end, parsed_line& line, line_group& g)
{
    const auto first = line.numbers.size();
    g.first_number = static_cast<int>(first);
    p = skip_space(p, end);
    bool apart = true; // white space (or the '(') before p
    while (p < end && *p != ')') {
        // Read in place: most groups are what they look like.
        map_number& n = line.numbers.emplace_back();
        const char* after = (apart || is_sign(*p)) ? scan_number(p, end, n) : nullptr;
        if (!after) {
            // Numbers followed by anything else are text of the group.
            if (line.numbers.size() > first + 1) g.only_groups = false;
            line.numbers.resize(first);
            g.number_count = -1;
            return p;
        }
        p = skip_space(after, end);
        apart = p != after;
    }
    g.number_count = static_cast<int>(line.numbers.size() - first);
    if (g.number_count > 0) g.only_groups = false;
    return p;
}

// A number standing alone from p (white space first): followed by white
// space, the end or `stop`. Returns its end, or nullptr.
const char* read_field(const char* p, const char* end, map_number& n, char stop)
{
    p = skip_space(p, end);
    const char* after = scan_number(p, end, n);
    if (!after || (after < end && !is_space(*after) && *after != stop)) return nullptr;
    return after;
}

const char* read_fields(const char* p, const char* end, map_number* numbers, int count, char stop)
{
    for (int i = 0; i < count && p; ++i) p = read_field(p, end, numbers[i], stop);
    return p;
}

// "[ a b c d ]", white space first.
const char* read_axis(const char* p, const char* end, map_number (&numbers)[4])
{
    p = skip_space(p, end);
    if (p == end || *p != '[') return nullptr;
    p = read_fields(p + 1, end, numbers, 4, ']');
    if (!p) return nullptr;
    p = skip_space(p, end);
    return p < end && *p == ']' ? p + 1 : nullptr;
}

} // namespace

bool read_face_fields(const char* from, const char* end, face_fields& fields)
{
    const char* name = skip_space(from, end);
    const char* name_end = name;
    while (name_end < end && !is_space(*name_end)) ++name_end;
    if (name_end == name || *name == '(') return false;
    fields.name = std::string_view(name, static_cast<std::size_t>(name_end - name));
    const char* p = skip_space(name_end, end);
    fields.axis_form = p < end && *p == '[';
    if (!fields.axis_form) return read_fields(p, end, fields.values, 5, ' ') != nullptr;
    p = read_axis(p, end, fields.u_axis);
    p = p ? read_axis(p, end, fields.v_axis) : nullptr;
    return p && read_fields(p, end, fields.values, 3, ' ');
}

void parse_line(const char* begin, const char* end, parsed_line& line)
{
    line.begin = begin;
    line.end = end;
    line.groups.clear();
    line.numbers.clear();
    int open = -1; // the innermost group still open
    const char* p = begin;
    while (p < end) {
        if (open < 0) {
            // Outside every group only a '(' matters.
            p = find_char(p, end, '(');
            if (p == end) break;
        }
        const char c = *p;
        if (c == '(') {
            if (open >= 0) ++line.groups[static_cast<std::size_t>(open)].child_count;
            line.groups.push_back({p, end, open, 0, -1, 0, false, true});
            open = static_cast<int>(line.groups.size() - 1);
            p = read_group_numbers(p + 1, end, line, line.groups.back());
            continue;
        }
        line_group& g = line.groups[static_cast<std::size_t>(open)];
        if (c == ')') {
            g.after = p + 1;
            g.closed = true;
            open = g.parent;
        } else if (!is_space(c)) {
            g.only_groups = false;
        }
        ++p;
    }
}

int parsed_line::group_at(const char* p) const
{
    p = skip_space(p, end);
    if (p >= end || *p != '(') return -1;
    const auto at = std::lower_bound(groups.begin(), groups.end(), p,
                                     [](const line_group& g, const char* q) { return g.open < q; });
    return at != groups.end() && at->open == p ? static_cast<int>(at - groups.begin()) : -1;
}

int parsed_line::next_sibling(int group) const
{
    const int parent = groups[static_cast<std::size_t>(group)].parent;
    for (auto i = static_cast<std::size_t>(group) + 1; i < groups.size(); ++i) {
        if (groups[i].parent == parent) return static_cast<int>(i);
        // Past the parent's end nothing more is its child.
        if (parent >= 0 && groups[i].open >= groups[static_cast<std::size_t>(parent)].after) return -1;
    }
    return -1;
}

int parsed_line::first_child(int group) const
{
    const auto next = static_cast<std::size_t>(group) + 1;
    return next < groups.size() && groups[next].parent == group ? static_cast<int>(next) : -1;
}

bool parsed_line::is_texture_matrix(int group) const
{
    const line_group& g = groups[static_cast<std::size_t>(group)];
    if (!g.closed || !g.only_groups || g.child_count != 2) return false;
    const int first = first_child(group);
    const int second = next_sibling(first);
    return holds(groups[static_cast<std::size_t>(first)], 3) && holds(groups[static_cast<std::size_t>(second)], 3);
}

const char* parsed_line::face_points(const char* from, int (&points)[3]) const
{
    const char* p = from;
    for (int& point : points) {
        point = group_at(p);
        if (point < 0 || !holds(groups[static_cast<std::size_t>(point)], 3)) return nullptr;
        p = groups[static_cast<std::size_t>(point)].after;
    }
    return p;
}
