// How a map's lines are rewritten.
//
// Every line is counted and classified once, here, by classify_line(): a
// structure line (a lone brace or a block keyword, which the map context
// follows), a comment, a plain line (nothing to move), a key line (an
// origin or group transform to move, no group) or a group line. What
// depends on the kind alone is decided here too: structure and plain lines
// are copied as they are, comments are copied whole, and a line is lowered
// when it holds a group (unless --keep-case).
//
// Lines with something to move then take one of two routes:
// - the fast route (fast_path.h): comments and the point lines of the
//   world, rewritten in one pass eight bytes at a time, without first
//   looking for the line's end. Most of a map's bytes take it, and it is
//   what makes the tool as fast as it is.
// - the general route (general_path.cpp, with key_rules.cpp and
//   group_rules.cpp): every form, key, block and texture lock, for lines of
//   any shape, working from the line parsed once (text/parsed_line.h).
// A fast writer that meets anything it does not handle writes nothing and
// hands the line on, so both routes must write the same bytes: rewrite_line
// always takes the general route, and the tests and the fuzzer compare it
// with rewrite_block.

#include "rewrite/map_rewriter.h"

#include "map/exact_bounds.h"
#include "map/map_geometry.h"

#include "rewrite/direction_keys.h"
#include "rewrite/fast_path.h"
#include "rewrite/general_path.h"
#include "rewrite/key_rules.h"
#include "rewrite/line_writer.h"
#include "text/lowered_copy.h"
#include "texture/texture_lock.h"
#include "text/map_syntax.h"

