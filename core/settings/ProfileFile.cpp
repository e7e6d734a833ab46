/*
 * Keeps a profile file in memory as a list of sections, each holding its lines verbatim together
 * with the key and value offset of key=value lines, so Serialize reproduces unknown lines, line
 * ends and a leading byte-order mark. Load reads at most kLoadLimit bytes and remembers where the
 * unread rest begins and which file holds it. Save writes the profile to a temporary file, appends
 * that rest while the target is still the same file, and renames the temporary file into place.
 * Get, Set and Entries match names ignoring ASCII case and use the first matching section and key.
 */
#include "settings/ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace tarnwell {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
// unreadFrom_ when not a single line was read: the whole file is unread.
constexpr uint64_t kWholeFile = UINT64_MAX;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view Unquote(std::string_view text) {
    // Only one pair is removed, and only when both ends are quotes; a lone " stays as it is.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A line's value as the profile functions return it: a C string, so a NUL
// (a damaged file) ends it, as it ends a value that is written.
std::string ValueAfter(std::string_view text, size_t start) {
    std::string_view value = text.substr(start);
    value = value.substr(0, value.find('\0'));
    // Example: the value text  "a b"  gives a b, and ""x"" gives "x".
    return std::string(Unquote(Trim(value)));
}

std::string Reason(int error) {
    return std::error_code(error, std::generic_category()).message();
}

std::string ErrorText(std::string_view what, const std::string& path, int error) {
    std::string text(what);
    text += " \"";
    text += path;
    text += "\": ";
    text += Reason(error);
    return text;
}

// Writes all of `data`, retrying short writes and interrupted calls.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            // A call cut short by a signal is repeated; a partial write moves on past the bytes
            // that went out.
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Appends the bytes of the file at `path` from `offset` on to `to`.
bool CopyFrom(const std::string& path, uint64_t offset, int to) {
    const int from = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return false;
    // errno is kept across close so the caller reports the error of the failed call, not one from
    // close.
    if (::lseek(from, static_cast<off_t>(offset), SEEK_SET) < 0) {
        const int error = errno;
        ::close(from);
        errno = error;
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || !WriteAll(to, std::string_view(buffer, static_cast<size_t>(n)))) {
            const int error = errno;
            ::close(from);
            errno = error;
            return false;
        }
    }
    ::close(from);
    return true;
}

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // Example: x.ini gives ., /x.ini gives /, and conf/x.ini gives conf.
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

bool ProfileNamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Only A to Z are folded; every other byte, including any above 127, must match exactly.
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

std::string ProfileLineValue(std::string_view value) {
    std::string clean(value.substr(0, value.find('\0')));
    for (char& c : clean) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return clean;
}

std::string ProfileTextToStore(std::string_view value) {
    std::string clean = ProfileLineValue(value);
    // Example: " x" and "\"q\"" come back quoted, since reading would trim the first and unquote
    // the second; "a b" is returned unchanged.
    if (Unquote(Trim(clean)) == clean) return clean;
    return "\"" + clean + "\"";
}

CProfileFile::CProfileFile(std::string path) : path_(std::move(path)) {
    // The leading section without a header holds the lines before the first header and keeps
    // sections_ non-empty, so Parse and Set can use back().
    sections_.emplace_back();
}

ProfileResult CProfileFile::Load() {
    // The profile is emptied and loaded_ set before the file is opened, so a failed read still
    // counts as loaded while loadError_ keeps Save from replacing the file.
    Parse({});
    loadError_.clear();
    loaded_ = true;
    unreadFrom_ = 0;
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ProfileResult::Success();
        loadError_ = Reason(errno);
        return ProfileResult::Failure(ErrorText("Cannot read settings from", path_, errno));
    }
    std::string text;
    char buffer[8192];
    bool more = false;  // the file goes on beyond the limit
    for (;;) {
        // Reading stops at kLoadLimit + 1 bytes; that one extra byte is what shows the file is
        // longer than the limit.
        const size_t want = std::min(sizeof buffer, kLoadLimit + 1 - text.size());
        const ssize_t n = ::read(fd, buffer, want);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            loadError_ = Reason(error);
            return ProfileResult::Failure(ErrorText("Cannot read settings from", path_, error));
        }
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > kLoadLimit) {
            more = true;
            break;
        }
    }
    if (more) {
        // Whole lines only; the rest stays in the file for Save to copy.
        const size_t lastBreak = text.rfind('\n', kLoadLimit - 1);
        text.resize(lastBreak == std::string::npos ? 0 : lastBreak + 1);
        struct stat st {};
        if (::fstat(fd, &st) == 0) {
            unreadFrom_ = text.size();
            // Device and inode identify the file that was read, so Save copies the tail only from
            // that same file and not from one put in its place since.
            unreadDev_ = st.st_dev;
            unreadIno_ = st.st_ino;
            // Not one whole line fits, so the profile is empty and the entire file is the tail.
            if (unreadFrom_ == 0) unreadFrom_ = kWholeFile;
        }
    }
    ::close(fd);
    Parse(text);
    return ProfileResult::Success();
}

