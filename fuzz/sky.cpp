// The sky view's data file on any bytes: a file that loads writes back to the
// very same bytes; one that does not is refused with a message, and the view
// and the receiver's satellite table stay as they were.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "FuzzUtil.h"
#include "nmea/GpsState.h"
#include "views/SkyFile.h"

using namespace tarnwell;
using namespace tarnwell::views;

namespace {

struct OneFile final : IFileChooser {
    std::string path;
    std::optional<std::string> SaveFileName(const std::string&, const std::string&) override { return std::nullopt; }
    std::optional<std::string> OpenFileName(const std::string&, const std::string&) override { return path; }
};

struct CountingMessages final : IMessageBox {
    int shown = 0;
    MsgAnswer Show(const std::string&, const std::string&, MsgIcon, MsgButtons) override {
        ++shown;
        return MsgAnswer::Ok;
    }
};

// A view with something in it, so that "unchanged" means something.
void Fill(CSkyModel& model, GpsState& state) {
    state.satsInView = 2;
    state.sats[0] = SatInfo{5, 40, 1, 120, 45};
    state.sats[1] = SatInfo{12, 33, 0, 250, 10};
    model.RecordTrailPoints(std::span<const SatInfo>(state.sats, 2));
    model.tracking = true;
}

std::vector<uint8_t> Snapshot(const CSkyModel& model, const GpsState& state) {
    return WriteSkyFile(model.data, state.satsInView, std::span<const SatInfo, kSatRows>(state.sats, kSatRows));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    std::string error;
    std::optional<SkyFile> file = ParseSkyFile(bytes, error);
    if (file) {
        const std::vector<uint8_t> again =
            WriteSkyFile(file->view, file->satsInView, std::span<const SatInfo, kSatRows>(file->sats));
        FUZZ_CHECK(again.size() == size && std::equal(again.begin(), again.end(), data));
        return 0;
    }
    FUZZ_CHECK(!error.empty());

    // Refused through "Open...": a message, and nothing changes.
    OneFile chooser;
    chooser.path = fuzz::ScratchDir() + "/data.sky";
    fuzz::WriteFile(chooser.path, data, size);
    CSkyModel model;
    GpsState state;
    Fill(model, state);
    const std::vector<uint8_t> before = Snapshot(model, state);
    CountingMessages messages;
    FUZZ_CHECK(OpenSkyData(model, state, chooser, messages) == SkyOpenOutcome::Refused);
    FUZZ_CHECK(messages.shown == 1);
    FUZZ_CHECK(model.tracking);
    FUZZ_CHECK(Snapshot(model, state) == before);
    return 0;
}
