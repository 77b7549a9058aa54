#include "rewrite/map_pass.h"

#include <vector>

#include "map/entity_survey.h"
#include "map/map_geometry.h"
#include "platform/platform.h"
#include "text/map_chars.h"
#include "text/map_syntax.h"

namespace {

constexpr std::size_t flush_size = std::size_t{1} << 20;

// An entity held back until its keys are known may grow this large; one
// larger is written as it comes, its keys that depend on it kept.
constexpr std::size_t hold_limit = std::size_t{64} << 20;

// Standard input cannot be read ahead for what an entity's keys mean: each
// entity's lines are held until it closes (and its facts are known), then
// rewritten. Lines between entities go at once.
class entity_hold {
public:
    explicit entity_hold(pass_writer& writer) : writer_(writer) { writer_.know_entities(&survey_.done()); }

    bool write_or_hold(std::string_view text)
    {
        const char* p = text.data();
        const char* const end = p + text.size();
        while (p < end) {
            const char* const nl = find_char(p, end, '\n');
            const char* const next = nl == end ? end : nl + 1;
            survey_.note_line(std::string_view(p, static_cast<std::size_t>(nl - p)));
            held_.append(p, static_cast<std::size_t>(next - p));
            p = next;
            // Whatever closed is known now; an entity too large to hold goes
            // as it is, what depends on it kept.
            if ((!survey_.inside() || held_.size() > hold_limit) && !release()) return false;
        }
        return true;
    }

    bool finish() { return release(); }

private:
    bool release()
    {
        if (held_.empty()) return true;
        const padded_copy lines(held_);
        held_.clear();
        return writer_.rewrite(lines.lines());
    }

    pass_writer& writer_;
    entity_survey survey_;
    std::string held_;
};

} // namespace

pass_writer::pass_writer(const pass_settings& settings, pass_result& result)
    : settings_(settings), result_(result), rewrite_(settings.rewrite),
      // The geometry follows the rewrite, taking the points the fast route reads.
      measures_{result.box, settings.exact, settings.geometry}
{
    // A read block's worth of lines is rewritten before the flush check:
    // room for the flush size, a block and the fast route's margin spares
    // the buffer from growing.
    buffer_.reserve(3 * flush_size);
}

bool pass_writer::rewrite_spliced(padded_lines lines, bool written)
{
    while (splices_left() && !lines.empty()) {
        if (skipping()) {
            lines = lines.after(skip(lines.text()));
            continue;
        }
        const std::int64_t target = (*settings_.splices)[next_splice_].line;
        if (target <= result_.context.lines) {
            ++next_splice_; // a line already passed: nothing to put there now
            continue;
        }
        // The lines before the splice's go as they are.
        const std::string_view text = lines.text();
        std::size_t at = 0;
        for (std::int64_t n = result_.context.lines + 1; n < target && at < text.size(); ++n) {
            const std::size_t nl = text.find('\n', at);
            at = nl == std::string_view::npos ? text.size() : nl + 1;
        }
        if (at > 0 && !rewrite_unspliced(lines.first(at), written)) return false;
        lines = lines.after(at);
        if (lines.empty()) break;
        const std::size_t nl = lines.text().find('\n');
        const std::size_t size = nl == std::string_view::npos ? lines.text().size() : nl + 1;
        if (!spliced_line(lines.text().substr(0, size), written)) return false;
        lines = lines.after(size);
    }
    return rewrite_unspliced(lines, written);
}

bool pass_writer::rewrite_unspliced(padded_lines lines, bool written)
{
    while (!lines.empty()) {
        line_report report;
        const std::size_t from = buffer_.size();
        const std::size_t taken = rewrite_block(lines, rewrite_, result_.context, measures_, buffer_, report);
        lines = lines.after(taken);
        if (report.out_of_range) return end(pass_end::out_of_range);
        if (settings_.geometry && settings_.geometry->breach()) {
            // The rest of the block, for a picture of the whole map.
            settings_.geometry->note_lines(lines);
            return end(pass_end::limit_exceeded);
        }
        if (!after_rewrite(report, from, written)) return false;
    }
    return true;
}

std::size_t pass_writer::skip(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && skipping()) {
        const std::size_t nl = text.find('\n', at);
        at = nl == std::string_view::npos ? text.size() : nl + 1;
        ++result_.context.lines;
    }
    return at;
}

