#pragma once

// Which of a map's lines a cut leaves out, decided from one reading of it:
// where each entity and piece stands, and the keys the rules ask about.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cut/cut_request.h"
#include "io/line_reader.h"
#include "map/map_context.h"
#include "map/map_geometry.h"
#include "rewrite/map_pass.h"

// An editor's layer and group keys of an entity (_tb_type, _tb_id, ...).
struct editor_keys {
    std::string type, id, layer, group, name;
};

// A brush or patch: its first and last line, and (for a box) whether it
// lies wholly inside.
struct surveyed_piece {
    std::int64_t first = 0, last = 0;
    bool inside = false;
};

// An entity as the survey saw it (kept small: a map may hold many).
struct surveyed_entity {
    std::int64_t open_line = 0, close_line = 0;
    std::string classname;
    bool has_origin = false;
    micro_point origin{};
    std::unique_ptr<editor_keys> editor; // only where it has such keys
    std::vector<surveyed_piece> pieces;
};

// A brush that crosses the box, kept whole for --clip to cut.
struct crossing_piece {
    std::size_t entity = 0;
    std::int64_t first_line = 0;
    std::string text;
};

// Follows a reading of the map (every line, with its line end) for a cut.
// For a box it decides, piece by piece, what lies wholly inside, from the
// box `geometry` (fed each block first) has measured by then, and from the
// piece's own text where that box leaves doubt. With --clip it keeps the
// text of each brush that crosses the box.
class cut_survey : public line_listener {
public:
    void follow(const cut_request* request, const map_geometry* geometry)
    {
        request_ = request;
        geometry_ = geometry;
    }
    void lines_read(std::string_view lines) override;
    const std::deque<surveyed_entity>& entities() const { return entities_; }
    const std::vector<crossing_piece>& crossing() const { return crossing_; }
    bool versioned() const { return context_.versioned; }
    std::int64_t crossing_patches() const { return crossing_patches_; }

private:
    void note_line(std::string_view line);
    bool box_cut() const;
    void piece_closed(surveyed_piece& piece, std::string_view text);

    map_context context_;
    std::deque<surveyed_entity> entities_; // a deque: a map may hold a great many
    std::int64_t piece_open_ = 0;
    const cut_request* request_ = nullptr;
    const map_geometry* geometry_ = nullptr;
    std::size_t next_piece_ = 0; // in the geometry's pieces
    const char* piece_from_ = nullptr; // where the open piece starts in the block being read
    std::string piece_text_;           // what of it earlier blocks held
    bool piece_is_patch_ = false;
    std::vector<crossing_piece> crossing_;
    std::int64_t crossing_patches_ = 0;
};

struct cut_counts {
    std::int64_t pieces = 0;
    std::int64_t entities = 0;
};

struct cut_plan {
    std::vector<line_splice> splices; // the lines left out (and, with --clip, what stands for them), ordered
    cut_counts kept, left_out;
    std::int64_t clipped = 0;         // brushes cut at the box's planes
    std::int64_t thin = 0;            // pieces of them too thin to keep, left out
    std::int64_t crossing_patches = 0; // patches across the box: never cut
    std::int64_t unplaced = 0;        // entities with neither pieces nor an origin, kept
    std::int64_t first_unplaced_line = 0;
    geometry_bounds kept_bounds;      // of the pieces and origins kept, where they stand
};

// The plan for `request`; `geometry` took the same reading and kept its pieces.
cut_plan plan_cut(const cut_request& request, const cut_survey& survey, const map_geometry& geometry);
