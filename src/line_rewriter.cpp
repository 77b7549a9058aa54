#include "line_rewriter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "decimal.h"
#include "line_text.h"
#include "number_groups.h"
#include "texture_lock.h"

namespace {

constexpr std::string_view origin_key = "\"origin\"";
constexpr std::string_view transform_key = "\"_tb_transformation\"";
constexpr int transform_numbers = 16;
// Lines up to this long take the fast path, whose output room is reserved
// up front: six times the line covers the widest rewrite of the tightest group.
constexpr std::size_t max_fast_line = 4096;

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

// Exactly "( ( n n n ) ( n n n ) )", white space aside: the texture matrix
// of a brush primitive face.
bool is_texture_matrix(const char* open, const char* end)
{
    const char* p = skip_space(open + 1, end);
    map_number row[3];
    for (int i = 0; i < 2; ++i) {
        if (p == end || *p != '(') return false;
        const char* close = numbers_group(p, end, row, 3);
        if (!close) return false;
        p = skip_space(close + 1, end);
    }
    return p < end && *p == ')';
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

// Widens the bounds by a moved point, its coordinates' floors and ceilings.
void include_moved(bounds& b, const moved_value (&value)[3])
{
    bounds_include(b, {value[0].floor, value[1].floor, value[2].floor}, {value[0].ceil, value[1].ceil, value[2].ceil});
}

// How many of the eight bytes in x (first byte lowest) are ASCII digits
// before the first that is not. Carries from a non-digit byte only reach
// bytes after it, which do not count.
static_assert(std::endian::native == std::endian::little, "the eight-byte digit scan reads bytes little-endian");

inline int leading_digits(std::uint64_t x)
{
    constexpr std::uint64_t ones = 0x0101010101010101u;
    const std::uint64_t t = x ^ (0x30 * ones);
    const std::uint64_t not_digit = (t | (t + 0x06 * ones)) & (0xF0 * ones);
    return not_digit ? std::countr_zero(not_digit) / 8 : 8;
}

// The value of the first n (1 to 8) digits in x, eight at a time.
inline std::uint64_t digits_value(std::uint64_t x, int n)
{
    if (n <= 4) {
        // Most coordinates: four digits in 32 bits.
        std::uint32_t y = (static_cast<std::uint32_t>(x) & 0x0F0F0F0Fu) << (8 * (4 - n));
        y = (y * 2561) >> 8 & 0x00FF00FFu;
        return (y * 6553601) >> 16;
    }
    x = (x & 0x0F0F0F0F0F0F0F0Fu) << (8 * (8 - n));
    x = (x * 2561) >> 8 & 0x00FF00FF00FF00FFu;
    x = (x * 6553601) >> 16 & 0x0000FFFF0000FFFFu;
    return (x * 42949672960001u) >> 32;
}

// Characters that may continue a number past its whole part.
inline constexpr std::array<bool, 256> after_number = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : {'.', 'e', 'E'}) table[c] = true;
    return table;
}();

// Reads a plain integer of one to seven digits at p, the usual coordinate.
// Returns the end, or nullptr when anything else stands there.
inline const char* read_short_integer(const char* p, const char* readable, std::int64_t& value)
{
    const bool negative = *p == '-';
    p += negative || *p == '+';
    if (readable - p < 8) return nullptr;
    std::uint64_t chunk;
    std::memcpy(&chunk, p, 8);
    const int count = leading_digits(chunk);
    if (count == 0 || count == 8 || after_number[static_cast<unsigned char>(p[count])]) return nullptr;
    const auto magnitude = static_cast<std::int64_t>(digits_value(chunk, count));
    value = negative ? -magnitude : magnitude;
    return p + count;
}

// Reads the three numbers of "( x y z )" with `read`, which returns the end
// of the number at p or nullptr. Numbers are apart by white space, or touch
// where the next starts with a sign. Returns the ')' or nullptr. The line
// must be followed by its LF: that byte stops every loop, so none needs a
// bounds check. Always inlined: a call per group costs more than the group.
template <typename Number, typename Reader>
[[gnu::always_inline]] inline const char* scan_point(const char* open, const char* end, Number (&xyz)[3], Reader read)
{
    const char* p = open + 1;
    while (is_space(*p)) ++p;
    if (!(p = read(p, xyz[0]))) return nullptr;
    for (int i = 1; i < 3; ++i) {
        const char* gap = p;
        while (is_space(*p)) ++p;
        if ((p == gap && !is_sign(*p)) || !(p = read(p, xyz[i]))) return nullptr;
    }
    while (is_space(*p)) ++p;
    return p < end && *p == ')' ? p : nullptr;
}

