/*
 * Switches the survey to the margin rule when a trimmed line's keyword is one of three block
 * kinds; nothing here switches it back.
 */
#include "texture/axis_rule_survey.h"

#include "map/map_context.h"
#include "text/map_syntax.h"

namespace {

bool announces_margin_family(std::string_view line)
{
    switch (keyword_kind(trim_line(line))) {
    case block_kind::brush_def:
    case block_kind::patch_def2:
    case block_kind::patch_def3: return true;
    default: return false;
    }
}

} // namespace

void axis_rule_survey::note_other_line(std::string_view line)
{
    if (announces_margin_family(line)) rule_ = axis_rule::margin;
}
