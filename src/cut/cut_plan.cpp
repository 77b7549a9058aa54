/*
 * Decides which lines of a map to leave out or replace for a cut by box, class name or layer.
 * While the map is read, lines_read hands each line to note_line, which records entities and their
 * pieces, and for box cuts piece_closed places each piece against the box. plan_cut then builds a
 * cutter, which clips brushes that cross the box, decides on pieces, then on entities, and lists
 * the splices in file order. First-line numbers tie survey, geometry and clipped brushes together,
 * so all must count lines alike, and the geometry must list a piece before the survey closes it.
 */
#include "cut/cut_plan.h"

#include <cmath>
#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "cut/brush_clip.h"
#include "map/brush_corners.h"
#include "text/map_chars.h"
#include "text/map_syntax.h"

void cut_survey::lines_read(std::string_view lines)
{
    // A piece's text is taken from the block where it lies whole in it, and
    // gathered only where it runs on past the block's end.
    if (piece_from_) piece_from_ = lines.data();
    // Text after the last line end is noted as a line of its own, so a block has to end where a
    // line ends, or the line count would drift.
    for (std::size_t at = 0; at < lines.size();) {
        const std::size_t nl = lines.find('\n', at);
        const std::size_t next = nl == std::string_view::npos ? lines.size() : nl + 1;
        note_line(lines.substr(at, next - at));
        at = next;
    }
    if (piece_from_) piece_text_.append(piece_from_, static_cast<std::size_t>(lines.data() + lines.size() - piece_from_));
}

// The depth before and after a line tells what it did: 0 to 1 opens an entity, 1 to 2 opens a
// piece, 2 to 1 closes it, 1 to 0 closes the entity, and a line that stays at 1 may hold a key.
// Deeper braces, as in a patchDef2 block, record nothing.
void cut_survey::note_line(std::string_view line)
{
    const std::string_view line_with_end = line;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    const int before = context_.depth;
    ++context_.lines;
    // Face and comment lines, most of a map, neither open nor close a block
    // nor hold a key; a lone brace only opens or closes one.
    const char first = line.empty() ? ' ' : line[0];
    // The shortcut looks at the first column only: an indented face is trimmed and goes through
    // observe. So does every line until seen_content is set, which lets context_ see the start of
    // the map in full.
    const bool plain = context_.seen_content && (first == '(' || (first == '/' && line.size() > 1 && line[1] == '/'));
    const bool brace = context_.seen_content && (first == '{' || first == '}') && line.size() == 1;
    const std::string_view text = plain || brace ? line : trim_line(line);
    if (brace) context_.observe_brace(first);
    else if (!plain) context_.observe(text);
    if (plain) return;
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
        // Only a box cut needs the piece's text. For other cuts the null pointer turns off both
        // the gathering and the call of piece_closed, so inside stays false.
        piece_from_ = box_cut() ? line_with_end.data() : nullptr;
        piece_is_patch_ = false;
    }
    // Tested at depth 2 or more, since the word stands inside the piece's own braces.
    piece_is_patch_ = piece_is_patch_ || (context_.depth >= 2 && text.starts_with("patchDef"));
    if (before == 2 && context_.depth == 1) {
        e.pieces.push_back({piece_open_, number, false});
        if (piece_from_) {
            const char* const end = line_with_end.data() + line_with_end.size();
            const std::string_view rest(piece_from_, static_cast<std::size_t>(end - piece_from_));
            // Cleared before the block ends, or lines_read would append the lines after this piece
            // to piece_text_.
            piece_from_ = nullptr;
            // With nothing gathered the piece began in this block, and the view serves without a
            // copy.
            if (piece_text_.empty()) piece_closed(e.pieces.back(), rest);
            else piece_closed(e.pieces.back(), piece_text_.append(rest));
        }
    }
    if (before == 1 && context_.depth == 0) e.close_line = number;
    if (before != 1 || context_.depth != 1) return;
    const std::optional<key_value_line> kv = read_key_value(text);
    if (!kv) return;
    const std::string value(kv->value);
    if (kv->key == "classname") e.classname = value;
    else if (kv->key.starts_with("_tb_")) {
        // Allocated at the first _tb_ key; for entities without one, cutter::editor hands out
        // empty keys instead.
        if (!e.editor) e.editor = std::make_unique<editor_keys>();
        editor_keys& k = *e.editor;
        std::string* slot = kv->key == "_tb_type"    ? &k.type
                            : kv->key == "_tb_id"    ? &k.id
                            : kv->key == "_tb_layer" ? &k.layer
                            : kv->key == "_tb_group" ? &k.group
                            : kv->key == "_tb_name"  ? &k.name
                                                     : nullptr;
        if (slot) *slot = value;
    } else if (kv->key == "origin") {
        map_number n[3];
        const char* const end = kv->value.data() + kv->value.size();
        const char* p = kv->value.data();
        while (p < end && is_blank(*p)) ++p;
        // The numbers must fill the value to its end; otherwise the line is ignored, and an origin
        // read earlier stays.
        if (scan_numbers(p, end, n, 3) != end) return;
        // An origin beyond any map's reach places nothing.
        double v[3];
        // The negated comparison refuses a NaN as well. All three numbers are checked before one
        // is stored, so a refused origin changes nothing.
        for (std::size_t a = 0; a < 3; ++a) {
            v[a] = number_value(n[a]);
            if (!(std::fabs(v[a]) <= far_away)) return;
        }
        e.has_origin = true;
        for (std::size_t a = 0; a < 3; ++a) e.origin[a] = to_micro(v[a]);
    }
}

