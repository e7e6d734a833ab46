/*
 * Tests the settings layer: where the settings file is placed, how CSettingsAccessor turns profile
 * values into booleans, integers and texts, and how LoadSettings and SaveSettings carry
 * AppSettings to and from a file. Most tests load a CProfileFile from a path in a TempDir (or
 * build one with FromText), wrap it in a CSettingsAccessor, load or save AppSettings through it,
 * then save the profile. They check the result as raw file text or through a second profile loaded
 * from the same path. Whole-struct comparisons first copy windowOrder across, because the order is
 * read and written apart from the other keys.
 */
#include "settings/AppSettings.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

#include "TempDir.h"

namespace tarnwell {
namespace {

using test::FromText;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;


// Splits on '\n' only, so each line of a CRLF text keeps its trailing '\r'. That is why the
// skipped lines in the Windows-file test end in "\r".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Saves `settings` into `path` and loads them back in a fresh run.
AppSettings SaveAndReload(const AppSettings& settings, const std::string& path) {
    // Load is expected to succeed even when the file does not exist yet, as in an empty TempDir.
    CProfileFile out(path);
    EXPECT_TRUE(out.Load());
    CSettingsAccessor outFile(out);
    SaveSettings(settings, outFile);
    EXPECT_TRUE(out.Save());

    // A second profile object, so the reload sees only what reached the disk and nothing held in
    // memory by the first.
    CProfileFile in(path);
    EXPECT_TRUE(in.Load());
    AppSettings loaded;
    LoadSettings(loaded, CSettingsAccessor(in));
    return loaded;
}

TEST(AppSettings, FileLivesInTheStartupDirectory) {
    EXPECT_EQ(SettingsFilePath("/home/station"), "/home/station/VELK.INI");
    // A trailing separator is not doubled, and an empty directory yields the bare file name.
    EXPECT_EQ(SettingsFilePath("/home/station/"), "/home/station/VELK.INI");
    EXPECT_EQ(SettingsFilePath("/"), "/VELK.INI");
    EXPECT_EQ(SettingsFilePath(""), "VELK.INI");
    EXPECT_EQ(StartupSettingsPath(), SettingsFilePath(std::filesystem::current_path().string()));
}

TEST(AppSettings, EmptyDirectoryGivesDefaultsAndSavingWritesEveryKey) {
    TempDir dir;
    const std::string path = SettingsFilePath(dir.Path());
    EXPECT_EQ(path, dir.Path() + "/VELK.INI");

    CProfileFile profile(path);
    ASSERT_TRUE(profile.Load());
    CSettingsAccessor file(profile);
    AppSettings settings;
    LoadSettings(settings, file);

    // An empty file must give the defaults for every member except windowOrder. All of that
    // member's entries read "undef", and no window is reopened.
    AppSettings defaults;
    defaults.windowOrder = settings.windowOrder;
    EXPECT_EQ(settings, defaults);
    for (const std::string& entry : settings.windowOrder.Entries()) EXPECT_EQ(entry, "undef");
    EXPECT_TRUE(WindowsToReopen(settings).empty());

    SaveSettings(settings, file);
    ASSERT_TRUE(profile.Save());
    // The expected file is written out by hand, key by key, defaults as documented.
    EXPECT_EQ(ReadFile(path), ReadFile(TARNWELL_TEST_DATA "/settings/defaults.ini"));
}

TEST(SettingsAccessor, ReadsBooleansOnlyFromTrueOrTrue) {
    struct Case {
        std::optional<std::string> line;  // nothing: the key is missing
        bool withDefaultTrue, withDefaultFalse;
    };
    // Only "True" or "true" read as true, after blanks and surrounding quotes are stripped.
    // "TRUE", "1" and an empty value read false even with a true default. Only a missing key falls
    // back to the default.
    const Case cases[] = {
        {"SendCR=True", true, true},      {"SendCR=true", true, true},
        {"SendCR=TRUE", false, false},    {"SendCR=1", false, false},
        {"SendCR=False", false, false},   {"SendCR=", false, false},
        {"SendCR =  true ", true, true},  {"SendCR=\"True\"", true, true},
        {std::nullopt, true, false},
    };
    for (const Case& c : cases) {
        CProfileFile profile = FromText("[NmeaWnd]\n" + c.line.value_or("") + "\n");
        const CSettingsAccessor file(profile);
        const std::string name = c.line.value_or("(missing)");
        EXPECT_EQ(file.ReadBool("NmeaWnd", "SendCR", true), c.withDefaultTrue) << name;
        EXPECT_EQ(file.ReadBool("NmeaWnd", "SendCR", false), c.withDefaultFalse) << name;

        AppSettings settings;
        LoadSettings(settings, file);
        // With the key missing, LoadSettings gives true, so sendCR's own default is true.
        EXPECT_EQ(settings.sendCR, c.withDefaultTrue) << name;
    }
}

TEST(SettingsAccessor, ReadsIntegersByTheirLeadingDigits) {
    struct Case {
        const char* line;
        int32_t expected;
    };
    // The value is read from its leading sign and digits, and trailing text is ignored. Text with
    // no digits gives 0, but an empty or blank-only value gives the default, like a missing key.
    // "99999999999" clamps to INT32_MAX.
    const Case cases[] = {
        {"NmeaBd=9600", 9600},      {"NmeaBd= 9600 baud", 9600}, {"NmeaBd=-5", -5},
        {"NmeaBd=+7", 7},           {"NmeaBd=abc", 0},           {"NmeaBd=\"57600\"", 57600},
        {"NmeaBd=", 4800},          {"NmeaBd=   ", 4800},        {"NmeaBd=99999999999", INT32_MAX},
        {"Other=1", 4800},
    };
    for (const Case& c : cases) {
        CProfileFile profile = FromText(std::string("[Port]\n") + c.line + "\n");
        EXPECT_EQ(CSettingsAccessor(profile).ReadInt("Port", "NmeaBd", 4800), c.expected) << c.line;
    }
}

TEST(SettingsAccessor, TextsAreCutAt254Characters) {
    CProfileFile profile = FromText("[K]\nCmdStr=\"" + std::string(300, 'x') + "\"\n");
    const CSettingsAccessor file(profile);
    // 300 characters between quotes read back as the first 254.
    EXPECT_EQ(file.ReadText("K", "CmdStr", ""), std::string(254, 'x'));
    EXPECT_EQ(file.ReadText("K", "Missing", "fallback"), "fallback");
}

TEST(AppSettings, CommandTextsKeepTheirBlanksAndEmptyCaptionsBecomeNumbers) {
    TempDir dir;
    const std::string path = SettingsFilePath(dir.Path());
    AppSettings settings;
    // An empty caption at index 4 is saved as "5", its index plus one. This matches the section
    // name KeyPad05 checked below.
    settings.keyPad[4] = {"", "   $PSRF100,1,4800,8,1,0*0F  "};
    settings.keyPad[5] = {"Quoted", "\"as typed\""};
    // Captions that would read back empty get their number at once.
    settings.keyPad[6].caption = "\r\r \t\r";
    settings.keyPad[7].caption = std::string("\0x", 2);
    const AppSettings before = settings;

    CProfileFile profile(path);
    CSettingsAccessor file(profile);
    SaveSettings(settings, file);
    SaveSettings(settings, file);  // a second save must not pile up quotes
    ASSERT_TRUE(profile.Save());
    // Saving leaves the in-memory settings as they were, so the numbered captions appear only in
    // the file.
    EXPECT_EQ(settings, before);

    const std::string text = ReadFile(path);
    // The command is saved in quotes with its leading and trailing blanks kept.
    EXPECT_NE(text.find("[KeyPad05]\nCaption=5\nCmdStr=\"   $PSRF100,1,4800,8,1,0*0F  \"\n"), std::string::npos);

    CProfileFile in(path);
    ASSERT_TRUE(in.Load());
    AppSettings loaded;
    LoadSettings(loaded, CSettingsAccessor(in));
    // Captions that would read back empty come back as their number: indexes 4, 6 and 7 give "5",
    // "7" and "8".
    EXPECT_EQ(loaded.keyPad[4].caption, "5");
    EXPECT_EQ(loaded.keyPad[4].command, before.keyPad[4].command);
    EXPECT_EQ(loaded.keyPad[5], before.keyPad[5]);
    EXPECT_EQ(loaded.keyPad[6].caption, "7");
    EXPECT_EQ(loaded.keyPad[7].caption, "8");
}

// Texts a file could not hold as they are: after one save the text reads back
// as the file can hold it, and further saves change nothing.
TEST(AppSettings, TextsReadBackAsSavedAndASecondSaveChangesNothing) {
    struct Case {
        const char* name;
        std::string caption;
        std::string readBack;
    };
    // Each CR and LF becomes one blank, so "a\r\nb" reads back as "a  b". Blanks around text
    // survive, but a caption that reads back as blanks only or empty (the breaks-only and
    // NUL-first rows) becomes "5".
    const Case cases[] = {
        {"plain", "Cold start", "Cold start"},
        {"blanks around", "  Hot ", "  Hot "},
        {"quotes around", "\"Warm\"", "\"Warm\""},
        {"line breaks", "a\r\nb", "a  b"},
        {"quote then breaks", "\"\r\"\r\rStr=\"\r\r\"", "\" \"  Str=\"  \""},
        {"only breaks", "\r\r\r", "5"},
        {"NUL first", std::string("\0x", 2), "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = SettingsFilePath(dir.Path());
        AppSettings settings;
        settings.keyPad[4].caption = c.caption;
        // The same text also goes into a command and a text setting, so the save-twice check
        // covers more than captions.
        settings.keyPad[4].command = c.caption;
        settings.pinpointLat = c.caption;
        const AppSettings once = SaveAndReload(settings, path);
        EXPECT_EQ(once.keyPad[4].caption, c.readBack);
        const std::string firstFile = ReadFile(path);
        const AppSettings twice = SaveAndReload(once, path);
        EXPECT_EQ(twice, once);
        // Saving what was read back must write the identical file, which shows the stored form is
        // stable after one round.
        EXPECT_EQ(ReadFile(path), firstFile);
    }
}

TEST(AppSettings, EveryKeySurvivesARoundTrip) {
    // Each key gets its own value unlike its default, set in the file one by one,
    // so a row that reads or writes the wrong member shows.
    CProfileFile source = FromText("");
    CSettingsAccessor sourceFile(source);
    AppSettings settings;
    // Odd n gives -n and even n gives 1000+n, so no two integer keys share a value. Booleans are
    // written opposite to their documented default, and texts are "text1", "text2" and so on.
    int n = 0;
    for (const SettingKey& key : SettingKeys()) {
        ++n;
        switch (key.type) {
        case SettingType::Int: sourceFile.WriteInt(key.section, key.key, n % 2 ? -n : 1000 + n); break;
        case SettingType::Bool: sourceFile.WriteBool(key.section, key.key, key.defaultText != "True"); break;
        case SettingType::Text: sourceFile.WriteText(key.section, key.key, "text" + std::to_string(n)); break;
        }
        const AppSettings before = settings;
        LoadSettings(settings, sourceFile);
        // Loading into the same settings after each single key must change something, which fails
        // for a row bound to no member or to one already set.
        EXPECT_NE(settings, before) << key.section << "/" << key.key << " changes nothing";
    }

    TempDir dir;
    const std::string path = SettingsFilePath(dir.Path());
    const AppSettings loaded = SaveAndReload(settings, path);
    settings.windowOrder = loaded.windowOrder;
    EXPECT_EQ(loaded, settings);

    CProfileFile written(path);
    ASSERT_TRUE(written.Load());
    for (const SettingKey& key : SettingKeys()) {
        // After the round trip, every key's raw text in the written file must match what the
        // source profile held.
        EXPECT_EQ(written.Get(key.section, key.key), source.Get(key.section, key.key))
            << key.section << "/" << key.key;
    }
}

TEST(AppSettings, FileFromWindowsIsReadAndWrittenBackWithoutLosses) {
    const std::string windowsFile =
        "; station settings\r\n"
        "[PORT]\r\n"
        "NmeaPort = 3\r\n"
        "NMEABD=9600\r\n"
        "FlowControl=1\r\n"
        "\r\n"
        "[keypad01]\r\n"
        "Caption=Cold start\r\n"
        "CmdStr=\"  $PSRF101,0,0,0,0,0,0,12,4\"\r\n"
        "\r\n"
        "[nmeawnd]\r\n"
        "SendCR=TRUE\r\n"
        "\r\n"
        "[Recent File List]\r\n"
        "File1=C:\\logs\\walk.nmea\r\n";
    TempDir dir;
    const std::string path = SettingsFilePath(dir.Path());
    WriteFile(path, windowsFile);

    // Sections and keys match case-insensitively ([PORT], NMEABD, [keypad01], [nmeawnd]).
    // debugBaud, absent from the file, keeps 38400, and "SendCR=TRUE" reads false by the rules
    // above.
    CProfileFile profile(path);
    ASSERT_TRUE(profile.Load());
    CSettingsAccessor file(profile);
    AppSettings settings;
    LoadSettings(settings, file);
    EXPECT_EQ(settings.nmeaPort, 3);
    EXPECT_EQ(settings.nmeaBaud, 9600);
    EXPECT_EQ(settings.debugBaud, 38400);
    EXPECT_EQ(settings.keyPad[0], (KeyPadKey{"Cold start", "  $PSRF101,0,0,0,0,0,0,12,4"}));
    EXPECT_FALSE(settings.sendCR);

    settings.nmeaBaud = 4800;
    SaveSettings(settings, file);
    ASSERT_TRUE(profile.Save());

    const std::string written = ReadFile(path);
    // The first '\n' must directly follow a '\r', and the two counts must match, so every line
    // still ends in CRLF.
    EXPECT_EQ(written.find("\n"), written.find("\r\n") + 1) << "line ends changed";
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'),
              std::count(written.begin(), written.end(), '\r'));
    // Every line the program did not change is still there, in its order.
    std::vector<std::string> kept = Lines(written);
    auto at = kept.begin();
    for (const std::string& line : Lines(windowsFile)) {
        // These three lines are rewritten: the baud value changed, the spaces around '=' are
        // dropped, and SendCR becomes False.
        if (line == "NMEABD=9600\r" || line == "NmeaPort = 3\r" || line == "SendCR=TRUE\r") continue;
        // Searching on from the previous match checks both that each line is kept and that the
        // lines keep their order.
        at = std::find(at, kept.end(), line);
        ASSERT_NE(at, kept.end()) << "lost or moved: " << line;
    }
    // The key keeps the file's spelling NMEABD, and a key the file lacked (NmeaConnect) is added
    // after the existing keys of its section.
    EXPECT_NE(written.find("[PORT]\r\nNmeaPort=3\r\nNMEABD=4800\r\nFlowControl=1\r\nNmeaConnect=False\r\n"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("SendCR=False"), std::string::npos);

    AppSettings again;
    LoadSettings(again, file);
    again.windowOrder = settings.windowOrder;
    EXPECT_EQ(again, settings);
}

TEST(AppSettings, WindowOrderIsReadOnceAndWrittenWhileClosing) {
    TempDir dir;
    const std::string path = SettingsFilePath(dir.Path());
    // Six entries, including an unknown name and "undef", which are read back verbatim.
    WriteFile(path, "[WndSeq]\n1=pClockView\n2=undef\n3=pSatSignalView\n4=pSkyView\n5=nonsense\n6=undef\n");

    // First run: clock and sky view open, the signal view was closed by hand.
    CProfileFile profile(path);
    ASSERT_TRUE(profile.Load());
    CSettingsAccessor file(profile);
    AppSettings settings;
    LoadSettings(settings, file);
    EXPECT_EQ(settings.windowOrder.Entries()[0], "pClockView");
    EXPECT_EQ(settings.windowOrder.Entries()[4], "nonsense");

    settings.Open(ChildWindow::Info) = true;
    settings.Open(ChildWindow::SkyView) = true;
    // Info is set open before SkyView yet comes second, so the reopen order comes from the saved
    // list and not from the order the flags were set.
    EXPECT_EQ(WindowsToReopen(settings), (std::vector<ChildWindow>{ChildWindow::SkyView, ChildWindow::Info}));

    // Loading again in the same run keeps the order read at start-up.
    file.WriteText("WndSeq", "1", "pDebugView");
    file.WriteInt("Port", "NmeaBd", 9600);
    // A later load re-reads ordinary keys such as the baud rate but keeps the window order from
    // the first load, despite the changed WndSeq/1.
    LoadSettings(settings, file);
    EXPECT_EQ(settings.nmeaBaud, 9600);
    EXPECT_EQ(settings.windowOrder.Entries()[0], "pClockView");

    // Closing: the NMEA terminal and the sky view are open and destroyed in that order.
    settings.Open(ChildWindow::Nmea) = true;
    settings.Open(ChildWindow::SkyView) = true;
    SaveSettings(settings, file);
    // Entries are written in the order the windows are destroyed, from slot 1. This replaces the
    // "pDebugView" written above and the "undef" in slot 2, and slots 3 to 6 keep their old
    // values.
    settings.windowOrder.RecordClosed(file, ChildWindow::Nmea);
    settings.windowOrder.RecordClosed(file, ChildWindow::SkyView);
    ASSERT_TRUE(profile.Save());

    CProfileFile next(path);
    ASSERT_TRUE(next.Load());
    AppSettings nextRun;
    LoadSettings(nextRun, CSettingsAccessor(next));
    EXPECT_EQ(nextRun.windowOrder.Entries(),
              (std::array<std::string, 6>{"pNmeaView", "pSkyView", "pSatSignalView", "pSkyView", "nonsense",
                                          "undef"}));
    // The repeated "pSkyView" yields SkyView once, and "nonsense" and "undef" yield no window.
    EXPECT_EQ(WindowsToReopen(nextRun), (std::vector<ChildWindow>{ChildWindow::SkyView, ChildWindow::Nmea}));
}

}  // namespace
}  // namespace tarnwell
