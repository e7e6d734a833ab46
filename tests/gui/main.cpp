// The GUI tests, and the scenarios that a test runs in a child process of this
// same program (named by TARNWELL_GUI_CHILD) because they end the process.

#include <QApplication>

#include <cstdlib>
#include <cstring>

int RunMainFrameTests(int argc, char** argv);
int RunSevereErrorTests(int argc, char** argv);
int RunStartupTests(int argc, char** argv);
int RunIniSettingsTests(int argc, char** argv);
int RunSmokeTests(int argc, char** argv);
int RunTerminalTests(int argc, char** argv);
int RunRecordPlayTests(int argc, char** argv);
int RunTtffWindowTests(int argc, char** argv);
int RunDailyUseTests(int argc, char** argv);
int RunSurveyWindowTests(int argc, char** argv);
int RunSurveyPlaybackTests(int argc, char** argv);
int RunSurveyDataTests(int argc, char** argv);
int RunQtCanvasTests(int argc, char** argv);
int RunInfoSignalTests(int argc, char** argv);
int RunKmlTests(int argc, char** argv);
int RunSkyViewWindowTests(int argc, char** argv);
int SevereErrorChild(const char* directory);
int RunUnplugTests(int argc, char** argv);
int UnplugChild(const char* setup);

// When TARNWELL_GUI_CHILD is set, only the named scenario runs and its status becomes the exit
// code. The 7-character prefix is stripped and the rest is passed on, while an unknown prefix
// exits with 2.
int main(int argc, char** argv) {
    // Created before both paths, because the child scenarios run the Qt event loop as well.
    QApplication app(argc, argv);
    if (const char* child = std::getenv("TARNWELL_GUI_CHILD")) {
        if (std::strncmp(child, "severe:", 7) == 0) return SevereErrorChild(child + 7);
        if (std::strncmp(child, "unplug:", 7) == 0) return UnplugChild(child + 7);
        return 2;
    }
    // Each suite gets the same arguments, and their failure counts are summed. The exit code is
    // nonzero when any test failed.
    int failed = 0;
    failed += RunMainFrameTests(argc, argv);
    failed += RunSevereErrorTests(argc, argv);
    failed += RunUnplugTests(argc, argv);
    failed += RunIniSettingsTests(argc, argv);
    failed += RunStartupTests(argc, argv);
    failed += RunSmokeTests(argc, argv);
    failed += RunTerminalTests(argc, argv);
    failed += RunRecordPlayTests(argc, argv);
    failed += RunTtffWindowTests(argc, argv);
    failed += RunDailyUseTests(argc, argv);
    failed += RunSurveyWindowTests(argc, argv);
    failed += RunSurveyPlaybackTests(argc, argv);
    failed += RunSurveyDataTests(argc, argv);
    failed += RunQtCanvasTests(argc, argv);
    failed += RunInfoSignalTests(argc, argv);
    failed += RunKmlTests(argc, argv);
    failed += RunSkyViewWindowTests(argc, argv);
    return failed;
}