// piece_closed uses request_ without a null test because it is reached only through a piece_from_
// that this check allowed.
bool cut_survey::box_cut() const
{
    return request_ && (request_->kind == cut_kind::only || request_->kind == cut_kind::except);
}

namespace {

// How far, in millionths, a piece's measured box must stand from a plane of
// the cut's for the measure to decide.
constexpr micro doubt = static_cast<micro>(exact_doubt * micro_per_unit);

// Takes the smaller from the larger, and the limit itself still counts: with 0.01 unit as 10000
// millionths, 64 and 64.01 are near, 64 and 64.010001 are not.
bool near(micro a, micro b) { return (a > b ? a - b : b - a) <= doubt; }

// Whether the piece's box leaves doubt about where it stands against the cut's.
bool doubtful(const geometry_bounds& piece, const geometry_bounds& box)
{
    // An empty box fails this test and the two below, so its piece is neither inside nor crossing:
    // a cut to the inside drops it, one to the outside keeps it.
    if (piece.empty()) return false;
    // One close pair on one axis is enough, even when the boxes lie far apart on another; the
    // price is an exact test that was not needed.
    for (std::size_t a = 0; a < 3; ++a)
        if (near(piece.mins[a], box.mins[a]) || near(piece.maxs[a], box.maxs[a]) || near(piece.maxs[a], box.mins[a]) ||
            near(piece.mins[a], box.maxs[a]))
            return true;
    return false;
}

bool inside(const geometry_bounds& piece, const geometry_bounds& box)
{
    if (piece.empty()) return false;
    // Touching a plane from within still counts as inside.
    for (std::size_t a = 0; a < 3; ++a)
        if (piece.mins[a] < box.mins[a] || piece.maxs[a] > box.maxs[a]) return false;
    return true;
}

// Whether the boxes overlap in more than a face.
bool overlaps(const geometry_bounds& piece, const geometry_bounds& box)
{
    if (piece.empty()) return false;
    // Against a box from 0 to 64, a piece from 64 to 128 only touches and does not overlap, while
    // one from 63 to 128 does.
    for (std::size_t a = 0; a < 3; ++a)
        if (piece.maxs[a] <= box.mins[a] || piece.mins[a] >= box.maxs[a]) return false;
    return true;
}

} // namespace

// Where the piece stands: by its measured box, or where that leaves doubt,
// by its planes exactly (a patch's control points are its box exactly).
void cut_survey::piece_closed(surveyed_piece& piece, std::string_view text)
{
    // Pieces close in file order and the geometry lists them by line, so next_piece_ only moves
    // forward and the whole map costs one walk along the list. A piece the geometry does not list
    // keeps inside false.
    const std::vector<piece_box>& pieces = geometry_->pieces();
    while (next_piece_ < pieces.size() && pieces[next_piece_].line < piece.first) ++next_piece_;
    if (next_piece_ >= pieces.size() || pieces[next_piece_].line != piece.first) return;
    const geometry_bounds& box = pieces[next_piece_].box;
    // Stays empty when the measure decides, and also when place_brush has no exact answer; both
    // cases fall back on the measured box.
    std::optional<box_place> place;
    if (!piece_is_patch_ && doubtful(box, request_->box)) {
        clip_request exact{request_->box, true, {}, {}, false};
        const surveyed_entity& e = entities_.back();
        exact.origin = e.origin;
        // This shifts only faces written as plane equations; faces written as three points are
        // read as world coordinates either way.
        exact.relative = context_.versioned && e.has_origin;
        place = place_brush(text, exact);
    }
    piece.inside = place ? *place == box_place::inside : inside(box, request_->box);
    const bool crossing = place ? *place == box_place::crossing : !piece.inside && overlaps(box, request_->box);
    // Without clipping, inside alone settles a piece, so one across the box counts as outside.
    if (!request_->clip || !crossing) return;
    // Patches are not cut. One across the box has inside false, so it is dropped whole by a cut to
    // the inside and kept whole by one to the outside.
    if (piece_is_patch_) {
        ++crossing_patches_;
        return;
    }
    // Copied, since text looks into the block being read or into piece_text_, which the next piece
    // clears.
    crossing_.push_back({entities_.size() - 1, piece.first, std::string(text)});
}

