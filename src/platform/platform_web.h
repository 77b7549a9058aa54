#pragma once

// The browser build's files: bytes in memory, read through platform::file.

#include <cstddef>
#include <string_view>

#include "platform/platform.h"

namespace platform {

struct memory_stream {
    std::string_view data;
    std::size_t position = 0;
    // Told the position after every read, for a progress bar; may be empty.
    void (*on_read)(const memory_stream&, void* context) = nullptr;
    void* context = nullptr;
};

// A file that reads `stream`, which must outlive it.
file open_memory(memory_stream& stream);

} // namespace platform
