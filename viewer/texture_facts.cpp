// What the status bar says of the shown texture: its format, the level,
// face or layer shown, the exposure of linear light, and the texel under
// the pointer.
#include <cmath>

#include "platform/picture/shared/wide_pixels.h"
#include "viewer/form1.h"
#include "viewer/rules/texel_position.h"
#include "viewer/rules/texture_facts.h"
#include "viewer/texel_readout.h"

namespace viewer {

using platform::picture::LayerKind;

void Form1::addTextureFacts(ViewStatusBar::Facts& facts) const {
    if (texture_.isNull()) return;
    facts.format = QString::fromStdString(texture_.format);
    const QImage& shown = texture_.image(level_, layer_);
    facts.level = LevelText(level_, texture_.levels, shown.width(), shown.height());
    facts.layer = texture_.layerKind == LayerKind::kCubeFace ? FaceText(layer_)
                                                             : LayerText(layer_, texture_.layers);
    if (platform::picture::HoldsLinearLight(shown)) facts.exposure = ExposureText(exposureStops_);
    if (texture_.levelsCut) facts.levelsCut = LevelsCutText();
}

void Form1::Form_MouseMove(QPointF position) {
    pointer_ = position;
    if (mnStatusBar_->isChecked()) statusBar_->showTexel(texelTextAt(position));
}

void Form1::Form_MouseLeave() {
    pointer_.reset();
    statusBar_->showTexel({});
}

QString Form1::texelTextAt(QPointF position) {
    if (texture_.isNull() || FileList().fileName().empty() || picImage().picture().isNull())
        return {};
    // The preview and the tiles show the same copy of the view from their
    // top-left corners, in device pixels; outside the preview are the tiles,
    // when there are any.
    const QRect preview = picImage().geometry();
    const bool overPreview = picImage().isVisible() && preview.contains(position.toPoint());
    if (!overPreview && tileWidth_ < 2) return {};
    if (overPreview) position -= preview.topLeft();
    const double ratio = devicePixelRatio();
    const QSize tile = picImage().deviceSize();
    const QImage& shown = texture_.image(level_, layer_);
    const TexelPosition texel =
        TexelUnder(static_cast<int>(std::floor(position.x() * ratio)),
                   static_cast<int>(std::floor(position.y() * ratio)), tile.width(), tile.height(),
                   shown.width(), shown.height(), offsetByHalf_);
    return TexelText(ReadTexel(texture_, level_, layer_, texel));
}

}  // namespace viewer
