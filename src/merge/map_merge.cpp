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

// Entries of a ';'-separated list, empty ones left out.
std::vector<std::string> entries_of(const std::string& list)
{
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) entries.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return entries;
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

merge_survey survey_for_merge(line_reader& reader, map_geometry* geometry, bool points, line_listener* also)
{
    std::uint64_t checked = 0; // bytes looked at for a NUL
    merge_survey s;
    rewrite_context context;
    byte_buffer ignored;
    rewrite_settings still;
    still.exact = &s.exact;
    std::string_view line;
    while (reader.next(line)) {
        const int depth_before = context.depth;
        s.looks_binary |= nul_near_start(line, checked);
        if (geometry) geometry->take(line);
        if (also) also->take(line);
        if (points) {
            ignored.clear();
            const line_report report = rewrite_line(line, still, context, s.box, ignored);
            if (report.out_of_range && !s.out_of_range_line) s.out_of_range_line = context.lines;
        } else {
            ++context.lines;
            context.observe(trim_line(line));
        }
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
    if (geometry) geometry->finish();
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
            std::vector<std::string> merged = entries_of(base_value ? *base_value : std::string());
            for (const std::string& entry : entries_of(value))
                if (std::find(merged.begin(), merged.end(), entry) == merged.end()) merged.push_back(entry);
            std::string list;
            for (const std::string& entry : merged) list += (list.empty() ? "" : ";") + entry;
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
    if (base.crlf_lines > 0 && base.lf_lines == 0) d.line_end = "\r\n";
    if (base.lf_lines > 0 && base.crlf_lines == 0) d.line_end = "\n";
    return d;
}

namespace {

// IN's lines, changed for the merge, then rewritten as a plain run would.
class in_writer {
public:
    in_writer(const merge_survey& base, const merge_survey& in, const merge_decisions& d,
              const rewrite_settings& settings, merge_result& result)
        : base_(base), in_(in), d_(d), settings_(settings), result_(result)
    {
    }

    // Rewrites the line into `out` (kept there only when `keep`); false
    // when a moved coordinate fell out of range.
    bool take(std::string_view line, bool keep, byte_buffer& out)
    {
        const std::size_t before = out.size();
        const line_report report = rewrite_line(merged_line(line), settings_, result_.context, result_.box, out);
        if (report.out_of_range) {
            result_.out_of_range = true;
            result_.in_line = result_.context.lines;
            return false;
        }
        if (report.says_anything()) result_.warnings.add(report, result_.context.lines);
        if (!keep) out.truncate(before);
        return true;
    }

private:
    // The line as the merge changes it, in text_ (whose room is reused).
    const std::string& merged_line(std::string_view line)
    {
        text_.assign(line);
        const std::string_view eol = line_end_of(line);
        if (!d_.line_end.empty() && !eol.empty() && eol != d_.line_end)
            text_.replace(text_.size() - eol.size(), eol.size(), d_.line_end);
        const int depth = result_.context.depth;
        if (const auto n = numbered_comment(text_, "entity")) return renumbered("entity", *n + d_.entity_shift);
        if (const auto n = numbered_comment(text_, "brush"); n && depth == 1 && result_.context.tally.entities <= 1)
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
            result_.warnings.foreign_references.add(1, result_.context.lines + 1);
        return text_;
    }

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
    const rewrite_settings& settings_;
    merge_result& result_;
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

merge_result write_merge(line_reader& base_reader, line_reader& in_reader, const merge_survey& base,
                         const merge_survey& in, const merge_decisions& decisions, const rewrite_settings& settings,
                         output_sink* output, map_geometry& geometry)
{
    merge_result result;
    byte_buffer out;
    in_writer writer(base, in, decisions, settings, result);
    const std::string base_eol = decisions.line_end.empty() ? "\n" : decisions.line_end;
    auto flush = [&]() {
        if (output && !out.empty() && !output->take(out, result.error)) result.write_failed = true;
        out.clear();
        return !result.write_failed;
    };
    std::string_view line;
    std::int64_t base_line = 0;
    bool base_line_ended = true;
    auto copy_base_until = [&](std::int64_t stop) {
        while ((stop == 0 || base_line + 1 < stop) && base_reader.next(line)) {
            ++base_line;
            // Only world key lines may change; the rest is BASE's text as it is.
            if (base.world_open_line < base_line && base_line <= base.world_last_key_line)
                out.append(merged_base_line(line, decisions));
            else
                out.append(line);
            base_line_ended = !line_end_of(line).empty();
            if (base_line == std::max(base.world_last_key_line, base.world_open_line) && base.has_world)
                for (const auto& [key, value] : decisions.new_keys) out.append("\"" + key + "\" \"" + value + "\"" + base_eol);
            if (out.size() >= (std::size_t{1} << 20) && !flush()) return false;
        }
        return true;
    };
    auto take_in_until = [&](std::int64_t stop, bool world_part) {
        while ((stop == 0 || result.context.lines < stop) && in_reader.next(line)) {
            const std::int64_t number = result.context.lines + 1;
            geometry.take(line);
            if (geometry.breach()) return false;
            const bool header = number <= in.world_open_line || number == in.world_close_line ||
                                (number <= in.world_last_key_line && world_part);
            const bool keep = !world_part || !header;
            if (keep && !base_line_ended) {
                out.append(base_eol);
                base_line_ended = true;
            }
            if (!writer.take(line, keep, out)) return false;
            if (out.size() >= (std::size_t{1} << 20) && !flush()) return false;
        }
        return true;
    };

    if (!base.has_world || !in.has_world) {
        // Nothing to merge into, or nothing but loose lines to merge: BASE,
        // then IN as a plain run writes it.
        if (!copy_base_until(0) || !take_in_until(0, false)) return result;
    } else {
        if (!copy_base_until(base.world_close_line ? base.world_close_line : 0)) return result;
        if (!take_in_until(in.world_close_line ? in.world_close_line : 0, true)) return result;
        if (!copy_base_until(0) || !take_in_until(0, false)) return result;
    }
    geometry.finish();
    if (geometry.breach()) return result;
    result.complete = true;
    result.warnings.at_end(result.context);
    flush();
    return result;
}
