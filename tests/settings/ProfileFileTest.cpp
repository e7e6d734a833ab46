/*
 * Exercises CProfileFile, an INI-style settings file, in three ways: Get on text parsed by
 * FromText, Set checked against the whole Serialize output, and Load and Save on real files inside
 * a TempDir. A profile is loaded, with a missing file counting as empty, then changed with Set and
 * saved. Save fails and leaves the disk alone when the profile was never loaded or its file could
 * not be read. Failing saves run in forked children so that permission and file-size limits stay
 * out of the test process. Huge files check that only a head up to kLoadLimit is parsed and that
 * the rest is written back unchanged.
 */
#include "settings/ProfileFile.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "TempDir.h"

namespace tarnwell {
namespace {

using test::FromText;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;


// One lookup: parse text, ask for a section and key, and compare. nullopt means no such key, which
// is not the same as a present empty value.
struct GetCase {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    std::optional<std::string> expected;
};

TEST(ProfileFile, FindsValuesAsTheProfileFunctionsDo) {
    // Names match without regard to case, and the first matching section or key wins. A quoted
    // value loses only one outer pair of quotes. The two NUL cases pass length 23 to std::string
    // so the bytes after each embedded NUL stay in the text. The value is then cut at the NUL,
    // giving an empty Caption and "x" for B, whose blank before the NUL is trimmed.
    const GetCase cases[] = {
        {"names ignore case", "[port]\nnmeabd=9600\n", "Port", "NmeaBd", "9600"},
        {"blanks around names and value", "  [ Port ]  \n\t NmeaBd  =  9600 \t\n", "Port", "NmeaBd", "9600"},
        {"CR LF lines", "[Port]\r\nNmeaBd=9600\r\nX=1\r\n", "Port", "NmeaBd", "9600"},
        {"no line break at the end", "[Port]\nNmeaBd=9600", "Port", "NmeaBd", "9600"},
        {"byte-order mark", "\xEF\xBB\xBF[Port]\nNmeaBd=9600\n", "Port", "NmeaBd", "9600"},
        {"one pair of quotes removed", "[K]\nCmdStr=\"  $PSRF  \"\n", "K", "CmdStr", "  $PSRF  "},
        {"doubled quotes lose one pair", "[K]\nCmdStr=\"\"x\"\"\n", "K", "CmdStr", "\"x\""},
        {"a lone quote stays", "[K]\nCmdStr=\"\n", "K", "CmdStr", "\""},
        {"quotes inside stay", "[K]\nCmdStr=a\"b\"\n", "K", "CmdStr", "a\"b\""},
        {"empty value is a value", "[K]\nA=\n", "K", "A", ""},
        {"equals sign inside the value", "[K]\nA=b=c\n", "K", "A", "b=c"},
        {"first of two sections", "[K]\nA=1\n[k]\nA=2\n", "K", "A", "1"},
        {"first of two keys", "[K]\nA=1\na=2\n", "K", "A", "1"},
        {"missing key", "[K]\nA=1\n", "K", "B", std::nullopt},
        {"missing section", "[K]\nA=1\n", "L", "A", std::nullopt},
        {"key of the next section", "[K]\n[L]\nA=1\n", "K", "A", std::nullopt},
        {"key before any section", "A=1\n[K]\n", "K", "A", std::nullopt},
        {"comment line", "[K]\n;A=1\n", "K", "A", std::nullopt},
        {"line without equals sign", "[K]\nA\nA=2\n", "K", "A", "2"},
        // A damaged file: the value ends at a NUL, as one written would.
        {"NUL ends the value", std::string("[K]\nCaption=\0" "2\nB=x \0 y\n", 23), "K", "Caption", ""},
        {"NUL after text", std::string("[K]\nCaption=\0" "2\nB=x \0 y\n", 23), "K", "B", "x"},
    };
    for (const GetCase& c : cases) {
        // The case name goes into the failure message, since one test body covers every case.
        EXPECT_EQ(FromText(c.text).Get(c.section, c.key), c.expected) << c.name;
    }
}

// One edit: the full file text before, a single Set, and the exact text Serialize must return
// after it.
struct SetCase {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    std::string value;
    std::string after;
};

TEST(ProfileFile, ChangesOnlyWhatIsSet) {
    // An existing key keeps its own spelling but loses the blanks around it. A new key goes after
    // the section's last non-blank line, so the blank line before [B] still separates the
    // sections. CR and LF inside a value each become a space, so a value of a, CR LF, [B], LF, y=1
    // is stored as "a  [B] y=1" and cannot start a section. A new section in a CR LF file uses CR
    // LF throughout.
    const SetCase cases[] = {
        {"in place, key spelling and neighbours kept", "; top\n[PORT]\n  nmeabd = 4800\nX=1\n", "Port",
         "NmeaBd", "9600", "; top\n[PORT]\nnmeabd=9600\nX=1\n"},
        {"new key after the section's last line", "[A]\nx=1\n; note\n\n[B]\ny=2\n", "a", "z", "3",
         "[A]\nx=1\n; note\nz=3\n\n[B]\ny=2\n"},
        {"new section at the end", "[A]\nx=1\n", "B", "y", "2", "[A]\nx=1\n\n[B]\ny=2\n"},
        {"first section of an empty file", "", "A", "x", "1", "[A]\nx=1\n"},
        {"CR LF file stays CR LF", "[A]\r\nx=1\r\n", "B", "y", "2", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"},
        {"byte-order mark kept", "\xEF\xBB\xBF[A]\nx=1\n", "A", "x", "2", "\xEF\xBB\xBF[A]\nx=2\n"},
        {"line breaks cannot start a line", "", "A", "x", "a\r\n[B]\ny=1", "[A]\nx=a  [B] y=1\n"},
        {"value ends at a NUL", "", "A", "x", std::string("ab\0cd", 5), "[A]\nx=ab\n"},
        // A CR at a line's end in a file of LF lines is the line's own: it
        // stays, or every save would cut one more off.
        {"CR in an LF file kept", "[A]\nnote\r\r\nx=1\r\n", "A", "x", "2", "[A]\nnote\r\r\nx=2\n"},
    };
    for (const SetCase& c : cases) {
        // A fresh profile for each case, so no edit leaks into the next.
        CProfileFile profile = FromText(c.before);
        profile.Set(c.section, c.key, c.value);
        EXPECT_EQ(profile.Serialize(), c.after) << c.name;
    }
}

// A missing file loads as empty. The first Save creates it, and a later Save rewrites it with both
// keys in the one section.
TEST(ProfileFile, MissingFileIsEmptyAndSaveCreatesIt) {
    TempDir dir;
    CProfileFile profile(dir.File("VELK.INI"));
    ASSERT_TRUE(profile.Load());
    EXPECT_EQ(profile.Serialize(), "");
    profile.Set("A", "x", "1");
    ASSERT_TRUE(profile.Save());
    profile.Set("A", "y", "2");
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadFile(dir.File("VELK.INI")), "[A]\nx=1\ny=2\n");
}

// Without a successful Load, Save must refuse, name the path in its message and leave the existing
// text as it was.
TEST(ProfileFile, ProfileNeverLoadedDoesNotReplaceAFile) {
    TempDir dir;
    const std::string path = dir.File("VELK.INI");
    WriteFile(path, "[Other]\nkeep=me\n");
    CProfileFile profile(path);
    profile.Set("A", "x", "1");
    const ProfileResult result = profile.Save();
    EXPECT_FALSE(result);
    EXPECT_NE(result.message.find(path), std::string::npos) << result.message;
    EXPECT_EQ(ReadFile(path), "[Other]\nkeep=me\n");
}

TEST(ProfileFile, SaveReplacesTheFileKeepingItsPermissions) {
    TempDir dir;
    const std::string path = dir.File("VELK.INI");
    WriteFile(path, "[A]\r\nx=1\r\n[Other]\r\nkeep=me\r\n");
    ::chmod(path.c_str(), 0640);

    // The mode 0640 set above must survive the save, and the CR LF breaks of the untouched lines
    // stay.
    CProfileFile profile(path);
    ASSERT_TRUE(profile.Load());
    profile.Set("A", "x", "2");
    ASSERT_TRUE(profile.Save());

    EXPECT_EQ(ReadFile(path), "[A]\r\nx=2\r\n[Other]\r\nkeep=me\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Only the settings file may remain in the scratch directory, so whatever file the save wrote
    // through must be gone again.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "temporary file left";
}

// Each setup runs in a forked child just before its save.
struct SaveFailure {
    const char* name;
    // Runs in the child before Save to make that save fail; it receives the scratch directory.
    void (*setup)(const std::string& dir);
    // The error text expected after the quoted path in Save's message.
    const char* reason;
};

// EXPECT_EXIT forks, so the permissions, user change and file-size limit applied by each setup
// affect only the child. The child exits 0 only when Save failed, and its message on stderr is
// matched as a regular expression.
TEST(ProfileFile, FailedSaveReportsTheFileAndKeepsTheOldOne) {
    const SaveFailure failures[] = {
        {"read-only directory",
         [](const std::string& dir) {
             ::chmod(dir.c_str(), 0555);
             // root writes anywhere, so the child gives up its rights first
             if (::geteuid() == 0 && ::setuid(65534) != 0) std::_Exit(3);
         },
         "Permission denied"},
        {"write fails half-way",
         [](const std::string&) {
             // With SIGXFSZ ignored, writing past the file-size limit fails with EFBIG ("File too
             // large") instead of ending the process.
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit limit{};
             ::getrlimit(RLIMIT_FSIZE, &limit);
             limit.rlim_cur = 4;  // the hard limit stays, so the child can lift it again
             ::setrlimit(RLIMIT_FSIZE, &limit);
         },
         "File too large"},
    };
    for (const SaveFailure& failure : failures) {
        TempDir dir;
        const std::string path = dir.File("VELK.INI");
        const std::string old = "[A]\nx=1\n";
        WriteFile(path, old);
        CProfileFile profile(path);
        ASSERT_TRUE(profile.Load());
        // Load and Set run in the parent, so the child inherits a loaded, changed profile and only
        // Save runs under the failure.
        profile.Set("A", "x", "2");

        EXPECT_EXIT(
            {
                failure.setup(dir.Path());
                const ProfileResult result = profile.Save();
                rlimit limit{};  // the death-test machinery writes a file for the message
                ::getrlimit(RLIMIT_FSIZE, &limit);
                limit.rlim_cur = limit.rlim_max;
                ::setrlimit(RLIMIT_FSIZE, &limit);
                std::fputs(result.message.c_str(), stderr);
                std::_Exit(result ? 1 : 0);
            },
            testing::ExitedWithCode(0),
            std::string("Cannot save settings to \".*/VELK.INI\": ") + failure.reason)
            << failure.name;

        ::chmod(dir.Path().c_str(), 0755);
        // Back in the parent, the old text must be intact and no temporary file may be left beside
        // it.
        EXPECT_EQ(ReadFile(path), old) << failure.name;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1)
            << failure.name << ": temporary file left";
    }
}

// Files far larger than any settings file: damaged, binary, lines of megabytes,
// no line break at all. What lies within the load limit is read, the rest is
// not looked at (so loading stays bounded) and comes back unchanged after a save.
TEST(ProfileFile, HugeFilesLoadTheirHeadAndKeepTheRest) {
    // 3 MiB of varying bytes, well past the load limit. The bytes depend only on the index, so
    // every run sees the same file.
    std::string binary(size_t{3} << 20, '\0');
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 2654435761u) >> 13);
    // A 2 MiB line follows the head, so [B] and w lie beyond the limit and B/w is not found.
    const std::string megabyteLine = "y=" + std::string(size_t{2} << 20, 'z') + "\n[B]\nw=3\n";
    const struct {
        const char* name;
        std::string text;
        std::optional<std::string> x;   // A/x as loaded
        std::optional<std::string> w;   // B/w as loaded
    } cases[] = {
        {"binary after the settings", "[A]\nx=1\n[B]\nw=3\n" + binary, "1", "3"},
        {"one line of megabytes", "[A]\nx=1\n" + megabyteLine, "1", std::nullopt},
        {"no line break at all", "[A]x=1" + std::string(size_t{3} << 20, 'q'), std::nullopt, std::nullopt},
        {"many small sections", [] {
             // Repeats [S] until the text reaches 3 MiB, leaving [B] beyond the limit.
             std::string t = "[A]\nx=1\n";
             while (t.size() < (size_t{3} << 20)) t += "[S]\n";
             return t + "[B]\nw=3\n";
         }(), "1", std::nullopt},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.File("VELK.INI");
        WriteFile(path, c.text);
        CProfileFile profile(path);
        ASSERT_TRUE(profile.Load()) << c.name;
        EXPECT_EQ(profile.Get("A", "x"), c.x) << c.name;
        EXPECT_EQ(profile.Get("B", "w"), c.w) << c.name;
        // Serialize returns only the parsed head with its edits, which here never exceeds
        // kLoadLimit.
        EXPECT_LE(profile.Serialize().size(), CProfileFile::kLoadLimit) << c.name;

        // Cut after the last whole line within the limit.
        const size_t lastBreak = c.text.rfind('\n', CProfileFile::kLoadLimit - 1);
        const std::string rest = c.text.substr(lastBreak == std::string::npos ? 0 : lastBreak + 1);
        profile.Set("A", "x", "2");
        ASSERT_TRUE(profile.Save()) << c.name;
        // EXPECT_TRUE on == keeps a failure from printing megabytes of both strings.
        EXPECT_TRUE(ReadFile(path) == profile.Serialize() + rest) << c.name;
        // A second save must append the same rest again, neither losing it nor writing it twice.
        profile.Set("A", "x", "3");  // a second save in the same run
        ASSERT_TRUE(profile.Save()) << c.name;
        EXPECT_TRUE(ReadFile(path) == profile.Serialize() + rest) << c.name;

        CProfileFile again(path);
        ASSERT_TRUE(again.Load()) << c.name;
        // A new load reads the new head. In the no-line-break case the saved text starts with a
        // fresh [A] section, so x is 3 there too.
        EXPECT_EQ(again.Get("A", "x"), "3") << c.name;
    }
}

