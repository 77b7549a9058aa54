#pragma once

// What a run must know of its input map before it writes it, learnt in one
// reading: where its geometry stands, each entity's facts, and the axis rule
// of its compiler family.

#include <string>
#include <vector>

#include "bake/prefab_bake.h"
#include "cut/cut_plan.h"
#include "io/line_reader.h"
#include "map/entity_survey.h"
#include "map/map_geometry.h"
#include "platform/platform.h"
#include "texture/axis_rule_survey.h"

struct survey_needs {
    bool geometry = false;  // --center, --about=center, --beside
    bool entities = false;  // a turn: what an entity's keys mean may depend on keys after them
    bool axis_rule = false; // --texture-lock without --axis-rule
    bool prefabs = false;   // --bake: the keys of the world and of every prefab entity, with their lines
    bool cut = false;       // a cut: where every entity and piece stands (geometry with its pieces)
    bool any() const { return geometry || entities || axis_rule || prefabs || cut; }
};

// Follows a reading of the input and keeps what the needs ask for. The
// geometry is fed by whoever reads (in blocks, or a merge's survey in lines);
// the rest listens to every line.
class input_survey : public line_listener {
public:
    explicit input_survey(const survey_needs& needs, bool drawn = false)
        : geometry(drawn && needs.cut, needs.cut), needs_(needs)
    {
        if (needs.prefabs) entities_.keep_keys(prefab_classname);
    }

    void lines_read(std::string_view lines) override;
    const survey_needs& needs() const { return needs_; }
    // The facts of every entity (empty unless asked for); call once, at the end.
    std::vector<entity_facts> entities() { return entities_.finish(); }
    axis_rule classic_axes() const { return axis_rule_.rule(); }
    // The keys of the world and of the prefab entities (after entities()).
    const std::vector<kept_entity>& prefabs() const { return entities_.kept(); }

    map_geometry geometry;
    cut_survey cut;

private:
    survey_needs needs_;
    entity_survey entities_;
    axis_rule_survey axis_rule_;
};

// Reads a whole regular file once for what `survey` needs, and goes back to
// its start. False, with `error` set (empty on a stop request), when it could
// not be read.
bool read_survey(platform::file& input, input_survey& survey, std::string& error);
