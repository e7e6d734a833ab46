/*
 * Builds and sends the terminal's text commands over an ISender port. It covers an XOR checksum
 * suffix, the command box with its case-insensitive history, key commands cut at a literal
 * backslash-n, and macro files. Macro files are read whole, rewritten line by line and sent in
 * pieces of at most kMacroPiece bytes. Each send first checks that the port is open and otherwise
 * returns without sending.
 */
#include "terminal/CommandSend.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tarnwell {
namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view item, std::string_view prefix) {
    if (item.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (AsciiLower(item[i]) != AsciiLower(prefix[i])) return false;
    }
    return true;
}

}  // namespace

std::string CommandChecksum(std::string_view text) {
    uint8_t x = 0;
    // The XOR skips the first character. For "$AB" it gives 'A' ^ 'B' = 0x41 ^ 0x42 = 0x03, so
    // "*03". Text of one character or less, or any XOR of zero, gives no suffix at all.
    for (size_t i = 1; i < text.size(); ++i) x = static_cast<uint8_t>(x ^ static_cast<uint8_t>(text[i]));
    if (x == 0) return {};
    char out[4];
    // The asterisk, two hex digits and the terminator fill the four bytes exactly.
    std::snprintf(out, sizeof out, "*%02X", static_cast<unsigned>(x));
    return out;
}

int CCommandHistory::Find(std::string_view text) const {
    const size_t n = items_.size();
    for (size_t k = 1; k <= n; ++k) {
        // An empty history skips the loop, so k % 0 is never computed and kNone is returned.
        const size_t i = k % n;  // 1, 2, ..., n - 1, then 0
        // A stored item matches when it begins with the text, ignoring ASCII case only, so "$pmtk"
        // finds a stored "$PMTK101".
        if (StartsWithNoCase(items_[i], text)) return static_cast<int>(i);
    }
    return kNone;
}

int CCommandHistory::Remember(std::string_view text) {
    selected_ = Find(text);
    // Text that some stored item already begins with selects that item and is not added again.
    if (selected_ == kNone) {
        items_.emplace_back(text);
        selected_ = static_cast<int>(items_.size()) - 1;
    }
    return selected_;
}

std::string FormatCommand(std::string_view text, const SendOptions& options) {
    std::string out(text);
    if (options.sendChecksum) out += CommandChecksum(text);
    if (options.sendCrLf) out += "\r\n";
    return out;
}

SendResult SendCommandBox(ISender& port, std::string_view text, CCommandHistory& history, const SendOptions& options) {
    SendResult r;
    if (!port.IsOpen() || text.empty()) return r;
    history.Remember(text);
    r.checksum = CommandChecksum(text);
    r.bytes = FormatCommand(text, options);
    port.SendText(r.bytes);
    r.sent = true;
    return r;
}

std::string FormatKeyCommand(std::string_view command, const SendOptions& options) {
    const std::string checksum = CommandChecksum(command);
    std::string out;
    // A backslash-n at the very start is sent as it is.
    const size_t cut = command.size() > 1 ? command.find("\\n", 1) : std::string_view::npos;
    if (cut != std::string_view::npos) {
        out.assign(command.substr(0, cut));
        out += "\r\n";
    } else {
        out.assign(command);
    }
    if (options.sendChecksum) out += checksum;
    if (options.sendCrLf) out += "\r\n";
    return out;
}

SendResult SendKey(ISender& port, std::string_view command, const SendOptions& options) {
    SendResult r;
    if (!port.IsOpen()) return r;
    r.checksum = CommandChecksum(command);
    r.bytes = FormatKeyCommand(command, options);
    if (!r.bytes.empty()) port.SendText(r.bytes);
    // sent is reported true even when an empty command with both options off sends nothing.
    r.sent = true;
    return r;
}

std::string MacroText(std::string_view content) {
    std::string out;
    out.reserve(content.size() + content.size() / 8 + 2);
    size_t i = 0;
    while (i < content.size()) {
        size_t lf = content.find('\n', i);
        const bool hasLf = lf != std::string_view::npos;
        size_t end = hasLf ? lf : content.size();
        // Read as text: a CR LF pair is one LF.
        if (hasLf && end > i && content[end - 1] == '\r') --end;
        out.append(content.substr(i, end - i));
        if (hasLf) out += '\n';
        out += "\r\n";
        i = hasLf ? lf + 1 : content.size();
    }
    return out;
}

std::vector<std::string_view> MacroPieces(std::string_view text) {
    std::vector<std::string_view> pieces;
    while (text.size() > kMacroPiece) {
        pieces.push_back(text.substr(0, kMacroPiece));
        text.remove_prefix(kMacroPiece);
    }
    if (!text.empty()) pieces.push_back(text);
    return pieces;
}

bool SendMacroFile(ISender& port, const std::string& path, std::string& error) {
    error.clear();
    if (!port.IsOpen()) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        error = "Cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string content;
    char buffer[1 << 14];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) content.append(buffer, n);
    const bool failed = std::ferror(f) != 0;
    // errno is saved before fclose, which may change it.
    const int readErrno = errno;
    std::fclose(f);
    if (failed) {
        error = "Cannot read " + path + ": " + std::strerror(readErrno);
        return false;
    }
    const std::string text = MacroText(content);
    // The pieces are views into text, which must stay alive until the last SendText returns.
    for (std::string_view piece : MacroPieces(text)) port.SendText(piece);
    return true;
}

}  // namespace tarnwell
