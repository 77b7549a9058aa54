#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <string_view>

#include "text/build_checks.h"

// AddressSanitizer's own calls, used only in its builds: they mark the
// capacity beyond the room asked for as off limits.
extern "C" void __asan_poison_memory_region(void const volatile* address, std::size_t size);
extern "C" void __asan_unpoison_memory_region(void const volatile* address, std::size_t size);

// A growable byte buffer that keeps its storage when cleared, so a loop
// that fills and drains it stops allocating once it has reached its peak.
//
// Writers ask for room, write into it and commit what they wrote. In
// checked builds a commit beyond the room asked for aborts, and under
// AddressSanitizer a write beyond that room is reported at once, even
// where the buffer's spare capacity would have hidden it.
class byte_buffer {
public:
    const char* data() const { return storage_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {storage_.get(), size_}; }
    void clear()
    {
        size_ = 0;
        set_room(0);
    }

    // Room for `n` more bytes; write them at the returned pointer, then commit.
    char* room(std::size_t n)
    {
        if (capacity_ - size_ < n) grow(n);
        set_room(n);
        return storage_.get() + size_;
    }
    void commit(std::size_t n)
    {
        if constexpr (checked_build) {
            if (n > room_) std::abort(); // more was written than room was asked for
            room_ -= n;
        }
        size_ += n;
    }
    // Drops what was committed past `n` bytes.
    void truncate(std::size_t n)
    {
        if (n < size_) size_ = n;
        set_room(0);
    }
    // Room for `n` bytes in all, so that filling up to there copies nothing.
    void reserve(std::size_t n)
    {
        if (capacity_ < n) grow(n - size_);
    }

    void append(const char* text, std::size_t n)
    {
        if (n == 0) return;
        std::memcpy(room(n), text, n);
        commit(n);
    }
    void append(std::string_view text) { append(text.data(), text.size()); }
    void push(char c)
    {
        *room(1) = c;
        commit(1);
    }
    // Trades storage and contents with another buffer.
    void swap(byte_buffer& other) noexcept
    {
        std::swap(storage_, other.storage_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
        std::swap(room_, other.room_);
    }

private:
    void set_room(std::size_t n)
    {
        if constexpr (checked_build) room_ = n;
        if constexpr (address_sanitizer_build) {
            if (!storage_) return;
            char* const free_space = storage_.get() + size_;
            __asan_unpoison_memory_region(free_space, capacity_ - size_);
            __asan_poison_memory_region(free_space + n, capacity_ - size_ - n);
        }
    }

    void grow(std::size_t n)
    {
        std::size_t wanted = capacity_ ? capacity_ * 2 : 256;
        while (wanted - size_ < n) wanted *= 2;
        std::unique_ptr<char[]> bigger(new char[wanted]); // left uninitialised: it is written before read
        if (size_) std::memcpy(bigger.get(), storage_.get(), size_);
        if constexpr (address_sanitizer_build) {
            if (storage_) __asan_unpoison_memory_region(storage_.get(), capacity_);
        }
        storage_ = std::move(bigger);
        capacity_ = wanted;
    }

    std::unique_ptr<char[]> storage_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::size_t room_ = 0; // what the last room() left to commit; checked builds only
};
