/*
 * Builds test pictures and drives the main window as a user would. A test first writes its files
 * with SaveTexture(), then calls start(), acts through the click and choose helpers, and checks
 * the result with listedNames() or tiledWith(). SetUp() installs recording hooks before a window
 * exists, so beeps and message texts end up in the fixture's members, and TearDown() undoes this
 * in reverse order.
 */
#include "tests/viewer/form1_fixture.h"

#include <QApplication>
#include <QBuffer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <algorithm>

namespace viewer::testing {

QImage DistinctTexture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // The factors 37 and 53 are odd, so red differs in each column and green in each row up to 256
    // of them; larger pictures repeat. Pixel (0, 0) is 11, 7, 0 and pixel (1, 0) is 48, 7, 1.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 37 + 11) % 256, (y * 53 + 7) % 256, (x + y) % 256));
    return image;
}

QImage SeamedTexture(int step) {
    QImage image(32, 8, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Steps from -1 to 6 keep the level within a byte: step 6 ends at 40 + 6 × 31 = 226,
            // while step 7 would reach 257, which qRgb cuts to 1.
            const int level = 40 + step * x;
            image.setPixel(x, y, qRgb(level, level, level));
        }
    return image;
}

std::string SaveTexture(const testsupport::TempFolder& folder, const std::string& name,
                        const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const std::string suffix = name.substr(name.rfind('.') + 1);
    EXPECT_TRUE(image.save(&buffer, suffix == "jpg" ? "JPEG" : suffix.c_str(), 100)) << name;
    return folder.write(name, std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void Form1Test::SetUp() {
    platform::ServiceOverrides hooks;
    hooks.beep = [this] { ++beeps_; };
    hooks.messageBox = [this](const QString& text, const QString&) { messages_.push_back(text); };
    hooks_ =
        std::make_unique<platform::ScopedOverride<platform::ServiceOverrides>>(std::move(hooks));
}

void Form1Test::TearDown() {
    // The window must go while the hooks still stand. Left to the destructors, hooks_ would go
    // first, as it is declared after form_.
    form_.reset();
    hooks_.reset();
}

void Form1Test::start(std::optional<std::string> argument) {
    form_ = std::make_unique<Form1>(folder_.path(), std::move(argument));
    form_->loadAndShow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    QApplication::processEvents();
}

void Form1Test::clickEntry(int index) {
    platform::FileListBox& list = form_->FileList();
    // The view lays out its rows lazily; without this, rows just added could have no rectangle
    // yet.
    list.doItemsLayout();
    const QRect place = list.visualRect(list.model()->index(index, 0));
    ASSERT_TRUE(place.isValid()) << "entry " << index << " is not shown";
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, place.center());
}

void Form1Test::openFolder(const std::string& path) {
    platform::DirListBox& list = form_->DirList();
    for (int i = 0; i < list.count(); ++i) {
        const QByteArray bytes = list.item(i)->data(Qt::UserRole).toByteArray();
        if (bytes == QByteArray(path.data(), static_cast<qsizetype>(path.size()))) {
            // A double click also marks the row before activating it, so the row is set first.
            list.setCurrentRow(i);
            emit list.itemActivated(list.item(i));
            return;
        }
    }
    ADD_FAILURE() << "no entry for " << path;
}

void Form1Test::chooseDrive(const std::string& drive) {
    platform::DriveListBox& drives = form_->DriveList();
    const int index = drives.findText(platform::DisplayText(drive));
    ASSERT_GE(index, 0) << "no drive " << drive;
    // QComboBox emits activated only for a user's choice, not for an index set by code, hence the
    // direct emit.
    emit drives.activated(index);
}

std::vector<std::string> Form1Test::listedNames() {
    std::vector<std::string> names;
    const QAbstractItemModel* model = form_->FileList().model();
    for (int i = 0; i < model->rowCount(); ++i)
        names.push_back(model->index(i, 0).data().toString().toStdString());
    return names;
}

::testing::AssertionResult Form1Test::tiledWith(const QImage& texture) {
    const QImage& backing = form_->surface().backingImage();
    // Beyond what the screens show (the offscreen screen is 800 × 600) there is no backing
    // image; it has one pixel per device pixel.
    QRect screens;
    qreal ratio = 1;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens |= screen->geometry();
        ratio = std::max(ratio, screen->devicePixelRatio());
    }
    // A client of 900 × 700 on one 800 × 600 screen at ratio 1 must have an 800 × 600 backing
    // image.
    if (backing.size() != form_->surface().deviceSize().boundedTo(screens.size() * ratio))
        return ::testing::AssertionFailure() << "backing image is not the client size";
    // With a texture 37 wide, column 40 must equal texture column 3. The texture must not be
    // empty, or the remainder would divide by zero.
    for (int y = 0; y < backing.height(); ++y)
        for (int x = 0; x < backing.width(); ++x)
            if (backing.pixel(x, y) != texture.pixel(x % texture.width(), y % texture.height()))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") differs";
    return ::testing::AssertionSuccess();
}

}  // namespace viewer::testing
