/*
 * Writes single groups of a parsed line through the line's writer, either moved or kept as they
 * stand. The world, patch and plane rules test a group's shape first and hand what does not fit to
 * kept_group(); a patch row sends its child points one by one through control_point(). The pointer
 * returned marks the next source text not yet written, so the caller has to go on copying from
 * exactly there, or stop on nullptr.
 */
#include "rewrite/group_rules.h"

#include "text/map_syntax.h"

namespace {

const char* end_of(const map_number& n) { return n.text.data() + n.text.size(); }

const line_group& group_of(const parsed_line& line, int group) { return line.groups[static_cast<std::size_t>(group)]; }

const char* control_point(line_writer& w, const parsed_line& line, const line_group& point, const map_move& move,
                          bounds& b)
{
    if (!line.holds(point, 5)) return kept_group(w, point, false);
    const map_number* numbers = line.numbers_of(point);

    // The turned coordinates take the places of the written ones, in order.
    map_number turned[3];
    move.turn.apply(numbers, turned);
    moved_value value[3];
    const char* cursor = point.open;
    for (int i = 0; i < 3; ++i) {
        w.copy_up_to(cursor, numbers[i]);
        if (!w.put_moved_coordinate(turned[i], i, move.offsets, value[i])) return nullptr;
        // Going on from the end of the old number drops its text while the spacing between numbers
        // stays as written.
        cursor = end_of(numbers[i]);
    }
    include_moved(b, value);
    w.copy(cursor, point.after);
    return point.after;
}

} // namespace

const char* kept_group(line_writer& w, const line_group& group, bool silent)
{
    if (!silent && has_digit(group.open, group.after)) {
        std::size_t quotes = 0;
        // An odd count of quotes before the group means it opens inside a quoted value: in `"a"
        // "x(1)"` three quotes precede the "(", so it is not counted.
        for (const char* p = w.line.begin; p < group.open; ++p) quotes += *p == '"';
        if (quotes % 2 == 0) ++w.report.kept_groups;
    }
    w.copy(group.open, group.after);
    return group.after;
}

const char* world_group(line_writer& w, const parsed_line& line, int group, const map_move& move, bounds& b,
                        bool matrices_are_texture)
{
    const line_group& g = group_of(line, group);
    if (!line.holds(g, 3)) return kept_group(w, g, matrices_are_texture && line.is_texture_matrix(group));
    map_number turned[3];
    move.turn.apply(line.numbers_of(g), turned);
    w.put("( ");
    if (!w.put_moved_point(turned, move.offsets, b)) return nullptr;
    w.put(' ');
    // One back from `after` is the ')' itself, which the caller's next copy writes.
    return g.after - 1;
}

const char* patch_group(line_writer& w, const parsed_line& line, int group, const map_move& move, bounds& b)
{
    const line_group& g = group_of(line, group);
    if (g.child_count == 0) return kept_group(w, g, g.number_count >= 0);

    const char* cursor = g.open;
    for (int point = line.first_child(group); point >= 0; point = line.next_sibling(point)) {
        const line_group& p = group_of(line, point);
        w.copy(cursor, p.open);
        cursor = control_point(w, line, p, move, b);
        if (!cursor) return nullptr;
    }
    w.copy(cursor, g.after);
    return g.after;
}

const char* plane_group(line_writer& w, const parsed_line& line, int group, const map_move& move,
                        plane_scratch& scratch, bool relative, std::int64_t& planes)
{
    const turn_matrix& turn = move.turn;
    const line_group& g = group_of(line, group);
    if (!line.holds(g, 4)) return kept_group(w, g, line.is_texture_matrix(group));
    ++planes;
    const map_number* plane = line.numbers_of(g);
    // Starting from a full copy leaves d in place, and the normal too when there is no turn;
    // put_plane_distance() needs all four.
    map_number moved[4] = {plane[0], plane[1], plane[2], plane[3]};
    const char* cursor = g.open;
    if (!turn.identity()) {
        turn.apply(plane, moved);
        // With from = {1, 0, 2} and signs -, +, +, the normal 1 2 3 is written as -2 1 3.
        for (std::size_t i = 0; i < 3; ++i)
            cursor = w.put_turned_text(cursor, plane[i], plane[turn.from[i]], turn.sign[i] < 0);
    }
    w.copy_up_to(cursor, plane[3]);
    // A plane turned about its entity's origin keeps d as written.
    if (relative) w.copy(plane[3].text.data(), end_of(plane[3]));
    else w.put_plane_distance(moved, move.offsets, scratch);
    w.copy(end_of(plane[3]), g.after);
    return g.after;
}
