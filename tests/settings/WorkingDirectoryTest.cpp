/*
 * Checks ChooseWorkingDirectory. A VELK.INI file in the start directory keeps the start directory.
 * Otherwise a tarnwell directory under an absolute XDG_CONFIG_HOME, or else under HOME/.config, is
 * created and used. When none of that works, the start directory is used and a problem text is
 * set. Each case builds a scratch tree, passes the environment through a lookup function instead
 * of the real environment, and checks the choice, the mode of a newly created directory, and that
 * nothing is created when the per-user path is not taken.
 */
#include "settings/WorkingDirectory.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "TempDir.h"

namespace tarnwell {
namespace {

using test::TempDir;
using test::WriteFile;
namespace fs = std::filesystem;

struct Case {
    const char* name;
    // Environment; "@" stands for the scratch directory. Null: unset.
    const char* xdgConfigHome;
    const char* home;
    // What is on disk before the start ("start/" is the start directory).
    std::vector<std::string> files;
    std::vector<std::string> directories;
    WorkingDirectorySource source;
    const char* expectedPath;  // "@"-relative
};

// Only the first '@' is replaced, which is enough because each pattern has at most one.
std::string Expand(const char* text, const std::string& root) {
    std::string s = text;
    if (const size_t at = s.find('@'); at != std::string::npos) s.replace(at, 1, root);
    return s;
}

TEST(WorkingDirectory, ChoiceByStartDirectoryAndEnvironment) {
    const Case cases[] = {
        {"settings file in the start directory wins", "@/xdg", "@/home", {"start/VELK.INI"}, {},
         WorkingDirectorySource::SettingsFileHere, "@/start"},
        {"no settings file: XDG_CONFIG_HOME, created with its parents", "@/xdg/deep", "@/home", {}, {},
         WorkingDirectorySource::PerUser, "@/xdg/deep/tarnwell"},
        {"trailing slash in XDG_CONFIG_HOME", "@/xdg/", "@/home", {}, {}, WorkingDirectorySource::PerUser,
         "@/xdg/tarnwell"},
        {"existing per-user directory with its own settings", "@/xdg", "@/home", {"xdg/tarnwell/VELK.INI"}, {},
         WorkingDirectorySource::PerUser, "@/xdg/tarnwell"},
        {"relative XDG_CONFIG_HOME is ignored", "relative/cfg", "@/home", {}, {}, WorkingDirectorySource::PerUser,
         "@/home/.config/tarnwell"},
        {"empty XDG_CONFIG_HOME is ignored", "", "@/home", {}, {}, WorkingDirectorySource::PerUser,
         "@/home/.config/tarnwell"},
        {"unset XDG_CONFIG_HOME", nullptr, "@/home", {}, {}, WorkingDirectorySource::PerUser,
         "@/home/.config/tarnwell"},
        {"a directory named VELK.INI is no settings file", "@/xdg", "@/home", {}, {"start/VELK.INI"},
         WorkingDirectorySource::PerUser, "@/xdg/tarnwell"},
        {"no usable HOME either: the start directory", nullptr, "home", {}, {}, WorkingDirectorySource::StartFallback,
         "@/start"},
        {"a file in the way: the start directory", "@/xdg", "@/home", {"xdg/tarnwell"}, {},
         WorkingDirectorySource::StartFallback, "@/start"},
        {"a file in the way of a parent", "@/xdg/deep", "@/home", {"xdg"}, {}, WorkingDirectorySource::StartFallback,
         "@/start"},
    };
    // SCOPED_TRACE adds the case name to every failure inside the loop, and each case gets its own
    // scratch tree.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root;
        fs::create_directories(root.File("start"));
        for (const std::string& d : c.directories) fs::create_directories(root.File(d));
        // Parent directories are made first, so a file such as xdg/tarnwell/VELK.INI can sit at
        // any depth.
        for (const std::string& f : c.files) {
            fs::create_directories(fs::path(root.File(f)).parent_path());
            WriteFile(root.File(f), "[Port]\n");
        }
        std::map<std::string, std::string> env;
        if (c.xdgConfigHome) env["XDG_CONFIG_HOME"] = Expand(c.xdgConfigHome, root.Path());
        if (c.home) env["HOME"] = Expand(c.home, root.Path());
        // Returns null for names not in the map, as for an unset variable. The pointer stays valid
        // while env lives.
        const auto lookup = [&env](const char* name) -> const char* {
            const auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        };

        // Checked before the choice, so the mode test below applies only to a directory the call
        // created.
        const bool existed = fs::exists(root.File("xdg/tarnwell"));
        const WorkingDirectory choice = ChooseWorkingDirectory(root.File("start"), lookup);
        EXPECT_EQ(choice.source, c.source);
        EXPECT_EQ(choice.path, Expand(c.expectedPath, root.Path()));
        // problem is filled exactly when the start directory is used as a fallback.
        EXPECT_EQ(choice.problem.empty(), c.source != WorkingDirectorySource::StartFallback) << choice.problem;
        EXPECT_NE(WorkingDirectoryText(choice).find(choice.path), std::string::npos);

        if (c.source == WorkingDirectorySource::PerUser) {
            struct stat st {};
            ASSERT_EQ(::stat(choice.path.c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            if (!existed) {
                EXPECT_EQ(st.st_mode & 0077, 0u) << "a new one is the user's alone";
            }
        } else {
            // Nothing is created outside the start directory when it is not used.
            EXPECT_FALSE(fs::exists(root.File("xdg/tarnwell")) && fs::is_directory(root.File("xdg/tarnwell")));
            // In the fallback cases, the .config directory under the scratch HOME must not have
            // been made either.
            EXPECT_FALSE(fs::exists(root.File("home/.config")));
        }
    }
}

TEST(WorkingDirectory, FallbackSaysWhatFailedAndWhereFilesGo) {
    TempDir root;
    WriteFile(root.File("xdg"), "");
    // XDG_CONFIG_HOME names a regular file, so creating the per-user directory below it fails. The
    // static string keeps the returned pointer valid after the lambda returns.
    const auto lookup = [&root](const char* name) -> const char* {
        static std::string xdg;
        xdg = root.File("xdg");
        return std::string(name) == "XDG_CONFIG_HOME" ? xdg.c_str() : nullptr;
    };
    const WorkingDirectory choice = ChooseWorkingDirectory(root.Path(), lookup);
    ASSERT_EQ(choice.source, WorkingDirectorySource::StartFallback);
    const std::string text = WorkingDirectoryProblemText(choice);
    // The problem text gives the failing path with its system error and says that files go to the
    // start directory instead.
    EXPECT_NE(text.find(root.File("xdg") + ": Not a directory"), std::string::npos) << text;
    EXPECT_NE(text.find("in " + root.Path() + " instead"), std::string::npos) << text;
}

}  // namespace
}  // namespace tarnwell
