#pragma once
// The survey's altitude pane: the altitude series against the sample number,
// with a metre or foot scale that only grows during a survey, the half-sigma
// band around the mean and the track coloured by fix quality. Painted through
// the canvas; Prepare is the repaint's data step (the scale), which the
// command-line survey runs without drawing.

#include "draw/Canvas.h"
#include "survey/Survey.h"
#include "survey/SurveyMap.h"

namespace tarnwell::survey {

struct SurveyAltOptions {
    bool sigma = false;  // the map's `Sigma` setting
    int measure = 1;     // 2 = feet
};

class CSurveyAlt {
public:
    explicit CSurveyAlt(CSurvey& survey) : survey_(survey) {}

    // Creation and "Reset measured values": the altitude series and the view emptied.
    void Reset() { survey_.ResetAltitude(); }
    void Sample(const SurveySampleInput& in, bool sampleAllData) { survey_.SampleAltitude(in, sampleAllData); }

    // Centre and span from the series (the span only grows).
    void Prepare();
    void Paint(draw::ICanvas& canvas, const SurveyAltOptions& options,
               TrackDrawing drawing = TrackDrawing::Batched);

    // The scale marks of the current view: indices first..last of `step` metres.
    struct Marks {
        double step = 0.0;
        long first = 0, last = -1;
    };
    Marks ScaleMarks() const;

private:
    CSurvey& survey_;
};

}  // namespace tarnwell::survey
