/*
 * Reads numbers from map text and writes them back moved by a whole offset, working on the written
 * digits so that a fraction does not pass through floating point. scan_number fills a map_number
 * with views into the scanned text, which must outlive it. write_moved_number takes the plain
 * route or, for a number with an exponent, first has plain_form shift the decimal point; both end
 * in put_moved_decimal. Doubles appear in format_trimmed and in write_quarter_turned, which uses
 * them only to find the sign and offset and then writes from the digits.
 */
#include "text/decimal.h"

#include "text/map_chars.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/platform.h"

namespace {

const char* skip_digits(const char* p, const char* end)
{
    while (p < end && is_digit(*p)) ++p;
    return p;
}

// Reads an exponent after its 'e'; nullptr when there is none or it is too large.
const char* scan_exponent(const char* p, const char* end, std::int32_t& exponent)
{
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    const char* digits = p;
    std::int32_t value = 0;
    for (; p < end && is_digit(*p); ++p) {
        value = value * 10 + (*p - '0');
        // Tested at each digit, so a long run is refused early instead of growing until it
        // overflows.
        if (value > max_exponent) return nullptr;
    }
    if (p == digits) return nullptr;
    exponent = negative ? -value : value;
    return p;
}

// The value of an integer run; false when it has more digits than any
// coordinate can.
bool run_value(const digit_run& run, std::int64_t& value)
{
    value = 0;
    int significant = 0;
    for (std::size_t i = 0; i < run.size(); ++i) {
        const int digit = run.at(i) - '0';
        // Leading zeros do not count towards the limit, so 000000000012 is still read as 12.
        if (significant == 0 && digit == 0) continue;
        if (++significant > 10) return false;
        value = value * 10 + digit;
    }
    return true;
}

// A number without an exponent: its digits after the point are moved as
// written. False when the sum is outside the signed 32-bit range.
bool write_moved_plain(const map_number& n, std::int32_t offset, byte_buffer& out, moved_value& value)
{
    std::string_view digits = n.int_digits;
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    // Eighteen digits fit in 64 bits whatever they are, so the sum below cannot overflow.
    if (digits.size() > 18) return false;
    std::int64_t whole = 0;
    for (char c : digits) whole = whole * 10 + (c - '0');
    char* p = out.room(24 + n.frac_digits.size());
    char* end = put_moved_decimal(p, n.negative, whole, n.frac_digits, offset, value);
    // Nothing has been committed yet, so a refusal leaves the contents of out as they were.
    if (!end) return false;
    out.commit(static_cast<std::size_t>(end - p));
    return true;
}

// A number with an exponent: its plain form's digits after the point are
// laid out as scratch in the output's spare room, past where the sum goes.
bool write_moved_exponent(const map_number& n, std::int32_t offset, byte_buffer& out, moved_value& value)
{
    digit_run integer, fraction;
    plain_form(n, integer, fraction);
    std::int64_t whole = 0;
    if (!run_value(integer, whole)) return false;
    const std::size_t digits = fraction.size();
    char* p = out.room(2 * digits + 64);
    // The sum has digits + 32 bytes before the scratch begins, and the scratch ends 32 bytes
    // before the room does. With 3 digits the room is 70 bytes and the scratch starts at 35. Only
    // the sum is committed.
    char* scratch = p + digits + 32;
    for (std::size_t i = 0; i < digits; ++i) scratch[i] = fraction.at(i);
    char* end = put_moved_decimal(p, n.negative, whole, std::string_view(scratch, digits), offset, value);
    if (!end) return false;
    out.commit(static_cast<std::size_t>(end - p));
    return true;
}

} // namespace

void plain_form(const map_number& n, digit_run& integer, digit_run& fraction)
{
    const std::int64_t length = static_cast<std::int64_t>(n.int_digits.size() + n.frac_digits.size());
    // Where the point falls, counted from the first digit. For 12.345e1 it is 2 + 1 = 3, which
    // gives 123 and 45.
    const std::int64_t point = static_cast<std::int64_t>(n.int_digits.size()) + n.exponent;
    const std::size_t split = static_cast<std::size_t>(point < 0 ? 0 : point > length ? length : point);
    const std::size_t int_size = n.int_digits.size();

    integer.first = n.int_digits.substr(0, split < int_size ? split : int_size);
    integer.second = split > int_size ? n.frac_digits.substr(0, split - int_size) : std::string_view{};
    // A point beyond the digits is filled with zeros: 12e3 has two digits and its point at 5, so
    // three follow. In the other direction 5e-3 has its point at -2, so two zeros come before the
    // 5.
    integer.zeros_after = point > length ? static_cast<std::size_t>(point - length) : 0;

    fraction.zeros_before = point < 0 ? static_cast<std::size_t>(-point) : 0;
    if (split < int_size) {
        fraction.first = n.int_digits.substr(split);
        fraction.second = n.frac_digits;
    } else {
        // fraction.second is not assigned on this path, so callers must pass freshly made runs.
        fraction.first = n.frac_digits.substr(split - int_size);
    }
}


