// format_fixed where the standard library has floating-point to_chars
// (libstdc++, MSVC, libc++ 14 and later): exact, and free of the locale.
// parse_double with from_chars where the library has it for doubles
// (libstdc++ 12, MSVC), and strtod where it does not (older libc++).
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/platform.h"

namespace platform {

char* format_fixed(double value, int digits, char* text, char* end)
{
    const auto [written, error] = std::to_chars(text, end, value, std::chars_format::fixed, digits);
    return error == std::errc{} ? written : nullptr;
}

namespace {

double strtod_of(const char* text, const char* end)
{
    // strtod wants a terminated string; numbers short enough for the stack
    // buffer (all but freak ones) cost no allocation.
    const auto size = static_cast<std::size_t>(end - text);
    char small[64];
    if (size < sizeof small) {
        std::memcpy(small, text, size);
        small[size] = '\0';
        return std::strtod(small, nullptr);
    }
    return std::strtod(std::string(text, size).c_str(), nullptr);
}

} // namespace

double parse_double(const char* text, const char* end)
{
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    // from_chars takes no '+'; beyond the range of doubles it leaves the
    // value alone, where strtod gives infinity or zero: strtod says then.
    const bool plus = text < end && *text == '+';
    double value = 0;
    const auto [stop, error] = std::from_chars(text + plus, end, value);
    if (error == std::errc{} && stop == end) return value;
#endif
    return strtod_of(text, end);
}

} // namespace platform
