/*
 * Fixed integers, one per menu command, toolbar button, dialog and dialog control, grouped under
 * the menu or bar they belong to. No command value appears twice across the groups, which a lookup
 * by number relies on.
 */
#pragma once
// Command and resource numbers of the station's menus, toolbar and dialogs.
// Actions and controls carry them as object names ("32771"), so tests and
// later windows find them by number.

namespace tarnwell::gui::ids {

// File
inline constexpr int kPlayNmea = 32873;
inline constexpr int kRecordNmea = 32874;
inline constexpr int kStopRecordPlayer = 32875;
// The four speed commands are not one contiguous run (kSpeedFast is apart from the other three),
// so a speed cannot be derived from an id range.
inline constexpr int kSpeedFast = 32884;
inline constexpr int kSpeedMedium = 32877;
inline constexpr int kSpeedSlow = 32878;
inline constexpr int kSpeedVerySlow = 32879;
inline constexpr int kSendFile = 32882;
inline constexpr int kSampledSeconds = 32886;
inline constexpr int kAppExit = 57665;
// Settings
inline constexpr int kPortNumber = 32771;
inline constexpr int kDisconnect = 32772;
inline constexpr int kKeyPad = 32813;
inline constexpr int kSnrLevel = 32825;
inline constexpr int kGeneralSettings = 32860;
// Tools
inline constexpr int kConvertNmeaToKml = 32890;
inline constexpr int kTtffTest = 32893;
// View
inline constexpr int kViewToolbar = 59392;
inline constexpr int kViewStatusBar = 59393;
// Window
inline constexpr int kWindowCascade = 57650;
inline constexpr int kWindowTile = 57651;
inline constexpr int kWindowArrange = 57649;
// Help
inline constexpr int kHelp = 32883;
inline constexpr int kHomepage = 32888;
inline constexpr int kContactUs = 32889;
inline constexpr int kAppAbout = 57664;
// Toolbar
inline constexpr int kTbConnection = 32797;
inline constexpr int kTbDisconnect = 32798;
inline constexpr int kTbPlay = 32867;
inline constexpr int kTbStop = 32868;
inline constexpr int kTbRecord = 32869;
inline constexpr int kNmeaTerminal = 32786;
inline constexpr int kOutputTerminal = 32794;
inline constexpr int kSatSignal = 32788;
inline constexpr int kSurveyView = 32805;
inline constexpr int kSkyView = 32804;
// kGpsInfoTb and kGpsInfo carry different numbers, so a lookup by object name tells them apart;
// the same holds for kTbKeypad and kKeyPad.
inline constexpr int kGpsInfoTb = 32862;
inline constexpr int kGpsInfo = 32861;
inline constexpr int kTbKeypad = 32826;
inline constexpr int kResetMeasured = 32855;
inline constexpr int kSendMacro = 32880;

// Dialogs and their controls.
inline constexpr int kConnectionDialog = 131;
// The NMEA and output port controls form parallel triples (list, connect box, baud list), each
// output control being its NMEA counterpart plus three.
inline constexpr int kNmeaPortList = 1002;
inline constexpr int kNmeaConnectBox = 1003;
inline constexpr int kNmeaBaudList = 1004;
inline constexpr int kOutputPortList = 1005;
inline constexpr int kOutputConnectBox = 1006;
inline constexpr int kOutputBaudList = 1007;
inline constexpr int kGeneralDialog = 147;
// Controls of the dialog kGeneralDialog.
inline constexpr int kPositionList = 1015;
inline constexpr int kMeasureList = 1016;
inline constexpr int kSampleAllBox = 1048;

}  // namespace tarnwell::gui::ids
