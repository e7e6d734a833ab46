/*
 * Parses filter strings like "Desc (pat)|pat;pat||" into description and pattern entries,
 * rewriting "*.*" as "*" in both places. It also picks the extension to add to a save name.
 * WithDefaultExtension appends that extension only when the name has none.
 */
#include "common/FileChooser.h"

#include <filesystem>

namespace tarnwell {

namespace {

// Always returns at least one part; separators at the end give empty parts. Example: "a|b||" gives
// a, b, "", "".
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

std::string Listing(const std::string& pattern) { return pattern == "*.*" ? "*" : pattern; }

// A concrete extension: letters, digits and the like, no wildcard, no dot.
bool IsPlainExtension(const std::string& ext) {
    if (ext.empty()) return false;
    for (char c : ext) {
        if (c == '*' || c == '?' || c == '.' || c == '[' || c == ']' || c == '/' || c == ' ') return false;
    }
    return true;
}

}  // namespace

std::vector<FileFilterEntry> ParseFileFilter(const std::string& filter) {
    std::vector<FileFilterEntry> entries;
    const std::vector<std::string> parts = Split(filter, '|');
    // Parts are read in description/pattern pairs, and an unpaired last part is ignored. "NMEA
    // Files (*.txt)|*.txt||" yields one pair, then an empty description, which stops.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty()) break;  // the "||" that ends the list
        FileFilterEntry entry;
        for (const std::string& p : Split(parts[i + 1], ';')) {
            if (!p.empty()) entry.patterns.push_back(Listing(p));
        }
        entry.description = parts[i];
        // The pattern list shown in parentheses at the end tells what is listed.
        const size_t open = entry.description.rfind('(');
        if (open != std::string::npos && entry.description.back() == ')') {
            std::string shown;
            // The text between the last '(' and the final ')'; "All (*.*)" becomes "All (*)".
            const std::string listed = entry.description.substr(open + 1, entry.description.size() - open - 2);
            for (const std::string& p : Split(listed, ';')) {
                shown += (shown.empty() ? "" : ";") + Listing(p);
            }
            entry.description = entry.description.substr(0, open + 1) + shown + ")";
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string FilterExtension(const FileFilterEntry& entry, const std::string& defaultExtension) {
    if (!entry.patterns.empty()) {
        const std::string& first = entry.patterns.front();
        // Example: "*.txt" gives ".txt"; "*" or "*.t?t" fall through to the default.
        if (first.size() > 2 && first.compare(0, 2, "*.") == 0 && IsPlainExtension(first.substr(2))) {
            return first.substr(1);
        }
    }
    // "txt" and ".txt" both give ".txt"; an empty or wildcard default gives no extension.
    const std::string ext = !defaultExtension.empty() && defaultExtension[0] == '.' ? defaultExtension.substr(1)
                                                                                     : defaultExtension;
    return IsPlainExtension(ext) ? "." + ext : std::string();
}

std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
    if (extension.empty() || path.empty() || path.back() == '/') return path;
    // Only the last component is checked, so a dot in a folder name does not count. A name like
    // ".profile" has no extension here and gets one appended.
    if (std::filesystem::path(path).filename().has_extension()) return path;
    return path + extension;
}

}  // namespace tarnwell