const char* scan_number(const char* p, const char* end, map_number& n)
{
    n = map_number{};
    const char* start = p;
    if (p < end && (*p == '+' || *p == '-')) n.negative = *p++ == '-';
    const char* digits = p;
    p = skip_digits(p, end);
    if (p == digits) return nullptr;
    n.int_digits = std::string_view(digits, static_cast<std::size_t>(p - digits));

    // A point counts only with a digit after it: in "5." the number ends at 5 and the point is
    // left for the caller.
    if (p + 1 < end && *p == '.' && is_digit(p[1])) {
        const char* frac = p + 1;
        p = skip_digits(frac, end);
        n.frac_digits = std::string_view(frac, static_cast<std::size_t>(p - frac));
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        // An 'e' with no digits after it is not part of the number, so "5e" reads as 5 and stops
        // before the 'e'. An exponent that has digits but exceeds the limit rejects the whole
        // number.
        const char* after = scan_exponent(p + 1, end, n.exponent);
        if (after) {
            n.has_exponent = true;
            p = after;
        } else if (p + 1 < end && (is_digit(p[1]) || ((p[1] == '+' || p[1] == '-') && p + 2 < end && is_digit(p[2])))) {
            return nullptr; // a well-formed exponent that is too large
        }
    }
    n.text = std::string_view(start, static_cast<std::size_t>(p - start));
    return p;
}

bool write_moved_number(const map_number& n, std::int32_t offset, byte_buffer& out, moved_value& value)
{
    return n.has_exponent ? write_moved_exponent(n, offset, out, value) : write_moved_plain(n, offset, out, value);
}

std::size_t format_trimmed(double value, int digits, char* text, std::size_t capacity)
{
    // Whole values, as most are, need no fixed-point printing.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        // Going through an integer also turns a negative zero into "0". A return of 0 means that
        // the text did not fit.
        const auto [end, error] = std::to_chars(text, text + capacity, static_cast<std::int64_t>(value));
        return error == std::errc() ? static_cast<std::size_t>(end - text) : 0;
    }
    char* end = platform::format_fixed(value, digits, text, text + capacity);
    if (!end) return 0;
    // Zeros are stripped only after a point, so 100 keeps its own while 2.500 becomes 2.5.
    if (std::find(text, end, '.') != end) {
        while (end[-1] == '0') --end;
        if (end[-1] == '.') --end;
    }
    // A small negative value can round to -0.00, which is stripped to -0 and then written as 0.
    if (end - text == 2 && text[0] == '-' && text[1] == '0') {
        text[0] = '0';
        --end;
    }
    return static_cast<std::size_t>(end - text);
}

std::string trimmed_text(double value, int digits)
{
    char text[400];
    return std::string(text, format_trimmed(value, digits, text, sizeof text));
}

bool write_quarter_turned(const map_number& n, double value, double result, byte_buffer& out)
{
    for (const bool negate : {false, true}) {
        // Looks for the result as the value, or its negative, plus whole quarter turns. From 30 to
        // 60 the first try gives a third of a turn and fails; with -30 it is exactly one turn, so
        // -30 + 90 is written.
        const double quarters = (result - (negate ? -value : value)) / 90;
        const double whole = std::round(quarters);
        // Written as a negated test so that NaN is skipped too. The cap of a million turns keeps
        // the offset within 32 bits.
        if (!(std::fabs(quarters - whole) * 90 < 1e-6) || std::fabs(whole) > 1e6) continue;
        // An unchanged angle keeps its written text, exponent and leading zeros included.
        if (!negate && whole == 0) {
            out.append(n.text);
            return true;
        }
        map_number turned = n;
        turned.negative = n.negative != negate;
        const std::size_t start = out.size();
        moved_value ignored;
        if (write_moved_number(turned, static_cast<std::int32_t>(whole) * 90, out, ignored)) return true;
        out.truncate(start);
    }
    return false;
}

signed_text flipped_text(const map_number& n, bool negate)
{
    // Judged by the digits, so 0.00 and 0e5 count as zero and keep their text instead of gaining a
    // minus sign.
    const bool zero = n.int_digits.find_first_not_of('0') == std::string_view::npos &&
                      n.frac_digits.find_first_not_of('0') == std::string_view::npos;
    std::string_view text = n.text;
    if (!negate || zero) return {0, text};
    const char written = text.front();
    if (written == '-' || written == '+') text.remove_prefix(1);
    // The sign is returned apart because the text is a view that cannot be extended: -5 gives no
    // sign and "5", while 5 and +5 both give '-' and "5".
    return {written == '-' ? '\0' : '-', text};
}
