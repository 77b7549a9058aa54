// format_fixed where the standard library has floating-point to_chars
// (libstdc++, MSVC, libc++ 14 and later): exact, and free of the locale.
#include <charconv>
#include <system_error>

#include "platform/platform.h"

namespace platform {

char* format_fixed(double value, int digits, char* text, char* end)
{
    const auto [written, error] = std::to_chars(text, end, value, std::chars_format::fixed, digits);
    return error == std::errc{} ? written : nullptr;
}

} // namespace platform
