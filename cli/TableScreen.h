#pragma once
// A table redrawn in place on a terminal with plain ANSI sequences, or written
// frame after frame (a blank line between) where the output is not a terminal.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Utf8.h"

namespace tarnwell::cli {

class CTableScreen {
public:
    // `fd` must be the descriptor behind `out`.
    CTableScreen(std::FILE* out, int fd) : out_(out), fd_(fd), terminal_(isatty(fd) == 1) {}
    ~CTableScreen() { Restore(); }
    CTableScreen(const CTableScreen&) = delete;
    CTableScreen& operator=(const CTableScreen&) = delete;

    bool Terminal() const { return terminal_; }

    // Lines that fit the terminal with the cursor on the line below; `fallback` elsewhere.
    int Height(int fallback) const {
        winsize ws{};
        if (terminal_ && ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 1) return ws.ws_row - 1;
        return fallback;
    }

    // `lines` are Windows-1252; the terminal gets UTF-8.
    void Show(const std::vector<std::string>& lines) {
        std::string frame;
        if (!terminal_) {
            for (const std::string& l : lines) frame += Cp1252ToUtf8(l) + "\n";
            frame += "\n";
        } else {
            // Cursor hidden and wrapping off while the table is up: a line
            // cut at a narrow window's edge still takes one row, so moving
            // up by the line count lands on the table's first line.
            if (!active_) frame += "\x1b[?25l\x1b[?7l";
            if (shownLines_ > 0) frame += "\r\x1b[" + std::to_string(shownLines_) + "A";
            for (const std::string& l : lines) frame += Cp1252ToUtf8(l) + "\x1b[K\n";
            frame += "\x1b[J";  // what a longer previous frame left below
            active_ = true;
            shownLines_ = lines.size();
        }
        std::fwrite(frame.data(), 1, frame.size(), out_);
        std::fflush(out_);
    }

    // Cursor shown and wrapping on again, the cursor at the start of the line
    // below the table, which is cleared of an echoed ^C. Safe to call twice.
    void Restore() {
        if (!active_) return;
        active_ = false;
        std::fputs("\r\x1b[K\x1b[?7h\x1b[?25h", out_);
        std::fflush(out_);
    }

private:
    std::FILE* out_;
    int fd_;
    bool terminal_;
    bool active_ = false;
    size_t shownLines_ = 0;
};

}  // namespace tarnwell::cli
