#include "line_rewriter.h"

#include "decimal.h"
#include "line_text.h"
#include "number_groups.h"
#include "texture_lock.h"

namespace {

constexpr std::string_view origin_key = "\"origin\"";
constexpr std::string_view transform_key = "\"_tb_transformation\"";
constexpr int transform_numbers = 16;

// The ')' that matches `open`, counting nested groups, or `end` when the
// group never closes.
const char* matching_close(const char* open, const char* end)
{
    int depth = 0;
    for (const char* p = open; p < end; ++p) {
        if (*p == '(') ++depth;
        else if (*p == ')' && --depth == 0) return p;
    }
    return end;
}

// Just past the group's matching ')', or `end` when it never closes.
const char* group_end(const char* open, const char* end)
{
    const char* close = matching_close(open, end);
    return close == end ? end : close + 1;
}

bool has_digit(const char* from, const char* to)
{
    for (const char* p = from; p < to; ++p)
        if (is_digit(*p)) return true;
    return false;
}

bool has_nested_group(const char* open, const char* after)
{
    return find_char(open + 1, after, '(') != after;
}

// Only numbers and white space inside the group, as in a patch's dimensions.
bool only_numbers(const char* open, const char* stop)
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

const char* find_key(const char* from, const char* end, std::string_view key, bool lower)
{
    for (const char* q = find_char(from, end, '"'); q < end; q = find_char(q + 1, end, '"')) {
        if (static_cast<std::size_t>(end - q) < key.size()) return end;
        bool match = true;
        for (std::size_t i = 0; i < key.size() && match; ++i) match = (lower ? lower_ascii(q[i]) : q[i]) == key[i];
        if (match) return q;
    }
    return end;
}

struct line_parts {
    const char* begin;
    const char* end;      // end of the content, before the line end
    std::string_view eol; // "", "\n" or "\r\n"
};

line_parts split_line_end(std::string_view line)
{
    line_parts parts{line.data(), line.data() + line.size(), {}};
    if (!line.empty() && line.back() == '\n') {
        const std::size_t eol = line.size() >= 2 && line[line.size() - 2] == '\r' ? 2 : 1;
        parts.end -= eol;
        parts.eol = line.substr(line.size() - eol);
    }
    return parts;
}

// One line's rewrite: the line, where its output goes, and what it reports.
class line_rewrite {
public:
    line_rewrite(std::string_view text, const rewrite_settings& settings, map_context& context, bounds& b,
                 byte_buffer& out)
        : line_(split_line_end(text)), settings_(settings), context_(context), bounds_(b), out_(out)
    {
    }

    line_report run();

private:
    const char* world_group(const char* open, bool matrices_are_texture);
    const char* patch_group(const char* open);
    const char* control_point(const char* open, const char* limit);
    const char* plane_group(const char* open);
    const char* kept_group(const char* open, const char* limit, bool silent);
    bool origin_rule(const char* cursor);
    bool transform_rule(const char* cursor);

    bool write_moved(const map_number& n, std::int32_t offset, moved_value& value);
    bool write_moved_triple(const map_number (&numbers)[3]);
    void lock_texture(line_mode mode);
    void copy(const char* from, const char* to);
    void finish_line(const char* cursor)
    {
        copy(cursor, line_.end);
        out_.append(line_.eol);
    }

