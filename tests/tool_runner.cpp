/*
 * Gives the tests their file access and a temporary directory that lives as long as its
 * scratch_dir object. Failures to find the tool, read, write or create the directory are thrown as
 * exceptions, while cleanup errors are dropped.
 */
#include "tool_runner.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

fs::path tool_path()
{
    const char* path = std::getenv("MAPSHIFT_BIN");
    if (!path) throw std::runtime_error("MAPSHIFT_BIN is not set; run the tests through ctest");
    return path;
}

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + utf8(path));
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // Flushing here brings out a write error that the stream's destructor would swallow.
    if (!out.flush()) throw std::runtime_error("cannot write " + utf8(path));
}

std::string utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

scratch_dir::scratch_dir()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = fs::temp_directory_path() / ("mapshift-test-" + std::to_string(random()));
        // Returns false when the directory already exists, so a name in use leads to another
        // attempt instead of a shared directory.
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a scratch directory");
}

scratch_dir::~scratch_dir()
{
    // Taking an error code keeps remove_all from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::vector<std::string> scratch_dir::entries() const
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) names.push_back(utf8(entry.path().filename()));
    // Directory iteration has no specified order.
    std::sort(names.begin(), names.end());
    return names;
}
