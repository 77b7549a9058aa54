#pragma once

// The map layer (src/map/): what a map holds. The context follows the
// nesting of blocks line by line; beside it stand the points' bounds and the
// geometry (brush corners, patch control points, origins).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>


// The kinds of block a keyword line announces.
enum class block_kind { none, brush_def, brush_def3, patch_def2, patch_def3 };

// How the groups of a line are to be read, given where the line stands.
enum class line_mode {
    world,          // three-number groups are points
    brush_def,      // points, plus texture matrices kept silently
    plane_brush,    // a plane ( a b c d ) then a texture matrix
    patch,          // rows of control points ( x y z u v )
    relative,       // plane brushes stored relative to their entity's origin: kept
    untracked,      // inside blocks nested too deep to follow: groups kept and counted
};

// A block a keyword opened, and the brace depth of its opening brace.
struct open_block {
    block_kind kind = block_kind::none;
    int depth = 0;
};

// What the map holds, counted as it is rewritten.
struct map_tally {
    std::int64_t origins = 0;      // origin values moved
    std::int64_t faces = 0;        // lines of points or planes inside a brush
    std::int64_t patches = 0;      // patchDef2 and patchDef3 blocks
    std::int64_t entities = 0;     // top-level brace blocks
    std::int64_t locked_faces = 0; // faces whose texture lock set their offsets
    std::int64_t planes = 0;       // planes ( a b c d ) moved or turned
};

// What is carried from one line to the next: the nesting of brace-only
// lines, the block a keyword opened, and what is known of the entity.
struct map_context {
    std::int64_t lines = 0; // lines seen so far, the current one included (the rewriter counts them)
    int depth = 0;
    std::int64_t outer_open_line = 0; // where the outermost open brace stands
    bool seen_content = false;        // a line that is neither blank nor a comment
    bool versioned = false;           // that line read "Version <number>"
    std::string version;              // and that number
    bool entity_has_origin = false;
    block_kind announced = block_kind::none;
    // Blocks open around the line, innermost last, so that closing an inner
    // block gives the enclosing one back. Maps nest two at most; blocks
    // beyond the capacity are not followed (see untracked).
    static constexpr int max_blocks = 64;
    std::array<open_block, max_blocks> blocks{};
    int block_count = 0;
    int untracked_depth = 0; // the depth of the first block beyond capacity, or 0
    map_tally tally;

    // Takes note of a line, without its line end. Returns true for brace-only
    // and keyword lines, which carry no geometry themselves.
    bool observe(std::string_view line);

    // A line that is only "{" or "}", once the map's first line is known:
    // what observe() does for it, in short.
    void observe_brace(char brace)
    {
        if (brace == '{') open_brace();
        else close_brace();
    }
    void open_brace();
    void close_brace();

    line_mode mode() const
    {
        if (untracked_depth > 0) return line_mode::untracked;
        if (block_count == 0) return line_mode::world;
        const line_mode m = block_mode(blocks[static_cast<std::size_t>(block_count - 1)].kind);
        // Only plane brushes are stored relative to their entity's origin:
        // patches and three-point faces there are in world coordinates.
        if (m == line_mode::plane_brush && versioned && entity_has_origin) return line_mode::relative;
        return m;
    }
    static line_mode block_mode(block_kind kind);

    // Called when an origin key is met outside any block.
    void origin_seen();

    // Whether a line of groups here is a brush's face.
    bool in_brush() const
    {
        const line_mode m = mode();
        return depth >= 2 && m != line_mode::patch && m != line_mode::untracked;
    }
};

// The block a keyword line (trimmed) announces, or none.
block_kind keyword_kind(std::string_view trimmed);

// What a line's first bytes tell, once the map's first content line is
// known: a brace followed by LF is a lone brace, "//" starts a comment, '('
// a line of groups; anything else is left to the whole line. The line must
// end with an LF, so that p[1] exists.
enum class line_start { other, brace, comment, groups };

inline line_start start_of(const char* p)
{
    if ((p[0] == '{' || p[0] == '}') && p[1] == '\n') return line_start::brace;
    if (p[0] == '/' && p[1] == '/') return line_start::comment;
    if (p[0] == '(') return line_start::groups;
    return line_start::other;
}

// Brace-only and keyword lines start, after blanks, with one of these.
inline bool may_be_structure(char first)
{
    return first == '{' || first == '}' || first == 'b' || first == 'p';
}

