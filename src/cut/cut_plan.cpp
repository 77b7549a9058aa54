#include "cut/cut_plan.h"

#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "cut/brush_clip.h"
#include "map/brush_corners.h"
#include "text/map_chars.h"
#include "text/map_syntax.h"

void cut_survey::lines_read(std::string_view lines)
{
    for (std::size_t at = 0; at < lines.size();) {
        const std::size_t nl = lines.find('\n', at);
        const std::size_t next = nl == std::string_view::npos ? lines.size() : nl + 1;
        note_line(lines.substr(at, next - at));
        at = next;
    }
}

void cut_survey::note_line(std::string_view line)
{
    const std::string_view line_with_end = line;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    const int before = context_.depth;
    ++context_.lines;
    const std::string_view text = trim_line(line);
    context_.observe(text);
    const std::int64_t number = context_.lines;
    if (before == 0 && context_.depth == 1) {
        entities_.emplace_back().open_line = number;
        return;
    }
    if (entities_.empty()) return;
    surveyed_entity& e = entities_.back();
    if (before == 1 && context_.depth == 2) {
        piece_open_ = number;
        piece_text_.clear();
        piece_is_patch_ = false;
    }
    if (request_ && request_->clip && (before >= 2 || context_.depth >= 2)) {
        piece_text_ += line_with_end;
        piece_is_patch_ = piece_is_patch_ || text.starts_with("patchDef");
    }
    if (before == 2 && context_.depth == 1) {
        e.pieces.emplace_back(piece_open_, number);
        if (request_ && request_->clip) piece_closed(piece_open_, number);
    }
    if (before == 1 && context_.depth == 0) e.close_line = number;
    if (before != 1 || context_.depth != 1) return;
    const std::optional<key_value_line> kv = read_key_value(text);
    if (!kv) return;
    const std::string value(kv->value);
    if (kv->key == "classname") e.classname = value;
    else if (kv->key == "_tb_type") e.tb_type = value;
    else if (kv->key == "_tb_id") e.tb_id = value;
    else if (kv->key == "_tb_layer") e.tb_layer = value;
    else if (kv->key == "_tb_group") e.tb_group = value;
    else if (kv->key == "_tb_name") e.tb_name = value;
    else if (kv->key == "origin") {
        map_number n[3];
        const char* const end = kv->value.data() + kv->value.size();
        const char* p = kv->value.data();
        while (p < end && is_blank(*p)) ++p;
        if (scan_numbers(p, end, n, 3) != end) return;
        // An origin beyond any map's reach places nothing.
        double v[3];
        for (std::size_t a = 0; a < 3; ++a) {
            v[a] = number_value(n[a]);
            if (!(std::fabs(v[a]) <= far_away)) return;
        }
        e.has_origin = true;
        for (std::size_t a = 0; a < 3; ++a) e.origin[a] = to_micro(v[a]);
    }
}

namespace {

// Whether the piece's box and the cut's overlap in more than a face.
bool overlaps(const geometry_bounds& piece, const geometry_bounds& box)
{
    if (piece.empty()) return false;
    for (std::size_t a = 0; a < 3; ++a)
        if (piece.maxs[a] <= box.mins[a] || piece.mins[a] >= box.maxs[a]) return false;
    return true;
}

bool inside(const geometry_bounds& piece, const geometry_bounds& box)
{
    if (piece.empty()) return false;
    for (std::size_t a = 0; a < 3; ++a)
        if (piece.mins[a] < box.mins[a] || piece.maxs[a] > box.maxs[a]) return false;
    return true;
}

} // namespace

void cut_survey::piece_closed(std::int64_t first, std::int64_t)
{
    const std::vector<piece_box>& pieces = geometry_->pieces();
    while (next_piece_ < pieces.size() && pieces[next_piece_].line < first) ++next_piece_;
    if (next_piece_ >= pieces.size() || pieces[next_piece_].line != first) return;
    const geometry_bounds& box = pieces[next_piece_].box;
    if (!overlaps(box, request_->box) || inside(box, request_->box)) return;
    if (piece_is_patch_) {
        ++crossing_patches_;
        return;
    }
    crossing_.push_back({entities_.size() - 1, first, std::move(piece_text_)});
    piece_text_.clear();
}

