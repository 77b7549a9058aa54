#pragma once

// Which of a map's lines a cut leaves out, decided from one reading of it:
// where each entity and piece stands, and the keys the rules ask about.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cut/cut_request.h"
#include "io/line_reader.h"
#include "map/map_context.h"
#include "map/map_geometry.h"
#include "rewrite/map_pass.h"

// An entity as the survey saw it.
struct surveyed_entity {
    std::int64_t open_line = 0, close_line = 0;
    std::string classname;
    bool has_origin = false;
    micro_point origin{};
    std::string tb_type, tb_id, tb_layer, tb_group, tb_name; // an editor's layers and groups
    std::vector<std::pair<std::int64_t, std::int64_t>> pieces; // each piece's first and last line
};

// Follows a reading of the map (every line, with its line end) for a cut.
class cut_survey : public line_listener {
public:
    void lines_read(std::string_view lines) override;
    void note_line(std::string_view line);
    const std::vector<surveyed_entity>& entities() const { return entities_; }

private:
    map_context context_;
    std::vector<surveyed_entity> entities_;
    std::int64_t piece_open_ = 0;
};

struct cut_counts {
    std::int64_t pieces = 0;
    std::int64_t entities = 0;
};

struct cut_plan {
    std::vector<line_splice> splices; // the lines left out, ordered
    cut_counts kept, left_out;
    std::int64_t unplaced = 0;        // entities with neither pieces nor an origin, kept
    std::int64_t first_unplaced_line = 0;
    geometry_bounds kept_bounds;      // of the pieces and origins kept, where they stand
};

// The plan for `request`; `geometry` took the same reading and kept its pieces.
cut_plan plan_cut(const cut_request& request, const cut_survey& survey, const map_geometry& geometry);