// "( x y z )" of short integers, moved and written at w. Returns the ')' or
// nullptr, with nothing written, for any other group. `readable` is the end
// of what may be read.
inline const char* move_integer_point(const char* open, const char* end, const char* readable,
                                      const int_triple& offsets, char*& w, bounds& b)
{
    std::int64_t xyz[3];
    const char* close = scan_point(open, end, xyz, [readable](const char* p, std::int64_t& value) {
        return read_short_integer(p, readable, value);
    });
    if (!close) return nullptr;
    // Seven digits plus an offset stay far inside 64 bits, and inside 32
    // once checked.
    const std::int64_t x = xyz[0] + offsets.x, y = xyz[1] + offsets.y, z = xyz[2] + offsets.z;
    if (x != static_cast<std::int32_t>(x) || y != static_cast<std::int32_t>(y) || z != static_cast<std::int32_t>(z))
        return nullptr;
    const int_triple point{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::int32_t>(z)};
    char* q = w;
    q[0] = '(';
    q[1] = ' ';
    q = put_integer(q + 2, point.x);
    *q++ = ' ';
    q = put_integer(q, point.y);
    *q++ = ' ';
    q = put_integer(q, point.z);
    *q++ = ' ';
    w = q;
    bounds_include(b, point);
    return close;
}

// "( x y z )" exactly as this tool writes it: single spaces, integers of
// one to seven digits with an optional '-'. Moved and written at w with its
// ')' in one pass; returns just past the ')', or nullptr with nothing
// written for anything else. The line's LF ends every digit run, so no read
// passes `readable`.
inline const char* move_canonical_point(const char* open, const char* readable, const int_triple& offsets, char*& w,
                                        bounds& b)
{
    // The longest such group, "( " and three numbers of eight bytes with
    // their spaces, and the eight bytes read at the last number's start.
    constexpr std::ptrdiff_t longest = 2 + 3 * 9 + 8;
    if (readable - open < longest || open[1] != ' ') return nullptr;
    const char* p = open + 2;
    std::int64_t xyz[3];
    for (std::int64_t& value : xyz) {
        const bool negative = *p == '-';
        p += negative;
        std::uint64_t chunk;
        std::memcpy(&chunk, p, 8);
        const int count = leading_digits(chunk);
        if (count == 0 || p[count] != ' ') return nullptr;
        const auto magnitude = static_cast<std::int64_t>(digits_value(chunk, count));
        const std::int64_t sign = -static_cast<std::int64_t>(negative); // 0 or all ones
        value = (magnitude ^ sign) - sign;
        p += count + 1;
    }
    if (*p != ')') return nullptr;
    const std::int64_t x = xyz[0] + offsets.x, y = xyz[1] + offsets.y, z = xyz[2] + offsets.z;
    if (x != static_cast<std::int32_t>(x) || y != static_cast<std::int32_t>(y) || z != static_cast<std::int32_t>(z))
        return nullptr;
    const int_triple point{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::int32_t>(z)};
    char* q = w;
    q[0] = '(';
    q[1] = ' ';
    q = put_integer(q + 2, point.x);
    *q++ = ' ';
    q = put_integer(q, point.y);
    *q++ = ' ';
    q = put_integer(q, point.z);
    q[0] = ' ';
    q[1] = ')';
    w = q + 2;
    bounds_include(b, point);
    return p + 1;
}

// A number as the fast path reads it: sign, whole part, digits after the point.
struct plain_number {
    bool negative;
    std::int64_t whole;
    std::string_view fraction;
};

