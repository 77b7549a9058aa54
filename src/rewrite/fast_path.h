#pragma once

// The fast route: writers for the lines that make up most of a map, each
// rewriting its line in one pass straight into the output, eight bytes at
// a time where it can. Every writer either writes its whole line and
// returns just past its LF, or writes nothing and returns nullptr, leaving
// the line to the general route; both must write the same bytes (the fuzzer
// and the tests check it). Lines reach them only with read_padding readable
// bytes after the block, and with their LF somewhere ahead.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "map/bounds.h"
#include "map/exact_bounds.h"
#include "map/brush_corners.h"
#include "map/map_context.h"
#include "map/turn_matrix.h"
#include "platform/platform.h"
#include "rewrite/line_writer.h"
#include "text/byte_buffer.h"
#include "text/decimal.h"
#include "text/eight_bytes.h"
#include "text/map_syntax.h"
#include "text/padded_lines.h"
#include "text/written_point.h"

namespace fast_path {

// Lines longer than this are left to the general route, so that a writer
// can reserve its output room up front: six times the line covers the
// widest rewrite of the tightest group.
inline constexpr std::size_t max_line = 4096;
inline constexpr std::size_t max_output = 6 * (max_line + 64);

// How far a writer may read from `begin`: a word of eight readable bytes
// stays after the limit, and lines past max_line go elsewhere. `begin`
// itself when nothing may be read.
inline const char* read_limit(const char* begin, const char* readable)
{
    static_assert(read_padding >= 16, "the limit keeps a word readable after it");
    const std::size_t left = static_cast<std::size_t>(readable - begin);
    if (left < 16) return begin;
    return left > max_line + 8 ? begin + max_line : readable - 8;
}

// Characters that may continue a number past its whole part.
inline constexpr std::array<bool, 256> after_number = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : {'.', 'e', 'E'}) table[c] = true;
    return table;
}();

// "( x y z )" with any white space, numbers read by `read`, which returns
// the end of the number at p or nullptr. Numbers are apart by white space,
// or touch where the next starts with a sign. Returns the ')' or nullptr.
// The line's LF stops every white-space loop, so none needs a bounds check.
template <typename Number, typename Reader>
[[gnu::always_inline]] inline const char* read_point(const char* open, const char* end, Number (&xyz)[3], Reader read)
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

// Whether moved coordinates fit 32 bits. Eight digits and an offset stay
// far inside 64 bits.
inline bool fit_32_bits(std::int64_t x, std::int64_t y, std::int64_t z)
{
    return x == static_cast<std::int32_t>(x) && y == static_cast<std::int32_t>(y) && z == static_cast<std::int32_t>(z);
}

// Writes "( x y z )" at w and returns the end.
inline char* put_point(char* w, const int_triple& point)
{
    w[0] = '(';
    w[1] = ' ';
    w = put_integer(w + 2, point.x);
    *w++ = ' ';
    w = put_integer(w, point.y);
    *w++ = ' ';
    w = put_integer(w, point.z);
    w[0] = ' ';
    w[1] = ')';
    return w + 2;
}

// The first three points of a face line as read, for a geometry or a
// texture lock that follows the rewrite: their values as number_value gives
// them (the nearest doubles).
struct face_capture {
    vec3d xyz[3];
    int count = 0; // points on the line; 0 when text stands between the first three
    bool wants_tail = true;       // whether to note where the third point ends:
    const char* tail = nullptr;   // just past it, in the line
    std::size_t tail_written = 0; // and in what was written of the line
};

// A number as the fast route reads a fractional coordinate: sign, whole
// part, digits after the point.
struct plain_number {
    bool negative;
    std::int64_t whole;
    std::string_view fraction;
    const char* begin; // the number as written, sign included
    const char* end;
};

// Reads a number with no exponent and at most 18 digits before the point.
// Returns its end, or nullptr for anything else, which the general route
// then decides on.
inline const char* read_plain_number(const char* p, plain_number& n)
{
    n.begin = p;
    n.negative = false;
    if (is_sign(*p)) n.negative = *p++ == '-';
    const char* digits = p;
    const std::uint64_t word = eight_bytes::load(p);
    const int count = eight_bytes::leading_digits(word);
    std::int64_t whole = static_cast<std::int64_t>(eight_bytes::digits_value(word, count ? count : 1));
    p += count;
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
    n.end = p;
    return p;
}

// Where the fast route notes moved coordinates as written, for the exact
// bounds: whole numbers as integer bounds (given to the exact bounds, and
// to the summary's bounds, once a span is done: noted once, not twice);
// fractions, rare, as their text, and in the summary's bounds by the
// integers around them.
struct exact_sink {
    bounds integers = bounds_init();
    exact_bounds* decimals = nullptr;
    bounds* summary = nullptr;
    // The summary's bounds before a fraction of the line being written
    // widened them: put back when the line is left to the general route,
    // which may not widen them by the same points.
    bounds before_line = bounds_init();
    bool widened = false;
};

