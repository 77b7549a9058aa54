#include "rewrite/key_rules.h"

#include "text/map_syntax.h"

namespace {

constexpr std::string_view origin_key = "\"origin\"";
constexpr std::string_view transform_key = "\"_tb_transformation\"";
constexpr int transform_numbers = 16;

// The first `key` in [from, end), its letters compared lowered when the
// line is lowered, or end.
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

// A group transform is a 4x4 matrix in row order that maps a group's own
// space into the map's. Composed with p -> turn·p + offsets, row i becomes
// row turn.from[i], negated where the turn negates, and the translation
// column (the 4th, 8th and 12th numbers) moves by the offsets; the last row
// must be 0 0 0 1. Each number goes in the place of the one written there.
// Copies from `cursor` and returns where copying goes on, or nullptr when a
// moved number fell out of range.
const char* move_transform(line_writer& w, const char* cursor, const char* key, const char* to,
                           const turn_matrix& turn, const int_triple& offsets)
{
    const char* after_key = key + transform_key.size();
    const char* open = find_char(after_key, to, '"');
    map_number numbers[transform_numbers];
    const char* close = open == to ? nullptr : scan_numbers(open + 1, to, numbers, transform_numbers);
    const bool affine = close && number_value(numbers[12]) == 0 && number_value(numbers[13]) == 0 &&
                        number_value(numbers[14]) == 0 && number_value(numbers[15]) == 1;
    if (!close || close == to || *close != '"' || (!turn.identity() && !affine)) {
        if (open != to) ++w.report.kept_transforms;
        w.copy(cursor, after_key);
        return after_key;
    }
    for (int slot = 0; slot < 12; ++slot) { // the last row stays
        const int row = slot / 4, column = slot % 4;
        if (turn.identity() && column != 3) continue; // unturned numbers keep their text
        const auto r = static_cast<std::size_t>(row);
        map_number n = numbers[4 * turn.from[r] + column];
        if (column != 3) {
            cursor = w.put_turned_text(cursor, numbers[slot], n, turn.sign[r] < 0);
            continue;
        }
        if (turn.sign[r] < 0) n = negated(n);
        w.copy_up_to(cursor, numbers[slot]);
        moved_value ignored;
        if (!w.put_moved(n, offsets.at(row), ignored)) return nullptr;
        cursor = numbers[slot].text.data() + numbers[slot].text.size();
    }
    return cursor;
}

} // namespace

bool holds_a_key(const char* begin, const char* end)
{
    // Both keys start with a quote, and key lines hold few.
    for (const char* q = begin; q + 1 < end; ++q) {
        if (*q != '"' || (q[1] != origin_key[1] && q[1] != transform_key[1])) continue;
        const std::string_view rest(q, static_cast<std::size_t>(end - q));
        if (rest.starts_with(origin_key) || rest.starts_with(transform_key)) return true;
    }
    return false;
}

const char* copy_with_keys(line_writer& w, const char* from, const char* to, const turn_matrix& turn,
                           const int_triple& offsets, bool before_group)
{
    if (find_char(from, to, '"') == to) {
        w.copy(from, to);
        return to;
    }
    if (before_group) {
        const char* key = find_key(from, to, origin_key, w.lower);
        if (key != to && find_char(key + origin_key.size(), to, '"') != to) ++w.report.kept_origins;
    }
    const char* cursor = from;
    for (const char* key = find_key(cursor, to, transform_key, w.lower); key != to;
         key = find_key(cursor, to, transform_key, w.lower)) {
        cursor = move_transform(w, cursor, key, to, turn, offsets);
        if (!cursor) return nullptr;
    }
    w.copy(cursor, to);
    return to;
}

bool origin_rule(line_writer& w, const char* cursor, const turn_matrix& turn, const int_triple& offsets,
                 map_context& context, bounds& b)
{
    const char* const end = w.line.end;
    // Most lines hold no quote, and so no key.
    if (find_char(cursor, end, '"') == end) return false;
    const char* key = find_key(cursor, end, origin_key, w.lower);
    if (key == end) return false;
    const char* open = find_char(key + origin_key.size(), end, '"');
    if (open == end) return false;
    context.origin_seen();

    map_number numbers[3];
    const char* close = scan_numbers(open + 1, end, numbers, 3);
    if (!close || close == end || *close != '"') {
        ++w.report.kept_origins;
        return false;
    }
    const bool only_indented = cursor == w.line.begin && skip_space(cursor, key) == key;
    if (!only_indented && !copy_with_keys(w, cursor, key, turn, offsets, false)) return true;
    w.put("\"origin\" \" ");
    map_number turned[3];
    turn.apply(numbers, turned);
    if (!w.put_moved_point(turned, offsets, b)) return true;
    ++context.tally.origins;
    w.put(" \"");
    if (!copy_with_keys(w, close + 1, end, turn, offsets, false)) return true;
    w.put(w.line.eol.empty() ? std::string_view("\n") : w.line.eol);
    return true;
}
