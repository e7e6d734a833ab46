#pragma once
// The system's text for an errno value, in English whatever the process
// locale, and safe to call from any thread.

#include <string>

namespace tarnwell {

std::string SystemErrorText(int error);

}  // namespace tarnwell