namespace {

bool point_inside(const micro_point& p, const geometry_bounds& box)
{
    for (std::size_t a = 0; a < 3; ++a)
        if (p[a] < box.mins[a] || p[a] > box.maxs[a]) return false;
    return true;
}

bool is_group(const editor_keys& k) { return k.type == "_tb_layer" || k.type == "_tb_group"; }

// The decisions, entity by entity and piece by piece.
class cutter {
public:
    cutter(const cut_request& request, const cut_survey& survey, const map_geometry& geometry)
        : request_(request), entities_(survey.entities()), pieces_(geometry.pieces())
    {
        // Has to run before plan(), because decide_pieces consults clipped_ first.
        if (request.clip) clip_crossing(survey);
        // Layers and groups by their ids, and the layer asked for.
        for (std::size_t i = 1; i < entities_.size(); ++i) {
            const editor_keys& k = editor(i);
            if (!is_group(k)) continue;
            // emplace keeps the first holder of an id, so a later duplicate cannot be found by it.
            // Among layers sharing the name asked for, the last one wins.
            by_id_.emplace(k.id, i);
            if (k.type == "_tb_layer" && k.name == request.name) layer_id_ = &k.id;
        }
        // A layer entity that really has this name comes first; without one, the name stands for
        // what has neither layer nor group.
        default_layer_ = !layer_id_ && request.name == "Default Layer";
    }