TEST(ProfileFile, SaveIntoAMissingDirectoryFails) {
    TempDir dir;
    // Loading the missing file succeeds, but its directory is missing too, so only the save fails,
    // naming the path and the system error.
    CProfileFile profile(dir.File("gone/VELK.INI"));
    ASSERT_TRUE(profile.Load());
    profile.Set("A", "x", "1");
    const ProfileResult result = profile.Save();
    EXPECT_FALSE(result);
    EXPECT_NE(result.message.find("gone/VELK.INI\": No such file or directory"), std::string::npos)
        << result.message;
}

TEST(ProfileFile, UnreadableFileIsReportedAndNeverOverwritten) {
    TempDir dir;
    const std::string path = dir.File("VELK.INI");
    // A directory at the path: Load must fail with a message naming it, and Get then finds
    // nothing.
    std::filesystem::create_directory(path);  // exists, but reading it fails for everyone
    CProfileFile profile(path);

    const ProfileResult loaded = profile.Load();
    EXPECT_FALSE(loaded);
    EXPECT_NE(loaded.message.find("Cannot read settings from \"" + path + "\""), std::string::npos)
        << loaded.message;
    EXPECT_FALSE(profile.Get("A", "x"));

    profile.Set("A", "x", "1");
    // Save refuses after the failed load, so the directory is never replaced.
    const ProfileResult saved = profile.Save();
    EXPECT_FALSE(saved);
    EXPECT_NE(saved.message.find(path), std::string::npos) << saved.message;
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

}  // namespace
}  // namespace tarnwell
