#include "run/run_plan.h"

namespace {

// The first reason the input must be read more than once, or empty.
std::string_view needs_file(const command_line& command, bool map_on_stdout)
{
    if (command.bake) return "--bake reads the input twice (once to find its prefab entities)";
    if (command.cut.kind != cut_kind::none) return "a cut reads the input twice (once to decide what it keeps)";
    if (!command.base_path.empty()) return "--into reads the map to merge twice (once to learn its names)";
    if (command.center_grid) return "--center reads the input twice to find its centre";
    if (command.limit && map_on_stdout) return "--limit reads the input twice when the map goes to standard output";
    if (command.about_center) return "--about=center reads the input twice to find its centre";
    return {};
}

} // namespace

run_plan plan_run(const command_line& command, bool map_on_stdout, bool input_is_file)
{
    run_plan plan;
    plan.needs_file = needs_file(command, map_on_stdout);
    plan.survey.cut = command.cut.kind != cut_kind::none;
    plan.survey.geometry = command.center_grid || command.about_center || command.beside || plan.survey.cut;
    // Standard input is read once: a turn keeps the keys it cannot read
    // ahead for, and texture lock takes the largest-component rule.
    plan.survey.entities = !command.turn.identity() && input_is_file;
    plan.survey.prefabs = command.bake;
    plan.survey.axis_rule = command.texture_lock && !command.classic_axes && input_is_file;
    plan.limit_first = command.limit && map_on_stdout;
    return plan;
}