namespace {

bool point_inside(const micro_point& p, const geometry_bounds& box)
{
    for (std::size_t a = 0; a < 3; ++a)
        if (p[a] < box.mins[a] || p[a] > box.maxs[a]) return false;
    return true;
}

bool is_group(const surveyed_entity& e) { return e.tb_type == "_tb_layer" || e.tb_type == "_tb_group"; }

// The decisions, entity by entity and piece by piece.
class cutter {
public:
    cutter(const cut_request& request, const cut_survey& survey, const map_geometry& geometry)
        : request_(request), entities_(survey.entities())
    {
        for (const piece_box& p : geometry.pieces()) boxes_.emplace(p.line, p.box);
        if (request.clip) clip_crossing(survey);
    }

    cut_plan plan()
    {
        keep_piece_.resize(entities_.size());
        keep_entity_.assign(entities_.size(), false);
        for (std::size_t i = 0; i < entities_.size(); ++i) decide_pieces(i);
        decide_entities();
        return splices();
    }

private:
    // A piece's box where the geometry found it; empty for one without faces.
    geometry_bounds box_of(std::int64_t line) const
    {
        const auto found = boxes_.find(line);
        return found == boxes_.end() ? geometry_bounds{} : found->second;
    }

    // Each brush across the box, cut: what is left of it, if anything.
    void clip_crossing(const cut_survey& survey)
    {
        crossing_patches_ = survey.crossing_patches();
        for (const crossing_piece& piece : survey.crossing()) {
            const surveyed_entity& e = entities_[piece.entity];
            clip_request request{request_.box, request_.kind == cut_kind::only, request_.clip_texture, e.origin,
                                 survey.versioned() && e.has_origin};
            clip_result result = clip_brush(piece.text, request);
            if (result.crosses) clipped_.emplace(piece.first_line, std::move(result));
        }
    }

    void decide_pieces(std::size_t i)
    {
        const surveyed_entity& e = entities_[i];
        for (const auto& [first, last] : e.pieces) {
            bool keep = true;
            if (const auto cut = clipped_.find(first); cut != clipped_.end()) {
                keep_piece_[i].push_back(!cut->second.pieces.empty());
                continue;
            }
            switch (request_.kind) {
            case cut_kind::only: keep = inside(box_of(first), request_.box); break;
            case cut_kind::except: keep = !inside(box_of(first), request_.box); break;
            case cut_kind::classname: keep = glob_matches(request_.name, i == 0 ? "worldspawn" : e.classname); break;
            case cut_kind::layer: keep = in_layer(i); break;
            case cut_kind::none: break;
            }
            keep_piece_[i].push_back(keep);
        }
    }

    // Whether entity i stands in the layer asked for: the layer itself, what
    // its id names, and groups within it, at any depth.
    bool in_layer(std::size_t i) const
    {
        const std::string* layer_id = nullptr;
        bool named_layer_exists = false;
        for (const surveyed_entity& e : entities_) {
            if (e.tb_type != "_tb_layer" || e.tb_name != request_.name) continue;
            layer_id = &e.tb_id;
            named_layer_exists = true;
        }
        const bool default_layer = !named_layer_exists && request_.name == "Default Layer";
        std::set<std::string> visited;
        std::size_t at = i;
        for (int hops = 0; hops < 64; ++hops) {
            const surveyed_entity& e = entities_[at];
            if (e.tb_type == "_tb_layer") return layer_id && e.tb_id == *layer_id;
            if (!e.tb_layer.empty()) return layer_id && e.tb_layer == *layer_id;
            if (e.tb_group.empty()) return default_layer;
            // A member of a group: the group's layer is its own.
            const std::optional<std::size_t> group = group_of(e.tb_group);
            if (!group || !visited.insert(e.tb_group).second) return default_layer;
            at = *group;
        }
        return false;
    }

    std::optional<std::size_t> group_of(const std::string& id) const
    {
        for (std::size_t g = 0; g < entities_.size(); ++g)
            if (entities_[g].tb_type == "_tb_group" && entities_[g].tb_id == id) return g;
        return std::nullopt;
    }