namespace {

enum class line_kind {
    unknown,   // not yet: the first bytes do not tell
    structure, // a lone brace or a block keyword
    comment,   // starts with "//"
    plain,     // neither a group nor a key to move
    keys,      // no group, but an origin or group transform
    groups,    // holds a '('
};

// The kind of a line from its first bytes, where they decide it: once the
// map's first content line is known, a brace followed by LF is a structure
// line, "//" starts a comment, and '(' a group line. Anything else is left
// to the whole line. The line must end with an LF, so that p[1] exists.
// It says what start_of says; written out here, because going through it
// costs the hot loop of a plain move about 1% more instructions.
inline line_kind kind_from_start(const char* p, const map_context& context)
{
    if (!context.seen_content) return line_kind::unknown;
    if ((p[0] == '{' || p[0] == '}') && p[1] == '\n') return line_kind::structure;
    if (p[0] == '/' && p[1] == '/') return line_kind::comment;
    if (p[0] == '(') return line_kind::groups;
    return line_kind::unknown;
}

// Lines that hold a group are lowered (texture names included), unless
// --keep-case; structure lines never hold one.
inline bool lowered(bool has_group, const rewrite_settings& settings) { return has_group && !settings.keep_case; }

// The one classification of a line, which also lets the context take note
// of structure lines and of the map's first content line. `first_open` is
// the line's first '(' (or its end).
line_kind classify_line(const line_parts& line, const char* first_open, rewrite_context& context)
{
    if (!line.eol.empty()) {
        const line_kind kind = kind_from_start(line.begin, context);
        if (kind == line_kind::structure) context.observe_brace(*line.begin);
        if (kind != line_kind::unknown) return kind;
    }
    if (context.observe(line.content())) return line_kind::structure;
    if (line.content().starts_with("//")) return line_kind::comment;
    if (first_open != line.end) return line_kind::groups;
    return holds_a_key(line.begin, line.end) ? line_kind::keys : line_kind::plain;
}

// Whether lowering the line changes a key value: it starts with a quote
// (a key, not a face) and holds a capital.
bool lowers_a_key_value(const line_parts& line)
{
    const char* first = skip_space(line.begin, line.end);
    if (first == line.end || *first != '"') return false;
    for (const char* p = first; p < line.end; ++p)
        if (*p >= 'A' && *p <= 'Z') return true;
    return false;
}

// What is known of the entity the line stands in; nothing when the input
// could not be read ahead (standard input).
const entity_facts* facts_of(const rewrite_settings& settings, const rewrite_context& context)
{
    // The entity's place in the input: those a cut left out count too.
    const std::int64_t entity = context.tally.entities - 1 + context.entities_left_out;
    if (!settings.entities || entity < 0 || static_cast<std::size_t>(entity) >= settings.entities->size())
        return nullptr;
    return &(*settings.entities)[static_cast<std::size_t>(entity)];
}

// A line by the general route, once counted.
line_report rewrite_whole_line(const line_parts& line, const rewrite_settings& settings, rewrite_context& context,
                               const rewrite_measures& measures, byte_buffer& out)
{
    const char* first_open = find_char(line.begin, line.end, '(');
    const line_kind kind = classify_line(line, first_open, context);
    const bool lower = lowered(first_open != line.end, settings);
    if (kind == line_kind::groups && context.in_brush()) ++context.tally.faces;
    // Lines of planes stored relative to their entity's origin do not move;
    // they turn with the map.
    if (kind == line_kind::keys ||
        (kind == line_kind::groups && (context.mode() != line_mode::relative || !settings.move.turn.identity()))) {
        line_report report = rewrite_general_line(line, lower, settings, context, measures, out);
        // A key line such as "message" "Red (Side)" is lowered too: say so.
        if (lower && kind == line_kind::groups && lowers_a_key_value(line)) report.lowered_values = 1;
        return report;
    }
    line_report report;
    if (kind == line_kind::plain && !settings.move.turn.identity() && holds_a_direction_key(line.begin, line.end)) {
        switch (turn_direction_key(line.content(), line.eol, settings.move.turn, facts_of(settings, context), out)) {
        case direction_result::turned: out.append(line.eol); return report;
        case direction_result::unchanged: break;
        case direction_result::unread: report.unread_directions = 1; break;
        case direction_result::upright: report.upright_yaws = 1; break;
        default: report.kept_directions = 1;
        }
    }
    // Everything else is copied: lines of entities stored relative to their
    // origin among them.
    copy_text(line.begin, line.end, lower, out);
    out.append(line.eol);
    return report;
}

// A face line the fast route wrote, for the geometry: its points as read
// when it is a brush's face (true), else its text.
[[gnu::always_inline]] inline bool follow_face(const char* begin, const char* next,
                                               const fast_path::face_capture& capture, const map_context& context,
                                               map_geometry& geometry)
{
    if (capture.count >= 3 && context.depth >= 2) {
        geometry.note_face(capture.xyz);
        return true;
    }
    geometry.note_line(std::string_view(begin, static_cast<std::size_t>(next - begin)));
    return false;
}

// The rewrite of one span of lines: the route each kind of line takes is
// chosen here, once, from the settings.
// `Follow`: the settings' geometry takes every line; `Locked`: texture
// lock is on (a plain move pays for neither).
template <bool Follow, bool Locked>
class span_rewriter {
public:
    span_rewriter(const rewrite_settings& settings, rewrite_context& context, const rewrite_measures& measures,
                  fast_path::exact_sink* exact, byte_buffer& out)
        : settings_(settings), context_(context), measures_(measures), box_(measures.box), geometry_(measures.geometry),
          exact_(exact), out_(out), lower_(lowered(true, settings)),
          turned_(settings.move.turns()), mirrored_(settings.move.mirrors()),
          // Face lines take the fast route, unless texture lock must see them
          // rewound (under a mirror).
          fast_faces_(!settings.texture_lock || !settings.move.mirrors())
    {
    }

