#pragma once
// The KML export in the station: "Convert Nmea to KML" opens "KML Settings";
// OK converts on a worker thread of low priority while the station runs on,
// with the progress in status pane 1 and a Cancel button beside it. At the end
// the converter's message is shown (on this thread) and, when asked for and the
// document was written, the viewer opens it.
//
// One conversion at a time, and none while a playback runs: the second is
// refused with a message that names the one running.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "common/FileChooser.h"
#include "common/MessageBox.h"
#include "kml/KmlConverter.h"
#include "kml/KmlSettings.h"


namespace tarnwell::gui {

class CMainFrame;
class CKmlSettingsDialog;
class IKmlViewer;

class CKmlSuite : public QObject {
    Q_OBJECT
public:
    CKmlSuite(CMainFrame& frame, IFileChooser& files, IMessageBox& messages, IKmlViewer& viewer);
    // Cancels a running conversion and waits for it.
    ~CKmlSuite() override;

    KmlSettings& Settings() { return settings_; }
    // The one dialog of the run, made at the first use.
    CKmlSettingsDialog& Dialog();

    // The command: the dialog, then the conversion when OK asks for one.
    void OnConvertNmeaToKml();
    // Converts with the current settings; false, after a message, when another
    // conversion or a playback is running.
    bool StartConversion();
    bool Converting() const { return worker_.joinable(); }
    void Cancel();
    // Takes the worker's news (the poll timer calls it).
    void Poll();

    QToolButton* CancelButton() const { return cancel_.data(); }
    int ShownPercent() const { return shownPercent_; }

    static std::string RunningText(const KmlJob& job);

signals:
    // The end of a conversion has been handled: message shown, viewer started.
    void conversionEnded(int status, int result);

private:
    void ShowProgress(int percent);
    void RemoveProgress();
    void Finish(const KmlOutcome& outcome);
    void Stop();

    CMainFrame& frame_;
    IFileChooser& files_;
    IMessageBox& messages_;
    IKmlViewer& viewer_;
    KmlSettings settings_;
    std::unique_ptr<CKmlSettingsDialog> dialog_;

    // The running conversion. The worker writes only the two counters and,
    // at its end, the outcome under the lock; the poll timer reads them here.
    KmlJob job_;
    bool openViewer_ = false;
    std::atomic<uint64_t> scanned_{0}, total_{0};
    std::mutex mutex_;
    std::optional<KmlOutcome> outcome_;
    std::jthread worker_;

    QTimer poll_;
    QPointer<QToolButton> cancel_;
    int shownPercent_ = -1;
};

}  // namespace tarnwell::gui
