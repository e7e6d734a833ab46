#pragma once
// Recording and playback in the station: the File menu's Play, Record, Stop and
// speed commands, the progress display in status pane 1, and the hand-over of
// what the player thread produces to the user-interface thread.
//
// The player plays into a receiver of its own. What it reports goes into a
// collector under a short lock; once per repaint interval the user-interface
// thread takes the lot: the tail of the echo for the terminal, the progress
// steps, the latest receiver state (copied into the station's receiver, which
// only this thread touches), the stamps and the end. No event per sentence.

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/Station.h"
#include "common/Clock.h"
#include "common/FileChooser.h"
#include "common/MessageBox.h"
#include "terminal/NmeaPlayer.h"
#include "terminal/ProgressModel.h"

namespace tarnwell::gui {

class CMainFrame;

// Player-thread side of the hand-over.
class CPlaybackCollector final : public IPlaybackSink {
public:
    // The echo kept between two hand-overs: a little more than the terminal can show.
    static constexpr size_t kEchoKeep = 20 * 1024;

    // Epochs waiting for the user-interface thread before the player waits for it
    // (about 20 MB): every GGA second is kept, memory stays bounded.
    static constexpr size_t kMaxPendingEpochs = 1 << 17;

    // One GGA second as trail recording and survey sampling read it.
    struct Epoch {
        double latitude = 0.0, longitude = 0.0, altitude = 0.0, ggaHdop = 0.0;
        uint8_t fixQuality = 0, fixType = 1;
        uint32_t firstRow = 0, rowCount = 0;  // in Batch::epochRows
    };

    struct Batch {
        std::string echo;  // whole sentences, oldest dropped first
        std::vector<int32_t> steps;
        // The latest state the player reported: at its redraws, and at the first
        // change of the GGA second after each hand-over, so the station's state
        // (status bar, information window, trails, samples) keeps up at every speed.
        std::optional<GpsState> state;
        bool redraw = false;  // the views are due a repaint (thinned by the refresh divider)
        unsigned ggaSecondChanges = 0;
        // Every GGA second since the last hand-over, oldest first, while epochs are wanted.
        std::vector<Epoch> epochs;
        std::vector<SatInfo> epochRows;
        EpochSnapshot Snapshot(size_t i) const;
        std::string beginStamp, endStamp;
        bool stamps = false;
        std::optional<PlaybackSummary> ended;
    };

    // Everything collected since the last call; the collector starts empty again.
    Batch Take();
    // Whether the GGA seconds are collected one by one (a sky view or survey pane is open).
    void SetEpochsWanted(bool wanted) { epochsWanted_.store(wanted, std::memory_order_relaxed); }
    // A player waiting for room goes on and drops its epochs (before the player is joined),
    // until Open starts the next playback.
    void Release();
    void Open();

    void OnSentencePlayed(std::string_view sentence) override;
    void OnGgaSecondChanged(const GpsState& state) override;
    void OnRedrawViews(const GpsState& state) override;
    void OnProgressStep(int32_t step) override;
    void OnStamps(std::string_view begin, std::string_view end) override;
    void OnPlaybackEnded(const PlaybackSummary& summary) override;

private:
    std::mutex mutex_;
    std::condition_variable room_;
    Batch batch_;
    bool stateWanted_ = true;  // at most one copy of the state per hand-over
    bool released_ = false;
    std::atomic<bool> epochsWanted_{false};
};

class CPlaybackController : public QObject, private IPlaybackHost {
    Q_OBJECT
public:
    // `startLogging` is the terminal's Start logging, which Record uses.
    CPlaybackController(CMainFrame& frame, IStationPorts& ports, IFileChooser& files, IMessageBox& messages,
                        const IClock& clock, std::function<void()> startLogging);
    // Stops the player and waits for it: it refers to the receiver and collector here.
    ~CPlaybackController() override;

    void Play();
    void Record();
    void Stop();
    void SetSpeed(PlaybackSpeed speed);

    // Takes what the player handed over and shows it (the repaint timer calls it).
    void Flush();
    // The commands' states, after the frame has set its own.
    void UpdateCommandStates();

    CNmeaPlayer& Player() { return player_; }
    const CPlaybackProgress& Progress() const { return progress_; }
    bool Playing() const { return timer_.isActive(); }

signals:
    // The progress text shown, each time it changes.
    void progressText(const QString& text);
    // The end of a playback has been handled (the message the player posts at its end).
    void playbackEnded();

private:
    void ShowProgress() override;
    void CloseNmeaPort() override;
    void ResetMeasuredValues() override;
    void RemoveProgress();
    void ShowPaneLook(const PaneLook& look);
    void SyncProgressWidget();
    void HandleEnd(const PlaybackSummary& summary);
    void UpdateEpochsWanted();

    CMainFrame& frame_;
    CStation& station_;
    IStationPorts& ports_;
    IFileChooser& files_;
    IMessageBox& messages_;
    std::function<void()> startLogging_;
    CNmeaPlayer player_;
    std::unique_ptr<CReceiver> receiver_;
    CPlaybackCollector collector_;
    CProgressBarModel barModel_;
    CPlaybackProgress progress_{barModel_};
    QTimer timer_;
    bool recordAfterEnd_ = false;
};

}  // namespace tarnwell::gui