    // The lines of [begin, end), as rewrite_block says; the fast route is
    // taken where it can be when `readable` is the end of what may be read,
    // never when it is nullptr.
    std::size_t rewrite(const char* const begin, const char* const end, const char* readable, line_report& report)
    {
        // The fast route finds a line's LF as it goes; a last line without
        // one is left to the general route, which knows where it ends.
        const char* terminated = readable ? end : begin;
        while (terminated > begin && terminated[-1] != '\n') --terminated;
        const char* p = begin;
        while (p < end) {
            ++context_.lines;
            if (p < terminated) {
                bool ends_piece = false;
                if (const char* next = fast_line(p, readable, ends_piece)) {
                    p = next;
                    if (Follow && ends_piece && geometry_->breach()) break;
                    continue;
                }
            }
            const char* nl = find_char(p, end, '\n');
            const char* stop = nl == end ? end : nl + 1;
            const std::string_view text(p, static_cast<std::size_t>(stop - p));
            p = stop;
            context_.parsed_as_read = false;
            report = rewrite_whole_line(split_line_end(text), settings_, context_, measures_, out_);
            // The geometry reads the line from the general route's parse.
            if constexpr (Follow)
                geometry_->note_line(text, context_.parsed_as_read ? &context_.parsed : nullptr);
            if (report.out_of_range || report.says_anything()) return static_cast<std::size_t>(p - begin);
            if (Follow && geometry_->breach()) break;
        }
        report = {};
        return static_cast<std::size_t>(p - begin);
    }

private:
    // A line by the fast route, for the kinds its first bytes tell: just
    // past the line when it was written, else nullptr with nothing written.
    // `ends_piece` tells whether the geometry may have ended a piece there,
    // which the limit then checks (a face of a brush does not).
    [[gnu::always_inline]] const char* fast_line(const char* p, const char* readable, bool& ends_piece)
    {
        switch (kind_from_start(p, context_)) {
        case line_kind::structure: {
            context_.observe_brace(*p);
            ends_piece = true;
            if constexpr (Follow) geometry_->note_brace(*p);
            char* w = out_.room(2);
            w[0] = p[0];
            w[1] = '\n';
            out_.commit(2);
            return p + 2;
        }
        case line_kind::comment: {
            const char* next = fast_path::comment_line(p, readable, out_);
            if (Follow && next) geometry_->note_comment();
            return next;
        }
        case line_kind::groups: {
            if (!fast_faces_ || context_.mode() != line_mode::world) return nullptr;
            fast_path::face_capture capture;
            capture.wants_tail = Locked; // only texture lock writes the tail again
            const char* next = face_line(p, readable, capture, Follow ? &capture : nullptr);
            if (!next) return nullptr;
            if (context_.depth >= 2) ++context_.tally.faces;
            if constexpr (Follow) ends_piece = !follow_face(p, next, capture, context_, *geometry_);
            return next;
        }
        default: return nullptr;
        }
    }

    // A face line by the fast route, under texture lock or not, turned or
    // not (and rewound, under a mirror, when it is a brush's face).
    // `capture` takes its points for texture lock; `keep`, when given, for
    // the geometry.
    [[gnu::always_inline]] const char* face_line(const char* p, const char* readable,
                                                 fast_path::face_capture& capture, fast_path::face_capture* keep)
    {
        if constexpr (Locked) {
            if (turned_) return locked_face_line<true>(p, readable, capture);
            return locked_face_line<false>(p, readable, capture);
        }
        if (!turned_) return write_face<false>(p, readable, false, keep);
        return write_face<true>(p, readable, mirrored_ && context_.depth >= 2, keep);
    }

    // The fast route's writing of a face line, the exact bounds noting its
    // points or not.
    template <bool Turned>
    [[gnu::always_inline]] const char* write_face(const char* p, const char* readable, bool rewind,
                                                  fast_path::face_capture* keep)
    {
        const map_move& move = settings_.move;
        if (exact_) {
            exact_->widened = false;
            const char* next = fast_path::face_line<Turned, true>(p, readable, lower_, move.turn, move.offsets, rewind,
                                                                  box_, exact_, out_, keep);
            if (!next && exact_->widened) box_ = exact_->before_line;
            return next;
        }
        return fast_path::face_line<Turned, false>(p, readable, lower_, move.turn, move.offsets, rewind, box_, nullptr,
                                                   out_, keep);
    }

