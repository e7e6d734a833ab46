#pragma once
// Line settings as terminal attributes. Kept apart from ComPort.h so that the
// terminal macros do not reach every user of the port.

#include <termios.h>

#include "link/LineSettings.h"

namespace tarnwell {

// Applies `line` onto `t`: raw mode, no flow control, the receiver enabled,
// modem lines ignored, a read satisfied by one byte. False when a value is not
// possible (then `t` is unchanged).
bool BuildLine(const LineSettings& line, termios& t);

}  // namespace tarnwell
