#include "merge/map_merge.h"

#include <algorithm>
#include <cstdlib>

#include "map/map_geometry.h"
#include "merge/merge_keys.h"
#include "rewrite/line_writer.h"
#include "rewrite/map_pass.h"
#include "text/map_syntax.h"

namespace {

std::string_view line_end_of(std::string_view line) { return split_line_end(line).eol; }

// The form a line shows, given where it stands.
map_form form_of_line(std::string_view content, const map_context& context)
{
    if (context.announced == block_kind::brush_def) return map_form::brush_primitives;
    if (context.announced == block_kind::brush_def3) return map_form::plane_brushes;
    if (context.depth < 2 || context.mode() != line_mode::world) return map_form::none;
    const std::string_view text = trim_line(content);
    if (text.empty() || text.front() != '(') return map_form::none;
    return text.find('[') != std::string_view::npos ? map_form::axis : map_form::classic;
}

void note_form(merge_survey& s, map_form form, std::int64_t line)
{
    if (form == map_form::none || form == s.form || form == s.other_form) return;
    if (s.form == map_form::none) {
        s.form = form;
        s.form_line = line;
    } else if (s.other_form == map_form::none) {
        s.other_form = form;
        s.other_form_line = line;
    }
}

// Names, ids and world keys of a key line at entity level.
void note_keys(merge_survey& s, std::string_view line, bool in_world, bool plane_brushes)
{
    const std::optional<key_value_line> kv = read_key_value(line);
    if (!kv) return;
    const std::string value(kv->value);
    switch (role_of(kv->key, plane_brushes)) {
    case key_role::gives_name:
        s.defined.insert(value);
        if (in_world) s.world_names.insert(value);
        break;
    case key_role::refers:
        s.referred.insert(value);
        if (kv->key == "team") s.defined.insert(value); // a team is named by its members
        break;
    case key_role::editor_id: {
        const long long id = std::atoll(value.c_str());
        s.highest_id = std::max(s.highest_id, id);
        s.lowest_id = std::min(s.lowest_id.value_or(id), id);
        break;
    }
    default: break;
    }
    if (in_world) s.world_keys.emplace_back(std::string(kv->key), value);
}

std::string first_free(const std::string& name, const merge_survey& base, const merge_survey& in,
                       const std::set<std::string>& taken)
{
    for (long long n = 2;; ++n) {
        std::string candidate = name + "_" + std::to_string(n);
        if (!base.defined.count(candidate) && !base.referred.count(candidate) && !in.defined.count(candidate) &&
            !in.referred.count(candidate) && !taken.count(candidate))
            return candidate;
    }
}

const std::string* world_value(const merge_survey& s, const std::string& key)
{
    for (const auto& [k, v] : s.world_keys)
        if (k == key) return &v;
    return nullptr;
}

} // namespace

const char* form_name(map_form form)
{
    switch (form) {
    case map_form::classic: return "classic";
    case map_form::axis: return "axis form";
    case map_form::brush_primitives: return "brush primitives";
    case map_form::plane_brushes: return "plane brushes";
    case map_form::none: break;
    }
    return "without brushes";
}

namespace {

// One line of a map, with its line end, at `context` once it is taken.
void survey_line(merge_survey& s, map_context& context, std::string_view line)
{
    const int depth_before = context.depth;
    ++context.lines;
    context.observe(trim_line(line));
    const std::int64_t number = context.lines;
    const std::string_view eol = line_end_of(line);
    if (eol == "\r\n") ++s.crlf_lines;
    else if (eol == "\n") ++s.lf_lines;
    else s.ends_without_line_end = true;
    note_form(s, form_of_line(line, context), number);
    if (depth_before == 0 && context.depth == 1) {
        if (++s.entities == 1) {
            s.has_world = true;
            s.world_open_line = number;
        }
    } else if (depth_before == 1 && context.depth == 0 && s.entities == 1 && !s.world_close_line) {
        s.world_close_line = number;
    } else if (depth_before == 1 && context.depth == 2 && s.entities == 1 && !s.world_close_line) {
        ++s.world_brushes;
    } else if (depth_before == 1 && context.depth == 1) {
        const bool in_world = s.entities == 1 && !s.world_close_line;
        note_keys(s, line, in_world, context.versioned);
        if (in_world && read_key_value(line)) s.world_last_key_line = number;
    }
}

} // namespace

