#include "viewer/view_status_bar.h"

namespace viewer {
namespace {

QLabel* AddField(QStatusBar& bar, const char* name) {
    auto* field = new QLabel(&bar);
    field->setObjectName(QString::fromLatin1(name));
    // Room between the fields, which the bar itself barely separates.
    field->setContentsMargins(4, 0, 12, 0);
    bar.addWidget(field);
    return field;
}

// An empty field takes no room: the fields after it close up.
void ShowField(QLabel& field, const QString& text) {
    field.setText(text);
    field.setVisible(!text.isEmpty());
}

}  // namespace

ViewStatusBar::ViewStatusBar(QWidget* parent)
    : QStatusBar(parent),
      zoom_(AddField(*this, "Zoom")),
      position_(AddField(*this, "Position")),
      fileSize_(AddField(*this, "FileSize")),
      seams_(AddField(*this, "Seams")),
      scoring_(AddField(*this, "Scoring")),
      format_(AddField(*this, "Format")),
      level_(AddField(*this, "Level")),
      layer_(AddField(*this, "Layer")),
      exposure_(AddField(*this, "Exposure")),
      levelsCut_(AddField(*this, "LevelsCut")),
      texel_(AddField(*this, "Texel")) {
    setObjectName(QStringLiteral("StatusBar"));
    // As wide as the widest readout of 8-bit values, so moving the pointer
    // never shifts the bar; float readouts may widen it once.
    texel_->setMinimumWidth(texel_->fontMetrics().horizontalAdvance(
                                QStringLiteral("x 16383 y 16383 \u00b7 R 255 G 255 B 255 A 255")) +
                            texel_->contentsMargins().left() + texel_->contentsMargins().right());
}

void ViewStatusBar::showFacts(const Facts& facts) {
    ShowField(*zoom_, facts.zoom);
    ShowField(*position_, facts.position);
    ShowField(*fileSize_, facts.fileSize);
    ShowField(*seams_, facts.seams);
    ShowField(*scoring_, facts.scoring);
    ShowField(*format_, facts.format);
    ShowField(*level_, facts.level);
    ShowField(*layer_, facts.layer);
    ShowField(*exposure_, facts.exposure);
    ShowField(*levelsCut_, facts.levelsCut);
}

ViewStatusBar::Facts ViewStatusBar::facts() const {
    return {zoom_->text(),     position_->text(), fileSize_->text(), seams_->text(),
            scoring_->text(),  format_->text(),   level_->text(),    layer_->text(),
            exposure_->text(), levelsCut_->text()};
}

void ViewStatusBar::showTexel(const QString& texel) { texel_->setText(texel); }

QString ViewStatusBar::texel() const { return texel_->text(); }

}  // namespace viewer