    // A face line under texture lock, by the fast route: the line is
    // written, the lock worked out from the points its writing read, and
    // the text after the third point written again with the lock's edits.
    // Faces the lock keeps or does not know, and lines of other than three
    // points, take the general route.
    template <bool Turned>
    const char* locked_face_line(const char* p, const char* readable, fast_path::face_capture& face)
    {
        const std::size_t start = out_.size();
        // The general route counts the points again.
        const bounds before = box_;
        const bounds before_exact = exact_ ? exact_->integers : bounds{};
        const char* next = write_face<Turned>(p, readable, false, &face);
        if (!next) return nullptr;
        const line_parts line = split_line_end(std::string_view(p, static_cast<std::size_t>(next - p)));
        const face_kind kind = lock_face(face, line);
        if (kind != face_kind::locked || (lock_.edit_count > 0 && lock_.edits[0].begin < face.tail)) {
            out_.truncate(start);
            box_ = before;
            if (exact_) exact_->integers = before_exact;
            return nullptr;
        }
        // The edits stand in order, after the points.
        out_.truncate(start + face.tail_written);
        const char* from = face.tail;
        for (int i = 0; i < lock_.edit_count; ++i) {
            const texture_edit& edit = lock_.edits[i];
            copy_text(from, edit.begin, lower_, out_);
            out_.append(edit.text, edit.size);
            from = edit.end;
        }
        copy_text(from, line.end, lower_, out_);
        out_.append(line.eol);
        ++context_.tally.locked_faces;
        return next;
    }

    // The lock of a face the fast route wrote, into lock_.
    face_kind lock_face(const fast_path::face_capture& face, const line_parts& line)
    {
        const map_move& move = settings_.move;
        if (face.count != 3) return face_kind::not_face;
        return lock_face_fields(face.xyz, face.tail, line.end, move.turn, move.offsets, settings_.classic_axes, lock_);
    }

    const rewrite_settings& settings_;
    rewrite_context& context_;
    const rewrite_measures& measures_;
    bounds& box_;
    map_geometry* const geometry_;
    fast_path::exact_sink* const exact_;
    byte_buffer& out_;
    const bool lower_;
    const bool turned_;
    const bool mirrored_;
    const bool fast_faces_;
    face_lock lock_;
};

// The lines a span holds, and how far past them may be read (nullptr: not
// at all, so that every line takes the general route).
struct span_lines {
    const char* begin;
    const char* end;
    const char* readable;
};

// What a span's rewrite writes and measures: `exact`, the fast route's
// record of the points it writes, when exact bounds are asked for and
// the span may take the fast route.
struct span_output {
    const rewrite_measures& measures;
    fast_path::exact_sink* exact;
    byte_buffer& out;
};

// Each kind of span in a function of its own, its rewriter a local the
// compiler keeps in registers.
template <bool Follow, bool Locked>
std::size_t rewrite_span(const span_lines lines, const rewrite_settings& settings, rewrite_context& context,
                         const span_output& output, line_report& report)
{
    span_rewriter<Follow, Locked> span(settings, context, output.measures, output.exact, output.out);
    return span.rewrite(lines.begin, lines.end, lines.readable, report);
}

std::size_t rewrite_lines(const span_lines& lines, const rewrite_settings& settings, rewrite_context& context,
                          const span_output& output, line_report& report)
{
    const bool follow = output.measures.geometry != nullptr;
    if (settings.texture_lock) {
        if (follow) return rewrite_span<true, true>(lines, settings, context, output, report);
        return rewrite_span<false, true>(lines, settings, context, output, report);
    }
    if (follow) return rewrite_span<true, false>(lines, settings, context, output, report);
    return rewrite_span<false, false>(lines, settings, context, output, report);
}

} // namespace

std::size_t rewrite_block(const padded_lines& lines, const rewrite_settings& settings, rewrite_context& context,
                          const rewrite_measures& measures, byte_buffer& out, line_report& report)
{
    const std::string_view text = lines.text();
    const span_lines span{text.data(), text.data() + text.size(), lines.readable_end()};
    if (!measures.exact) return rewrite_lines(span, settings, context, {measures, nullptr, out}, report);
    // Whole numbers the fast route writes are written as their values:
    // their exact bounds are kept as integers, and given to the exact ones
    // once the span is done.
    fast_path::exact_sink sink{bounds_init(), measures.exact, &measures.box};
    const std::size_t taken = rewrite_lines(span, settings, context, {measures, &sink, out}, report);
    measures.exact->include(sink.integers);
    bounds_join(measures.box, sink.integers);
    return taken;
}

line_report rewrite_line(std::string_view line, const rewrite_settings& settings, rewrite_context& context,
                         const rewrite_measures& measures, byte_buffer& out)
{
    line_report report;
    rewrite_lines({line.data(), line.data() + line.size(), nullptr}, settings, context, {measures, nullptr, out},
                  report);
    return report;
}