merge_survey survey_for_merge(line_reader& reader, map_geometry* geometry, bool points, line_listener* also)
{
    std::uint64_t checked = 0; // bytes looked at for a NUL
    merge_survey s;
    map_context context;
    // The points are measured by a pass that moves nothing and writes nothing.
    pass_settings still;
    still.exact = &s.exact;
    pass_result measured;
    pass_writer measure(still, measured);
    while (std::optional<padded_lines> block = reader.next_lines()) {
        const std::string_view text = block->text();
        s.looks_binary |= nul_near_start(text, checked);
        if (geometry) geometry->note_lines(*block);
        if (also) also->lines_read(text);
        // Up to the first coordinate beyond 32 bits, which is what counts.
        if (points && measured.end == pass_end::done && !measure.rewrite(*block) &&
            measured.end == pass_end::out_of_range)
            s.out_of_range_line = measured.context.lines;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t nl = text.find('\n', at);
            const std::size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
            survey_line(s, context, text.substr(at, next - at));
            at = next;
        }
    }
    if (geometry) geometry->finish();
    s.box = measured.box;
    s.version = context.version;
    return s;
}

std::string merge_refusal(const merge_survey& base, const std::string& base_name, const merge_survey& in,
                          const std::string& in_name)
{
    for (const auto& [s, name] : {std::pair{&base, &base_name}, std::pair{&in, &in_name}}) {
        if (s->other_form != map_form::none)
            return "cannot merge: '" + *name + "' mixes " + form_name(s->form) + " (line " +
                   std::to_string(s->form_line) + ") and " + form_name(s->other_form) + " (line " +
                   std::to_string(s->other_form_line) + ")";
    }
    const bool forms_differ = base.form != in.form && base.form != map_form::none && in.form != map_form::none;
    if (forms_differ || base.version != in.version) {
        auto describe = [](const merge_survey& s, const std::string& name) {
            std::string text = "'" + name + "' is " + std::string(form_name(s.form));
            if (s.form != map_form::none) text += " (line " + std::to_string(s.form_line) + ")";
            if (!s.version.empty()) text += ", Version " + s.version;
            return text;
        };
        return "cannot merge maps of different forms: " + describe(in, in_name) + ", " + describe(base, base_name);
    }
    return {};
}

merge_decisions decide_merge(const merge_survey& base, const merge_survey& in)
{
    merge_decisions d;
    std::set<std::string> taken;
    for (const std::string& name : in.defined) {
        // IN's world becomes part of BASE's: a name it gives itself is BASE's world's.
        if (in.world_names.count(name) || (!base.defined.count(name) && !base.referred.count(name))) continue;
        std::string renamed = first_free(name, base, in, taken);
        taken.insert(renamed);
        d.renames.emplace(name, std::move(renamed));
    }
    for (const auto& [key, value] : in.world_keys) {
        const std::string* base_value = world_value(base, key);
        if (role_of(key, !base.version.empty()) == key_role::texture_collections) {
            const std::string list = joined_list(base_value ? *base_value : std::string(), value);
            if (base_value && list != *base_value) d.collections[key] = list;
            if (!base_value) d.new_keys.emplace_back(key, list);
        } else if (!base_value) {
            d.new_keys.emplace_back(key, value);
        } else if (*base_value != value) {
            d.differing_keys.push_back(key);
        }
    }
    // IN's ids move up just past BASE's highest, all by the same step.
    if (base.lowest_id && in.lowest_id) d.id_shift = std::max(0LL, base.highest_id - *in.lowest_id + 1);
    // IN's world merges into BASE's: its other entities and its world's
    // brushes count on from BASE's.
    d.entity_shift = base.has_world && in.has_world ? base.entities - 1 : 0;
    d.world_brush_shift = base.has_world && in.has_world ? base.world_brushes : 0;
    d.line_end = uniform_line_end(base);
    return d;
}

std::string uniform_line_end(const merge_survey& s)
{
    if (s.crlf_lines > 0 && s.lf_lines == 0) return "\r\n";
    if (s.lf_lines > 0 && s.crlf_lines == 0) return "\n";
    return {};
}

namespace {

// IN's lines as the merge changes them: names renamed, ids and numbered
// comments counted on from BASE's, line ends as BASE's.
class in_lines {
public:
    in_lines(const merge_survey& base, const merge_survey& in, const merge_decisions& d) : base_(base), in_(in), d_(d)
    {
    }

