#include "bench/support/shown_form.h"

#include <QApplication>
#include <stdexcept>

#include "app/form1_commands.h"
#include "viewer/rules/filters.h"

namespace bench {

ShownForm1::ShownForm1(const std::string& folder, QSize client) {
    platform::ServiceOverrides hooks;
    hooks.beep = [this] { ++beeps_; };
    hooks.messageBox = [this](const QString&, const QString&) { ++messages_; };
    hooks_ =
        std::make_unique<platform::ScopedOverride<platform::ServiceOverrides>>(std::move(hooks));
    form_ = std::make_unique<viewer::Form1>(folder);
    app::InstallDeleteCommand(*form_, app::ShowFileOperationFailures);
    form_->loadAndShow();
    QApplication::processEvents();
    form_->setFormWindowState(platform::WindowState::Normal);
    QApplication::processEvents();
    const QSize frame = form_->size() - form_->surface().size();
    form_->resize(client + frame);
    QApplication::processEvents();
    if (form_->surface().size() != client)
        throw std::runtime_error("the window's client area did not take the asked size");
}

ShownForm1::~ShownForm1() = default;

void ShownForm1::listEveryPicture() {
    form_->PatternCombo().setListIndex(int(viewer::FilterLabels().size()) - 1);
    form_->PatternCombo_Click();
}

void ShownForm1::show(int index) {
    form_->FileList().setListIndex(index);
    form_->FileList_Click();
}

QImage ShownForm1::clientSizedImage() const {
    QImage image(form_->surface().deviceSize(), QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

std::string ShownForm1::trouble() const {
    if (beeps_ == 0 && messages_ == 0) return {};
    return std::to_string(beeps_) + " beeps and " + std::to_string(messages_) +
           " message boxes: the path failed";
}

}  // namespace bench
