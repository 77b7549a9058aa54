#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

// A growable byte buffer that keeps its storage when cleared, so a loop
// that fills and drains it stops allocating once it has reached its peak.
class byte_buffer {
public:
    const char* data() const { return storage_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {storage_.get(), size_}; }
    void clear() { size_ = 0; }

    // Room for `n` more bytes; write them at the returned pointer, then commit.
    char* room(std::size_t n)
    {
        if (capacity_ - size_ < n) grow(n);
        return storage_.get() + size_;
    }
    void commit(std::size_t n) { size_ += n; }
    // Room for `n` bytes in all, so that filling up to there copies nothing.
    void reserve(std::size_t n)
    {
        if (capacity_ < n) grow(n - size_);
    }

    void append(const char* text, std::size_t n)
    {
        if (n == 0) return;
        std::memcpy(room(n), text, n);
        size_ += n;
    }
    void append(std::string_view text) { append(text.data(), text.size()); }
    void push(char c)
    {
        *room(1) = c;
        ++size_;
    }

private:
    void grow(std::size_t n)
    {
        std::size_t wanted = capacity_ ? capacity_ * 2 : 256;
        while (wanted - size_ < n) wanted *= 2;
        std::unique_ptr<char[]> bigger(new char[wanted]); // left uninitialised: it is written before read
        if (size_) std::memcpy(bigger.get(), storage_.get(), size_);
        storage_ = std::move(bigger);
        capacity_ = wanted;
    }

    std::unique_ptr<char[]> storage_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};