bool pass_writer::spliced_line(std::string_view line, bool written)
{
    if (skipping()) {
        skip(line);
        return true;
    }
    const std::vector<line_splice>& splices = *settings_.splices;
    const std::int64_t number = splices[next_splice_].line;
    bool line_done = false;
    for (; next_splice_ < splices.size() && splices[next_splice_].line == number; ++next_splice_) {
        const line_splice& splice = splices[next_splice_];
        if (splice.how == line_splice::kind::after && !line_done) {
            if (!line_unspliced(line, written)) return false;
            line_done = true;
        }
        switch (splice.how) {
        case line_splice::kind::leave_out:
            // The rest at this line stands inside what is left out.
            skip_through_ = splice.last;
            if (splice.entity) ++result_.context.entities_left_out;
            for (++next_splice_; next_splice_ < splices.size() && splices[next_splice_].line <= splice.last;)
                ++next_splice_;
            skip(line);
            return true;
        case line_splice::kind::before:
        case line_splice::kind::after:
            if (written && !insert(splice)) return false;
            break;
        case line_splice::kind::set_value: {
            const std::optional<key_value_line> kv = read_leading_key_value(line);
            const std::string changed = kv ? with_value(*kv, splice.text) : std::string(line);
            if (!line_unspliced(changed, written)) return false;
            line_done = true;
            break;
        }
        case line_splice::kind::drop:
            if (!line_unspliced(line, false)) return false;
            line_done = true;
            break;
        }
    }
    return line_done || line_unspliced(line, written);
}

// Inserted text is rewritten as the input is, standing at the input's line
// for what is told of it, its entities' facts its own.
bool pass_writer::insert(const line_splice& splice)
{
    rewrite_context& context = result_.context;
    const std::int64_t line = context.lines, entities = context.tally.entities, left_out = context.entities_left_out;
    const std::vector<entity_facts>* known = rewrite_.entities;
    rewrite_.entities = &splice.facts;
    context.tally.entities = 0;
    context.entities_left_out = 0;
    inserting_at_ = splice.how == line_splice::kind::before ? line + 1 : line;
    const padded_copy copy(splice.text);
    const std::size_t pieces_before = settings_.geometry ? settings_.geometry->pieces().size() : 0;
    const bool written = rewrite_unspliced(copy.lines(), true);
    if (settings_.geometry) {
        std::vector<bool>& inserted = result_.inserted_pieces;
        inserted.resize(settings_.geometry->pieces().size(), false);
        for (std::size_t i = pieces_before; i < inserted.size(); ++i) inserted[i] = true;
    }
    inserted_entities_ += context.tally.entities;
    context.lines = line;
    context.tally.entities = entities;
    context.entities_left_out = left_out;
    rewrite_.entities = known;
    inserting_at_ = 0;
    return written;
}

bool pass_writer::line_unspliced(std::string_view line, bool written)
{
    const std::size_t from = buffer_.size();
    const line_report report = ::rewrite_line(line, rewrite_, result_.context, measures_, buffer_);
    if (report.out_of_range) return end(pass_end::out_of_range);
    if (settings_.geometry && settings_.geometry->breach()) return end(pass_end::limit_exceeded);
    return after_rewrite(report, from, written);
}

// What a rewrite reported, noted; what it wrote kept when `written`.
bool pass_writer::after_rewrite(const line_report& report, std::size_t written_from, bool written)
{
    if (!written) buffer_.truncate(written_from);
    if (report.says_anything()) result_.warnings.add(report, inserting_at_ ? inserting_at_ : result_.context.lines);
    return (buffer_.size() < flush_size && settings_.output) || flush();
}

bool pass_writer::copy(std::string_view text)
{
    buffer_.append(text);
    return (buffer_.size() < flush_size && settings_.output) || flush();
}

void pass_writer::finish()
{
    result_.context.tally.entities += inserted_entities_;
    result_.warnings.at_end(result_.context);
    if (settings_.geometry) {
        settings_.geometry->finish();
        if (settings_.geometry->breach()) {
            end(pass_end::limit_exceeded);
            return;
        }
    }
    hand_over();
}

bool pass_writer::end(pass_end how)
{
    result_.end = how;
    return false;
}

// The buffer to the output, if there is one; false when it failed.
bool pass_writer::hand_over()
{
    if (!settings_.output || settings_.output->drain(buffer_, result_.error)) return true;
    return end(platform::stop_request() ? pass_end::stopped : pass_end::write_failed);
}

bool pass_writer::flush()
{
    if (!hand_over()) return false;
    buffer_.clear();
    buffer_.reserve(3 * flush_size); // the buffer taken may have been another
    return true;
}

pass_result run_pass(line_reader& reader, const pass_settings& settings)
{
    pass_result result;
    pass_writer writer(settings, result);
    std::optional<entity_hold> hold;
    if (settings.hold_entities) hold.emplace(writer);
    std::uint64_t checked = 0;
    while (std::optional<padded_lines> block = reader.next_lines()) {
        result.looks_binary |= nul_near_start(block->text(), checked);
        if (!(hold ? hold->write_or_hold(block->text()) : writer.rewrite(*block))) return result;
    }
    if (hold && !hold->finish()) return result;
    writer.finish();
    return result;
}

pass_result rewrite_text(std::string_view text, const pass_settings& settings)
{
    pass_result result;
    pass_writer writer(settings, result);
    const padded_copy lines(text);
    result.looks_binary = text.find('\0') != std::string_view::npos;
    if (writer.rewrite(lines.lines())) writer.finish();
    return result;
}

void geometry_pass(line_reader& reader, map_geometry& geometry)
{
    while (std::optional<padded_lines> block = reader.next_lines()) {
        geometry.note_lines(*block);
        if (geometry.breach()) return;
    }
    geometry.finish();
}