    // Good for one call per cutter, since decide_pieces appends to keep_piece_ and unplaced adds
    // to its count. Pieces come first because an entity that has some is judged by what became of
    // them.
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
        // The geometry's pieces stand in the order of their lines.
        const auto found = std::lower_bound(pieces_.begin(), pieces_.end(), line,
                                            [](const piece_box& p, std::int64_t l) { return p.line < l; });
        return found == pieces_.end() || found->line != line ? geometry_bounds{} : found->box;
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
            // clip_brush has the last word: a brush it finds not crossing stays out of clipped_
            // and is judged by its inside mark.
            if (result.crosses) clipped_.emplace(piece.first_line, std::move(result));
        }
    }

    void decide_pieces(std::size_t i)
    {
        const surveyed_entity& e = entities_[i];
        // Pushes exactly one answer per piece, so keep_piece_[i][k] belongs to e.pieces[k];
        // splices relies on that.
        for (const surveyed_piece& piece : e.pieces) {
            bool keep = true;
            if (const auto cut = clipped_.find(piece.first); cut != clipped_.end()) {
                // A cut can leave nothing, for example when what remains is too thin. The brush
                // then counts as not kept, and its entity may go with it.
                keep_piece_[i].push_back(!cut->second.pieces.empty());
                continue;
            }
            switch (request_.kind) {
            case cut_kind::only: keep = piece.inside; break;
            case cut_kind::except: keep = !piece.inside; break;
            case cut_kind::classname: keep = glob_matches(request_.name, i == 0 ? "worldspawn" : e.classname); break;
            case cut_kind::layer: keep = in_layer(i); break;
            case cut_kind::none: break;
            }
            keep_piece_[i].push_back(keep);
        }
    }

    const editor_keys& editor(std::size_t i) const { return entities_[i].editor ? *entities_[i].editor : none_; }

    // Whether entity i stands in the layer asked for: the layer itself, what
    // its id names, and groups within it, at any depth.
    bool in_layer(std::size_t i) const
    {
        std::set<std::string> visited;
        std::size_t at = i;
        // Each step climbs from a member to its group. visited ends a ring: for a member of A,
        // with A in B and B in A, the third step meets A again and gives the default layer's
        // answer. A chain that 64 steps do not settle answers false.
        for (int hops = 0; hops < 64; ++hops) {
            const editor_keys& k = editor(at);
            if (k.type == "_tb_layer") return layer_id_ && k.id == *layer_id_;
            // An entity's own layer key wins over its group.
            if (!k.layer.empty()) return layer_id_ && k.layer == *layer_id_;
            if (k.group.empty()) return default_layer_;
            // A member of a group: the group's layer is its own.
            const auto group = by_id_.find(k.group);
            if (group == by_id_.end() || editor(group->second).type != "_tb_group" || !visited.insert(k.group).second)
                return default_layer_;
            at = group->second;
        }
        return false;
    }

    void decide_entities()
    {
        for (std::size_t i = 0; i < entities_.size(); ++i) {
            const surveyed_entity& e = entities_[i];
            bool keep = false;
            for (const bool piece : keep_piece_[i]) keep = keep || piece;
            // The first case that fits decides. In a box cut, an entity without pieces goes by its
            // origin, where a point on a plane counts as inside; a layer or group without an
            // origin stays false until its members are known; other entities without one are kept
            // and counted.
            if (i == 0) keep = true; // the world keeps its keys
            else if (!e.pieces.empty()) { /* judged by its pieces */ }
            else if (request_.kind == cut_kind::classname) keep = glob_matches(request_.name, e.classname);
            else if (request_.kind == cut_kind::layer) keep = in_layer(i);
            else if (e.has_origin) keep = point_inside(e.origin, request_.box) == (request_.kind == cut_kind::only);
            else if (!is_group(editor(i))) keep = unplaced(e);
            keep_entity_[i] = keep;
        }
        // A layer or group is kept when a member is (members may stand
        // before or after it, and groups hold groups).
        if (request_.kind != cut_kind::only && request_.kind != cut_kind::except) return;
        std::vector<std::size_t> kept;
        for (std::size_t i = 1; i < entities_.size(); ++i)
            if (keep_entity_[i]) kept.push_back(i);
        // Climbs from each kept entity to its holders. A holder is marked before it is pushed, so
        // each is pushed at most once and rings of groups come to an end.
        while (!kept.empty()) {
            const editor_keys& k = editor(kept.back());
            kept.pop_back();
            for (const std::string* id : {&k.group, &k.layer}) {
                const auto holder = id->empty() ? by_id_.end() : by_id_.find(*id);
                if (holder == by_id_.end() || keep_entity_[holder->second]) continue;
                keep_entity_[holder->second] = true;
                kept.push_back(holder->second);
            }
        }
    }

    bool unplaced(const surveyed_entity& e)
    {
        // Counts as it answers, so ask only once per entity.
        if (unplaced_++ == 0) first_unplaced_line_ = e.open_line;
        return true;
    }

    cut_plan splices()
    {
        cut_plan plan;
        plan.splices.reserve(entities_.size());
        plan.crossing_patches = crossing_patches_;
        plan.unplaced = unplaced_;
        plan.first_unplaced_line = first_unplaced_line_;
        for (std::size_t i = 0; i < entities_.size(); ++i) {
            const surveyed_entity& e = entities_[i];
            const std::int64_t pieces = static_cast<std::int64_t>(e.pieces.size());
            if (!keep_entity_[i]) {
                ++plan.left_out.entities;
                plan.left_out.pieces += pieces;
                // One range takes the pieces along, so they get no splices of their own. A zero
                // close_line means no closing brace was recorded, and the range is then the
                // opening line alone.
                plan.splices.push_back(left_out(e.open_line, e.close_line ? e.close_line : e.open_line, true));
                continue;
            }
            ++plan.kept.entities;
            if (e.has_origin && e.pieces.empty()) plan.kept_bounds.include(e.origin);
            for (std::size_t k = 0; k < e.pieces.size(); ++k) {
                const std::int64_t first = e.pieces[k].first, last = e.pieces[k].last;
                if (const auto cut = clipped_.find(first); cut != clipped_.end()) {
                    // The brush gives way to its pieces, written where it stood.
                    const clip_result& result = cut->second;
                    // What remains is counted as kept pieces; left_out is not raised, even when
                    // nothing remains.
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
                leave_out_piece(plan.splices, first, last);
            }
        }
        return plan;
    }

    // Pieces left out: one run with the last ones when they follow them.
    static void leave_out_piece(std::vector<line_splice>& splices, std::int64_t first, std::int64_t last)
    {
        if (!splices.empty()) {
            line_splice& previous = splices.back();
            if (previous.how == line_splice::kind::leave_out && !previous.entity && previous.last + 1 == first) {
                previous.last = last;
                return;
            }
        }
        splices.push_back(left_out(first, last, false));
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

    // This and the next two are references, and layer_id_ points into the survey's entities, so
    // request, survey and geometry must outlive the cutter; plan_cut uses it within a single
    // expression.
    const cut_request& request_;
    const std::deque<surveyed_entity>& entities_;
    const std::vector<piece_box>& pieces_;
    const editor_keys none_{};
    std::map<std::string, std::size_t> by_id_; // layers and groups by _tb_id
    const std::string* layer_id_ = nullptr;    // of the layer asked for
    bool default_layer_ = false;               // the layer asked for is the default one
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
