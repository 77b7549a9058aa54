#pragma once

#include <cstring>

#include "byte_buffer.h"

// Small byte-level helpers shared by the line rewriters.

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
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

// Copies text to the output, lowering ASCII capitals when `lower` is set.
inline void copy_text(const char* from, const char* to, bool lower, byte_buffer& out)
{
    const std::size_t n = static_cast<std::size_t>(to - from);
    if (n == 0) return;
    char* p = out.room(n);
    if (lower) {
        for (std::size_t i = 0; i < n; ++i) p[i] = lower_ascii(from[i]);
    } else {
        std::memcpy(p, from, n);
    }
    out.commit(n);
}
