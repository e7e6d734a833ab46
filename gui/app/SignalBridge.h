#pragma once
// SIGTERM and SIGINT (a session logout, Ctrl+C in the starting terminal) close
// the station the way "Exit" does. The handler only writes a byte to a pipe;
// the window is closed on the user-interface thread.

#include <QObject>

class QSocketNotifier;

namespace tarnwell::gui {

class CSignalBridge : public QObject {
    Q_OBJECT
public:
    // Call first thing in main(): a signal that comes during start-up then
    // waits for the bridge instead of killing the process.
    static void HoldTerminationSignals();

    explicit CSignalBridge(QObject* parent = nullptr);
    ~CSignalBridge() override;

signals:
    void terminationRequested();

private:
    QSocketNotifier* notifier_ = nullptr;
    int fds_[2] = {-1, -1};
};

}  // namespace tarnwell::gui
