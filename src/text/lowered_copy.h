#pragma once

#include <cstddef>
#include <cstring>

#include "text/byte_buffer.h"
#include "text/eight_bytes.h"
#include "text/map_syntax.h"

// Copies n bytes, lowering ASCII capitals eight bytes at a time.
inline void copy_lower(char* to, const char* from, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) eight_bytes::store(to + i, eight_bytes::lower(eight_bytes::load(from + i)));
    if (n >= 8 && i < n) {
        // The last few bytes as one more eight, overlapping the ones done.
        eight_bytes::store(to + n - 8, eight_bytes::lower(eight_bytes::load(from + n - 8)));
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
