// The KML converter on any bytes as a recording, with the options picked from
// the input's first bytes: whatever it writes is a well-formed XML document,
// and it never reports success without one.
#include <expat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzUtil.h"
#include "kml/KmlConverter.h"
#include "kml/KmlSettings.h"

using namespace tarnwell;

namespace {

constexpr size_t kOptionBytes = 16;

bool WellFormed(const std::string& document) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    const bool ok = XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_OK;
    if (!ok) {
        std::fprintf(stderr, "not well-formed: %s at line %lu\n", XML_ErrorString(XML_GetErrorCode(parser)),
                     static_cast<unsigned long>(XML_GetCurrentLineNumber(parser)));
    }
    XML_ParserFree(parser);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kOptionBytes) return 0;
    const uint8_t* o = data;
    KmlSettings settings;
    settings.trackColour = RgbColour(o[0], o[1], o[2]);
    settings.noFixColour = RgbColour(o[3], o[1], o[0]);
    settings.fix2dColour = RgbColour(o[2], o[3], o[1]);
    settings.fix3dColour = RgbColour(o[1], o[2], o[3]);
    settings.trackWidth = KmlLimits::kMinTrackWidth + o[4] % KmlLimits::kMaxTrackWidth;
    settings.tickScale = static_cast<float>(1 + o[5] % 100) / 100.0f;
    settings.range = KmlLimits::kMinRange + (o[6] | o[7] << 8) % (KmlLimits::kMaxRange - KmlLimits::kMinRange + 1);
    settings.tilt = o[8] % (KmlLimits::kMaxTilt + 1);
    settings.altitudeMode = (o[9] & 1) != 0 ? KmlAltitudeMode::Absolute : KmlAltitudeMode::ClampToGround;
    // The document is named after the output file: any bytes there too.
    const size_t nameLength = o[10] % (kOptionBytes - 11 + 1);  // bytes 11 to 15
    settings.inputPath = fuzz::ScratchDir() + "/in.nmea";
    settings.outputPath = fuzz::ScratchDir() + "/out.kml";
    settings.outputFileName = std::string(reinterpret_cast<const char*>(o + 11), nameLength) + ".kml";
    data += kOptionBytes;
    size -= kOptionBytes;

    fuzz::WriteFile(settings.inputPath, data, size);
    const KmlOutcome outcome = ConvertNmeaFileToKml(MakeKmlJob(settings));
    const std::string document = fuzz::ReadFile(settings.outputPath);
    if (outcome.status == KmlStatus::Written) {
        FUZZ_CHECK(outcome.result == 1);
        FUZZ_CHECK(WellFormed(document));
    } else {
        FUZZ_CHECK(outcome.result == 0 && document.empty() && !outcome.message.empty());
    }
    return 0;
}
