#pragma once

// What a run needs from around it: its input files, places for its output,
// and its two text streams. The command line gives it the system's (see
// run.cpp); the browser page gives it memory (web/entry.cpp).

#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "text/byte_buffer.h"

// Where an output goes (the moved map, or the plan picture). Nothing an
// open() names changes before commit(); abandon() leaves it as it was.
class output_sink {
public:
    virtual ~output_sink() = default;
    // Each returns false with `error` set to a full message.
    virtual bool open(const std::string& path, std::string& error) = 0;
    virtual bool write(std::string_view data, std::string& error) = 0;
    // Writes what `chunk` holds and leaves it empty. A sink that writes in
    // the background trades buffers with it instead of copying.
    virtual bool drain(byte_buffer& chunk, std::string& error)
    {
        const bool written = write(chunk.view(), error);
        chunk.clear();
        return written;
    }
    virtual bool commit(std::string& error) = 0;
    virtual void abandon() = 0;
    // Whether an existing output would have been replaced (for messages).
    virtual bool replacing() const = 0;
};

class run_system {
public:
    virtual ~run_system() = default;
    // Opens an input map ("-" is standard input where there is one). False
    // with `error` set to a full message, which names the map by its
    // `role` ("input", "base map").
    virtual bool open_input(const std::string& path, std::string_view role, platform::file& input,
                            platform::file_state& state, std::string& error) = 0;
    virtual std::unique_ptr<output_sink> new_output() = 0;
    // False when the stream refused the text.
    virtual bool print_out(std::string_view text) = 0;
    virtual bool print_err(std::string_view text) = 0;
    // A system that wants the JSON report of every run, --json or not (the
    // browser page shows it beside the summary), gets it here.
    virtual bool wants_report() const { return false; }
    virtual void receive_report(std::string_view) {}
};
