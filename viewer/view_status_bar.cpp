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

}  // namespace

ViewStatusBar::ViewStatusBar(QWidget* parent)
    : QStatusBar(parent),
      zoom_(AddField(*this, "Zoom")),
      position_(AddField(*this, "Position")),
      fileSize_(AddField(*this, "FileSize")),
      seams_(AddField(*this, "Seams")),
      scoring_(AddField(*this, "Scoring")) {
    setObjectName(QStringLiteral("StatusBar"));
}

void ViewStatusBar::showFacts(const Facts& facts) {
    zoom_->setText(facts.zoom);
    position_->setText(facts.position);
    fileSize_->setText(facts.fileSize);
    seams_->setText(facts.seams);
    scoring_->setText(facts.scoring);
}

ViewStatusBar::Facts ViewStatusBar::facts() const {
    return {zoom_->text(), position_->text(), fileSize_->text(), seams_->text(), scoring_->text()};
}

}  // namespace viewer