// Reads a number with no exponent and at most 18 digits before the point.
// Returns its end, or nullptr for anything else, which the general scanner
// then decides on.
inline const char* read_plain_number(const char* p, const char* readable, plain_number& n)
{
    n.negative = false;
    if (is_sign(*p)) n.negative = *p++ == '-';
    const char* digits = p;
    std::int64_t whole = 0;
    int count = 8;
    if (readable - p >= 8) {
        std::uint64_t chunk;
        std::memcpy(&chunk, p, 8);
        count = leading_digits(chunk);
        whole = static_cast<std::int64_t>(digits_value(chunk, count ? count : 1));
        p += count;
    }
    if (count == 8) {
        for (; is_digit(*p); ++p) {
            if (p - digits == 18) return nullptr; // too long to add in 64 bits
            whole = whole * 10 + (*p - '0');
        }
    }
    if (p == digits) return nullptr;
    n.whole = whole;
    n.fraction = {};
    if (after_number[static_cast<unsigned char>(*p)]) {
        if (*p != '.' || !is_digit(p[1])) return nullptr;
        const char* fraction = ++p;
        while (is_digit(*p)) ++p;
        n.fraction = std::string_view(fraction, static_cast<std::size_t>(p - fraction));
        if (*p == 'e' || *p == 'E') return nullptr;
    }
    return p;
}

