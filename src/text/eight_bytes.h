#pragma once

// Eight bytes at a time: the word tricks of the rewriter's fast path.
//
// Byte order, stated once for all of them: a word is loaded little-endian,
// so the byte at p[i] is bits 8i to 8i + 7 of the word. A mark in the
// lowest byte is therefore the first byte in memory, and countr_zero finds
// the first marked byte.

#include <bit>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the eight-byte tricks read words little-endian");

namespace eight_bytes {

inline constexpr std::uint64_t ones = 0x0101010101010101u; // 0x01 in every byte
inline constexpr std::uint64_t high_bits = 0x80 * ones;    // 0x80 in every byte

inline std::uint64_t load(const char* p)
{
    std::uint64_t x;
    std::memcpy(&x, p, 8);
    return x;
}

inline void store(char* p, std::uint64_t x) { std::memcpy(p, &x, 8); }

// The index (0 to 7) of the first byte whose 0x80 bit is set in `marks`.
inline int first_marked(std::uint64_t marks) { return std::countr_zero(marks) / 8; }

// 0x80 in the byte where c first occurs in x, and possibly in bytes after
// it, 0 elsewhere; zero when c does not occur. y = x ^ c·ones is 0 exactly
// where x holds c. (y - ones) sets a byte's high bit where that byte is 0
// (it borrows to 0xFF) or where a borrow from a lower zero byte reaches it;
// & ~y drops bytes whose own high bit was set. Borrows only run upwards,
// from a zero byte to the bytes after it, so no byte before the first
// match is ever marked: the lowest mark is always the first match, and
// marks of several searches may be ORed and the lowest taken.
inline std::uint64_t has_byte(std::uint64_t x, char c)
{
    const std::uint64_t y = x ^ (static_cast<unsigned char>(c) * ones);
    return (y - ones) & ~y & high_bits;
}

// How many of the bytes of x, from the first, are ASCII digits before the
// first that is not (8 when all are). t = x ^ '0'·ones maps the digits to
// 0x00..0x09; a byte is a digit exactly when t's high nibble is 0 and
// t + 6 does not carry into it (t <= 9). A carry out of a non-digit byte
// only reaches the bytes after it, which do not count.
inline int leading_digits(std::uint64_t x)
{
    const std::uint64_t t = x ^ (0x30 * ones);
    const std::uint64_t not_digit = (t | (t + 0x06 * ones)) & (0xF0 * ones);
    return not_digit ? std::countr_zero(not_digit) / 8 : 8;
}

// The value of the first n (1 to 8) digits of x. The digits are first
// shifted to the top of the word, so that the last one is the highest
// byte, then combined pairwise in three multiplications (as fast_float
// does): multiplying by 10·2^8 + 1 = 2561 adds ten times each byte to the
// byte above it, so every second byte holds a two-digit value; by
// 100·2^16 + 1 = 6553601 the same for 16-bit pairs, giving four-digit
// values; by 10000·2^32 + 1 = 42949672960001 for the 32-bit halves.
inline std::uint64_t digits_value(std::uint64_t x, int n)
{
    if (n <= 4) {
        // Most coordinates: four digits in 32 bits, two steps.
        std::uint32_t y = (static_cast<std::uint32_t>(x) & 0x0F0F0F0Fu) << (8 * (4 - n));
        y = (y * 2561) >> 8 & 0x00FF00FFu;
        return (y * 6553601) >> 16;
    }
    x = (x & 0x0F0F0F0F0F0F0F0Fu) << (8 * (8 - n));
    x = (x * 2561) >> 8 & 0x00FF00FF00FF00FFu;
    x = (x * 6553601) >> 16 & 0x0000FFFF0000FFFFu;
    return (x * 42949672960001u) >> 32;
}

// x with its ASCII capitals lowered. Working on the low seven bits of each
// byte, adding 0x80 - 'A' sets the high bit where the byte is >= 'A', and
// adding 0x80 - 'Z' - 1 where it is > 'Z' (no byte carries into the next,
// since both sums stay below 0x100). Bytes with their own high bit set are
// not ASCII and stay. The case bit is 0x20, the high bit shifted by two.
inline std::uint64_t lower(std::uint64_t x)
{
    const std::uint64_t low7 = x & ~high_bits;
    const std::uint64_t at_least_a = low7 + (0x80 - 'A') * ones;
    const std::uint64_t past_z = low7 + (0x80 - 'Z' - 1) * ones;
    const std::uint64_t capitals = at_least_a & ~past_z & ~x & high_bits;
    return x | capitals >> 2;
}

} // namespace eight_bytes
