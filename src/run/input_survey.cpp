#include "run/input_survey.h"

void input_survey::take(std::string_view lines)
{
    if (needs_.entities) entities_.take(lines);
    if (needs_.axis_rule) axis_rule_.take(lines);
}

bool read_survey(platform::file& input, input_survey& survey, std::string& error)
{
    line_reader reader(input);
    const bool listening = survey.needs().entities || survey.needs().axis_rule;
    while (std::optional<padded_lines> block = reader.next_lines()) {
        if (survey.needs().geometry) survey.geometry.take(*block);
        if (listening) survey.take(block->text());
    }
    if (survey.needs().geometry) survey.geometry.finish();
    error = reader.error();
    if (!error.empty() || platform::stop_request()) return false;
    return input.rewind(error);
}
