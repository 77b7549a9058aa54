#include "rewrite/map_pass.h"

#include "map/map_geometry.h"
#include "platform/platform.h"

namespace {

constexpr std::size_t flush_size = std::size_t{1} << 20;

} // namespace

pass_result run_pass(line_reader& reader, const pass_settings& settings)
{
    pass_result result;
    byte_buffer buffer;
    // A read block's worth of lines is rewritten before the flush check:
    // room for the flush size, a block and the fast route's margin spares
    // the buffer from growing.
    buffer.reserve(3 * flush_size);
    std::uint64_t checked = 0;
    // The geometry follows the rewrite, taking the points the fast route reads.
    rewrite_settings rewrite = settings.rewrite;
    rewrite.geometry = settings.geometry;
    while (std::optional<padded_lines> block = reader.next_lines()) {
        result.looks_binary |= nul_near_start(block->text(), checked);
        for (padded_lines lines = *block; !lines.empty();) {
            line_report report;
            const std::size_t taken = rewrite_block(lines, rewrite, result.context, result.box, buffer, report);
            if (report.out_of_range) {
                result.end = pass_end::out_of_range;
                return result;
            }
            lines = lines.after(taken);
            if (settings.geometry && settings.geometry->breach()) {
                // The rest of the block, for a picture of the whole map.
                settings.geometry->take(lines);
                result.end = pass_end::limit_exceeded;
                return result;
            }
            if (report.says_anything()) result.warnings.add(report, result.context.lines);
            if (buffer.size() >= flush_size || !settings.output) {
                if (settings.output && !settings.output->take(buffer, result.error)) {
                    result.end = platform::stop_request() ? pass_end::stopped : pass_end::write_failed;
                    return result;
                }
                buffer.clear();
                buffer.reserve(3 * flush_size); // the buffer taken may have been another
            }
        }
    }
    result.warnings.at_end(result.context);
    if (settings.geometry) {
        settings.geometry->finish();
        if (settings.geometry->breach()) {
            result.end = pass_end::limit_exceeded;
            return result;
        }
    }
    if (settings.output && !settings.output->take(buffer, result.error))
        result.end = platform::stop_request() ? pass_end::stopped : pass_end::write_failed;
    return result;
}

void geometry_pass(line_reader& reader, map_geometry& geometry)
{
    while (std::optional<padded_lines> block = reader.next_lines()) {
        geometry.take(*block);
        if (geometry.breach()) return;
    }
    geometry.finish();
}