// Writes the moved point at w and notes it; false, with nothing written,
// when it falls outside 32 bits.
// `Turned`: whether the turn is other than the identity (a plain move does
// not pay for turning).
template <bool Turned>
inline bool put_moved_point(const std::int64_t (&xyz)[3], const turn_matrix& turn, const int_triple& offsets, char*& w,
                            bounds& whole)
{
    auto at = [&](int i) {
        const auto u = static_cast<std::size_t>(i);
        if constexpr (!Turned) return xyz[u];
        else return turn.sign[u] * xyz[static_cast<std::size_t>(turn.from[u])];
    };
    const std::int64_t x = at(0) + offsets.x, y = at(1) + offsets.y, z = at(2) + offsets.z;
    if (!fit_32_bits(x, y, z)) return false;
    const int_triple moved{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::int32_t>(z)};
    w = put_point(w, moved);
    // Whole numbers are written as their values: their exact bounds are theirs.
    bounds_include(whole, moved);
    return true;
}

// A point group other than one written as this tool writes it: integers
// with any white space, or plain fractions. Kept out of line, so that the
// common case keeps its registers.
// `keep`, when given, takes the point as read.
template <bool Turned>
[[gnu::noinline]] inline const char* move_other_point(const char* open, const char* end, const turn_matrix& turn,
                                                      const int_triple& offsets, char*& w, bounds& b,
                                                      exact_sink* fractions, vec3d* keep)
{
    std::int64_t xyz[3];
    // Lambdas rather than function pointers, so that the reads are inlined.
    if (const char* close =
                read_point(open, end, xyz, [](const char* q, std::int64_t& v) { return read_integer<true>(q, v); })) {
        if (!put_moved_point<Turned>(xyz, turn, offsets, w, b)) return nullptr;
        if (keep) *keep = {static_cast<double>(xyz[0]), static_cast<double>(xyz[1]), static_cast<double>(xyz[2])};
        return close + 1;
    }
    plain_number numbers[3];
    const char* close =
            read_point(open, end, numbers, [](const char* q, plain_number& n) { return read_plain_number(q, n); });
    if (!close) return nullptr;
    moved_value value[3];
    const char* written[3]; // where each number starts
    *w++ = '(';
    for (int i = 0; i < 3; ++i) {
        *w++ = ' ';
        const auto u = static_cast<std::size_t>(i);
        const plain_number& n = numbers[turn.from[u]];
        written[i] = w;
        w = put_moved_decimal(w, n.negative != (turn.sign[u] < 0), n.whole, n.fraction, offsets.at(i), value[i]);
        if (!w) return nullptr;
    }
    // Fractions' exact bounds are their text as written; a number ends at
    // the space before the next.
    if (fractions)
        for (int i = 0; i < 3; ++i) {
            const char* const stop = i < 2 ? written[i + 1] - 1 : w;
            const std::string_view text(written[i], static_cast<std::size_t>(stop - written[i]));
            fractions->decimals->include(i, text, value[i]);
        }
    w[0] = ' ';
    w[1] = ')';
    w += 2;
    if (fractions && !fractions->widened) {
        fractions->before_line = *fractions->summary;
        fractions->widened = true;
    }
    include_moved(fractions ? *fractions->summary : b, value);
    // Valued as number_value values them: the nearest double, by one
    // division where that is exact, else from the text.
    if (keep)
        for (std::size_t i = 0; i < 3; ++i)
            if (!short_decimal_value(numbers[i].negative, numbers[i].whole, numbers[i].fraction, (*keep)[i]))
                (*keep)[i] = platform::parse_double(numbers[i].begin, numbers[i].end);
    return close + 1;
}

// A point group at `open`, moved and written at w: returns just past the
// group, or nullptr with nothing written (bounds may have been widened by
// a point the general route widens them by again). Always inlined, so that
// w stays in a register. `keep`, when given, takes the point as read.
template <bool Turned>
[[gnu::always_inline]] inline const char* move_point(const char* open, const char* end, const turn_matrix& turn,
                                                     const int_triple& offsets, char*& w, bounds& b,
                                                     exact_sink* fractions, vec3d* keep)
{
    std::int64_t xyz[3];
    if (const char* close = read_written_point(open, xyz)) {
        if (!put_moved_point<Turned>(xyz, turn, offsets, w, b)) return nullptr;
        if (keep) *keep = {static_cast<double>(xyz[0]), static_cast<double>(xyz[1]), static_cast<double>(xyz[2])};
        return close + 1;
    }
    return move_other_point<Turned>(open, end, turn, offsets, w, b, fractions, keep);
}

// Under a mirror a face's second and third points trade places (as the
// general route's rewinding does): [second][ ][third] becomes
// [third][ ][second], in the output, once both are written.
inline void swap_written_points(char* second, char* space, char* third_end)
{
    const std::size_t second_size = static_cast<std::size_t>(space - second);
    const std::size_t third_size = static_cast<std::size_t>(third_end - (space + 1));
    char third[64];
    if (third_size > sizeof third) {
        std::rotate(second, space + 1, third_end);                      // third, second, space
        std::rotate(second + third_size, third_end - 1, third_end);     // third, space, second
        return;
    }
    std::memcpy(third, space + 1, third_size);
    std::memmove(second + third_size + 1, second, second_size);
    second[third_size] = ' ';
    std::memcpy(second, third, third_size);
}

