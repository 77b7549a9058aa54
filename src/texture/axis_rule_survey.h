#pragma once

#include <string_view>

#include "texture/axis_rule.h"

// Which rule the map's compiler uses to pick a classic face's texture axes:
// the compilers of maps that hold patchDef2, patchDef3 or brushDef blocks
// use the margin rule, those of other maps the largest component.
class axis_rule_survey {
public:
    // The map's next line. Face, key, brace and comment lines announce no
    // block: only the others are looked at.
    void note_line(std::string_view line)
    {
        if (rule_ == axis_rule::margin || line.empty()) return;
        const char c = line[0];
        if (c == '(' || c == '"' || c == '{' || c == '}' || c == '/') return;
        note_other_line(line);
    }
    axis_rule rule() const { return rule_; }

private:
    void note_other_line(std::string_view line);

    axis_rule rule_ = axis_rule::largest;
};
