/*
 * Splits a line from its ending and appends its pieces, copied or moved, to one output buffer.
 * Texture edits are taken in through an index that only goes forward, so source ranges have to be
 * copied in line order.
 */
#include "rewrite/line_writer.h"

#include "map/exact_bounds.h"
#include "text/lowered_copy.h"
#include "text/map_syntax.h"

line_parts split_line_end(std::string_view line)
{
    line_parts parts{line.data(), line.data() + line.size(), {}};
    if (!line.empty() && line.back() == '\n') {
        // A '\r' counts as part of the ending only directly before the '\n'; elsewhere it stays
        // content.
        const std::size_t eol = line.size() >= 2 && line[line.size() - 2] == '\r' ? 2 : 1;
        parts.end -= eol;
        parts.eol = line.substr(line.size() - eol);
    }
    return parts;
}

void line_writer::copy(const char* from, const char* to)
{
    // An edit outside the range stays pending and holds back those after it, so edits must be
    // sorted by where they begin.
    for (; next_edit_ < lock_.edit_count; ++next_edit_) {
        const texture_edit& edit = lock_.edits[next_edit_];
        if (edit.begin < from || edit.begin >= to) break;
        copy_text(from, edit.begin, lower, out_);
        out_.append(edit.text, edit.size);
        from = edit.end;
    }
    copy_text(from, to, lower, out_);
}

void line_writer::copy_up_to(const char* from, const map_number& n)
{
    const char* start = n.text.data();
    copy(from, start);
    // In `5-3`, moving -3 by 8 gives 5, which would otherwise run into the first number as 55.
    if (start > line.begin && is_digit(start[-1])) out_.push(' ');
}

bool line_writer::put_moved(const map_number& n, std::int32_t offset, moved_value& value)
{
    if (write_moved_number(n, offset, out_, value)) return true;
    report.out_of_range = true;
    return false;
}

const char* line_writer::put_turned_text(const char* from, const map_number& at, const map_number& n, bool negate)
{
    const signed_text turned = flipped_text(n, negate);
    const char* start = at.text.data();
    copy(from, start);
    if (start > line.begin && needs_space_before(turned, start[-1])) out_.push(' ');
    if (turned.sign) out_.push(turned.sign);
    copy(turned.text.data(), turned.text.data() + turned.text.size());
    // The place of `at` counts here, not that of `n`, which may stand elsewhere in the line.
    return start + at.text.size();
}

bool line_writer::put_moved_coordinate(const map_number& n, int axis, const int_triple& offsets, moved_value& value)
{
    // Taken before the write, so that the exact bounds get just this coordinate's text.
    const std::size_t start = out_.size();
    if (!put_moved(n, offsets.at(axis), value)) return false;
    if (exact_) exact_->include(axis, out_.view().substr(start), value);
    return true;
}

bool line_writer::put_moved_point(const map_number (&numbers)[3], const int_triple& offsets, bounds& b)
{
    moved_value value[3];
    for (int i = 0; i < 3; ++i) {
        if (i > 0) out_.push(' ');
        if (!put_moved_coordinate(numbers[i], i, offsets, value[i])) return false;
    }
    // Reached only when all three coordinates fit, so a failed point leaves `b` as it was.
    include_moved(b, value);
    return true;
}
