#pragma once
// Splits a port's byte stream into lines: a line is complete once both a CR and
// an LF have been seen, in either order and not necessarily adjacent, and it
// keeps them. A line that grows past kMaxLine bytes without completing (a
// receiver switched to a binary protocol) is passed on in pieces of kMaxLine
// bytes, each as if it were a line, so every byte still flows and memory stays bounded.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tarnwell {

class CLineAssembler {
public:
    static constexpr size_t kMaxLine = 4096;

    // Appends one byte; returns true when it completed a line, which Line()
    // then holds until the next Push.
    bool Push(uint8_t c) {
        if (complete_) {
            length_ = 0;
            complete_ = false;
        }
        buffer_[length_++] = static_cast<char>(c);
        if (c == '\n') lf_ = true;
        if (c == '\r') cr_ = true;
        if ((cr_ && lf_) || length_ == kMaxLine) {
            cr_ = lf_ = false;
            complete_ = true;
        }
        return complete_;
    }

    // Feeds a run of bytes and calls onLine(std::string_view) for each completed line, in order.
    // Same result as pushing byte by byte; runs without CR or LF are copied whole.
    template <typename OnLine>
    void Feed(const uint8_t* bytes, size_t count, OnLine&& onLine) {
        size_t i = 0;
        while (i < count) {
            if (complete_) {
                length_ = 0;
                complete_ = false;
            }
            // Leave the last byte of room to Push, which completes the piece.
            const size_t room = kMaxLine - 1 - length_;
            const size_t limit = count - i < room ? count - i : room;
            size_t k = 0;
            while (k < limit && bytes[i + k] != '\r' && bytes[i + k] != '\n') ++k;
            std::memcpy(buffer_ + length_, bytes + i, k);
            length_ += k;
            i += k;
            if (i < count && Push(bytes[i++])) onLine(Line());
        }
    }

    std::string_view Line() const { return {buffer_, complete_ ? length_ : 0}; }

    // Bytes of the line still being assembled.
    std::string_view Pending() const { return complete_ ? std::string_view{} : std::string_view{buffer_, length_}; }

    void Clear() {
        length_ = 0;
        cr_ = lf_ = complete_ = false;
    }

private:
    char buffer_[kMaxLine] = {};
    size_t length_ = 0;
    bool cr_ = false;
    bool lf_ = false;
    bool complete_ = false;
};

}  // namespace tarnwell