    // Whether the merge may change the line: a key or comment line, or a
    // line end other than BASE's. Other lines are rewritten as they are.
    bool may_change(std::string_view line) const
    {
        const std::string_view eol = line_end_of(line);
        if (!d_.line_end.empty() && !eol.empty() && eol != d_.line_end) return true;
        std::size_t first = 0;
        while (first < line.size() && is_blank(line[first])) ++first;
        return first < line.size() && (line[first] == '"' || line[first] == '/');
    }

    // The line as the merge changes it, in text_ (whose room is reused); it
    // stands at `context` in IN, as line `number`.
    const std::string& changed(std::string_view line, const map_context& context, std::int64_t number,
                               run_warnings& warnings)
    {
        text_.assign(line);
        const std::string_view eol = line_end_of(line);
        if (!d_.line_end.empty() && !eol.empty() && eol != d_.line_end)
            text_.replace(text_.size() - eol.size(), eol.size(), d_.line_end);
        const int depth = context.depth;
        if (const auto n = numbered_comment(text_, "entity")) return renumbered("entity", *n + d_.entity_shift);
        if (const auto n = numbered_comment(text_, "brush"); n && depth == 1 && context.tally.entities <= 1)
            return renumbered("brush", *n + d_.world_brush_shift);
        if (depth != 1) return text_;
        const std::optional<key_value_line> kv = read_key_value(text_);
        if (!kv) return text_;
        const key_role role = role_of(kv->key, !in_.version.empty());
        if (role == key_role::editor_id) {
            const long long id = std::atoll(std::string(kv->value).c_str());
            return text_ = with_value(*kv, std::to_string(id + d_.id_shift));
        }
        if (role != key_role::gives_name && role != key_role::refers && role != key_role::own_model) return text_;
        const std::string value(kv->value);
        if (const auto renamed = d_.renames.find(value); renamed != d_.renames.end())
            return text_ = with_value(*kv, renamed->second);
        if (role == key_role::refers && kv->key != "team" && !in_.defined.count(value) && base_.defined.count(value))
            warnings.foreign_references.add(1, number);
        return text_;
    }

private:
    // text_ with the number after `word` replaced by n.
    const std::string& renumbered(std::string_view word, long long n)
    {
        const std::size_t at = text_.find(word) + word.size() + 1;
        std::size_t end = at;
        while (end < text_.size() && is_digit(text_[end])) ++end;
        return text_.replace(at, end - at, std::to_string(n));
    }

    const merge_survey& base_;
    const merge_survey& in_;
    const merge_decisions& d_;
    std::string text_;
};

// BASE's world key lines, changed for the merge.
std::string merged_base_line(std::string_view line, const merge_decisions& d)
{
    const std::optional<key_value_line> kv = read_key_value(line);
    if (!kv) return std::string(line);
    const auto list = d.collections.find(std::string(kv->key));
    return list == d.collections.end() ? std::string(line) : with_value(*kv, list->second);
}

} // namespace

namespace {

// The merged map through one pass writer: BASE's text as it is (its world
// keys changed for the merge), IN's lines rewritten as a plain run writes
// them, runs of unchanged lines a block at a time.
class merge_writer {
public:
    merge_writer(line_reader& base_reader, const merge_survey& base, const merge_survey& in,
                 const merge_decisions& decisions, pass_writer& writer, pass_result& pass, map_geometry& geometry)
        : base_reader_(base_reader), base_(base), in_(in), d_(decisions), writer_(writer), pass_(pass),
          geometry_(geometry), lines_(base, in, decisions), base_eol_(decisions.line_end.empty() ? "\n" : decisions.line_end)
    {
    }

