#pragma once
// The map's repaint with its slow parts kept: the background (fill, sigma
// ellipse, grid, labels) and the track (with the ellipse outline and the mean
// cross, on a transparent ground) are redrawn only when what they show changed;
// the mouse readout goes between them and the measurement on top, as in a full
// repaint, so a mouse move costs two image copies and a little text. The track
// is set pixel by pixel (CPixelCanvas).

#include <QImage>

#include "survey/SurveyMap.h"

namespace tarnwell::gui {

class CMapLayers {
public:
    // Runs the map's repaint for a client of `size` and returns the picture.
    const QImage& Render(survey::CSurveyMap& map, QSize size, const survey::SurveyMapOptions& options);
    const QImage& Picture() const { return image_; }
    // The next Render draws everything.
    void Drop() { valid_ = false; }

private:
    QImage image_;
    QImage background_;
    QImage track_;
    survey::CSurveyMap::LayerKey key_{};
    bool valid_ = false;
};

}  // namespace tarnwell::gui
