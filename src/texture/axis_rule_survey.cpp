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

void axis_rule_survey::take(std::string_view lines)
{
    const char* p = lines.data();
    const char* const end = p + lines.size();
    while (p < end && rule_ == axis_rule::largest) {
        const char* const nl = find_char(p, end, '\n');
        const std::string_view line(p, static_cast<std::size_t>(nl == end ? nl - p : nl + 1 - p));
        if (announces_margin_family(line)) rule_ = axis_rule::margin;
        p = nl == end ? end : nl + 1;
    }
}
