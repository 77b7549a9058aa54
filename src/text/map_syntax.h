#pragma once

// The text layer (src/text/): the bytes and numbers of map text, below
// everything that knows what a map means.

// What a map's text is made of: its characters, numbers and key lines. A
// line's groups are read once, by parse_line (parsed_line.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/decimal.h"
#include "text/map_chars.h"

// Blanks off both ends.
std::string_view trim_line(std::string_view line);

bool has_digit(const char* from, const char* to);

// A number's value as the nearest double (for geometry, never for moving).
double number_value(const map_number& n);

// Reads `count` numbers separated by white space (or touching where the next
// one starts with a sign), then optional white space. Returns the position
// after that white space, or nullptr when the text is not `count` numbers.
const char* scan_numbers(const char* p, const char* end, map_number* numbers, int count);


// A line that is one "key" "value" pair, blanks around it aside.
struct key_value_line {
    std::string_view line;
    std::string_view key;
    std::string_view value; // inside `line`
    std::string_view rest;  // what follows the value's closing quote
};
// A line that starts with a "key" "value" pair, whatever follows it.
std::optional<key_value_line> read_leading_key_value(std::string_view line);
// A line that is nothing but the pair.
std::optional<key_value_line> read_key_value(std::string_view line);
// The line with its value replaced, everything else as it was.
std::string with_value(const key_value_line& kv, std::string_view value);
