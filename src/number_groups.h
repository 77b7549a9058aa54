#pragma once

#include "decimal.h"

// Reads `count` numbers separated by white space (or touching where the next
// one starts with a sign), then optional white space. Returns the position
// after that white space, or nullptr when the text is not `count` numbers.
const char* scan_numbers(const char* p, const char* end, map_number* numbers, int count);

// The position of the ')' that closes a group of exactly `count` numbers
// opening at `open`, or nullptr.
const char* numbers_group(const char* open, const char* end, map_number* numbers, int count);
