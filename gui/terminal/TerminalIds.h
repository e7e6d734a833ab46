#pragma once
// Control and command numbers of the two terminal windows. Widgets and menu
// items carry them as object names, as the station's own commands do.

namespace tarnwell::gui::ids {

// NMEA terminal controls (the keys' numbers come from KeyControlId).
inline constexpr int kNmeaPane = 1000;
inline constexpr int kCommandBox = 1002;
inline constexpr int kSendButton = 1003;
inline constexpr int kCrLfBox = 1004;
inline constexpr int kChecksumField = 1014;
inline constexpr int kChecksumBox = 1026;
// Output terminal pane.
inline constexpr int kOutputPane = 1001;

// Terminal context menus.
inline constexpr int kMenuPause = 32776;
inline constexpr int kMenuConnect = 32844;
inline constexpr int kMenuDisconnect = 32843;
inline constexpr int kMenuStartLog = 32811;
inline constexpr int kMenuStopLog = 32812;
inline constexpr int kMenuClearBuffer = 32845;
inline constexpr int kMenuSelectAll = 32892;
inline constexpr int kMenuCopy = 32891;

// Keypad definition dialog.
inline constexpr int kKeypadDialog = 139;
inline constexpr int kKeypadList = 1002;
inline constexpr int kKeypadCaption = 1003;
inline constexpr int kKeypadCommand = 1004;
inline constexpr int kKeypadApply = 1005;

}  // namespace tarnwell::gui::ids