    line_parts line_;
    const rewrite_settings& settings_;
    map_context& context_;
    bounds& bounds_;
    byte_buffer& out_;
    line_report report_;
    bool lower_ = false;
    face_lock lock_;
    int next_edit_ = 0;
};

// Copies text, putting in new texture offsets where texture lock asked for them.
void line_rewrite::copy(const char* from, const char* to)
{
    for (; next_edit_ < lock_.edit_count; ++next_edit_) {
        const texture_edit& edit = lock_.edits[next_edit_];
        if (edit.begin < from || edit.begin >= to) break;
        copy_text(from, edit.begin, lower_, out_);
        out_.append(edit.text, edit.size);
        from = edit.end;
    }
    copy_text(from, to, lower_, out_);
}

void line_rewrite::lock_texture(line_mode mode)
{
    if (mode == line_mode::plane_brush) {
        // Plane faces carry a texture matrix, which has no offsets to set.
        map_number plane[4];
        const char* open = skip_space(line_.begin, line_.end);
        if (open < line_.end && *open == '(' && numbers_group(open, line_.end, plane, 4)) ++report_.kept_faces;
        return;
    }
    if (lock_face_texture(line_.begin, line_.end, settings_.offsets, lock_) == face_kind::kept) ++report_.kept_faces;
}

line_report line_rewrite::run()
{
    const std::string_view whole(line_.begin, static_cast<std::size_t>(line_.end - line_.begin));
    if (context_.observe(trim_line(whole))) {
        finish_line(line_.begin);
        return report_;
    }
    lower_ = !settings_.keep_case && find_char(line_.begin, line_.end, '(') != line_.end;
    const line_mode mode = context_.mode();
    const bool comment = whole.starts_with("//");
    if (comment || mode == line_mode::relative) {
        finish_line(line_.begin);
        return report_;
    }

    if (settings_.texture_lock && mode != line_mode::patch) lock_texture(mode);
    const char* cursor = line_.begin;
    for (const char* open = find_char(cursor, line_.end, '('); open < line_.end;
         open = find_char(cursor, line_.end, '(')) {
        copy(cursor, open);
        switch (mode) {
        case line_mode::patch: cursor = patch_group(open); break;
        case line_mode::plane_brush: cursor = plane_group(open); break;
        default: cursor = world_group(open, mode == line_mode::brush_def); break;
        }
        if (!cursor) return report_;
    }
    if (mode == line_mode::world && (origin_rule(cursor) || transform_rule(cursor))) return report_;
    finish_line(cursor);
    return report_;
}

bool line_rewrite::write_moved(const map_number& n, std::int32_t offset, moved_value& value)
{
    if (write_moved_number(n, offset, out_, value)) return true;
    report_.out_of_range = true;
    return false;
}

// Writes three moved numbers separated by single spaces and widens the bounds.
bool line_rewrite::write_moved_triple(const map_number (&numbers)[3])
{
    const std::int32_t offset[3] = {settings_.offsets.x, settings_.offsets.y, settings_.offsets.z};
    moved_value value[3];
    for (int i = 0; i < 3; ++i) {
        if (i > 0) out_.push(' ');
        if (!write_moved(numbers[i], offset[i], value[i])) return false;
    }
    bounds_include(bounds_, {value[0].floor, value[1].floor, value[2].floor},
                   {value[0].ceil, value[1].ceil, value[2].ceil});
    return true;
}

// A group that is not moved: copied through its matching ')'. It is counted
// for the warning when it looks like data: digits in it, and not inside a
// double-quoted value such as a path.
const char* line_rewrite::kept_group(const char* open, const char* limit, bool silent)
{
    const char* after = group_end(open, limit);
    if (!silent && has_digit(open, after)) {
        std::size_t quotes = 0;
        for (const char* p = line_.begin; p < open; ++p) quotes += *p == '"';
        if (quotes % 2 == 0) ++report_.kept_groups;
    }
    copy(open, after);
    return after;
}

// A three-number group is a point, written as "( x y z " with the ')' left
// for the text that follows.
const char* line_rewrite::world_group(const char* open, bool matrices_are_texture)
{
    map_number numbers[3];
    if (const char* close = numbers_group(open, line_.end, numbers, 3)) {
        out_.append("( ");
        if (!write_moved_triple(numbers)) return nullptr;
        out_.push(' ');
        return close;
    }
    const bool texture_matrix = matrices_are_texture && has_nested_group(open, group_end(open, line_.end));
    return kept_group(open, line_.end, texture_matrix);
}

// In a patch, a row group holds control points ( x y z u v ); the first three
// numbers move, in place, the texture coordinates stay. The dimensions group
// and the lone "(" of the rows' frame are kept silently.
const char* line_rewrite::patch_group(const char* open)
{
    const char* limit = matching_close(open, line_.end);
    const char* after = limit == line_.end ? limit : limit + 1;
    if (!has_nested_group(open, after)) return kept_group(open, line_.end, only_numbers(open, limit));

    const char* cursor = open;
    for (const char* inner = find_char(open + 1, limit, '('); inner < limit; inner = find_char(cursor, limit, '(')) {
        copy(cursor, inner);
        cursor = control_point(inner, limit);
        if (!cursor) return nullptr;
    }
    copy(cursor, after);
    return after;
}

const char* line_rewrite::control_point(const char* open, const char* limit)
{
    map_number numbers[5];
    const char* close = numbers_group(open, limit, numbers, 5);
    if (!close) return kept_group(open, limit, false);

    const std::int32_t offset[3] = {settings_.offsets.x, settings_.offsets.y, settings_.offsets.z};
    moved_value value[3];
    const char* cursor = open;
    for (int i = 0; i < 3; ++i) {
        copy(cursor, numbers[i].text.data());
        if (!write_moved(numbers[i], offset[i], value[i])) return nullptr;
        cursor = numbers[i].text.data() + numbers[i].text.size();
    }
    bounds_include(bounds_, {value[0].floor, value[1].floor, value[2].floor},
                   {value[0].ceil, value[1].ceil, value[2].ceil});
    copy(cursor, close + 1);
    return close + 1;
}

// A plane ( a b c d ) keeps its normal; only d changes. Texture matrices on
// the same line are kept silently.
const char* line_rewrite::plane_group(const char* open)
{
    map_number plane[4];
    if (const char* close = numbers_group(open, line_.end, plane, 4)) {
        copy(open, plane[3].text.data());
        write_moved_plane_distance(plane, settings_.offsets, out_, context_.scratch);
        copy(plane[3].text.data() + plane[3].text.size(), close + 1);
        return close + 1;
    }
    return kept_group(open, line_.end, has_nested_group(open, group_end(open, line_.end)));
}

// The origin key's value is replaced by the moved point in the fixed origin
// form. Indentation before the key is dropped; any other text before or
// after the value stays. Returns true when it wrote the rest of the line.
bool line_rewrite::origin_rule(const char* cursor)
{
    const char* key = find_key(cursor, line_.end, origin_key, lower_);
    if (key == line_.end) return false;
    const char* open = find_char(key + origin_key.size(), line_.end, '"');
    if (open == line_.end) return false;
    context_.origin_seen();

    map_number numbers[3];
    const char* close = scan_numbers(open + 1, line_.end, numbers, 3);
    if (!close || close == line_.end || *close != '"') {
        ++report_.kept_origins;
        return false;
    }
    if (!(cursor == line_.begin && skip_space(cursor, key) == key)) copy(cursor, key);
    out_.append("\"origin\" \" ");
    if (!write_moved_triple(numbers)) return true;
    out_.append(" \"");
    copy(close + 1, line_.end);
    out_.append(line_.eol.empty() ? std::string_view("\n") : line_.eol);
    return true;
}

// A group transform is a 4x4 matrix in row order; its translation column,
// the 4th, 8th and 12th numbers, moves with the map. Everything else stays.
bool line_rewrite::transform_rule(const char* cursor)
{
    const char* key = find_key(cursor, line_.end, transform_key, lower_);
    if (key == line_.end) return false;
    const char* open = find_char(key + transform_key.size(), line_.end, '"');
    if (open == line_.end) return false;

    map_number numbers[transform_numbers];
    const char* close = scan_numbers(open + 1, line_.end, numbers, transform_numbers);
    if (!close || close == line_.end || *close != '"') {
        ++report_.kept_transforms;
        return false;
    }
    const std::int32_t offset[3] = {settings_.offsets.x, settings_.offsets.y, settings_.offsets.z};
    for (int axis = 0; axis < 3; ++axis) {
        const map_number& n = numbers[4 * axis + 3];
        copy(cursor, n.text.data());
        moved_value ignored;
        if (!write_moved(n, offset[axis], ignored)) return true;
        cursor = n.text.data() + n.text.size();
    }
    finish_line(cursor);
    return true;
}

} // namespace

line_report rewrite_line(std::string_view line, const rewrite_settings& settings, map_context& context, bounds& b,
                         byte_buffer& out)
{
    return line_rewrite(line, settings, context, b, out).run();
}
