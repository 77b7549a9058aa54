/*
 * Parses a fixed count of numbers, bare or in parentheses, passing nullptr up as soon as the text
 * does not fit.
 */
#include "number_groups.h"

#include "line_text.h"

const char* scan_numbers(const char* p, const char* end, map_number* numbers, int count)
{
    p = skip_space(p, end);
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            const char* gap = p;
            p = skip_space(p, end);
            // A sign may stand in for the gap: "1-2" is two numbers.
            if (p == gap && !(p < end && is_sign(*p))) return nullptr;
        }
        p = scan_number(p, end, numbers[i]);
        if (!p) return nullptr;
    }
    return skip_space(p, end);
}

const char* numbers_group(const char* open, const char* end, map_number* numbers, int count)
{
    const char* close = scan_numbers(open + 1, end, numbers, count);
    return close && close < end && *close == ')' ? close : nullptr;
}

