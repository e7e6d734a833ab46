#pragma once
// The commands that replay a recording into a window's core code: the player
// at Fast, without echo, at normal priority, run to the end of the file.

#include <string>

#include "common/Clock.h"
#include "nmea/Receiver.h"
#include "terminal/NmeaPlayer.h"

namespace tarnwell::cli {

// Plays `path` into `receiver` and `sink` and waits for its end; false when
// the file cannot be opened (read errors go to the sink as they do in play).
inline bool PlayToTheEnd(const std::string& path, CReceiver& receiver, IPlaybackSink& sink) {
    SystemClock clock;
    CNmeaPlayer player(clock);
    player.SetSpeed(PlaybackSpeed::Fast);
    player.SetEchoEnabled(false);
    player.SetLowPriority(false);
    if (!player.Start(path, receiver, sink)) return false;
    player.Join();
    return true;
}

}  // namespace tarnwell::cli
