#pragma once
// A profile (INI) file held in memory: read once, changed in place, written
// back in one piece. Names are matched as the Windows profile functions match
// them, so a file edited on either system reads the same; lines the program
// does not know (other sections, keys, comments) are kept in their order.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwell {

// Outcome of a file operation; `message` names the file and the system's reason.
struct ProfileResult {
    bool ok = true;
    std::string message;

    explicit operator bool() const { return ok; }
    static ProfileResult Success() { return {}; }
    static ProfileResult Failure(std::string text) { return {false, std::move(text)}; }
};

class CProfileFile {
public:
    explicit CProfileFile(std::string path);

    const std::string& Path() const { return path_; }

    // A settings file is a few kilobytes. Of a larger one (damaged, or not a
    // settings file at all) only the lines within the first kLoadLimit bytes
    // are read, so loading takes bounded time and memory; Save copies the rest
    // back unread after them, so nothing in it is lost.
    static constexpr size_t kLoadLimit = size_t{1} << 20;

    // Replaces the contents with the file's. A missing file is an empty profile
    // and no error. A file that exists but cannot be read leaves the profile
    // empty, returns the error, and makes Save refuse to replace that file.
    ProfileResult Load();

    // Writes the whole profile to a temporary file beside the target, flushes
    // it to disk and renames it over the target, so the old file survives any
    // failure. Keeps the old file's permissions. Refuses to replace an existing
    // file that was not loaded first, or could not be read.
    ProfileResult Save();

    // The text form, as Load reads and Save writes it.
    void Parse(std::string_view text);
    std::string Serialize() const;

    // The value of `key` in the first section named `section` (both compared
    // ignoring ASCII case): white space around it removed, then one pair of
    // enclosing double quotes. Nothing when the section or key is missing.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;

    // Sets the first such key, keeping its place; a new key goes after the
    // section's last line, a new section at the end of the file. The value is
    // written as given, cut at a NUL, with line breaks turned into blanks so a
    // value can never start a line of its own.
    void Set(std::string_view section, std::string_view key, std::string_view value);

    // All key/value pairs of the first section so named, in file order,
    // values as Get returns them.
    std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;

private:
    struct Line {
        std::string text;        // as in the file, without the line break
        std::string key;         // trimmed key of a `key=value` line; empty otherwise
        size_t valueStart = 0;   // index after the '='
    };
    struct Section {
        std::string name;        // trimmed name; the part before the first header has none
        std::string header;      // the header line as in the file
        bool hasHeader = false;
        std::vector<Line> lines; // the lines after the header
    };

    const Section* FindSection(std::string_view name) const;
    Section* FindSection(std::string_view name);

    std::string path_;
    std::vector<Section> sections_;
    bool crlf_ = false;          // the file read used CR LF line ends; written back the same
    bool bom_ = false;           // the file read began with a UTF-8 byte-order mark
    std::string loadError_;      // why the existing file could not be read
    bool loaded_ = false;        // Load has run
    uint64_t unreadFrom_ = 0;    // offset of the file's part beyond the load limit; 0: none
    dev_t unreadDev_ = 0;        // the file that part is in
    ino_t unreadIno_ = 0;
};

// Compares two names as the profile functions do: ASCII letters ignoring case.
bool ProfileNamesEqual(std::string_view a, std::string_view b);

// What a profile line can hold of `value`, as Set stores it: it ends at a
// NUL, and line breaks become blanks.
std::string ProfileLineValue(std::string_view value);

// The text to store so that reading the key gives ProfileLineValue(value)
// back unchanged: quoted when blanks at its ends, or quotes around it, would
// otherwise be lost on reading.
std::string ProfileTextToStore(std::string_view value);

}  // namespace tarnwell
