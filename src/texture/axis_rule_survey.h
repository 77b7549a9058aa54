#pragma once

#include <string_view>

#include "texture/axis_rule.h"

// Which rule the map's compiler uses to pick a classic face's texture axes:
// the compilers of maps that hold patchDef2, patchDef3 or brushDef blocks
// use the margin rule, those of other maps the largest component.
class axis_rule_survey {
public:
    // Whole lines, each with its line end (the map's last may lack one).
    void take(std::string_view lines);
    axis_rule rule() const { return rule_; }

private:
    axis_rule rule_ = axis_rule::largest;
};
