// tarnwell-cli decode: feed a recording through the decoder, print the state as JSON.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "Commands.h"
#include "nmea/Receiver.h"
#include "nmea/StateJson.h"
#include "terminal/LineAssembler.h"

namespace tarnwell::cli {
namespace {

constexpr const char* kDecodeHelp =
    "usage: tarnwell-cli decode [--each] [--lines] [FILE|-]\n"
    "\n"
    "Feeds FILE (or standard input when FILE is '-' or missing) through the NMEA\n"
    "decoder and prints the receiver state as one JSON object when the input ends.\n"
    "\n"
    "  --each    print one JSON line after every dispatched sentence instead\n"
    "  --lines   assemble lines first (complete at CR and LF), as live data flows;\n"
    "            without it the bytes reach the decoder exactly as they are\n"
    "\n"
    "Exit codes: 0 done, 2 usage error or unreadable input.\n";

// Feeds bytes to a receiver's parser, either directly or through a line assembler. It prints the
// receiver state as JSON either once from Finish or, in --each mode, after every sentence through
// the observer callback.
class Decoder final : public ISentenceObserver {
public:
    Decoder(bool each, bool lines) : each_(each), lines_(lines) {
        // Registering as the observer only in --each mode is what makes OnSentence print once per
        // sentence; otherwise Print runs once, from Finish.
        if (each_) rx_.parser.SetSentenceObserver(this);
    }

    void Feed(const uint8_t* bytes, size_t count) {
        if (lines_) {
            // The assembler keeps a partial line between Feed calls, so a sentence split across
            // two 64 KiB reads still reaches the parser whole.
            assembler_.Feed(bytes, count, [this](std::string_view line) { FeedParser(line.data(), line.size()); });
        } else {
            FeedParser(bytes, count);
        }
    }

    // In --each mode every object has already been printed by OnSentence. Without it, even empty
    // input still prints one object here.
    void Finish() const {
        if (!each_) Print();
    }

private:
    void FeedParser(const void* bytes, size_t count) { rx_.parser.FeedBytes(bytes, count); }

    void OnSentence(const char*, const char*) override { Print(); }

    void Print() const {
        const std::string json = GpsStateToJson(rx_.state);
        std::fwrite(json.data(), 1, json.size(), stdout);
        std::fputc('\n', stdout);
    }

    bool each_;
    bool lines_;
    CReceiver rx_;
    CLineAssembler assembler_;
};

}  // namespace

int RunDecode(Args args) {
    bool each = false;
    bool lines = false;
    std::string path;
    bool havePath = false;
    for (std::string_view a : args) {
        if (a == "--help" || a == "-h") {
            std::fputs(kDecodeHelp, stdout);
            return 0;
        }
        if (a == "--each") {
            each = true;
        } else if (a == "--lines") {
            lines = true;
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "tarnwell-cli decode: unknown option '%.*s'\n", static_cast<int>(a.size()), a.data());
            std::fputs(kDecodeHelp, stderr);
            return 2;
        } else if (havePath) {
            std::fprintf(stderr, "tarnwell-cli decode: only one input may be given\n");
            return 2;
        } else {
            path = a;
            havePath = true;
        }
    }

    std::FILE* in = stdin;
    // Standard input is used when no path is given or the path is "-"; it is never closed below.
    const bool fromStdin = !havePath || path == "-";
    const std::string shownName = fromStdin ? std::string("standard input") : path;
    if (!fromStdin) {
        in = std::fopen(path.c_str(), "rb");
        if (in == nullptr) {
            std::fprintf(stderr, "tarnwell-cli decode: cannot open '%s': %s\n", path.c_str(), std::strerror(errno));
            return 2;
        }
    }

    Decoder decoder(each, lines);
    static constexpr size_t kChunk = 1 << 16;
    std::string buffer(kChunk, '\0');
    int status = 0;
    for (;;) {
        const size_t n = std::fread(buffer.data(), 1, kChunk, in);
        if (n > 0) decoder.Feed(reinterpret_cast<const uint8_t*>(buffer.data()), n);
        // A short read means end of file or an error, and ferror tells them apart. On an error the
        // function returns before Finish, so no final object is printed.
        if (n < kChunk) {
            if (std::ferror(in)) {
                std::fprintf(stderr, "tarnwell-cli decode: cannot read '%s': %s\n", shownName.c_str(), std::strerror(errno));
                status = 2;
            }
            break;
        }
    }
    if (!fromStdin) std::fclose(in);
    if (status != 0) return status;
    decoder.Finish();
    // Print ignores what fwrite returns, so a write error held in stdout's buffer only surfaces
    // here at the flush.
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "tarnwell-cli decode: cannot write the output: %s\n", std::strerror(errno));
        return 2;
    }
    return 0;
}

}  // namespace tarnwell::cli
