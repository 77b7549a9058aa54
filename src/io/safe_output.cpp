/*
 * Carries one output from open() through write() or drain() to commit() or abandon(), with kind_
 * deciding which steps apply. Regular and new paths go through a background writer into a
 * temporary file, which commit() flushes, closes and puts in place of the target. Standard output
 * and direct targets are written as the text arrives, so abandoning them takes nothing back.
 * Failures after the output is chosen end in abandon(), which leaves the object closed with no
 * temporary name.
 */
#include "io/safe_output.h"

#include <cstdio>
#include <random>

namespace {

constexpr int temp_name_attempts = 100;

std::string random_suffix()
{
    std::random_device random;
    char text[17];
    // Zero padding gives each value at least eight digits; two 32-bit values make 16 characters,
    // which fill the array with the terminator.
    std::snprintf(text, sizeof text, "%08x%08x", random(), random());
    return text;
}

} // namespace

safe_output::~safe_output()
{
    abandon();
}

bool safe_output::open(const std::string& path, std::string& error)
{
    path_ = path;
    if (path == "-") {
        kind_ = kind::standard_output;
        file_ = platform::file::standard_output();
        return true;
    }
    platform::output_target target;
    std::string why;
    if (!platform::inspect_output(path, target, file_, why)) return fail("cannot open output", why, error);
    switch (target.kind) {
    case platform::output_kind::direct:
        // Nothing is opened here: later writes use file_ as inspect_output() left it.
        kind_ = kind::direct;
        return true;
    case platform::output_kind::regular:
        return open_temporary(&target, error);
    case platform::output_kind::missing:
        break;
    }
    return open_temporary(nullptr, error);
}

bool safe_output::open_temporary(const platform::output_target* replaced, std::string& error)
{
    // The temporary name is built from the resolved path, while messages keep the path the caller
    // gave.
    target_ = platform::resolve_links(path_);
    const std::size_t name = platform::file_name_start(target_);
    // For "maps/a.map" the prefix is "maps/.a.map.mapshift-", in the same directory as the target.
    const std::string prefix = target_.substr(0, name) + "." + target_.substr(name) + ".mapshift-";
    std::string why = "a free temporary name was not found";
    for (int attempt = 0; attempt < temp_name_attempts; ++attempt) {
        std::string candidate = prefix + random_suffix();
        const platform::create_result created = platform::create_new(candidate, file_, why);
        // Only a name already taken is worth another suffix; any other failure ends the search.
        if (created == platform::create_result::exists) continue;
        if (created == platform::create_result::failed) break;
        // Set only once the file is created, so abandon() cannot remove a file this object did not
        // make, and set before keep_attributes(), whose failure must remove it.
        temp_ = std::move(candidate);
        kind_ = kind::replace;
        if (replaced && !platform::keep_attributes(file_, *replaced, why))
            return fail("cannot set the attributes of output", why, error);
        return true;
    }
    // What failed is the file beside the output, not the output itself.
    error = "cannot create a temporary file beside '" + path_ + "': " + why;
    abandon();
    return false;
}

bool safe_output::write(std::string_view data, std::string& error)
{
    if (kind_ == kind::replace) {
        // The writer thread takes buffers of its own: a copy of the text.
        byte_buffer chunk;
        chunk.append(data);
        return drain(chunk, error);
    }
    std::string why;
    if (!file_.write_all(data.data(), data.size(), why)) return fail("cannot write output", why, error);
    return true;
}

bool safe_output::drain(byte_buffer& chunk, std::string& error)
{
    // The base drain() calls write(), and write() calls drain() only for kind::replace, so the two
    // never call each other in a circle.
    if (kind_ != kind::replace) return output_sink::drain(chunk, error);
    std::string why;
    if (!writer_) writer_ = std::make_unique<background_writer>(file_);
    if (!writer_->drain(chunk, why)) return fail("cannot write output", why, error);
    return true;
}

bool safe_output::commit(std::string& error)
{
    std::string why;
    if (kind_ == kind::standard_output) {
        kind_ = kind::closed;
        return true;
    }
    if (writer_) {
        // The writer must finish before the flush and close below, since it writes to the same
        // file_.
        const bool written = writer_->finish(why);
        writer_.reset();
        if (!written) return fail("cannot write output", why, error);
    }
    if (kind_ == kind::replace && !file_.flush_to_disk(why)) return fail("cannot flush output", why, error);
    if (!file_.close(why)) return fail("cannot close output", why, error);
    if (kind_ == kind::replace && !platform::replace_file(temp_, target_, why))
        return fail("cannot replace output", why, error);
    // Cleared only after the replacement succeeded: until then a failure still finds the name to
    // remove, and afterwards the destructor's abandon() removes nothing.
    temp_.clear();
    kind_ = kind::closed;
    return true;
}

void safe_output::abandon()
{
    writer_.reset(); // stops writing before the file goes
    std::string ignored;
    file_.close(ignored);
    if (!temp_.empty()) platform::remove_file(temp_);
    temp_.clear();
    kind_ = kind::closed;
}

bool safe_output::fail(const char* what, const std::string& why, std::string& error)
{
    error = std::string(what) + " '" + path_ + "': " + why;
    abandon();
    return false;
}
