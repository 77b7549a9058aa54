/*
 * Follows the nesting of a map line by line: braces move the depth, and a keyword line names the
 * kind of block that the next opening brace starts. Blocks of a known kind go on a small fixed
 * stack with their depth, which is how a closing brace finds the one it ends. The first line with
 * content is also tested for a version.
 */
#include "map/map_context.h"

#include "text/map_syntax.h"

namespace {

// The number of a line "Version <number>", the first line of maps whose
// entities keep their primitives relative to their origin; empty for any
// other line.
std::string_view version_of(std::string_view trimmed)
{
    constexpr std::string_view word = "Version";
    // The blank after the word is required, so a longer word that merely begins with it is not
    // taken for a version line.
    if (!trimmed.starts_with(word) || trimmed.size() == word.size() || !is_blank(trimmed[word.size()])) return {};
    std::string_view rest = trim_line(trimmed.substr(word.size()));
    map_number n;
    // The scan must end exactly at the end of the text: "3" is accepted, "3x" is not.
    return scan_number(rest.data(), rest.data() + rest.size(), n) == rest.data() + rest.size() ? rest
                                                                                               : std::string_view();
}

} // namespace

block_kind keyword_kind(std::string_view trimmed)
{
    if (trimmed == "brushDef") return block_kind::brush_def;
    if (trimmed == "brushDef3") return block_kind::brush_def3;
    if (trimmed == "patchDef2") return block_kind::patch_def2;
    if (trimmed == "patchDef3") return block_kind::patch_def3;
    return block_kind::none;
}

bool map_context::observe(std::string_view line)
{
    std::size_t first = 0;
    while (first < line.size() && is_blank(line[first])) ++first;
    // This shortcut waits until content has been seen, since the first content line may be a
    // version line and must get through whatever it starts with.
    if (seen_content && first < line.size() && !may_be_structure(line[first])) return false;
    const std::string_view trimmed = trim_line(line.substr(first));
    if (!seen_content && !trimmed.empty() && !trimmed.starts_with("//")) {
        seen_content = true;
        version = version_of(trimmed);
        versioned = !version.empty();
    }
    if (trimmed == "{") {
        open_brace();
        return true;
    }
    if (trimmed == "}") {
        close_brace();
        return true;
    }
    if (const block_kind kind = keyword_kind(trimmed); kind != block_kind::none) {
        // The kind stays pending over lines in between until an opening brace takes it.
        announced = kind;
        return true;
    }
    return false;
}

void map_context::open_brace()
{
    if (++depth == 1) {
        outer_open_line = lines;
        entity_has_origin = false;
        ++tally.entities;
    }
    if (announced == block_kind::patch_def2 || announced == block_kind::patch_def3) ++tally.patches;
    if (announced != block_kind::none) {
        // The depth stored is the one inside the new brace. When the stack is full, only the
        // outermost block that did not fit is remembered, by its depth; those nested in it need no
        // record.
        if (block_count < max_blocks) blocks[static_cast<std::size_t>(block_count++)] = {announced, depth};
        else if (untracked_depth == 0) untracked_depth = depth;
        announced = block_kind::none;
    }
}

void map_context::close_brace()
{
    // Compared before the depth drops, to match what open_brace() stored: a block opened to depth
    // 3 outlasts braces closing from 4 and is popped by the one closing from 3. A stray closing
    // brace at depth 0 pops nothing and leaves the depth at 0.
    if (depth == untracked_depth) untracked_depth = 0;
    else if (block_count > 0 && depth == blocks[static_cast<std::size_t>(block_count - 1)].depth) --block_count;
    if (depth > 0) --depth;
}

line_mode map_context::block_mode(block_kind kind)
{
    switch (kind) {
    case block_kind::brush_def: return line_mode::brush_def;
    case block_kind::brush_def3: return line_mode::plane_brush;
    case block_kind::patch_def2:
    case block_kind::patch_def3: return line_mode::patch;
    case block_kind::none: break;
    }
    return line_mode::world;
}

void map_context::origin_seen()
{
    // Deeper blocks do not count, and the flag lasts until the next entity opens.
    if (depth == 1) entity_has_origin = true;
}
