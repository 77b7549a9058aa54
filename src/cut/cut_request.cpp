/*
 * Turns two texts of a cut request into something that can be tested: a box in exact millionths
 * and a glob compared with names. read_box splits its text at commas, passes each field to
 * read_micro, and builds the box once six numbers have been read; a refusal leaves its reason in
 * `why`. glob_matches walks glob and name side by side and leaves bracket sets to class_matches,
 * which moves the glob index for it.
 */
#include "cut/cut_request.h"

#include <vector>

#include "text/map_chars.h"

namespace {

// A coordinate in millionths, read exactly: an optional sign, digits, and
// at most six decimals.
bool read_micro(std::string_view text, micro& value)
{
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    micro whole = 0;
    std::size_t digits = 0;
    for (; i < text.size() && is_digit(text[i]); ++i, ++digits) {
        whole = whole * 10 + (text[i] - '0');
        // Checked after each digit, so `whole` cannot overflow however long the text is; at 2 to
        // the 40th units the scaled value is about 1.1e18, still within signed 64-bit range.
        if (whole > micro{1} << 40) return false;
    }
    micro fraction = 0;
    std::size_t decimals = 0;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && is_digit(text[i]); ++i, ++decimals) {
            if (decimals == 6) return false;
            fraction = fraction * 10 + (text[i] - '0');
        }
    }
    if (i != text.size() || digits + decimals == 0) return false;
    // "2.5" has one decimal, so 5 is scaled five times to 500000 and the value becomes 2500000.
    for (std::size_t d = decimals; d < 6; ++d) fraction *= 10;
    value = whole * micro_per_unit + fraction;
    // The sign waits until here because -0.5 has a whole part of 0, which could not carry it.
    if (negative) value = -value;
    return true;
}

std::string quoted_text(std::string_view text)
{
    std::string quoted(1, '\'');
    quoted.append(text);
    quoted.push_back('\'');
    return quoted;
}

bool class_matches(std::string_view glob, std::size_t& g, char c)
{
    // [abc], [a-z], [!abc]
    std::size_t i = g + 1;
    const bool negate = i < glob.size() && (glob[i] == '!' || glob[i] == '^');
    if (negate) ++i;
    bool found = false;
    const std::size_t first = i;
    // A ']' right after the opening or the negation is a member, so []a] holds ']' and 'a'.
    for (; i < glob.size() && (glob[i] != ']' || i == first); ++i) {
        if (i + 2 < glob.size() && glob[i + 1] == '-' && glob[i + 2] != ']') {
            found = found || (lower_ascii(glob[i]) <= c && c <= lower_ascii(glob[i + 2]));
            i += 2;
        } else {
            found = found || lower_ascii(glob[i]) == c;
        }
    }
    // After an unclosed set the caller steps past the glob's end, so its final comparison fails
    // and no name matches.
    g = i; // at the ']', or the end when it never closes
    return found != negate;
}

} // namespace

std::optional<geometry_bounds> read_box(std::string_view text, std::string& why)
{
    std::vector<micro> numbers;
    // The <= lets a trailing comma yield an empty last field, which read_micro refuses.
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t comma = text.find(',', at);
        if (comma == std::string_view::npos) comma = text.size();
        micro v = 0;
        if (!read_micro(text.substr(at, comma - at), v)) {
            why = quoted_text(text.substr(at, comma - at)) + " is not a number of units (whole, or with at most six decimals)";
            return std::nullopt;
        }
        numbers.push_back(v);
        at = comma + 1;
    }
    if (numbers.size() != 6) {
        why = "a box is six numbers, X1,Y1,Z1,X2,Y2,Z2 (two opposite corners), not " + std::to_string(numbers.size());
        return std::nullopt;
    }
    geometry_bounds box;
    box.include(micro_point{numbers[0], numbers[1], numbers[2]});
    box.include(micro_point{numbers[3], numbers[4], numbers[5]});
    for (int axis = 0; axis < 3; ++axis) {
        if (box.mins[static_cast<std::size_t>(axis)] == box.maxs[static_cast<std::size_t>(axis)]) {
            why = std::string("the box has no extent along ") + "xyz"[axis];
            return std::nullopt;
        }
    }
    return box;
}

bool glob_matches(std::string_view glob, std::string_view name)
{
    // Backtracking to the last '*' is enough for globs.
    std::size_t g = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        const char c = lower_ascii(name[n]);
        if (g < glob.size() && glob[g] == '*') {
            star = g++;
            resume = n;
            continue;
        }
        std::size_t next = g;
        const bool one = g < glob.size() &&
                         (glob[g] == '?' || (glob[g] == '[' ? class_matches(glob, next, c) : lower_ascii(glob[g]) == c));
        if (one) {
            g = next + 1;
            ++n;
            continue;
        }
        if (star == std::string_view::npos) return false;
        // The last '*' takes one more character and matching restarts behind it: *ab on aab fails
        // at the second a, resumes from index 1 and matches.
        g = star + 1;
        n = ++resume;
    }
    while (g < glob.size() && glob[g] == '*') ++g;
    return g == glob.size();
}