// The next '(' from p: gaps between groups are short, so look nearby first.
inline const char* find_open(const char* p, const char* end)
{
    for (const char* near = p + 4 < end ? p + 4 : end; p < near; ++p)
        if (*p == '(') return p;
    return find_char(p, end, '(');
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

// Whether the origin or transform rule may have something to do on a line
// without groups (where nothing is lowered, so the keys match as written).
bool holds_a_key(const line_parts& line)
{
    // Both keys start with a quote, and key lines hold few.
    for (const char* q = line.begin; q + 1 < line.end; ++q) {
        if (*q != '"' || (q[1] != origin_key[1] && q[1] != transform_key[1])) continue;
        const std::string_view rest(q, static_cast<std::size_t>(line.end - q));
        if (rest.starts_with(origin_key) || rest.starts_with(transform_key)) return true;
    }
    return false;
}

// One line's rewrite: the line, where its output goes, and what it reports.
class line_rewrite {
public:
    line_rewrite(const line_parts& line, const rewrite_settings& settings, map_context& context, bounds& b,
                 byte_buffer& out)
        : line_(line), settings_(settings), context_(context), bounds_(b), out_(out)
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
    const char* move_transform(const char* cursor, const char* key, const char* to);
    bool copy_with_keys(const char* from, const char* to, bool before_group);

    bool write_moved(const map_number& n, std::int32_t offset, moved_value& value);
    bool write_moved_triple(const map_number (&numbers)[3]);
    face_kind lock_face(line_mode mode, const char* from, face_lock& lock) const;
    void lock_texture(line_mode mode);
    void copy(const char* from, const char* to);
    void copy_up_to(const char* from, const map_number& n);
    void finish_line(const char* cursor)
    {
        copy(cursor, line_.end);
        out_.append(line_.eol);
    }
    void finish_line_with_keys(const char* cursor)
    {
        if (copy_with_keys(cursor, line_.end, false)) out_.append(line_.eol);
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
    if (next_edit_ == lock_.edit_count) {
        copy_text(from, to, lower_, out_);
        return;
    }
    for (; next_edit_ < lock_.edit_count; ++next_edit_) {
        const texture_edit& edit = lock_.edits[next_edit_];
        if (edit.begin < from || edit.begin >= to) break;
        copy_text(from, edit.begin, lower_, out_);
        out_.append(edit.text, edit.size);
        from = edit.end;
    }
    copy_text(from, to, lower_, out_);
}

// Copies the text before a number that is replaced in place. A number that
// touched the one before it through its sign gets a space instead, since
// its new value may have no sign to keep the two apart.
void line_rewrite::copy_up_to(const char* from, const map_number& n)
{
    const char* start = n.text.data();
    copy(from, start);
    if (start > line_.begin && is_digit(start[-1])) out_.push(' ');
}

// Works out the texture edits of a face in the given form, starting at `from`.
face_kind line_rewrite::lock_face(line_mode mode, const char* from, face_lock& lock) const
{
    switch (mode) {
    case line_mode::brush_def: return lock_brush_primitive_texture(from, line_.end, settings_.offsets, lock);
    case line_mode::plane_brush: return lock_plane_primitive_texture(from, line_.end, settings_.offsets, lock);
    default: return lock_face_texture(from, line_.end, settings_.offsets, settings_.classic_axes, lock);
    }
}

void line_rewrite::lock_texture(line_mode mode)
{
    const face_kind kind = lock_face(mode, line_.begin, lock_);
    if (kind == face_kind::kept) ++report_.kept_faces;
    if (kind != face_kind::not_face) return;
    // Text before the first point makes it no face the lock can trust, but
    // its points still move: count it if the rest reads as a face.
    const char* first_open = find_char(line_.begin, line_.end, '(');
    face_lock ignored;
    if (first_open < line_.end && lock_face(mode, first_open, ignored) != face_kind::not_face) ++report_.kept_faces;
}

line_report line_rewrite::run()
{
    const std::string_view whole(line_.begin, static_cast<std::size_t>(line_.end - line_.begin));
    if (context_.observe(whole)) {
        finish_line(line_.begin);
        return report_;
    }
    const bool has_group = find_char(line_.begin, line_.end, '(') != line_.end;
    lower_ = !settings_.keep_case && has_group;
    const line_mode mode = context_.mode();
    const bool comment = whole.starts_with("//");
    // Key lines such as "classname" hold neither a group nor a key to move.
    const bool plain_keys = !has_group && !holds_a_key(line_);
    if (comment || mode == line_mode::relative || plain_keys) {
        finish_line(line_.begin);
        return report_;
    }

    if (settings_.texture_lock && mode != line_mode::patch && mode != line_mode::untracked) lock_texture(mode);
    const char* cursor = line_.begin;
    for (const char* open = find_open(cursor, line_.end); open < line_.end; open = find_open(cursor, line_.end)) {
        if (!copy_with_keys(cursor, open, true)) return report_;
        switch (mode) {
        case line_mode::patch: cursor = patch_group(open); break;
        case line_mode::plane_brush: cursor = plane_group(open); break;
        case line_mode::untracked: cursor = kept_group(open, line_.end, false); break;
        default: cursor = world_group(open, mode == line_mode::brush_def); break;
        }
        if (!cursor) return report_;
    }
    if (!origin_rule(cursor)) finish_line_with_keys(cursor);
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
    moved_value value[3];
    for (int i = 0; i < 3; ++i) {
        if (i > 0) out_.push(' ');
        if (!write_moved(numbers[i], settings_.offsets.at(i), value[i])) return false;
    }
    include_moved(bounds_, value);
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
    return kept_group(open, line_.end, matrices_are_texture && is_texture_matrix(open, line_.end));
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

    moved_value value[3];
    const char* cursor = open;
    for (int i = 0; i < 3; ++i) {
        copy_up_to(cursor, numbers[i]);
        if (!write_moved(numbers[i], settings_.offsets.at(i), value[i])) return nullptr;
        cursor = numbers[i].text.data() + numbers[i].text.size();
    }
    include_moved(bounds_, value);
    copy(cursor, close + 1);
    return close + 1;
}

// A plane ( a b c d ) keeps its normal; only d changes. Texture matrices on
// the same line are kept silently.
const char* line_rewrite::plane_group(const char* open)
{
    map_number plane[4];
    if (const char* close = numbers_group(open, line_.end, plane, 4)) {
        copy_up_to(open, plane[3]);
        write_moved_plane_distance(plane, settings_.offsets, out_, context_.scratch);
        copy(plane[3].text.data() + plane[3].text.size(), close + 1);
        return close + 1;
    }
    return kept_group(open, line_.end, is_texture_matrix(open, line_.end));
}

// The origin key's value is replaced by the moved point in the fixed origin
// form. Indentation before the key is dropped; any other text before or
// after the value stays (group transforms in it move). Returns true when it
// wrote the rest of the line.
bool line_rewrite::origin_rule(const char* cursor)
{
    // Most lines hold no quote, and so no key.
    if (find_char(cursor, line_.end, '"') == line_.end) return false;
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
    if (!(cursor == line_.begin && skip_space(cursor, key) == key) && !copy_with_keys(cursor, key, false)) return true;
    out_.append("\"origin\" \" ");
    if (!write_moved_triple(numbers)) return true;
    out_.append(" \"");
    if (!copy_with_keys(close + 1, line_.end, false)) return true;
    out_.append(line_.eol.empty() ? std::string_view("\n") : line_.eol);
    return true;
}

// Copies [from, to), moving the translation column of each group transform
// in it. An origin standing before a group is counted: origins move only
// after a line's last group. False when a moved number fell out of range.
bool line_rewrite::copy_with_keys(const char* from, const char* to, bool before_group)
{
    if (find_char(from, to, '"') == to) {
        copy(from, to);
        return true;
    }
    if (before_group) {
        const char* key = find_key(from, to, origin_key, lower_);
        if (key != to && find_char(key + origin_key.size(), to, '"') != to) ++report_.kept_origins;
    }
    const char* cursor = from;
    for (const char* key = find_key(cursor, to, transform_key, lower_); key != to;
         key = find_key(cursor, to, transform_key, lower_)) {
        cursor = move_transform(cursor, key, to);
        if (!cursor) return false;
    }
    copy(cursor, to);
    return true;
}

// A group transform is a 4x4 matrix in row order; its translation column,
// the 4th, 8th and 12th numbers, moves with the map. Everything else stays.
// Copies from `cursor` and returns where copying goes on, or nullptr when a
// moved number fell out of range.
const char* line_rewrite::move_transform(const char* cursor, const char* key, const char* to)
{
    const char* after_key = key + transform_key.size();
    const char* open = find_char(after_key, to, '"');
    map_number numbers[transform_numbers];
    const char* close = open == to ? nullptr : scan_numbers(open + 1, to, numbers, transform_numbers);
    if (!close || close == to || *close != '"') {
        if (open != to) ++report_.kept_transforms;
        copy(cursor, after_key);
        return after_key;
    }
    for (int axis = 0; axis < 3; ++axis) {
        const map_number& n = numbers[4 * axis + 3];
        copy_up_to(cursor, n);
        moved_value ignored;
        if (!write_moved(n, settings_.offsets.at(axis), ignored)) return nullptr;
        cursor = n.text.data() + n.text.size();
    }
    return cursor;
}

// Copies text from p up to the next '(', LF or `end`, lowered if asked, to
// w, and returns where it stopped; nullptr when it meets a double quote,
// which the origin and transform rules must see. The output has room
// to spare, so whole eight-byte words are written even where fewer count.
inline const char* copy_to_open(const char* p, const char* end, const char* readable, bool lower, char*& w)
{
    while (p < end) {
        if (readable - p < 8) {
            for (; p < end && *p != '(' && *p != '\n'; ++p) {
                if (*p == '"') return nullptr;
                *w++ = lower ? lower_ascii(*p) : *p;
            }
            return p;
        }
        std::uint64_t x;
        std::memcpy(&x, p, 8);
        // Each has_byte marks its first match exactly, so the lowest mark
        // of them all is the first place to stop.
        std::uint64_t stops = has_byte(x, '(') | has_byte(x, '"') | has_byte(x, '\n');
        const std::size_t left = static_cast<std::size_t>(end - p);
        if (left < 8) stops |= std::uint64_t{0x80} << (8 * left);
        if (lower) x = lower_eight(x);
        std::memcpy(w, &x, 8);
        if (stops) {
            const int k = std::countr_zero(stops) / 8;
            w += k;
            p += k;
            return p < end && *p == '"' ? nullptr : p;
        }
        w += 8;
        p += 8;
    }
    return p;
}

// A point group at `open` of plain numbers, moved and written at w: past
// the group (the ')' may be left to the text after it), or nullptr. Always
// inlined, so that w stays in a register.
[[gnu::always_inline]] inline const char* move_group(const char* open, const char* end, const char* readable, const int_triple& offsets,
                              char*& w, bounds& b)
{
    if (const char* after = move_canonical_point(open, readable, offsets, w, b)) return after;
    if (const char* close = move_integer_point(open, end, readable, offsets, w, b)) return close;
    plain_number xyz[3];
    const char* close = scan_point(open, end, xyz, [readable](const char* q, plain_number& n) {
        return read_plain_number(q, readable, n);
    });
    if (!close) return nullptr;
    moved_value value[3];
    *w++ = '(';
    for (int i = 0; i < 3; ++i) {
        *w++ = ' ';
        w = put_moved_decimal(w, xyz[i].negative, xyz[i].whole, xyz[i].fraction, offsets.at(i), value[i]);
        if (!w) return nullptr;
    }
    *w++ = ' ';
    include_moved(b, value);
    return close;
}

// The common line: points of plain numbers and text, no quotes, ended by
// LF. Written in one pass straight into the output; any other line is left
// to the general path with nothing written (bounds widened by points that
// path widens by again).
bool fast_world_line(const line_parts& line, const char* readable, bool lower, const rewrite_settings& settings,
                     bounds& b, byte_buffer& out)
{
    const std::size_t length = static_cast<std::size_t>(line.end - line.begin);
    if (length > max_fast_line) return false;
    char* const start = out.room(length * 6 + line.eol.size() + 64);
    char* w = start;
    const char* p = line.begin;
    // A local copy: stores through w may alias anything, which would make
    // the compiler reload the offsets after every byte written.
    const int_triple offsets = settings.offsets;
    for (;;) {
        if (p[0] == ' ' && p[1] == '(') {
            // Between the points of a face: nothing to lower or look at.
            *w++ = ' ';
            ++p;
        } else if (*p != '(' && !(p = copy_to_open(p, line.end, readable, lower, w))) {
            return false;
        }
        if (p == line.end) break;
        if (!(p = move_group(p, line.end, readable, offsets, w, b))) return false;
    }
    if (line.eol.size() == 2) *w++ = '\r';
    *w++ = '\n';
    out.commit(static_cast<std::size_t>(w - start));
    return true;
}

// A lone brace and its line end, as the context takes note of it.
inline void put_brace_line(char brace, std::string_view eol, map_context& context, byte_buffer& out)
{
    context.observe_brace(brace);
    char* w = out.room(3);
    w[0] = brace;
    std::memcpy(w + 1, eol.data(), eol.size());
    out.commit(1 + eol.size());
}

// How far the shortcuts that find a line's LF on the way may go from
// `begin`: eight readable bytes stay after it, and lines past max_fast_line
// go elsewhere. `begin` itself when nothing may be read.
inline const char* shortcut_limit(const char* begin, const char* readable)
{
    const std::size_t left = static_cast<std::size_t>(readable - begin);
    if (left < 16) return begin;
    return left > max_fast_line + 8 ? begin + max_fast_line : readable - 8;
}

// copy_to_open for a line whose end is not known: `limit` leaves eight
// readable bytes after it, and reaching it means the line is not for the
// fast path.
inline const char* copy_to_stop(const char* p, const char* limit, bool lower, char*& w)
{
    for (; p < limit; p += 8, w += 8) {
        std::uint64_t x;
        std::memcpy(&x, p, 8);
        const std::uint64_t stops = has_byte(x, '(') | has_byte(x, '"') | has_byte(x, '\n');
        if (lower) x = lower_eight(x);
        std::memcpy(w, &x, 8);
        if (stops) {
            const int k = std::countr_zero(stops) / 8;
            w += k;
            p += k;
            return *p == '"' ? nullptr : p;
        }
    }
    return nullptr;
}

// A comment line copied through its LF, eight bytes at a time; nullptr,
// with nothing written, when it holds a '(' (and so must be lowered) or
// its LF is not met before `readable`.
const char* fast_comment_line(const char* begin, const char* readable, byte_buffer& out)
{
    const char* const limit = shortcut_limit(begin, readable);
    char* const start = out.room(max_fast_line + 8);
    char* w = start;
    for (const char* p = begin; p < limit; p += 8, w += 8) {
        std::uint64_t x;
        std::memcpy(&x, p, 8);
        std::memcpy(w, &x, 8);
        const std::uint64_t line_end = has_byte(x, '\n');
        const std::uint64_t open = has_byte(x, '(');
        if (!(line_end | open)) continue;
        // Both mark their first match exactly: whichever is lower comes first.
        if (!line_end || (open && std::countr_zero(open) < std::countr_zero(line_end))) return nullptr;
        const int k = std::countr_zero(line_end) / 8 + 1;
        out.commit(static_cast<std::size_t>(w + k - start));
        return p + k;
    }
    return nullptr;
}

// A face line, which starts with its first group, rewritten without
// looking for its end first: the LF that ends it is met on the way (a CR
// before it is copied as text). Returns just past the LF, or nullptr with
// nothing written for a line the other paths must see.
const char* fast_face_line(const char* begin, const char* readable, bool lower, const int_triple offsets, bounds& b,
                           byte_buffer& out)
{
    // Groups must close before the limit, and text must stop before it, so
    // the output fits its room.
    const char* const limit = shortcut_limit(begin, readable);
    char* const start = out.room(6 * (max_fast_line + 64));
    char* w = start;
    const char* p = begin;
    // A local copy the compiler can keep in registers (stores through w
    // could otherwise be changing it); given back once the line is done.
    bounds box = b;
    for (;;) {
        if (p[0] == ' ' && p[1] == '(') {
            *w++ = ' ';
            ++p;
        } else if (*p != '(') {
            p = copy_to_stop(p, limit, lower, w);
            if (!p) return nullptr;
            if (*p == '\n') break;
        }
        // Scans stop at the LF, which no group holds, so the line's end
        // need not be known to them.
        if (!(p = move_group(p, limit, readable, offsets, w, box))) return nullptr;
    }
    *w++ = '\n';
    out.commit(static_cast<std::size_t>(w - start));
    b = box;
    return p + 1;
}

// Lines that need nothing of the general path: comments, and lines of
// plain points and text in the world, once the map's first line is known.
// True when the line was written.
[[gnu::always_inline]] inline bool fast_line(const line_parts& line, const char* readable,
                                             const rewrite_settings& settings, map_context& context, bounds& b,
                                             byte_buffer& out)
{
    if (line.eol.empty() || !context.seen_content || line.begin == line.end) return false;
    const char first = *line.begin;
    if ((first == '{' || first == '}') && line.end - line.begin == 1) {
        put_brace_line(first, line.eol, context, out);
        return true;
    }
    if (may_be_structure(first) || is_space(first)) return false;
    const line_mode mode = context.mode();
    if (mode != line_mode::world && mode != line_mode::relative) return false;
    // Face lines start with their first group.
    const char* first_open = first == '(' ? line.begin : find_char(line.begin, line.end, '(');
    const bool lower = !settings.keep_case && first_open != line.end;
    const bool comment = first == '/' && line.end - line.begin >= 2 && line.begin[1] == '/';
    // Key lines such as "classname" hold neither a group nor a key to move.
    const bool plain_keys = first == '"' && first_open == line.end && !holds_a_key(line);
    if (comment || mode == line_mode::relative || plain_keys) {
        copy_text(line.begin, line.end, lower, out);
        out.append(line.eol);
    } else if (settings.texture_lock || !fast_world_line(line, readable, lower, settings, b, out)) {
        return false;
    }
    ++context.lines;
    return true;
}

} // namespace

line_report rewrite_line(std::string_view line, const rewrite_settings& settings, map_context& context, bounds& b,
                         byte_buffer& out)
{
    const line_parts parts = split_line_end(line);
    if (fast_line(parts, parts.end + parts.eol.size(), settings, context, b, out)) return {};
    return line_rewrite(parts, settings, context, b, out).run();
}

std::size_t rewrite_lines(std::string_view lines, std::size_t readable_after, const rewrite_settings& settings,
                          map_context& context, bounds& b, byte_buffer& out, line_report& report)
{
    const char* p = lines.data();
    const char* const end = p + lines.size();
    const char* const readable = end + readable_after;
    const bool face_lines = !settings.texture_lock;
    // The shortcuts below find a line's LF as they go; a last line without
    // one is left to the paths that know where it ends.
    const char* terminated = end;
    while (terminated > p && terminated[-1] != '\n') --terminated;
    while (p < end) {
        if (p >= terminated) {
            // only the unterminated last line is left
        } else if ((*p == '{' || *p == '}') && p[1] == '\n' && context.seen_content) {
            // A brace alone on its line: p[1] is in the block or the bytes
            // readable after it.
            put_brace_line(*p, "\n", context, out);
            p += 2;
            continue;
        } else if (p[0] == '/' && p[1] == '/' && context.seen_content) {
            if (const char* next = fast_comment_line(p, readable, out)) {
                p = next;
                ++context.lines;
                continue;
            }
        } else if (*p == '(' && face_lines && context.seen_content && context.mode() == line_mode::world) {
            if (const char* next = fast_face_line(p, readable, !settings.keep_case, settings.offsets, b, out)) {
                p = next;
                ++context.lines;
                continue;
            }
        }
        const char* nl = find_char(p, end, '\n');
        const char* stop = nl == end ? end : nl + 1;
        const line_parts parts = split_line_end(std::string_view(p, static_cast<std::size_t>(stop - p)));
        p = stop;
        if (fast_line(parts, readable, settings, context, b, out)) continue;
        report = line_rewrite(parts, settings, context, b, out).run();
        if (report.out_of_range || report.kept_anything()) return static_cast<std::size_t>(p - lines.data());
    }
    report = {};
    return lines.size();
}
