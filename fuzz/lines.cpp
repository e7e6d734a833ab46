// Line assembly and the terminal's text rules: any bytes, in any pieces, give
// the same lines as byte by byte, every byte flows on, lines stay bounded,
// and the terminal's text stays within its size.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzUtil.h"
#include "terminal/LineAssembler.h"
#include "terminal/TerminalText.h"

using namespace tarnwell;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t step = 1 + data[0] % 64;  // the size of the pieces the port hands over
    const bool interpretBackspaces = (data[1] & 1) != 0;
    data += 2;
    size -= 2;

    std::vector<std::string> byByte;
    CLineAssembler one;
    for (size_t i = 0; i < size; ++i) {
        if (one.Push(data[i])) byByte.emplace_back(one.Line());
    }
    std::vector<std::string> inPieces;
    CLineAssembler run;
    for (size_t at = 0; at < size; at += step) {
        const size_t n = size - at < step ? size - at : step;
        run.Feed(data + at, n, [&](std::string_view line) { inPieces.emplace_back(line); });
    }
    FUZZ_CHECK(byByte == inPieces);
    FUZZ_CHECK(one.Pending() == run.Pending());

    std::string all;
    for (const std::string& line : byByte) {
        FUZZ_CHECK(!line.empty() && line.size() <= CLineAssembler::kMaxLine);
        all += line;
    }
    all += one.Pending();
    FUZZ_CHECK(all == std::string(reinterpret_cast<const char*>(data), size));

    std::string shown;
    for (const std::string& line : byByte) {
        const TerminalEdit edit = PlanTerminalAppend(shown.size(), line, interpretBackspaces);
        FUZZ_CHECK(edit.dropFront + edit.replaceTail <= shown.size());
        ApplyTerminalEdit(shown, edit);
        FUZZ_CHECK(shown.size() < TerminalEdit::kTrimAt + 2 * CLineAssembler::kMaxLine);
    }
    return 0;
}
