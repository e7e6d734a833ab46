#pragma once
// Byte-at-a-time NMEA 0183 framer with checksum test, feeding the sentence
// dispatcher. Fixed buffers, constant work per byte, no allocation.

#include <cstddef>
#include <cstdint>

#include "nmea/GpsState.h"

namespace tarnwell {

// Receives the progress step whenever the fed-byte count passes the threshold.
class IFeedProgressSink {
public:
    virtual ~IFeedProgressSink() = default;
    virtual void OnFeedProgressStep(int32_t step) = 0;
};

// Told of every accepted sentence, after it was dispatched.
class ISentenceObserver {
public:
    virtual ~ISentenceObserver() = default;
    virtual void OnSentence(const char* address, const char* data) = 0;
};

// The counters of the byte feed; the owner of a long feed (playback) sets the threshold.
struct FeedCounters {
    int32_t fedBytes = 0;
    int32_t progressStep = 0;
    int32_t progressThreshold = 0;
};

// What the framer turned away or the decoders do not read. The station decodes
// only the GP talker; a receiver that speaks GN, GL, GA or GB (or only
// proprietary sentences) would otherwise look dead.
struct SentenceCounters {
    uint64_t checksumErrors = 0;  // complete sentences dropped for a checksum mismatch
    uint64_t unknownTalkers = 0;  // accepted sentences whose address does not start with "GP"
};

class CNmeaParser {
public:
    enum class State : int32_t { Idle, Address, Data, ChecksumHigh, ChecksumLow };

    static constexpr size_t kAddressSize = 8;  // 7 characters and a NUL
    static constexpr size_t kDataSize = 256;   // 255 characters and a NUL
    static constexpr int kFieldSize = 25;      // what every decoder passes to GetField

    // Zeroes sentenceCount and resets the receiver state it decodes into.
    explicit CNmeaParser(GpsState& state);

    CNmeaParser(const CNmeaParser&) = delete;
    CNmeaParser& operator=(const CNmeaParser&) = delete;

    // Frames `count` bytes in order, advancing the feed counters after each. Returns 1.
    int FeedBytes(const void* bytes, size_t count);

    // One step of the framing state machine (the feed counters are not touched).
    void ProcessChar(uint8_t c);

    // Copies field `index` (0-based) of `data` into `destination`, at most size - 1
    // characters plus NUL. 1 when the field is present and non-empty, else 0.
    static int GetField(const char* data, char* destination, int index, int size);

    FeedCounters& Counters() { return counters_; }
    const FeedCounters& Counters() const { return counters_; }
    void SetProgressSink(IFeedProgressSink* sink) { sink_ = sink; }
    IFeedProgressSink* ProgressSink() const { return sink_; }
    void SetSentenceObserver(ISentenceObserver* observer) { observer_ = observer; }
    const SentenceCounters& Sentences() const { return sentences_; }

    State CurrentState() const { return state_; }
    GpsState& Receiver() { return state_ref_; }

private:
    void ProcessRun(const uint8_t* p, const uint8_t* end);
    const uint8_t* ScanData(const uint8_t* p, const uint8_t* stop, uint8_t& sum, size_t& len);
    void NoteData(uint8_t c, size_t at);
    void Accept();

    GpsState& state_ref_;
    State state_ = State::Idle;
    uint8_t checksum_ = 0;
    uint8_t received_checksum_ = 0;
    uint16_t length_ = 0;
    char address_[kAddressSize] = {};
    char data_[kDataSize] = {};
    uint8_t commas_[kDataSize] = {};  // positions of the commas in data_
    uint16_t commaCount_ = 0;
    uint16_t firstNul_ = kDataSize;   // kDataSize: none
    FeedCounters counters_;
    SentenceCounters sentences_;
    IFeedProgressSink* sink_ = nullptr;
    ISentenceObserver* observer_ = nullptr;
};

}  // namespace tarnwell
