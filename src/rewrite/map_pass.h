#pragma once

// One pass over an input map: every line rewritten, the output written when
// there is one, and what a run reports gathered on the way.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "io/line_reader.h"
#include "io/run_system.h"
#include "map/bounds.h"
#include "map/entity_survey.h"
#include "map/map_context.h"
#include "rewrite/map_rewriter.h"
#include "rewrite/warnings.h"

class exact_bounds;
class map_geometry;

struct pass_settings {
    rewrite_settings rewrite;
    output_sink* output = nullptr;    // where the map goes; none for a pass that only reads
    // What follows the pass besides its bounds, when given: the exact
    // bounds of what it writes; the geometry, which takes the map's lines
    // (the pass ends at its breach).
    exact_bounds* exact = nullptr;
    map_geometry* geometry = nullptr;
    // Hold each entity's lines until it closes, and learn what its keys mean
    // from them: for a turn of an input that cannot be read ahead.
    bool hold_entities = false;
};

enum class pass_end {
    done,
    out_of_range,   // a moved coordinate left 32 bits (on context.lines)
    limit_exceeded, // see the geometry's breach
    write_failed,   // see error
    stopped,        // a signal asked the run to stop
};

struct pass_result {
    pass_end end = pass_end::done;
    bounds box = bounds_init();
    rewrite_context context;
    run_warnings warnings;
    bool looks_binary = false; // a NUL byte in the first 64 KiB
    std::string error;
};

// The writing side of a pass: lines rewritten into a buffer that goes to the
// output as it fills, what they report gathered in the result. Every pass
// writes through one: a move's, and a merge's, which puts the base map's
// text between the lines it rewrites.
class pass_writer {
public:
    pass_writer(const pass_settings& settings, pass_result& result);

    // What is known of the entities so far, for the keys a turn changes.
    void know_entities(const std::vector<entity_facts>* entities) { rewrite_.entities = entities; }

    // Rewrites the lines; false when the pass has ended (see result.end).
    // With `written` false they are rewritten only for what they tell (the
    // map's context, its geometry, warnings), and left out of the output.
    bool rewrite(padded_lines lines, bool written = true);
    // The same for one line, which may lack the padding (the general route
    // takes it).
    bool rewrite_line(std::string_view line, bool written = true);
    // Text written as it is.
    bool copy(std::string_view text);
    // The end of the input: what is left written.
    void finish();

    const rewrite_context& context() const { return result_.context; }

private:
    bool end(pass_end how);
    bool after_rewrite(const line_report& report, std::size_t written_from, bool written);
    bool hand_over();
    bool flush();

    const pass_settings& settings_;
    pass_result& result_;
    rewrite_settings rewrite_;
    rewrite_measures measures_;
    byte_buffer buffer_;
};

// Reads the input to its end (or to the first failure). Read errors are the
// reader's to tell.
pass_result run_pass(line_reader& reader, const pass_settings& settings);

// Reads the input to its end only for its geometry (stopping early at a
// breach of the limit the geometry watches). Read errors are the reader's
// to tell.
void geometry_pass(line_reader& reader, map_geometry& geometry);
