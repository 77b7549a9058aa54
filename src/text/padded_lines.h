#pragma once

// Lines in memory followed by bytes that may be read but mean nothing: the
// fast path reads eight bytes at a time and may run past a line's end,
// never past readable_end(). Only the line reader, which allocates its
// buffer with the padding, and padded_copy, which copies text into such a
// buffer, make one.

#include <cstddef>
#include <memory>
#include <string_view>

// How many bytes after the lines may be read. The fast path needs a word
// of eight beyond the last byte it looks at, and stops a word early.
inline constexpr std::size_t read_padding = 16;

class padded_lines {
public:
    std::string_view text() const { return text_; }
    bool empty() const { return text_.empty(); }
    // The end of what may be read: read_padding bytes past the text.
    const char* readable_end() const { return text_.data() + text_.size() + read_padding; }
    // The lines after the first n bytes, still padded.
    padded_lines after(std::size_t n) const { return padded_lines(text_.substr(n)); }
    // The first n bytes: what follows them stays readable as padding.
    padded_lines first(std::size_t n) const { return padded_lines(text_.substr(0, n)); }

private:
    explicit padded_lines(std::string_view text) : text_(text) {}
    friend class line_reader;
    friend class padded_copy;

    std::string_view text_;
};

// A copy of some text with read_padding bytes after it, each set to a byte
// of `fill` in turn (zero bytes when empty).
class padded_copy {
public:
    explicit padded_copy(std::string_view text, std::string_view fill = {})
        : size_(text.size()), storage_(new char[text.size() + read_padding])
    {
        text.copy(storage_.get(), text.size());
        for (std::size_t i = 0; i < read_padding; ++i)
            storage_[size_ + i] = fill.empty() ? '\0' : fill[i % fill.size()];
    }
    padded_lines lines() const { return padded_lines(std::string_view(storage_.get(), size_)); }

private:
    std::size_t size_;
    std::unique_ptr<char[]> storage_;
};
