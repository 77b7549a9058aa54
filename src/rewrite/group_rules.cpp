#include "rewrite/group_rules.h"

#include "text/map_syntax.h"

namespace {

bool is_texture_matrix(const char* open, const char* end)
{
    map_number rows[2][3];
    return scan_texture_matrix(open, end, rows) != nullptr;
}

const char* end_of(const map_number& n) { return n.text.data() + n.text.size(); }

const char* control_point(line_writer& w, const char* open, const char* limit, const turn_matrix& turn,
                          const int_triple& offsets, bounds& b)
{
    map_number numbers[5];
    const char* close = numbers_group(open, limit, numbers, 5);
    if (!close) return kept_group(w, open, limit, false);

    // The turned coordinates take the places of the written ones, in order.
    map_number turned[3];
    turn.apply(numbers, turned);
    moved_value value[3];
    const char* cursor = open;
    for (int i = 0; i < 3; ++i) {
        w.copy_up_to(cursor, numbers[i]);
        if (!w.put_moved_coordinate(turned[i], i, offsets, value[i])) return nullptr;
        cursor = end_of(numbers[i]);
    }
    include_moved(b, value);
    w.copy(cursor, close + 1);
    return close + 1;
}

} // namespace

const char* kept_group(line_writer& w, const char* open, const char* limit, bool silent)
{
    const char* after = group_end(open, limit);
    if (!silent && has_digit(open, after)) {
        std::size_t quotes = 0;
        for (const char* p = w.line.begin; p < open; ++p) quotes += *p == '"';
        if (quotes % 2 == 0) ++w.report.kept_groups;
    }
    w.copy(open, after);
    return after;
}

const char* world_group(line_writer& w, const char* open, const turn_matrix& turn, const int_triple& offsets,
                        bounds& b, bool matrices_are_texture)
{
    const char* const end = w.line.end;
    map_number numbers[3];
    if (const char* close = numbers_group(open, end, numbers, 3)) {
        map_number turned[3];
        turn.apply(numbers, turned);
        w.put("( ");
        if (!w.put_moved_point(turned, offsets, b)) return nullptr;
        w.put(' ');
        return close;
    }
    return kept_group(w, open, end, matrices_are_texture && is_texture_matrix(open, end));
}

const char* patch_group(line_writer& w, const char* open, const turn_matrix& turn, const int_triple& offsets,
                        bounds& b)
{
    const char* limit = matching_close(open, w.line.end);
    const char* after = limit == w.line.end ? limit : limit + 1;
    if (find_char(open + 1, after, '(') == after) return kept_group(w, open, w.line.end, only_numbers(open, limit));

    const char* cursor = open;
    for (const char* inner = find_char(open + 1, limit, '('); inner < limit; inner = find_char(cursor, limit, '(')) {
        w.copy(cursor, inner);
        cursor = control_point(w, inner, limit, turn, offsets, b);
        if (!cursor) return nullptr;
    }
    w.copy(cursor, after);
    return after;
}

const char* plane_group(line_writer& w, const char* open, const turn_matrix& turn, const int_triple& offsets,
                        plane_scratch& scratch, bool relative, std::int64_t& planes)
{
    const char* const end = w.line.end;
    map_number plane[4];
    const char* close = numbers_group(open, end, plane, 4);
    if (!close) return kept_group(w, open, end, is_texture_matrix(open, end));
    ++planes;
    map_number moved[4] = {plane[0], plane[1], plane[2], plane[3]};
    const char* cursor = open;
    if (!turn.identity()) {
        turn.apply(plane, moved);
        for (std::size_t i = 0; i < 3; ++i)
            cursor = w.put_turned_text(cursor, plane[i], plane[turn.from[i]], turn.sign[i] < 0);
    }
    w.copy_up_to(cursor, plane[3]);
    // A plane turned about its entity's origin keeps d as written.
    if (relative) w.copy(plane[3].text.data(), end_of(plane[3]));
    else w.put_plane_distance(moved, offsets, scratch);
    w.copy(end_of(plane[3]), close + 1);
    return close + 1;
}
