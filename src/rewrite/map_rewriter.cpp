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
//   any shape.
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
const entity_facts* facts_of(const rewrite_settings& settings, const map_context& context)
{
    const std::int64_t entity = context.tally.entities - 1;
    if (!settings.entities || entity < 0 || static_cast<std::size_t>(entity) >= settings.entities->size())
        return nullptr;
    return &(*settings.entities)[static_cast<std::size_t>(entity)];
}

// A line by the general route, once counted.
line_report rewrite_whole_line(const line_parts& line, const rewrite_settings& settings, rewrite_context& context,
                               bounds& b, byte_buffer& out)
{
    const char* first_open = find_char(line.begin, line.end, '(');
    const line_kind kind = classify_line(line, first_open, context);
    const bool lower = lowered(first_open != line.end, settings);
    if (kind == line_kind::groups && context.in_brush()) ++context.tally.faces;
    // Lines of planes stored relative to their entity's origin do not move;
    // they turn with the map.
    if (kind == line_kind::keys ||
        (kind == line_kind::groups && (context.mode() != line_mode::relative || !settings.turn.identity()))) {
        line_report report = rewrite_general_line(line, lower, settings, context, b, out);
        // A key line such as "message" "Red (Side)" is lowered too: say so.
        if (lower && kind == line_kind::groups && lowers_a_key_value(line)) report.lowered_values = 1;
        return report;
    }
    line_report report;
    if (kind == line_kind::plain && !settings.turn.identity() && holds_a_direction_key(line.begin, line.end)) {
        switch (turn_direction_key(line.content(), line.eol, settings.turn, facts_of(settings, context), out)) {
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
// when it is a brush's face, else its text.
void follow_face(const char* begin, const char* next, const fast_path::face_capture& capture,
                 const map_context& context, map_geometry& geometry)
{
    if (capture.count >= 3 && context.depth >= 2 && capture.valued()) {
        geometry.take_face(capture.xyz);
        return;
    }
    geometry.take_line(std::string_view(begin, static_cast<std::size_t>(next - begin)));
}

// A face line under texture lock, by the fast route: the line is written,
// the lock worked out from the points its writing read, and the text after
// the third point written again with the lock's edits. Faces the lock
// keeps or does not know, and lines of other than three points, take the
// general route.
template <bool Turned>
const char* locked_face_line(const char* p, const char* readable, const rewrite_settings& settings,
                             rewrite_context& context, bounds& b, fast_path::exact_sink* exact, byte_buffer& out,
                             fast_path::face_capture& face)
{
    const bool lower = lowered(true, settings);
    const std::size_t start = out.size();
    const bounds before = b; // the general route counts the points again
    const char* next = fast_path::face_line<Turned>(p, readable, lower, settings.turn, settings.offsets, false, b,
                                                    exact, out, &face);
    if (!next) return nullptr;
    const line_parts line = split_line_end(std::string_view(p, static_cast<std::size_t>(next - p)));
    face_lock lock;
    face_kind kind = face_kind::not_face;
    if (face.count == 3 && face.valued()) {
        kind = lock_face_fields(face.xyz, face.tail, line.end, settings.turn, settings.offsets, settings.classic_axes,
                                lock);
    } else if (face.count == 3) {
        // A number too long to value here: the lock reads the parsed line.
        parse_line(line.begin, line.end, context.parsed);
        kind = lock_face_texture(context.parsed, line.begin, settings.turn, settings.offsets, settings.classic_axes,
                                 lock);
    }
    if (kind != face_kind::locked || (lock.edit_count > 0 && lock.edits[0].begin < face.tail)) {
        out.truncate(start);
        b = before;
        return nullptr;
    }
    // The edits stand in order, after the points.
    out.truncate(start + face.tail_written);
    const char* from = face.tail;
    for (int i = 0; i < lock.edit_count; ++i) {
        const texture_edit& edit = lock.edits[i];
        copy_text(from, edit.begin, lower, out);
        out.append(edit.text, edit.size);
        from = edit.end;
    }
    copy_text(from, line.end, lower, out);
    out.append(line.eol);
    ++context.tally.locked_faces;
    return next;
}

// A face line by the fast route, under texture lock or not, turned or not
// (and rewound, under a mirror, when it is a brush's face). `capture`
// takes its points for texture lock; `keep`, when given, for the geometry.
template <bool Locked>
[[gnu::always_inline]] inline const char* face_line(const char* p, const char* readable,
                                                     const rewrite_settings& settings, bool turned, bool rewind,
                                                     rewrite_context& context, bounds& b, fast_path::exact_sink* exact,
                                                     byte_buffer& out, fast_path::face_capture& capture,
                                                     fast_path::face_capture* keep)
{
    if constexpr (Locked) {
        if (turned) return locked_face_line<true>(p, readable, settings, context, b, exact, out, capture);
        return locked_face_line<false>(p, readable, settings, context, b, exact, out, capture);
    }
    const bool lower = lowered(true, settings);
    if (turned)
        return fast_path::face_line<true>(p, readable, lower, settings.turn, settings.offsets, rewind, b, exact, out,
                                          keep);
    return fast_path::face_line<false>(p, readable, lower, settings.turn, settings.offsets, false, b, exact, out,
                                       keep);
}

// A line by the fast route, for the kinds its first bytes tell: just past
// the line when it was written, else nullptr with nothing written.
// `Follow`: the settings' geometry takes the lines written; `Locked`:
// texture lock is on (a plain move does not pay for asking).
template <bool Follow, bool Locked>
[[gnu::always_inline]] inline const char* fast_line(const char* p, const char* readable,
                                                     const rewrite_settings& settings, bool fast_faces, bool turned,
                                                     bool mirrored, rewrite_context& context, bounds& b,
                                                     fast_path::exact_sink* exact, byte_buffer& out)
{
    switch (kind_from_start(p, context)) {
    case line_kind::structure: {
        context.observe_brace(*p);
        if constexpr (Follow) settings.geometry->take_brace(*p);
        char* w = out.room(2);
        w[0] = p[0];
        w[1] = '\n';
        out.commit(2);
        return p + 2;
    }
    case line_kind::comment: {
        const char* next = fast_path::comment_line(p, readable, out);
        if (Follow && next) settings.geometry->take_comment();
        return next;
    }
    case line_kind::groups: {
        if (!fast_faces || context.mode() != line_mode::world) return nullptr;
        fast_path::face_capture capture;
        const char* next = face_line<Locked>(p, readable, settings, turned, mirrored && context.depth >= 2, context,
                                             b, exact, out, capture, Follow ? &capture : nullptr);
        if (!next) return nullptr;
        if (context.depth >= 2) ++context.tally.faces;
        if constexpr (Follow) follow_face(p, next, capture, context, *settings.geometry);
        return next;
    }
    default: return nullptr;
    }
}

// The lines of [begin, end), as rewrite_block says; the fast route is taken
// where it can be when `readable` is the end of what may be read, never
// when it is nullptr. `Follow`: the settings' geometry takes every line;
// `Locked`: texture lock is on.
template <bool Follow, bool Locked>
std::size_t rewrite_span(const char* const begin, const char* const end, const char* readable,
                         const rewrite_settings& settings, rewrite_context& context, bounds& b,
                         fast_path::exact_sink* exact, byte_buffer& out, line_report& report)
{
    // The fast route finds a line's LF as it goes; a last line without one
    // is left to the general route, which knows where it ends.
    const char* terminated = readable ? end : begin;
    while (terminated > begin && terminated[-1] != '\n') --terminated;
    // Face lines take the fast route, unless texture lock must see them
    // rewound (under a mirror).
    const bool mirrored = settings.turn.mirrors();
    const bool fast_faces = !settings.texture_lock || !mirrored;
    const bool turned = !settings.turn.identity();
    const char* p = begin;
    while (p < end) {
        ++context.lines;
        if (p < terminated) {
            if (const char* next = fast_line<Follow, Locked>(p, readable, settings, fast_faces, turned, mirrored,
                                                             context, b, exact, out)) {
                p = next;
                if (Follow && settings.geometry->breach()) break;
                continue;
            }
        }
        const char* nl = find_char(p, end, '\n');
        const char* stop = nl == end ? end : nl + 1;
        const std::string_view text(p, static_cast<std::size_t>(stop - p));
        const line_parts line = split_line_end(text);
        p = stop;
        context.parsed_as_read = false;
        report = rewrite_whole_line(line, settings, context, b, out);
        // The geometry reads the line from the general route's parse.
        if constexpr (Follow) settings.geometry->take_line(text, context.parsed_as_read ? &context.parsed : nullptr);
        if (report.out_of_range || report.says_anything()) return static_cast<std::size_t>(p - begin);
        if (Follow && settings.geometry->breach()) break;
    }
    report = {};
    return static_cast<std::size_t>(p - begin);
}

std::size_t rewrite_lines(const char* begin, const char* end, const char* readable, const rewrite_settings& settings,
                          rewrite_context& context, bounds& b, fast_path::exact_sink* exact, byte_buffer& out,
                          line_report& report)
{
    if (settings.texture_lock) {
        if (settings.geometry)
            return rewrite_span<true, true>(begin, end, readable, settings, context, b, exact, out, report);
        return rewrite_span<false, true>(begin, end, readable, settings, context, b, exact, out, report);
    }
    if (settings.geometry)
        return rewrite_span<true, false>(begin, end, readable, settings, context, b, exact, out, report);
    return rewrite_span<false, false>(begin, end, readable, settings, context, b, exact, out, report);
}

} // namespace

std::size_t rewrite_block(const padded_lines& lines, const rewrite_settings& settings, rewrite_context& context,
                          bounds& b, byte_buffer& out, line_report& report)
{
    const std::string_view text = lines.text();
    if (!settings.exact)
        return rewrite_lines(text.data(), text.data() + text.size(), lines.readable_end(), settings, context, b,
                            nullptr, out, report);
    // Whole numbers the fast route writes are written as their values:
    // their exact bounds are kept as integers, and given to the exact ones
    // once the span is done.
    fast_path::exact_sink sink{bounds_init(), settings.exact};
    const std::size_t taken = rewrite_lines(text.data(), text.data() + text.size(), lines.readable_end(), settings,
                                           context, b, &sink, out, report);
    settings.exact->include(sink.integers);
    return taken;
}

line_report rewrite_line(std::string_view line, const rewrite_settings& settings, rewrite_context& context, bounds& b,
                         byte_buffer& out)
{
    line_report report;
    rewrite_lines(line.data(), line.data() + line.size(), nullptr, settings, context, b, nullptr, out, report);
    return report;
}
