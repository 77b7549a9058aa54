#include "map_pass.h"

#include <cstring>

#include "map_plan.h"
#include "platform.h"

namespace {

constexpr std::size_t flush_size = std::size_t{1} << 20;
constexpr std::size_t binary_check_size = std::size_t{64} << 10;

// The first line of `lines` after which the bounds go beyond the limit,
// found by rewriting them again one by one from the state before them.
limit_breach find_breach(std::string_view lines, const rewrite_settings& settings, map_context context, bounds box,
                         std::int32_t limit)
{
    byte_buffer ignored;
    while (!lines.empty()) {
        const std::size_t nl = lines.find('\n');
        const std::size_t length = nl == std::string_view::npos ? lines.size() : nl + 1;
        ignored.clear();
        rewrite_line(lines.substr(0, length), settings, context, box, ignored);
        lines.remove_prefix(length);
        if (beyond_limit(box, limit)) break;
    }
    return breach_of(box, limit, context.lines);
}

} // namespace

limit_breach breach_of(const bounds& b, std::int32_t limit, std::int64_t line)
{
    for (int axis = 0; axis < 3; ++axis) {
        const char name = static_cast<char>('x' + axis);
        if (b.mins.at(axis) < -limit) return {line, name, b.mins.at(axis)};
        if (b.maxs.at(axis) > limit) return {line, name, b.maxs.at(axis)};
    }
    return {line, 'x', 0}; // not reached by callers: the bounds are beyond the limit
}

bool beyond_limit(const bounds& b, std::int32_t limit)
{
    if (bounds_empty(b)) return false;
    return b.mins.x < -limit || b.mins.y < -limit || b.mins.z < -limit || b.maxs.x > limit || b.maxs.y > limit ||
           b.maxs.z > limit;
}

pass_result run_pass(line_reader& reader, const pass_settings& settings)
{
    pass_result result;
    byte_buffer buffer;
    // A read block's worth of lines is rewritten before the flush check:
    // room for the flush size, a block and the fast route's margin spares
    // the buffer from growing.
    buffer.reserve(3 * flush_size);
    std::uint64_t checked = 0;
    // The state before each run of lines, kept only for --limit.
    map_context before;
    bounds box_before;
    while (std::optional<padded_lines> block = reader.next_lines()) {
        if (checked < binary_check_size) {
            const std::string_view text = block->text().substr(0, binary_check_size - checked);
            result.looks_binary |= std::memchr(text.data(), '\0', text.size()) != nullptr;
            checked += text.size();
        }
        if (settings.plan) settings.plan->take(block->text());
        for (padded_lines lines = *block; !lines.empty();) {
            if (settings.limit) {
                before = result.context;
                box_before = result.box;
            }
            line_report report;
            const std::size_t taken =
                    rewrite_block(lines, settings.rewrite, result.context, result.box, buffer, report);
            if (report.out_of_range) {
                result.end = pass_end::out_of_range;
                return result;
            }
            if (settings.limit && beyond_limit(result.box, *settings.limit)) {
                result.breach = find_breach(lines.text().substr(0, taken), settings.rewrite, before, box_before,
                                            *settings.limit);
                result.end = pass_end::limit_exceeded;
                return result;
            }
            lines = lines.after(taken);
            if (report.kept_anything()) result.warnings.add(report, result.context.lines);
            if (buffer.size() >= flush_size || !settings.output) {
                if (settings.output && !settings.output->write(buffer.view(), result.error)) {
                    result.end = platform::stop_request() ? pass_end::stopped : pass_end::write_failed;
                    return result;
                }
                buffer.clear();
            }
        }
    }
    result.warnings.at_end(result.context);
    if (settings.output && !settings.output->write(buffer.view(), result.error))
        result.end = platform::stop_request() ? pass_end::stopped : pass_end::write_failed;
    return result;
}
