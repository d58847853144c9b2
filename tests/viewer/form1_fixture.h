#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/services.h"
#include "tests/support/qt_printers.h"
#include "tests/support/temp_folder.h"
#include "viewer/form1.h"

namespace viewer::testing {

// A texture whose every pixel differs, so a misplaced tile shows.
QImage DistinctTexture(int width, int height);
// A grey ramp of `step` levels a column, 32 × 8: where its copies meet side
// by side, a seam that is the stronger the steeper the ramp (none for 0).
QImage SeamedTexture(int step);
// Saves `image` in the format its suffix names, under `folder`.
std::string SaveTexture(const testsupport::TempFolder& folder, const std::string& name,
                        const QImage& image);

// The main window on a temporary program folder, with beeps and message boxes
// recorded instead of shown.
class Form1Test : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Creates and starts the window on the program folder, or on `argument`
    // as given on the command line; the files must exist by then.
    void start(std::optional<std::string> argument = std::nullopt);
    // A user's click on entry `index` of the file list.
    void clickEntry(int index);
    // The user double-clicks the directory list's entry for `path`.
    void openFolder(const std::string& path);
    // The user chooses the drive selector's entry for the mount point `drive`.
    void chooseDrive(const std::string& drive);
    // The names the file list shows, in order.
    std::vector<std::string> listedNames();
    // The backing image shows `texture` tiled from the origin over the whole client area.
    ::testing::AssertionResult tiledWith(const QImage& texture);

    testsupport::TempFolder folder_;
    std::unique_ptr<Form1> form_;
    int beeps_ = 0;
    std::vector<QString> messages_;
    std::unique_ptr<platform::ScopedOverride<platform::ServiceOverrides>> hooks_;
};

}  // namespace viewer::testing