// Copies text from p up to the next '(' or LF, lowered if asked, to w, and
// returns where it stopped; nullptr when it meets a double quote (which the
// key rules must see) or reaches `limit` first. Whole words are written
// even where fewer bytes count: the output has room to spare.
inline const char* copy_to_stop(const char* p, const char* limit, bool lower, char*& w)
{
    for (; p < limit; p += 8, w += 8) {
        std::uint64_t x = eight_bytes::load(p);
        // Each has_byte marks its first match exactly, so the lowest mark
        // of them all is the first place to stop.
        const std::uint64_t stops =
                eight_bytes::has_byte(x, '(') | eight_bytes::has_byte(x, '"') | eight_bytes::has_byte(x, '\n');
        if (lower) x = eight_bytes::lower(x);
        eight_bytes::store(w, x);
        if (stops) {
            const int k = eight_bytes::first_marked(stops);
            w += k;
            p += k;
            return *p == '"' ? nullptr : p;
        }
    }
    return nullptr;
}

// A line of points and text in the world, without quotes, rewritten
// without looking for its end first: its LF is met on the way (a CR before
// it is copied as text).
// `exact`, when given, takes the points as written. Whole-number points
// widen a local copy, given back once the line is done: of the summary's
// bounds, or with exact bounds of the integers noted for them (which join
// the summary's once the block is done). Fractions, rare, then widen the
// summary's bounds in place: the caller puts them back when the line is
// left to the general route.
// `face`, when given, takes the line's first three points as read, and
// where they end.
template <bool Turned, bool Exact>
[[gnu::always_inline]] inline const char* face_line(const char* begin, const char* readable, bool lower,
                                                     const turn_matrix& turn, const int_triple offsets, bool rewind,
                                                     bounds& b, exact_sink* exact, byte_buffer& out,
                                                     face_capture* const face)
{
    bool apart = false; // text stands between the first three points
    // Groups must close before the limit, and text must stop before it, so
    // the output fits its room.
    const char* const limit = read_limit(begin, readable);
    char* const start = out.room(max_output);
    char* w = start;
    const char* p = begin;
    bounds whole = Exact ? exact->integers : b;
    exact_sink* const noted = Exact ? exact : nullptr;
    // Under a mirror: where the second point and the space after it were
    // written, while the first three points follow each other.
    int points = 0;
    char* second = nullptr;
    char* space = nullptr;
    vec3d* keep = face ? face->xyz : nullptr; // where the next point read is kept
    for (;;) {
        if (p[0] == ' ' && p[1] == '(') {
            // Between the points of a face: nothing to lower or look at.
            if (points == 2) space = w;
            *w++ = ' ';
            ++p;
        } else if (*p != '(') {
            if (points == 1 || points == 2) {
                // A face's first points with other text between them are
                // left to the general route, which knows how to rewind
                // them; the geometry reads such a line for itself.
                if (rewind) return nullptr;
                apart = true;
            }
            p = copy_to_stop(p, limit, lower, w);
            if (!p) return nullptr;
            if (*p == '\n') break;
        } else if (rewind && (points == 1 || points == 2)) {
            return nullptr; // points that touch: the general route rewinds them
        }
        if (points == 1) second = w;
        // Scans stop at the LF, which no group holds, so the line's end
        // need not be known to them.
        if (!(p = move_point<Turned>(p, limit, turn, offsets, w, whole, noted, keep))) return nullptr;
        if (++points == 3) {
            if (rewind) swap_written_points(second, space, w);
            if (face && face->wants_tail) {
                face->tail = p;
                face->tail_written = static_cast<std::size_t>(w - start);
            }
            keep = nullptr;
        } else if (keep) {
            ++keep;
        }
    }
    if (rewind && points < 3) return nullptr; // no face: the general route decides
    if (face) face->count = apart ? 0 : points;
    *w++ = '\n';
    out.commit(static_cast<std::size_t>(w - start));
    if constexpr (Exact) exact->integers = whole;
    else b = whole;
    return p + 1;
}

// A comment line without a group, copied through its LF a word at a time.
inline const char* comment_line(const char* begin, const char* readable, byte_buffer& out)
{
    const char* const limit = read_limit(begin, readable);
    char* const start = out.room(max_line + 8);
    char* w = start;
    for (const char* p = begin; p < limit; p += 8, w += 8) {
        const std::uint64_t x = eight_bytes::load(p);
        eight_bytes::store(w, x);
        const std::uint64_t line_end = eight_bytes::has_byte(x, '\n');
        const std::uint64_t open = eight_bytes::has_byte(x, '(');
        if (!(line_end | open)) continue;
        // Both mark their first match exactly: whichever is lower comes first.
        if (!line_end || (open && std::countr_zero(open) < std::countr_zero(line_end))) return nullptr;
        const int k = eight_bytes::first_marked(line_end) + 1;
        out.commit(static_cast<std::size_t>(w + k - start));
        return p + k;
    }
    return nullptr;
}

} // namespace fast_path
