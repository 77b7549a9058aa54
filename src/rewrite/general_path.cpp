#include "rewrite/general_path.h"

#include "rewrite/group_rules.h"
#include "rewrite/key_rules.h"
#include "rewrite/winding.h"
#include "text/map_syntax.h"
#include "texture/texture_lock.h"

namespace {

// The texture edits of a face in the given form, starting at `from`.
face_kind lock_face(line_mode mode, const char* from, const char* end, const rewrite_settings& settings,
                    face_lock& lock)
{
    switch (mode) {
    case line_mode::brush_def: return lock_brush_primitive_texture(from, end, settings.turn, settings.offsets, lock);
    case line_mode::plane_brush: return lock_plane_primitive_texture(from, end, settings.turn, settings.offsets, lock);
    // Planes stored relative to their entity's origin turn about it.
    case line_mode::relative: return lock_plane_primitive_texture(from, end, settings.turn, {0, 0, 0}, lock);
    default: return lock_face_texture(from, end, settings.turn, settings.offsets, settings.classic_axes, lock);
    }
}

void lock_texture(line_writer& w, line_mode mode, const rewrite_settings& settings, map_tally& tally)
{
    face_lock lock;
    const face_kind kind = lock_face(mode, w.line.begin, w.line.end, settings, lock);
    if (kind == face_kind::kept) ++w.report.kept_faces;
    if (kind == face_kind::locked) ++tally.locked_faces;
    w.set_texture_edits(lock);
    if (kind != face_kind::not_face) return;
    // Text before the first point makes it no face the lock can trust, but
    // its points still move: count it if the rest reads as a face.
    const char* first_open = find_char(w.line.begin, w.line.end, '(');
    face_lock ignored;
    if (first_open < w.line.end && lock_face(mode, first_open, w.line.end, settings, ignored) != face_kind::not_face)
        ++w.report.kept_faces;
}

// The group at `open` by the rules of the line's mode.
const char* group_rule(line_writer& w, const char* open, line_mode mode, const rewrite_settings& settings,
                       rewrite_context& context, bounds& b)
{
    const turn_matrix& turn = settings.turn;
    switch (mode) {
    case line_mode::patch: return patch_group(w, open, turn, settings.offsets, b);
    case line_mode::plane_brush:
    case line_mode::relative: {
        // Planes stored relative to their entity's origin turn about it.
        const bool relative = mode == line_mode::relative;
        return plane_group(w, open, turn, relative ? int_triple{0, 0, 0} : settings.offsets, context.scratch,
                           relative, context.tally.planes);
    }
    case line_mode::untracked: return kept_group(w, open, w.line.end, false);
    default: return world_group(w, open, turn, settings.offsets, b, mode == line_mode::brush_def);
    }
}

} // namespace

line_report rewrite_general_line(const line_parts& written, bool lower, const rewrite_settings& settings,
                                 rewrite_context& context, bounds& b, byte_buffer& out)
{
    const line_mode mode = context.mode();
    const bool rewind = settings.turn.mirrors() && (mode == line_mode::patch || context.in_brush());
    const line_parts line = rewind ? rewound(written, mode, context.winding_room) : written;
    line_writer w(line, lower, out, settings.exact);
    if (settings.texture_lock && mode != line_mode::patch && mode != line_mode::untracked)
        lock_texture(w, mode, settings, context.tally);
    // A line of planes stored relative to their entity's origin only turns
    // its planes; what else it holds stays as written, as it does unturned.
    const bool planes_only = mode == line_mode::relative;
    const char* cursor = line.begin;
    for (const char* open = find_char(cursor, line.end, '('); open < line.end;
         open = find_char(cursor, line.end, '(')) {
        if (planes_only) w.copy(cursor, open);
        else if (!copy_with_keys(w, cursor, open, settings.turn, settings.offsets, true)) return w.report;
        if (!(cursor = group_rule(w, open, mode, settings, context, b))) return w.report;
    }
    if (planes_only) {
        w.finish(cursor);
        return w.report;
    }
    if (origin_rule(w, cursor, settings.turn, settings.offsets, context, b)) return w.report;
    if (copy_with_keys(w, cursor, line.end, settings.turn, settings.offsets, false)) w.put(line.eol);
    return w.report;
}
