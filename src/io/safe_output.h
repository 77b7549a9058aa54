#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "io/background_writer.h"
#include "io/run_system.h"
#include "platform/platform.h"

// Where the output map goes. A regular file (or a path that does not exist
// yet) is written to a new temporary file beside it and put in its place only
// when the whole map is written, so a failed run never harms an existing map.
// "-" is standard output; other existing non-regular files (/dev/null, NUL,
// a pipe) are written directly.
class safe_output : public output_sink {
public:
    safe_output() = default;
    safe_output(const safe_output&) = delete;
    safe_output& operator=(const safe_output&) = delete;
    ~safe_output() override;

    // Each call returns false with `error` set to a full message.
    bool open(const std::string& path, std::string& error) override;
    bool write(std::string_view data, std::string& error) override;
    bool drain(byte_buffer& chunk, std::string& error) override;
    bool commit(std::string& error) override;

    // Removes the temporary file, leaving any existing output as it was.
    void abandon() override;
    bool replacing() const override { return !temp_.empty(); }

    bool is_standard_output() const { return kind_ == kind::standard_output; }
    // The temporary file while one exists, else empty.
    const std::string& temporary_path() const { return temp_; }

private:
    enum class kind { closed, standard_output, direct, replace };

    // `replaced`: the existing output, whose attributes the new file keeps.
    bool open_temporary(const platform::output_target* replaced, std::string& error);
    bool fail(const char* what, const std::string& why, std::string& error);

    kind kind_ = kind::closed;
    platform::file file_;
    std::string path_;
    std::string target_;
    std::string temp_;
    // Writes the temporary file while the rest of the map is rewritten.
    std::unique_ptr<background_writer> writer_;
};
