#include "rewrite/general_path.h"

#include "rewrite/group_rules.h"
#include "rewrite/key_rules.h"
#include "rewrite/winding.h"
#include "text/map_syntax.h"
#include "texture/texture_lock.h"

namespace {

// The texture edits of a face in the given form, starting at `from`.
face_kind lock_face(line_mode mode, const parsed_line& line, const char* from, const rewrite_settings& settings,
                    face_lock& lock)
{
    switch (mode) {
    case line_mode::brush_def: return lock_brush_primitive_texture(line, from, settings.move.turn, settings.move.offsets, lock);
    case line_mode::plane_brush: return lock_plane_primitive_texture(line, from, settings.move.turn, settings.move.offsets, lock);
    // Planes stored relative to their entity's origin turn about it.
    case line_mode::relative: return lock_plane_primitive_texture(line, from, settings.move.turn, {0, 0, 0}, lock);
    default: return lock_face_texture(line, from, settings.move.turn, settings.move.offsets, settings.classic_axes, lock);
    }
}

void lock_texture(line_writer& w, const parsed_line& line, line_mode mode, const rewrite_settings& settings,
                  map_tally& tally)
{
    face_lock lock;
    const face_kind kind = lock_face(mode, line, line.begin, settings, lock);
    if (kind == face_kind::kept) ++w.report.kept_faces;
    if (kind == face_kind::locked) ++tally.locked_faces;
    w.set_texture_edits(lock);
    if (kind != face_kind::not_face) return;
    // Text before the first point makes it no face the lock can trust, but
    // its points still move: count it if the rest reads as a face.
    face_lock ignored;
    if (!line.groups.empty() && lock_face(mode, line, line.groups[0].open, settings, ignored) != face_kind::not_face)
        ++w.report.kept_faces;
}

// The group at `open` by the rules of the line's mode.
const char* group_rule(line_writer& w, const parsed_line& line, int group, line_mode mode,
                       const rewrite_settings& settings, rewrite_context& context, bounds& b)
{
    const map_move& move = settings.move;
    switch (mode) {
    case line_mode::patch: return patch_group(w, line, group, move, b);
    case line_mode::plane_brush:
    case line_mode::relative: {
        // Planes stored relative to their entity's origin turn about it.
        const bool relative = mode == line_mode::relative;
        return plane_group(w, line, group, relative ? move.turn_only() : move, context.scratch, relative,
                           context.tally.planes);
    }
    case line_mode::untracked: return kept_group(w, line.groups[static_cast<std::size_t>(group)], false);
    default: return world_group(w, line, group, move, b, mode == line_mode::brush_def);
    }
}

} // namespace

line_report rewrite_general_line(const line_parts& written, bool lower, const rewrite_settings& settings,
                                 rewrite_context& context, const rewrite_measures& measures, byte_buffer& out)
{
    bounds& b = measures.box;
    const line_mode mode = context.mode();
    parsed_line& parsed = context.parsed;
    parse_line(written.begin, written.end, parsed);
    context.parsed_as_read = true;
    line_parts line = written;
    const bool rewind = settings.move.turn.mirrors() && (mode == line_mode::patch || context.in_brush());
    if (rewind && rewind_line(written, parsed, mode, context.winding_room)) {
        const std::string& room = context.winding_room;
        line = {room.data(), room.data() + room.size(), written.eol};
        // Everything after works on the line as it is written out.
        parse_line(line.begin, line.end, parsed);
        context.parsed_as_read = false;
    }
    line_writer w(line, lower, out, measures.exact);
    if (settings.texture_lock && mode != line_mode::patch && mode != line_mode::untracked)
        lock_texture(w, parsed, mode, settings, context.tally);
    // A line of planes stored relative to their entity's origin only turns
    // its planes; what else it holds stays as written, as it does unturned.
    const bool planes_only = mode == line_mode::relative;
    const char* cursor = line.begin;
    for (int group = parsed.groups.empty() ? -1 : 0; group >= 0; group = parsed.next_sibling(group)) {
        const char* open = parsed.groups[static_cast<std::size_t>(group)].open;
        if (planes_only) w.copy(cursor, open);
        else if (!copy_with_keys(w, cursor, open, settings.move.turn, settings.move.offsets, true)) return w.report;
        if (!(cursor = group_rule(w, parsed, group, mode, settings, context, b))) return w.report;
    }
    if (planes_only) {
        w.finish(cursor);
        return w.report;
    }
    if (origin_rule(w, cursor, settings.move.turn, settings.move.offsets, context, b)) return w.report;
    if (copy_with_keys(w, cursor, line.end, settings.move.turn, settings.move.offsets, false)) w.put(line.eol);
    return w.report;
}