    // BASE up to its world's end, IN's world (without its own braces and
    // keys) and what comes before it, the rest of BASE, the rest of IN. Maps
    // without a world to merge: BASE, then IN. False when the pass ended.
    bool write(line_reader& in_reader)
    {
        const bool worlds = base_.has_world && in_.has_world;
        if (!copy_base_until(worlds ? base_.world_close_line : 0)) return false;
        world_part_ = worlds;
        rest_after_ = worlds ? in_.world_close_line : 0;
        base_left_ = worlds;
        while (std::optional<padded_lines> block = in_reader.next_lines())
            if (!write_block(*block)) return false;
        return !base_left_ || copy_base_until(0);
    }

private:
    // BASE's lines up to line `stop` (0: to its end).
    bool copy_base_until(std::int64_t stop)
    {
        std::string_view line;
        while ((stop == 0 || base_line_ + 1 < stop) && base_reader_.next(line)) {
            ++base_line_;
            // Only world key lines may change; the rest is BASE's text as it is.
            const bool key_line = base_.world_open_line < base_line_ && base_line_ <= base_.world_last_key_line;
            if (!writer_.copy(key_line ? merged_base_line(line, d_) : std::string(line))) return false;
            base_line_ended_ = !line_end_of(line).empty();
            if (base_line_ == std::max(base_.world_last_key_line, base_.world_open_line) && base_.has_world)
                for (const auto& [key, value] : d_.new_keys)
                    if (!writer_.copy("\"" + key + "\" \"" + value + "\"" + base_eol_)) return false;
        }
        if (stop == 0) base_left_ = false;
        return true;
    }

    // A block of IN's lines.
    bool write_block(padded_lines block)
    {
        const std::string_view text = block.text();
        std::size_t run = 0; // where the run of lines not yet taken starts
        bool run_written = true;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t nl = text.find('\n', at);
            const std::size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
            const std::string_view line = text.substr(at, next - at);
            const std::int64_t number = ++in_line_;
            // IN's world braces and keys are read, not written: BASE's stand.
            const bool header = world_part_ && (number <= in_.world_open_line || number == in_.world_close_line ||
                                                number <= in_.world_last_key_line);
            const bool alone = lines_.may_change(line) || number == rest_after_ || (!header && !base_line_ended_);
            if (alone || header == run_written) {
                if (!write_run(block, run, at, run_written)) return ended(block, at);
                run = alone ? next : at;
                run_written = !header;
            }
            if (alone && !write_alone(line, number, !header)) return ended(block, next);
            at = next;
        }
        return write_run(block, run, text.size(), run_written) || ended(block, text.size());
    }

    // The lines [from, to) of the block, rewritten as they are.
    bool write_run(padded_lines block, std::size_t from, std::size_t to, bool written)
    {
        return from == to || writer_.rewrite(block.after(from).first(to - from), written);
    }

    // A line the merge may change, then BASE's rest when IN's world ends there.
    bool write_alone(std::string_view line, std::int64_t number, bool written)
    {
        if (written && !base_line_ended_) {
            if (!writer_.copy(base_eol_)) return false;
            base_line_ended_ = true;
        }
        if (!writer_.rewrite_line(lines_.changed(line, writer_.context(), number, pass_.warnings), written)) return false;
        if (number != rest_after_) return true;
        world_part_ = false;
        return copy_base_until(0);
    }

    // The pass ended in the block: beyond a limit, the geometry still takes
    // the block's lines after `from`, for the picture.
    bool ended(padded_lines block, std::size_t from)
    {
        if (pass_.end == pass_end::limit_exceeded) geometry_.note_lines(block.after(from));
        return false;
    }

    line_reader& base_reader_;
    const merge_survey& base_;
    const merge_survey& in_;
    const merge_decisions& d_;
    pass_writer& writer_;
    pass_result& pass_;
    map_geometry& geometry_;
    in_lines lines_;
    const std::string base_eol_;
    std::int64_t base_line_ = 0;
    bool base_line_ended_ = true;
    std::int64_t in_line_ = 0;
    bool world_part_ = false;
    std::int64_t rest_after_ = 0; // IN's line after which BASE's rest goes, or 0
    bool base_left_ = false;      // BASE's rest is still to write
};

} // namespace

merge_result write_merge(line_reader& base_reader, line_reader& in_reader, const merge_survey& base,
                         const merge_survey& in, const merge_decisions& decisions, const pass_settings& settings)
{
    map_geometry& geometry = *settings.geometry;
    pass_result pass;
    pass_writer writer(settings, pass);
    merge_writer merge(base_reader, base, in, decisions, writer, pass, geometry);
    if (merge.write(in_reader)) writer.finish();
    merge_result result;
    result.complete = pass.end == pass_end::done && !geometry.breach();
    result.out_of_range = pass.end == pass_end::out_of_range;
    result.in_line = pass.context.lines;
    result.write_failed = pass.end == pass_end::write_failed || pass.end == pass_end::stopped;
    result.error = std::move(pass.error);
    result.box = pass.box;
    result.context = std::move(pass.context);
    result.warnings = std::move(pass.warnings);
    result.inserted_pieces = std::move(pass.inserted_pieces);
    return result;
}