ProfileResult CProfileFile::Save() {
    if (!loadError_.empty()) {
        // Replacing a file we could not read would throw away everything in it.
        return ProfileResult::Failure("Settings not saved to \"" + path_ +
                                      "\": the file could not be read (" + loadError_ + ")");
    }
    struct stat old {};
    const bool hadFile = ::stat(path_.c_str(), &old) == 0;
    // An existing file that was never loaded would be replaced by only what was set in memory.
    if (hadFile && !loaded_) {
        return ProfileResult::Failure("Settings not saved to \"" + path_ +
                                      "\": the file there was not read first");
    }

    std::string temp;
    int fd = -1;
    // O_EXCL makes a name already taken fail with EEXIST, which tries the next suffix; any other
    // error, or 100 taken names, ends the loop with fd still negative.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = path_ + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return ProfileResult::Failure(ErrorText("Cannot save settings to", path_, errno));

    // Each failure after the file is created closes the descriptor if it is still open and removes
    // the temporary file, so the target is left as it was.
    auto fail = [&](int error) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return ProfileResult::Failure(ErrorText("Cannot save settings to", path_, error));
    };
    // Takes over the old file's permission bits; a new file keeps mode 0666 as reduced by the
    // umask.
    if (hadFile && ::fchmod(fd, old.st_mode & 07777) != 0) return fail(errno);
    if (!WriteAll(fd, Serialize())) return fail(errno);
    // The tail is read from the target as it still is before the rename; kWholeFile means copying
    // from offset 0.
    if (unreadFrom_ != 0 && hadFile && old.st_dev == unreadDev_ && old.st_ino == unreadIno_ &&
        !CopyFrom(path_, unreadFrom_ == kWholeFile ? 0 : unreadFrom_, fd)) {
        return fail(errno);
    }
    // The data reaches the disk before the rename makes it the file at path_.
    if (::fsync(fd) != 0) return fail(errno);
    const int closed = ::close(fd);
    // fd is cleared first so that fail does not close it a second time.
    fd = -1;
    if (closed != 0) return fail(errno);
    if (::rename(temp.c_str(), path_.c_str()) != 0) return fail(errno);

    // Make the rename itself durable; some file systems cannot sync a
    // directory, and the new file is in place either way.
    const int dir = ::open(DirectoryOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    loaded_ = true;  // the file now holds exactly this profile (and what was not read)
    if (unreadFrom_ != 0) {
        // The unread part now follows the profile just written.
        const std::string written = Serialize();
        // Example: a written profile of 300 bytes puts the tail at offset 300 of the new file; an
        // empty profile puts it at kWholeFile, since 0 would mean no tail.
        unreadFrom_ = written.empty() ? kWholeFile : written.size();
        struct stat now {};
        if (::stat(path_.c_str(), &now) == 0) {
            unreadDev_ = now.st_dev;
            unreadIno_ = now.st_ino;
        }
    }
    return ProfileResult::Success();
}

