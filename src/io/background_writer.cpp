/*
 * Passes chunks from the calling thread to one writing thread through a single waiting slot.
 * drain() fills the slot, run() trades it for its own buffer and writes that, and finish() waits
 * until both are idle or a write has failed. One mutex guards the flags and the error, and one
 * condition variable announces their changes.
 */
#include "io/background_writer.h"

#include <string_view>

background_writer::background_writer(platform::file& file) : file_(file), thread_([this] { run(); }) {}

background_writer::~background_writer()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool background_writer::drain(byte_buffer& chunk, std::string& why)
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !has_waiting_ || !error_.empty(); });
    if (!error_.empty()) {
        why = error_;
        return false;
    }
    // The slot's buffer may still hold bytes already written, traded back by run(); clearing it
    // first gives the caller an empty one.
    waiting_.clear();
    waiting_.swap(chunk);
    has_waiting_ = true;
    lock.unlock();
    changed_.notify_all();
    return true;
}

bool background_writer::finish(std::string& why)
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return (!has_waiting_ && !busy_) || !error_.empty(); });
    why = error_;
    return error_.empty();
}

void background_writer::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return has_waiting_ || stopping_; });
        if (stopping_) return;
        writing_.swap(waiting_);
        has_waiting_ = false;
        busy_ = true;
        // Writing unlocked lets drain() fill the slot meanwhile.
        lock.unlock();
        changed_.notify_all(); // room for the next chunk
        std::string why;
        const std::string_view chunk = writing_.view();
        const bool written = file_.write_all(chunk.data(), chunk.size(), why);
        // The new map goes to disk while the rest is rewritten, so the
        // flush before the rename finds little left to do.
        if (written) file_.start_writeback(written_, chunk.size());
        written_ += chunk.size();
        lock.lock();
        busy_ = false;
        // The waiters take an empty error_ for success, so a failure needs some text.
        if (!written) error_ = why.empty() ? "the write failed" : why;
        changed_.notify_all();
        if (!written) return;
    }
}
