#include "line_rewriter.h"

#include <cstring>

#include "decimal.h"

namespace {

constexpr std::string_view origin_key = "\"origin\"";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
bool is_sign(char c) { return c == '+' || c == '-'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower_ascii(char c) { return static_cast<unsigned char>(c - 'A') < 26 ? static_cast<char>(c + 32) : c; }

const char* skip_space(const char* p, const char* end)
{
    while (p < end && is_space(*p)) ++p;
    return p;
}

const char* find_char(const char* from, const char* end, char c)
{
    const void* hit = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return hit ? static_cast<const char*>(hit) : end;
}

// Copies text to the output, lowering ASCII capitals when the line asks for it.
void copy_text(const char* from, const char* to, bool lower, byte_buffer& out)
{
    const std::size_t n = static_cast<std::size_t>(to - from);
    if (n == 0) return;
    char* p = out.room(n);
    if (lower) {
        for (std::size_t i = 0; i < n; ++i) p[i] = lower_ascii(from[i]);
    } else {
        std::memcpy(p, from, n);
    }
    out.commit(n);
}

// Reads three numbers separated by white space (or touching where the next
// one starts with a sign), then optional white space. Returns the position
// after that white space, or nullptr when the text is not three numbers.
const char* scan_triple(const char* p, const char* end, map_number (&numbers)[3])
{
    p = skip_space(p, end);
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            const char* gap = p;
            p = skip_space(p, end);
            if (p == gap && !(p < end && is_sign(*p))) return nullptr;
        }
        p = scan_number(p, end, numbers[i]);
        if (!p) return nullptr;
    }
    return skip_space(p, end);
}

// Writes the three moved numbers separated by single spaces and widens the bounds.
bool write_moved_triple(const map_number (&numbers)[3], const int_triple& offsets, bounds& b, byte_buffer& out)
{
    const std::int32_t offset[3] = {offsets.x, offsets.y, offsets.z};
    moved_value value[3];
    for (int i = 0; i < 3; ++i) {
        if (i > 0) out.push(' ');
        if (!write_moved_number(numbers[i], offset[i], out, value[i])) return false;
    }
    bounds_include(b, {value[0].floor, value[1].floor, value[2].floor},
                   {value[0].ceil, value[1].ceil, value[2].ceil});
    return true;
}

// The end of a group that is not a point: just past its matching ')',
// counting nested groups, or the end of the line when it never closes.
const char* group_end(const char* open, const char* end)
{
    int depth = 0;
    for (const char* p = open; p < end; ++p) {
        if (*p == '(') ++depth;
        else if (*p == ')' && --depth == 0) return p + 1;
    }
    return end;
}

// A kept group is worth a warning unless it is plainly text: no digit in it,
// or standing inside a double-quoted value such as a path.
bool group_looks_like_data(const char* line, const char* open, const char* close)
{
    bool has_digit = false;
    for (const char* p = open; p < close && !has_digit; ++p) has_digit = is_digit(*p);
    if (!has_digit) return false;
    std::size_t quotes = 0;
    for (const char* p = line; p < open; ++p) quotes += *p == '"';
    return quotes % 2 == 0;
}

const char* find_origin_key(const char* from, const char* end, bool lower)
{
    for (const char* q = find_char(from, end, '"'); q < end; q = find_char(q + 1, end, '"')) {
        if (static_cast<std::size_t>(end - q) < origin_key.size()) return end;
        bool match = true;
        for (std::size_t i = 0; i < origin_key.size() && match; ++i)
            match = (lower ? lower_ascii(q[i]) : q[i]) == origin_key[i];
        if (match) return q;
    }
    return end;
}

bool only_space(const char* from, const char* to)
{
    return skip_space(from, to) == to;
}

struct line_parts {
    const char* begin;
    const char* end;      // end of the content, before the line end
    std::string_view eol; // "", "\n" or "\r\n"
};

line_parts split_line_end(std::string_view line)
{
    line_parts parts{line.data(), line.data() + line.size(), {}};
    if (!line.empty() && line.back() == '\n') {
        const std::size_t eol = line.size() >= 2 && line[line.size() - 2] == '\r' ? 2 : 1;
        parts.end -= eol;
        parts.eol = line.substr(line.size() - eol);
    }
    return parts;
}

// The origin rule, on the text from `cursor` on. Returns false when it did
// not rewrite the line, leaving the rest for the caller to copy.
bool rewrite_origin(const line_parts& line, const char* cursor, bool lower, const rewrite_settings& settings,
                    bounds& b, byte_buffer& out, line_report& report)
{
    const char* key = find_origin_key(cursor, line.end, lower);
    if (key == line.end) return false;
    const char* open = find_char(key + origin_key.size(), line.end, '"');
    if (open == line.end) return false;

    map_number numbers[3];
    const char* close = scan_triple(open + 1, line.end, numbers);
    if (!close || close == line.end || *close != '"') {
        ++report.kept_origins;
        return false;
    }

    if (!(cursor == line.begin && only_space(cursor, key))) copy_text(cursor, key, lower, out);
    out.append("\"origin\" \" ");
    if (!write_moved_triple(numbers, settings.offsets, b, out)) {
        report.out_of_range = true;
        return true;
    }
    out.append(" \"");
    copy_text(close + 1, line.end, lower, out);
    out.append(line.eol.empty() ? std::string_view("\n") : line.eol);
    return true;
}

} // namespace

line_report rewrite_line(std::string_view text, const rewrite_settings& settings, bounds& b, byte_buffer& out)
{
    line_report report;
    const line_parts line = split_line_end(text);
    const bool lower = !settings.keep_case && find_char(line.begin, line.end, '(') != line.end;

    const bool comment = line.end - line.begin >= 2 && line.begin[0] == '/' && line.begin[1] == '/';
    const char* cursor = line.begin;
    if (!comment) {
        for (const char* open = find_char(cursor, line.end, '('); open < line.end;
             open = find_char(cursor, line.end, '(')) {
            copy_text(cursor, open, lower, out);
            map_number numbers[3];
            const char* close = scan_triple(open + 1, line.end, numbers);
            if (close && close < line.end && *close == ')') {
                out.append("( ");
                if (!write_moved_triple(numbers, settings.offsets, b, out)) {
                    report.out_of_range = true;
                    return report;
                }
                out.push(' ');
                cursor = close;
            } else {
                const char* after = group_end(open, line.end);
                if (group_looks_like_data(line.begin, open, after)) ++report.kept_groups;
                copy_text(open, after, lower, out);
                cursor = after;
            }
        }
        if (rewrite_origin(line, cursor, lower, settings, b, out, report)) return report;
    }
    copy_text(cursor, line.end, lower, out);
    out.append(line.eol);
    return report;
}
