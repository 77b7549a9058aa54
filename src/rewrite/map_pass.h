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

// A change a pass makes at one line of its input, beside rewriting it:
// text put before or after the line, or the line's key given a new value or
// dropped. Inserted text is rewritten as the input is; `facts` are those of
// the entities it holds, for the keys a turn changes.
struct line_splice {
    // In the order they apply at one line; leave_out leaves out the lines
    // from `line` through `last`, and whatever else stands at them.
    enum class kind { before, leave_out, set_value, drop, after };
    std::int64_t line = 0;
    kind how = kind::before;
    std::string text; // before, after: whole lines; set_value: the key's new value
    std::vector<entity_facts> facts;
    std::int64_t last = 0; // leave_out: the last line left out
    bool entity = false;   // leave_out: the lines are a whole entity
};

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
    // Changes at lines of the input, ordered by line and then by kind.
    const std::vector<line_splice>* splices = nullptr;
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
    std::vector<bool> inserted_pieces; // with a geometry that keeps pieces: those inserted text put in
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
    bool rewrite(padded_lines lines, bool written = true)
    {
        return splices_left() ? rewrite_spliced(lines, written) : rewrite_unspliced(lines, written);
    }
    // The same for one line, which may lack the padding (the general route
    // takes it).
    bool rewrite_line(std::string_view line, bool written = true)
    {
        return splice_next() ? spliced_line(line, written) : line_unspliced(line, written);
    }
    // Text written as it is.
    bool copy(std::string_view text);
    // The end of the input: what is left written.
    void finish();

    const rewrite_context& context() const { return result_.context; }

private:
    bool rewrite_spliced(padded_lines lines, bool written);
    bool rewrite_unspliced(padded_lines lines, bool written);
    bool line_unspliced(std::string_view line, bool written);
    // Whether a splice is still to come, and whether it is at the next line.
    bool skipping() const { return skip_through_ > result_.context.lines; }
    bool splices_left() const
    {
        return skipping() || (settings_.splices && next_splice_ < settings_.splices->size());
    }
    bool splice_next() const
    {
        return skipping() || (settings_.splices && next_splice_ < settings_.splices->size() &&
                              (*settings_.splices)[next_splice_].line == result_.context.lines + 1);
    }
    // Lines a cut leaves out: counted, not written; returns how many bytes of `text` they took.
    std::size_t skip(std::string_view text);
    // The next line, which has splices: they and the line, in their order.
    bool spliced_line(std::string_view line, bool written);
    bool insert(const line_splice& splice);
    bool end(pass_end how);
    bool after_rewrite(const line_report& report, std::size_t written_from, bool written);
    bool hand_over();
    bool flush();

    const pass_settings& settings_;
    pass_result& result_;
    rewrite_settings rewrite_;
    rewrite_measures measures_;
    byte_buffer buffer_;
    std::size_t next_splice_ = 0;
    std::int64_t skip_through_ = 0;   // the last line a cut leaves out, while it does
    std::int64_t inserting_at_ = 0;   // while inserted text is rewritten: the input's line it stands at
    std::int64_t inserted_entities_ = 0;
};

// Reads the input to its end (or to the first failure). Read errors are the
// reader's to tell.
pass_result run_pass(line_reader& reader, const pass_settings& settings);

// The same for a map held in memory.
pass_result rewrite_text(std::string_view text, const pass_settings& settings);

// Reads the input to its end only for its geometry (stopping early at a
// breach of the limit the geometry watches). Read errors are the reader's
// to tell.
void geometry_pass(line_reader& reader, map_geometry& geometry);
