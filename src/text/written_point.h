#pragma once

// Whole-number points read eight bytes at a time, as the rewriter's fast
// route and the geometry's quick reading both need them. The text must have
// eight readable bytes after any byte these may stop at (padded_lines).

#include <cstdint>

#include "text/eight_bytes.h"

// An integer at p: a '-' (or, with `plus`, a '+'), then digits, of which
// the first eight are read as one word (eight bytes must be readable after
// the sign). Returns the end of those digits, or nullptr when there is
// none. The callers take a number only when white space or the group's ')'
// follows it, which a ninth digit, a fraction or an exponent is not.
template <bool plus>
inline const char* read_integer(const char* p, std::int64_t& value)
{
    const bool negative = *p == '-';
    if constexpr (plus) p += negative || *p == '+';
    else p += negative;
    const std::uint64_t word = eight_bytes::load(p);
    const int count = eight_bytes::leading_digits(word);
    if (count == 0) return nullptr;
    const auto magnitude = static_cast<std::int64_t>(eight_bytes::digits_value(word, count));
    const std::int64_t sign = -static_cast<std::int64_t>(negative); // 0 or all ones
    value = (magnitude ^ sign) - sign;
    return p + count;
}

// "( x y z )" written exactly as this tool writes it: single spaces, '-'
// the only sign. The three integers in `xyz`; returns the ')', or nullptr.
inline const char* read_written_point(const char* open, std::int64_t (&xyz)[3])
{
    if (open[1] != ' ') return nullptr;
    const char* p = open + 2;
    for (std::int64_t& value : xyz) {
        if (!(p = read_integer<false>(p, value)) || *p != ' ') return nullptr;
        ++p;
    }
    return *p == ')' ? p : nullptr;
}
