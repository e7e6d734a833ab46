#pragma once
// Control numbers of the TTFF window and its report. Widgets carry them as
// object names, as the station's own commands do.

namespace tarnwell::gui::ids {

inline constexpr int kTtffCycleList = 1085;
inline constexpr int kTtffTimeoutMinutes = 1086;
inline constexpr int kTtffReceiverList = 1087;
inline constexpr int kTtffCold = 1082;
inline constexpr int kTtffWarm = 1083;
inline constexpr int kTtffHot = 1084;
inline constexpr int kTtffStart = 1095;
inline constexpr int kTtffStopCurrent = 1096;
inline constexpr int kTtffStopAll = 1097;
inline constexpr int kTtffReport = 1102;
inline constexpr int kTtffEndText = 1103;
inline constexpr int kTtffNmeaLog = 1104;
inline constexpr int kTtffTimeout = 1105;
inline constexpr int kTtffResultList = 1114;
inline constexpr int kTtffOffset = 1115;
inline constexpr int kTtffPauseText = 1116;

// Report dialog values.
inline constexpr int kReportReceiver = 1087;
inline constexpr int kReportRestart = 1108;
inline constexpr int kReportCycles = 1109;
inline constexpr int kReportValid = 1110;
inline constexpr int kReportMin = 1111;
inline constexpr int kReportAverage = 1112;
inline constexpr int kReportMax = 1113;
inline constexpr int kReportExport = 1107;

}  // namespace tarnwell::gui::ids
