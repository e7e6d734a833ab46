/*
 * Adapts the program's settings store to the main window's IFrameSettings interface: profile_ is
 * the file, access_ reads and writes its sections, and values_ holds the key table in memory. Load
 * reads the file and then fills values_ through access_. Save writes values_ back through access_
 * and then writes the file, so any change made between the two reaches disk only on Save. The
 * frame's ViewKind values are translated to the store's ChildWindow values through one table; a
 * kind with no entry reads as closed and is ignored when set or recorded.
 */
#include "app/IniFrameSettings.h"

#include "settings/WindowLayout.h"

namespace tarnwell::gui {

namespace {

struct KindPair {
    ViewKind view;
    ChildWindow child;
};
// Each ViewKind and each ChildWindow appears once, so either lookup has at most one match; GpsInfo
// pairs with Info and OutputTerminal with Debug.
constexpr KindPair kKinds[] = {
    {ViewKind::GpsInfo, ChildWindow::Info},         {ViewKind::NmeaTerminal, ChildWindow::Nmea},
    {ViewKind::OutputTerminal, ChildWindow::Debug}, {ViewKind::SatSignal, ChildWindow::SatSignal},
    {ViewKind::SkyView, ChildWindow::SkyView},      {ViewKind::SurveyFrame, ChildWindow::Survey},
};

// Linear search over the table; a kind without a child window, such as Ttff, gives nothing.
std::optional<ChildWindow> ChildOf(ViewKind kind) {
    for (const KindPair& k : kKinds) {
        if (k.view == kind) return k.child;
    }
    return std::nullopt;
}

// ViewKind::Count stands for a child with no view kind, and WindowsToReopen passes it on as it is.
ViewKind ViewOf(ChildWindow child) {
    for (const KindPair& k : kKinds) {
        if (k.child == child) return k.view;
    }
    return ViewKind::Count;
}

}  // namespace

CIniFrameSettings::CIniFrameSettings(std::string path) : profile_(std::move(path)) {}

bool CIniFrameSettings::Load(std::string& error) {
    const ProfileResult result = profile_.Load();
    // Runs whether or not the read succeeded, so values_ is filled in both cases.
    LoadSettings(values_, access_);
    if (!result) error = result.message;
    return static_cast<bool>(result);
}

PortValues CIniFrameSettings::Ports() const {
    // Positional initialisation: the debug values fill PortValues' output fields, the mirror of
    // SetPorts.
    return {values_.nmeaConnect,  values_.nmeaPort,  values_.nmeaBaud,
            values_.debugConnect, values_.debugPort, values_.debugBaud};
}

void CIniFrameSettings::SetPorts(const PortValues& p) {
    values_.nmeaConnect = p.nmeaConnect;
    values_.nmeaPort = p.nmeaPort;
    values_.nmeaBaud = p.nmeaBaud;
    values_.debugConnect = p.outputConnect;
    values_.debugPort = p.outputPort;
    values_.debugBaud = p.outputBaud;
}

bool CIniFrameSettings::WindowOpen(ViewKind kind) const {
    const auto child = ChildOf(kind);
    return child && values_.Open(*child);
}

void CIniFrameSettings::SetWindowOpen(ViewKind kind, bool open) {
    if (const auto child = ChildOf(kind)) values_.Open(*child) = open;
}

std::vector<ViewKind> CIniFrameSettings::WindowsToReopen() const {
    std::vector<ViewKind> kinds;
    // Keeps the store's reopening order.
    for (ChildWindow child : tarnwell::WindowsToReopen(values_)) kinds.push_back(ViewOf(child));
    return kinds;
}

void CIniFrameSettings::RecordWindowClosed(ViewKind kind) {
    // Only kinds in the table take a place in the window order.
    if (const auto child = ChildOf(kind)) values_.windowOrder.RecordClosed(access_, *child);
}

std::optional<FramePlacement> CIniFrameSettings::Placement(const std::string& section) const {
    const std::optional<WindowPlacement> p = ReadPlacement(access_, section);
    if (!p) return std::nullopt;
    // The store's showCmd carries the show state unchanged, in both directions.
    return FramePlacement{p->showCmd, p->left, p->top, p->right, p->bottom};
}

void CIniFrameSettings::WritePlacement(const std::string& section, const FramePlacement& placement) {
    WindowPlacement p;
    p.showCmd = placement.showState;
    p.left = placement.left;
    p.top = placement.top;
    p.right = placement.right;
    p.bottom = placement.bottom;
    tarnwell::WritePlacement(access_, section, p);
}

bool CIniFrameSettings::Save(std::string& error) {
    // The key table goes into the profile before the file is written, so the file holds the
    // current values.
    SaveSettings(values_, access_);
    const ProfileResult result = profile_.Save();
    if (!result) error = result.message;
    return static_cast<bool>(result);
}

}  // namespace tarnwell::gui
