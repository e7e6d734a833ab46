#pragma once
// The core speaks Windows-1252 bytes; Qt speaks Unicode. Conversions happen here only.

#include <QString>

#include <string>
#include <string_view>

namespace tarnwell::gui {

QString FromCp1252(std::string_view bytes);
// Characters outside the code page become '?'.
std::string ToCp1252(const QString& text);

}  // namespace tarnwell::gui
