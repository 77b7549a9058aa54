/*
 * Turns pieces of a map line into values and views: numbers into doubles or runs of scanned
 * numbers, and quoted pairs into a key, a value and the rest. The views point into the caller's
 * line, which must outlive them; replacing a value relies on that to find its place.
 */
#include "text/map_syntax.h"

#include "platform/platform.h"

#include <string>

double number_value(const map_number& n)
{
    // Fifteen digits stay below 2^53, so the integer converts without rounding. Longer numbers,
    // and those with an exponent, go to the full parser.
    if (!n.has_exponent && n.int_digits.size() <= 15) {
        std::int64_t whole = 0;
        for (char c : n.int_digits) whole = whole * 10 + (c - '0');
        // Most map numbers are short integers: exact in a double.
        if (n.frac_digits.empty()) return static_cast<double>(n.negative ? -whole : whole);
        if (double value; short_decimal_value(n.negative, whole, n.frac_digits, value)) return value;
    }
    return platform::parse_double(n.text.data(), n.text.data() + n.text.size());
}

std::string_view trim_line(std::string_view line)
{
    while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
    return line;
}

bool has_digit(const char* from, const char* to)
{
    for (const char* p = from; p < to; ++p)
        if (is_digit(*p)) return true;
    return false;
}

const char* scan_numbers(const char* p, const char* end, map_number* numbers, int count)
{
    p = skip_space(p, end);
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            const char* gap = p;
            p = skip_space(p, end);
            // Numbers may touch only at a sign: "1-2" reads as two. On failure the entries before
            // this one are already filled in.
            if (p == gap && !(p < end && is_sign(*p))) return nullptr;
        }
        p = scan_number(p, end, numbers[i]);
        if (!p) return nullptr;
    }
    return skip_space(p, end);
}

std::optional<key_value_line> read_leading_key_value(std::string_view line)
{
    std::size_t p = 0;
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    key_value_line kv;
    kv.line = line;
    auto quoted = [&](std::string_view& out) {
        if (p >= line.size() || line[p] != '"') return false;
        // There is no escape: the next quote ends the text, which may be empty.
        const std::size_t close = line.find('"', p + 1);
        if (close == std::string_view::npos) return false;
        out = line.substr(p + 1, close - p - 1);
        p = close + 1;
        return true;
    };
    if (!quoted(kv.key)) return std::nullopt;
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    if (!quoted(kv.value)) return std::nullopt;
    kv.rest = line.substr(p);
    return kv;
}

std::optional<key_value_line> read_key_value(std::string_view line)
{
    std::optional<key_value_line> kv = read_leading_key_value(line);
    // Anything else on the line: not a plain pair.
    if (kv && !trim_line(kv->rest).empty()) return std::nullopt;
    return kv;
}

std::string with_value(const key_value_line& kv, std::string_view value)
{
    // The value's offset comes from its pointer, so it must still be a view into kv.line. In
    // "angle" "90" it is 9, and the text from both sides, quotes included, is kept.
    const std::size_t begin = static_cast<std::size_t>(kv.value.data() - kv.line.data());
    std::string line(kv.line.substr(0, begin));
    line += value;
    line += kv.line.substr(begin + kv.value.size());
    return line;
}
