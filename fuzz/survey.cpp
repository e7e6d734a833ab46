// The survey data file on any bytes: a file that loads is saved back to the
// same bytes (or, for the padded layout that is read too, to a packed file that
// then keeps its bytes); one that does not is refused with a message and the
// survey stays as it was.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzUtil.h"
#include "survey/Survey.h"
#include "survey/SurveyFile.h"

using namespace tarnwell;
using namespace tarnwell::survey;

namespace {

struct CountingMessages final : IMessageBox {
    int shown = 0;
    MsgAnswer Show(const std::string&, const std::string&, MsgIcon, MsgButtons) override {
        ++shown;
        return MsgAnswer::Ok;
    }
};

std::string SaveOf(std::string_view bytes, bool& loaded) {
    std::string problem;
    std::optional<SurveyFileData> data = DecodeSurveyFile(bytes, problem);
    loaded = data.has_value();
    if (!data) {
        FUZZ_CHECK(!problem.empty());
        return {};
    }
    const SurveyDops dops = data->dops;
    CSurvey survey;
    (void)ApplySurveyFile(std::move(*data), survey);
    return EncodeSurveyFile(survey, dops);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    bool loaded = false;
    const std::string saved = SaveOf(bytes, loaded);
    if (loaded) {
        if (saved.size() == size) FUZZ_CHECK(saved == bytes);
        bool again = false;
        FUZZ_CHECK(SaveOf(saved, again) == saved && again);
        return 0;
    }

    // Refused when opened: a message, and the survey is what it was.
    const std::string path = fuzz::ScratchDir() + "/data.svy";
    fuzz::WriteFile(path, data, size);
    CSurvey survey;
    SurveySampleInput in;
    in.latitude = 48.1;
    in.longitude = 11.5;
    in.altitude = 520.0;
    in.fixType = 3;
    in.fixQuality = 1;
    survey.SamplePlayed(in, false);
    const SurveyDops dops{1.5, 1.2, 0.9};
    const std::string before = EncodeSurveyFile(survey, dops);
    CountingMessages messages;
    FUZZ_CHECK(!OpenSurveyFile(path, survey, messages).has_value());
    FUZZ_CHECK(messages.shown == 1);
    FUZZ_CHECK(EncodeSurveyFile(survey, dops) == before);
    return 0;
}
