/*
 * Feeds one reading of the map to the collectors its needs name. Geometry takes whole blocks; the
 * cut, entity and axis rule surveys take their text.
 */
#include "run/input_survey.h"

#include "text/map_chars.h"

void input_survey::lines_read(std::string_view lines)
{
    if (needs_.cut) cut.lines_read(lines);
    // One loop for what is asked, so that no line asks again.
    const bool entities = needs_.entities || needs_.prefabs;
    // A bake alone also feeds entities_, since that is where the prefab keys are kept.
    if (entities && needs_.axis_rule)
        for_each_line(lines, [this](std::string_view line) {
            entities_.note_line(line);
            axis_rule_.note_line(line);
        });
    else if (entities)
        for_each_line(lines, [this](std::string_view line) { entities_.note_line(line); });
    else if (needs_.axis_rule)
        for_each_line(lines, [this](std::string_view line) { axis_rule_.note_line(line); });
}

bool read_survey(platform::file& input, input_survey& survey, std::string& error)
{
    line_reader reader(input);
    const bool listening =
        survey.needs().entities || survey.needs().axis_rule || survey.needs().prefabs || survey.needs().cut;
    while (std::optional<padded_lines> block = reader.next_lines()) {
        // map_run::run has the cut follow this geometry, which notes each block before the cut
        // hears it.
        if (survey.needs().geometry) survey.geometry.note_lines(*block);
        if (listening) survey.lines_read(block->text());
    }
    if (survey.needs().geometry) survey.geometry.finish();
    error = reader.error();
    // Either case skips the rewind, leaving the input where reading ended.
    if (!error.empty() || platform::stop_request()) return false;
    return input.rewind(error);
}
