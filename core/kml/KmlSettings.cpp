/*
 * Copies the settings' paths and values into a job and makes each colour opaque with
 * OpaqueKmlColour, so a conversion reads only the job; the default track colour RgbColour(255,
 * 255, 0) becomes 0xFF00FFFF.
 */
#include "kml/KmlSettings.h"

namespace tarnwell {

KmlJob MakeKmlJob(const KmlSettings& settings) {
    KmlJob job;
    job.inputPath = settings.inputPath;
    job.outputPath = settings.outputPath;
    job.outputFileName = settings.outputFileName;
    job.trackColour = OpaqueKmlColour(settings.trackColour);
    job.noFixColour = OpaqueKmlColour(settings.noFixColour);
    job.fix2dColour = OpaqueKmlColour(settings.fix2dColour);
    job.fix3dColour = OpaqueKmlColour(settings.fix3dColour);
    job.trackWidth = settings.trackWidth;
    job.tickScale = settings.tickScale;
    job.range = settings.range;
    job.tilt = settings.tilt;
    job.altitudeMode = settings.altitudeMode;
    return job;
}

}  // namespace tarnwell
