/*
 * Paints the survey map from two cached layers and two fresh ones: the background and the
 * transparent track are drawn again only after a size change, a Drop, or a change of the map's
 * layer key. Each call copies the background, draws the readout on it, lays the track over that
 * and draws the measurement last.
 */
#include "survey/MapLayers.h"

#include <QPainter>

#include <cstring>

#include "common/QtCanvas.h"
#include "survey/PixelCanvas.h"

namespace tarnwell::gui {

const QImage& CMapLayers::Render(survey::CSurveyMap& map, QSize size, const survey::SurveyMapOptions& options) {
    // An empty client area still gets a 1 x 1 picture; for example, 0 x 300 becomes 1 x 300.
    const QSize s = size.expandedTo(QSize(1, 1));
    if (image_.size() != s) {
        image_ = CQtCanvas::MakeBitmap(s);
        valid_ = false;
    }
    // Prepare runs before Key, so the key reflects this size and these options.
    map.Prepare({s.width(), s.height()}, options);
    const survey::CSurveyMap::LayerKey key = map.Key();
    if (!valid_ || !(key == key_)) {
        background_ = CQtCanvas::MakeBitmap(s);
        {
            CPixelCanvas canvas(background_);
            map.DrawBackground(canvas);
        }
        track_ = QImage(s, QImage::Format_ARGB32_Premultiplied);
        track_.fill(Qt::transparent);
        {
            CPixelCanvas canvas(track_);
            map.DrawTrack(canvas);
        }
        key_ = key;
        valid_ = true;
    }
    // A raw copy is possible because image_ and background_ are made by MakeBitmap from the same
    // size s.
    std::memcpy(image_.bits(), background_.constBits(), static_cast<size_t>(background_.sizeInBytes()));
    {
        CPixelCanvas canvas(image_);
        map.DrawReadout(canvas);
    }
    {
        QPainter p(&image_);
        p.drawImage(0, 0, track_);
    }
    CPixelCanvas canvas(image_);
    map.DrawMeasurement(canvas);
    return image_;
}

}  // namespace tarnwell::gui
