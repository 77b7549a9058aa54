#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "byte_buffer.h"

// Small byte-level helpers shared by the line rewriters.

// White space inside a line: space, tab, CR, vertical tab and form feed.
inline constexpr std::array<bool, 256> space_table = [] {
    std::array<bool, 256> table{};
    for (unsigned char c : {' ', '\t', '\r', '\v', '\f'}) table[c] = true;
    return table;
}();

inline bool is_space(char c) { return space_table[static_cast<unsigned char>(c)]; }
inline bool is_sign(char c) { return c == '+' || c == '-'; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline char lower_ascii(char c) { return static_cast<unsigned char>(c - 'A') < 26 ? static_cast<char>(c + 32) : c; }

inline const char* skip_space(const char* p, const char* end)
{
    while (p < end && is_space(*p)) ++p;
    return p;
}

// The first `c` in [from, end), or end.
inline const char* find_char(const char* from, const char* end, char c)
{
    const void* hit = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return hit ? static_cast<const char*>(hit) : end;
}

// Lowers the ASCII capitals among eight bytes.
inline std::uint64_t lower_eight(std::uint64_t x)
{
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t high_bits = 0x80 * ones;
    const std::uint64_t low7 = x & ~high_bits;
    const std::uint64_t at_least_a = low7 + (0x80 - 'A') * ones; // high bit set where >= 'A'
    const std::uint64_t past_z = low7 + (0x80 - 'Z' - 1) * ones;  // high bit set where > 'Z'
    const std::uint64_t capitals = at_least_a & ~past_z & ~x & high_bits;
    return x | capitals >> 2; // 0x80 >> 2 is the case bit
}

// Nonzero when one of the eight bytes equals c.
inline std::uint64_t has_byte(std::uint64_t x, char c)
{
    constexpr std::uint64_t ones = 0x0101010101010101u;
    const std::uint64_t y = x ^ (static_cast<unsigned char>(c) * ones);
    return (y - ones) & ~y & (0x80 * ones);
}

// Copies n bytes, lowering ASCII capitals eight bytes at a time.
inline void copy_lower(char* to, const char* from, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x;
        std::memcpy(&x, from + i, 8);
        x = lower_eight(x);
        std::memcpy(to + i, &x, 8);
    }
    if (n >= 8 && i < n) {
        // The last few bytes as one more eight, overlapping the ones done.
        copy_lower(to + n - 8, from + n - 8, 8);
        return;
    }
    for (; i < n; ++i) to[i] = lower_ascii(from[i]);
}

// Copies text to the output, lowering ASCII capitals when `lower` is set.
inline void copy_text(const char* from, const char* to, bool lower, byte_buffer& out)
{
    const std::size_t n = static_cast<std::size_t>(to - from);
    if (n == 0) return;
    char* p = out.room(n);
    if (lower) copy_lower(p, from, n);
    else std::memcpy(p, from, n);
    out.commit(n);
}
