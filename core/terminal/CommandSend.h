#pragma once
// Commands to the receiver: the checksum rule, the command box's history, the
// command keys' backslash-n rule and macro files cut into port-sized pieces.
// Everything goes to the NMEA port through ISender and only while it is open;
// a closed port makes every send a silent no-op.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwell {

// The NMEA port as the senders see it. SendText hands the bytes to the port's
// writer and returns; the bytes are sent in full, whatever their length.
class ISender {
public:
    virtual ~ISender() = default;
    virtual bool IsOpen() const = 0;
    virtual void SendText(std::string_view bytes) = 0;
};

// The two send options, kept by the application (not by the terminal window) so
// they survive closing it. Defaults are those of a missing settings file.
struct SendOptions {
    bool sendCrLf = true;       // "[CR/LF]"
    bool sendChecksum = false;  // "[ChkSum]"
};

// XOR of the bytes from the second to the last; the first (normally '$') is
// skipped whatever it is, and '*' counts like any other byte. "*%02X" of the
// result, or empty when it is zero (also for texts shorter than two bytes).
std::string CommandChecksum(std::string_view text);

// The command box's drop-down list. It lives as long as the terminal window.
class CCommandHistory {
public:
    static constexpr int kNone = -1;

    // Index of the first item that begins with `text` (ASCII case-insensitive),
    // searching from the second item onward and wrapping back to the first; kNone if none.
    int Find(std::string_view text) const;

    // Selects the matching item, or appends `text` and selects it. Returns the selection.
    int Remember(std::string_view text);

    const std::vector<std::string>& Items() const { return items_; }
    int Selected() const { return selected_; }

private:
    std::vector<std::string> items_;
    int selected_ = kNone;
};

// What a send produced; `checksum` is what the terminal's checksum field shows
// afterwards. Nothing is sent when `sent` is false.
struct SendResult {
    bool sent = false;
    std::string bytes;
    std::string checksum;
};

// The bytes a command goes out as: the text, then the checksum if the option is
// on (and it is not empty), then CR LF if that option is on.
std::string FormatCommand(std::string_view text, const SendOptions& options);

// "Send": the box's text is remembered in the history and sent. Nothing happens
// when the port is closed or the text is empty.
SendResult SendCommandBox(ISender& port, std::string_view text, CCommandHistory& history, const SendOptions& options);

// A command key. A backslash followed by 'n' after the first character cuts the
// command there and ends it with CR LF; the checksum still covers the whole
// stored command. With both that and the checksum option the bytes are
// "command" CR LF "*hh", then CR LF when that option is on.
std::string FormatKeyCommand(std::string_view command, const SendOptions& options);
SendResult SendKey(ISender& port, std::string_view command, const SendOptions& options);

// Macro files: every line (keeping its LF, CR LF read as LF) followed by CR LF,
// sent in pieces of at most kMacroPiece bytes.
inline constexpr size_t kMacroPiece = 512;
std::string MacroText(std::string_view fileContent);
std::vector<std::string_view> MacroPieces(std::string_view text);

// Reads the file and sends it. Nothing is sent when the port is closed or the
// file cannot be read; `error` then says why (empty for a closed port).
bool SendMacroFile(ISender& port, const std::string& path, std::string& error);

}  // namespace tarnwell
