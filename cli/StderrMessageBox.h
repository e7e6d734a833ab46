/*
 * Serves the message-box interface on the command line: each message is one stderr line prefixed
 * with the command and caption, with trailing newlines stripped. Boxes with only an OK button
 * answer Ok, any other answers No, and a counter records how many were shown.
 */
#pragma once
// The tool's message box: one line on standard error; questions are answered No.
#include <cstdio>
#include <string>

#include "common/MessageBox.h"

namespace tarnwell::cli {

class CStderrMessageBox final : public IMessageBox {
public:
    explicit CStderrMessageBox(const char* command) : command_(command) {}

    MsgAnswer Show(const std::string& text, const std::string& caption, MsgIcon, MsgButtons buttons) override {
        std::string oneLine = text;
        while (!oneLine.empty() && oneLine.back() == '\n') oneLine.pop_back();
        std::fprintf(stderr, "tarnwell-cli %s: %s: %s\n", command_, caption.c_str(), oneLine.c_str());
        ++shown_;
        return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::No;
    }

    int Shown() const { return shown_; }

private:
    const char* command_;
    int shown_ = 0;
};

}  // namespace tarnwell::cli
