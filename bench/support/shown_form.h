#pragma once

#include <QImage>
#include <QSize>
#include <memory>
#include <string>

#include "platform/forms/services.h"
#include "viewer/form1.h"

namespace bench {

// The main window as the program runs it (with its Delete command), started
// on `folder`, shown, and then sized so its client area is `client`. Beeps
// and message boxes are counted instead of shown: a benchmark that caused
// one measured a failure, not the path.
class ShownForm1 {
  public:
    ShownForm1(const std::string& folder, QSize client);
    ~ShownForm1();

    viewer::Form1& form() { return *form_; }
    // Lists the files of every picture format read, as the All Pictures
    // filter does (the window starts with the classic formats').
    void listEveryPicture();
    // Selects entry `index` of the file list and shows it, as a click does.
    void show(int index);
    // A new image as large as the client area in device pixels: the one
    // window-sized surface a limit allows.
    QImage clientSizedImage() const;
    // Empty when nothing went wrong, else what did.
    std::string trouble() const;

  private:
    int beeps_ = 0;
    int messages_ = 0;
    std::unique_ptr<platform::ScopedOverride<platform::ServiceOverrides>> hooks_;
    std::unique_ptr<viewer::Form1> form_;
};

}  // namespace bench