    void decide_entities()
    {
        for (std::size_t i = 0; i < entities_.size(); ++i) {
            const surveyed_entity& e = entities_[i];
            bool keep = false;
            for (const bool piece : keep_piece_[i]) keep = keep || piece;
            if (i == 0) keep = true; // the world keeps its keys
            else if (!e.pieces.empty()) { /* judged by its pieces */ }
            else if (request_.kind == cut_kind::classname) keep = glob_matches(request_.name, e.classname);
            else if (request_.kind == cut_kind::layer) keep = in_layer(i);
            else if (e.has_origin) keep = point_inside(e.origin, request_.box) == (request_.kind == cut_kind::only);
            else if (!is_group(e)) keep = unplaced(e);
            keep_entity_[i] = keep;
        }
        // A layer or group is kept when a member is (members may stand
        // before or after it, and groups hold groups).
        if (request_.kind != cut_kind::only && request_.kind != cut_kind::except) return;
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t i = 1; i < entities_.size(); ++i) {
                if (!keep_entity_[i]) continue;
                for (const std::string* id : {&entities_[i].tb_group, &entities_[i].tb_layer}) {
                    if (id->empty()) continue;
                    for (std::size_t g = 1; g < entities_.size(); ++g) {
                        if (keep_entity_[g] || !is_group(entities_[g]) || entities_[g].tb_id != *id) continue;
                        keep_entity_[g] = true;
                        changed = true;
                    }
                }
            }
        }
    }

    bool unplaced(const surveyed_entity& e)
    {
        if (unplaced_++ == 0) first_unplaced_line_ = e.open_line;
        return true;
    }

    cut_plan splices()
    {
        cut_plan plan;
        plan.crossing_patches = crossing_patches_;
        plan.unplaced = unplaced_;
        plan.first_unplaced_line = first_unplaced_line_;
        for (std::size_t i = 0; i < entities_.size(); ++i) {
            const surveyed_entity& e = entities_[i];
            const std::int64_t pieces = static_cast<std::int64_t>(e.pieces.size());
            if (!keep_entity_[i]) {
                ++plan.left_out.entities;
                plan.left_out.pieces += pieces;
                plan.splices.push_back(left_out(e.open_line, e.close_line ? e.close_line : e.open_line, true));
                continue;
            }
            ++plan.kept.entities;
            if (e.has_origin && e.pieces.empty()) plan.kept_bounds.include(e.origin);
            for (std::size_t k = 0; k < e.pieces.size(); ++k) {
                const auto& [first, last] = e.pieces[k];
                if (const auto cut = clipped_.find(first); cut != clipped_.end()) {
                    // The brush gives way to its pieces, written where it stood.
                    const clip_result& result = cut->second;
                    ++plan.clipped;
                    plan.thin += result.thin;
                    plan.kept.pieces += static_cast<std::int64_t>(result.pieces.size());
                    for (const geometry_bounds& b : result.pieces) plan.kept_bounds.include(b);
                    plan.splices.push_back(left_out(first, last, false));
                    line_splice in_place;
                    in_place.line = last + 1;
                    in_place.how = line_splice::kind::before;
                    in_place.text = result.text;
                    if (!result.text.empty()) plan.splices.push_back(std::move(in_place));
                    continue;
                }
                if (keep_piece_[i][k]) {
                    ++plan.kept.pieces;
                    plan.kept_bounds.include(box_of(first));
                    continue;
                }
                ++plan.left_out.pieces;
                plan.splices.push_back(left_out(first, last, false));
            }
        }
        return plan;
    }

    static line_splice left_out(std::int64_t first, std::int64_t last, bool entity)
    {
        line_splice s;
        s.line = first;
        s.how = line_splice::kind::leave_out;
        s.last = last;
        s.entity = entity;
        return s;
    }

    const cut_request& request_;
    const std::vector<surveyed_entity>& entities_;
    std::map<std::int64_t, geometry_bounds> boxes_;
    std::vector<std::vector<bool>> keep_piece_;
    std::vector<bool> keep_entity_;
    std::int64_t unplaced_ = 0;
    std::int64_t first_unplaced_line_ = 0;
    std::map<std::int64_t, clip_result> clipped_; // by the brush's first line
    std::int64_t crossing_patches_ = 0;
};

} // namespace

cut_plan plan_cut(const cut_request& request, const cut_survey& survey, const map_geometry& geometry)
{
    return cutter(request, survey, geometry).plan();
}
