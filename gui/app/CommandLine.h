#pragma once
// The options the station answers before its application object exists, so
// they work without a display (the man page is made from the --help text).

#include <cstdio>
#include <optional>

namespace tarnwell::gui {

// --help/-h and --version/-V print to `out`; returns the exit code then, and
// nothing when the station is to start (every other argument is Qt's).
std::optional<int> AnswerInfoOptions(int argc, char** argv, std::FILE* out);

}  // namespace tarnwell::gui
