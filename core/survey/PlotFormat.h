#pragma once
// printf-style formatting for the survey's drawn texts, always with the C
// locale's decimal point (the GUI toolkit switches LC_NUMERIC to the user's).

#include <string>

namespace tarnwell::survey {

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
std::string PlotPrintf(const char* format, ...);

// The hemisphere letter and the absolute value of a map label: with position
// format 1 "%s%02d°%06.5f" (whole degrees, decimal minutes), otherwise
// "%s%06.6f°", with 0xB0 for the degree sign.
std::string MapLabel(double value, bool isLongitude, int positionFormat);

}  // namespace tarnwell::survey
