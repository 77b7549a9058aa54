#pragma once

// Writes a file on a thread of its own, so that the rewrite goes on while
// the system takes the bytes. Chunks are handed over by trading buffers;
// while one is being written the next may wait in line, and handing over a
// third waits until the first is done, so memory stays at three buffers
// whatever the size of the file.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "text/byte_buffer.h"

class background_writer {
public:
    // Writes to `file`, which must stay open until finish() or destruction.
    explicit background_writer(platform::file& file);
    background_writer(const background_writer&) = delete;
    background_writer& operator=(const background_writer&) = delete;
    // Stops after the chunk being written, dropping any chunk in line.
    ~background_writer();

    // Hands a chunk over, leaving `chunk` empty; false, with `why`, when an
    // earlier write failed.
    bool drain(byte_buffer& chunk, std::string& why);
    // Waits until every chunk handed over is written; false, with `why`,
    // when any failed.
    bool finish(std::string& why);

private:
    void run();

    platform::file& file_;
    std::mutex mutex_;
    std::condition_variable changed_;
    byte_buffer waiting_;      // the chunk in line
    byte_buffer writing_;      // the chunk being written (the thread's own)
    bool has_waiting_ = false;
    bool busy_ = false;        // a chunk is being written
    bool stopping_ = false;
    std::string error_;        // why a write failed, once one has
    std::uint64_t written_ = 0;
    std::thread thread_;       // last: started once everything above is set
};