void CProfileFile::Parse(std::string_view text) {
    sections_.clear();
    sections_.emplace_back();
    // Line ends are decided by the first line alone: a CR LF there makes every line end in CR LF
    // when written.
    bom_ = text.starts_with(kBom);
    if (bom_) text.remove_prefix(kBom.size());
    const size_t firstBreak = text.find('\n');
    crlf_ = firstBreak != std::string_view::npos && firstBreak > 0 && text[firstBreak - 1] == '\r';

    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a line break is still taken, and a final break adds no empty line.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Only a file with CR LF line ends loses the CR here; elsewhere a CR is
        // the line's own and is written back with it.
        if (crlf_ && line.ends_with('\r')) line.remove_suffix(1);

        const std::string_view trimmed = Trim(line);
        const size_t close = trimmed.rfind(']');
        // The name ends at the last ]; e.g. "[Port] ;note" names Port, and the whole line is kept
        // as the header for writing back.
        if (trimmed.starts_with('[') && close != std::string_view::npos) {
            Section section;
            section.name = Trim(trimmed.substr(1, close - 1));
            section.header = line;
            section.hasHeader = true;
            sections_.push_back(std::move(section));
            continue;
        }
        Line entry{std::string(line), {}, 0};
        const size_t eq = line.find('=');
        // A line starting with ; stays a plain line even when it has an =, and a line such as =x
        // gets an empty key, so neither is ever found as a key.
        if (!trimmed.starts_with(';') && eq != std::string_view::npos) {
            entry.key = Trim(line.substr(0, eq));
            entry.valueStart = eq + 1;
        }
        sections_.back().lines.push_back(std::move(entry));
    }
}

std::string CProfileFile::Serialize() const {
    // Every line, the last included, gets a line end, so a file that ended without one gains it.
    const std::string_view eol = crlf_ ? "\r\n" : "\n";
    std::string out;
    if (bom_) out += kBom;
    for (const Section& section : sections_) {
        if (section.hasHeader) {
            out += section.header;
            out += eol;
        }
        for (const Line& line : section.lines) {
            out += line.text;
            out += eol;
        }
    }
    return out;
}

const CProfileFile::Section* CProfileFile::FindSection(std::string_view name) const {
    for (const Section& section : sections_) {
        // The headerless leading section never matches, so keys before the first header can be
        // neither read nor set.
        if (section.hasHeader && ProfileNamesEqual(section.name, name)) return &section;
    }
    return nullptr;
}

CProfileFile::Section* CProfileFile::FindSection(std::string_view name) {
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

std::optional<std::string> CProfileFile::Get(std::string_view section, std::string_view key) const {
    const Section* found = FindSection(section);
    if (found == nullptr) return std::nullopt;
    for (const Line& line : found->lines) {
        // Only the first such key counts; later duplicates, and later sections of the same name,
        // are not searched.
        if (!line.key.empty() && ProfileNamesEqual(line.key, key)) {
            return ValueAfter(line.text, line.valueStart);
        }
    }
    return std::nullopt;
}

void CProfileFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string clean = ProfileLineValue(value);

    Section* target = FindSection(section);
    if (target == nullptr) {
        // Keep one blank line between sections, as the files usually look.
        const Section& last = sections_.back();
        const bool empty = !last.hasHeader && last.lines.empty();
        // The new section gets one blank line before it unless the profile is entirely empty or
        // its last line is already blank.
        if (!empty && (last.lines.empty() || !Trim(last.lines.back().text).empty())) {
            sections_.back().lines.push_back(Line{});
        }
        Section added;
        added.name = section;
        added.header.append("[").append(section).append("]");
        added.hasHeader = true;
        sections_.push_back(std::move(added));
        target = &sections_.back();
    }

    for (Line& line : target->lines) {
        if (!line.key.empty() && ProfileNamesEqual(line.key, key)) {
            // The line is rebuilt from the stored key, so the old spacing around = and whatever
            // else stood on that line is dropped.
            line.text = line.key + "=" + clean;
            line.valueStart = line.key.size() + 1;
            return;
        }
    }
    // After the last line that is not blank, so the blank line before the
    // next section stays where it is.
    auto at = target->lines.end();
    while (at != target->lines.begin() && Trim(std::prev(at)->text).empty()) --at;
    Line line;
    line.key = key;
    line.text = line.key + "=" + clean;
    line.valueStart = line.key.size() + 1;
    target->lines.insert(at, std::move(line));
}

std::vector<std::pair<std::string, std::string>> CProfileFile::Entries(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> entries;
    const Section* found = FindSection(section);
    if (found == nullptr) return entries;
    for (const Line& line : found->lines) {
        if (line.key.empty()) continue;
        entries.emplace_back(line.key, ValueAfter(line.text, line.valueStart));
    }
    return entries;
}

}  // namespace tarnwell
