// The rules every file dialog shares: what a filter lists, and the extension a
// name saved without one is given.
#include <gtest/gtest.h>

#include "common/FileChooser.h"

using namespace tarnwell;

// Filters are description|pattern pairs ended by "||". The "Plain|*.csv" case shows the ending is
// optional, ";" separates several patterns, "*.*" turns into "*" in both the pattern and the
// description, and an empty filter gives no entries.
TEST(FileFilter, EntriesAndEveryFilePattern) {
    struct Case {
        const char* filter;
        std::vector<std::string> descriptions;
        std::vector<std::vector<std::string>> patterns;
    };
    const Case cases[] = {
        {"NMEA Files (*.txt)|*.txt||", {"NMEA Files (*.txt)"}, {{"*.txt"}}},
        // "*.*" lists names without a dot too, and the description says so.
        {"Nmea File (*.*)|*.*||", {"Nmea File (*)"}, {{"*"}}},
        {"Sky Files (*.sky)|*.sky|All Files (*.*)|*.*||",
         {"Sky Files (*.sky)", "All Files (*)"},
         {{"*.sky"}, {"*"}}},
        {"Text (*.txt;*.nmea)|*.txt;*.nmea||", {"Text (*.txt;*.nmea)"}, {{"*.txt", "*.nmea"}}},
        {"Plain|*.csv", {"Plain"}, {{"*.csv"}}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<FileFilterEntry> entries = ParseFileFilter(c.filter);
        // ASSERT leaves the test on a wrong count, before c.descriptions[i] could be read past its
        // end.
        ASSERT_EQ(entries.size(), c.descriptions.size()) << c.filter;
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].description, c.descriptions[i]) << c.filter;
            EXPECT_EQ(entries[i].patterns, c.patterns[i]) << c.filter;
        }
    }
}

// A pattern naming one extension gives it, whatever the default ("*.sky" with "" gives ".sky"). A
// "*" pattern falls back to the default and adds the dot ("kml" gives ".kml"). A "*.*" default, or
// a wildcard such as "*.t?t" with an empty default, gives "".
TEST(FileFilter, ExtensionOfTheChosenFilter) {
    struct Case {
        const char* filter;
        const char* defaultExtension;
        const char* extension;
    };
    const Case cases[] = {
        {"NMEA Files (*.txt)|*.txt||", "*.*", ".txt"},   {"Sky View Files (*.sky)|*.sky||", "", ".sky"},
        {"Survey Files (*.svy)|*.svy||", "*.*", ".svy"}, {"CSV Files (*.csv)|*.csv||", "*.*", ".csv"},
        {"KML Files (*.kml)|*.kml||", "*.*", ".kml"},    {"Nmea File (*.*)|*.*||", "*.*", ""},
        {"Any (*)|*||", "kml", ".kml"},                  {"Any (*)|*||", ".csv", ".csv"},
        {"Wild (*.t?t)|*.t?t||", "", ""},
    };
    for (const Case& c : cases) {
        const std::vector<FileFilterEntry> entries = ParseFileFilter(c.filter);
        ASSERT_EQ(entries.size(), 1u) << c.filter;
        EXPECT_EQ(FilterExtension(entries[0], c.defaultExtension), c.extension) << c.filter;
    }
}

// Only the last path component is checked for a dot, and a leading dot does not count, so
// ".hidden" still gets ".txt".
TEST(FileFilter, NameWithoutExtensionGetsOne) {
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/rec1", "/data/rec1.txt"},
        {"/data/rec1.txt", "/data/rec1.txt"},
        {"/data/rec1.nmea", "/data/rec1.nmea"},      // the user's own extension stays
        {"/data/run.2/rec1", "/data/run.2/rec1.txt"},  // a dot in the folder is no extension
        {"/data/.hidden", "/data/.hidden.txt"},
        {"rec1", "rec1.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(WithDefaultExtension(c.path, ".txt"), c.expected) << c.path;
    // An empty default extension leaves the name unchanged.
    EXPECT_EQ(WithDefaultExtension("/data/rec1", ""), "/data/rec1");
}
