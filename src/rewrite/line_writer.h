#pragma once

// The general route's writer: what every rule of a line writes goes through
// here, so that copying, lowercasing, texture edits and the report are
// handled in one way.

#include <cstdint>
#include <string_view>

#include "map/bounds.h"
#include "rewrite/rewrite_settings.h"
#include "text/byte_buffer.h"
#include "text/decimal.h"
#include "text/plane_distance.h"
#include "texture/texture_edit.h"

// A line split from its line end.
struct line_parts {
    const char* begin;
    const char* end;      // end of the content, before the line end
    std::string_view eol; // "", "\n" or "\r\n"

    std::string_view content() const { return {begin, static_cast<std::size_t>(end - begin)}; }
};

line_parts split_line_end(std::string_view line);

// Widens the bounds by a moved point, its coordinates' floors and ceilings.
inline void include_moved(bounds& b, const moved_value (&value)[3])
{
    bounds_include(b, {value[0].floor, value[1].floor, value[2].floor}, {value[0].ceil, value[1].ceil, value[2].ceil});
}

// Out of range is said one way only: put_moved() fails and sets
// report.out_of_range, after which the line's output is partial and every
// rule stops (rules that return a position return nullptr).
class line_writer {
public:
    line_writer(const line_parts& line, bool lower, byte_buffer& out, exact_bounds* exact = nullptr)
        : line(line), lower(lower), out_(out), exact_(exact)
    {
    }

    // Copies [from, to), lowered if the line is, with the texture edits that
    // fall inside it put in.
    void copy(const char* from, const char* to);
    // Copies up to a number that is replaced in place. A number that touched
    // the one before it through its sign gets a space instead, since its new
    // value may have no sign to keep the two apart.
    void copy_up_to(const char* from, const map_number& n);
    void put(std::string_view text) { out_.append(text); }
    void put(char c) { out_.push(c); }
    // The number moved by `offset`; false, with report.out_of_range set,
    // when the result does not fit 32 bits.
    bool put_moved(const map_number& n, std::int32_t offset, moved_value& value);
    // Copies [from, at) and puts, in the place of the number `at`, the
    // number `n` that a turn moves there, as written, its sign flipped when
    // `negate` (see flipped_text). A space keeps it apart from a number it
    // would touch. Returns where copying goes on, just past `at`.
    const char* put_turned_text(const char* from, const map_number& at, const map_number& n, bool negate);
    // A point's coordinate on `axis` moved; noted in the exact bounds when
    // they are kept.
    bool put_moved_coordinate(const map_number& n, int axis, const int_triple& offsets, moved_value& value);
    // Three numbers moved and separated by single spaces; widens `b`.
    bool put_moved_point(const map_number (&numbers)[3], const int_triple& offsets, bounds& b);
    // The plane's moved distance d in place of its text.
    void put_plane_distance(const map_number (&plane)[4], const int_triple& offsets, plane_scratch& scratch)
    {
        write_moved_plane_distance(plane, offsets, out_, scratch);
    }
    // The rest of the line from `from`, and its line end.
    void finish(const char* from)
    {
        copy(from, line.end);
        out_.append(line.eol);
    }
    void set_texture_edits(const face_lock& lock) { lock_ = lock; }
    bool failed() const { return report.out_of_range; }

    const line_parts line;
    const bool lower;
    line_report report;

private:
    byte_buffer& out_;
    exact_bounds* exact_;
    face_lock lock_;
    int next_edit_ = 0;
};
