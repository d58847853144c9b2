#include "platform/forms/quick_start_style.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QProxyStyle>
#include <initializer_list>

namespace platform {
namespace {

// The style's built-in picture `name` at each of `sizes`, read as PNG; a
// null icon when this Qt has none of them.
QIcon BuiltInIcon(const char* name, std::initializer_list<int> sizes) {
    QIcon icon;
    for (const int size : sizes) {
        QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png")
                                .arg(QLatin1String(name))
                                .arg(size),
                            "png");
        reader.setAutoDetectImageFormat(false);
        const QImage picture = reader.read();
        if (!picture.isNull()) icon.addPixmap(QPixmap::fromImage(picture));
    }
    return icon;
}

class QuickStartStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap pixmap, const QStyleOption* option,
                       const QWidget* widget) const override {
        QIcon icon;
        switch (pixmap) {
            case SP_ToolBarHorizontalExtensionButton:
                icon = BuiltInIcon(
                    QApplication::isRightToLeft() ? "toolbar-ext-h-rtl" : "toolbar-ext-h",
                    {8, 16, 32});
                break;
            case SP_DirOpenIcon:
                icon = folderIcon(QStringLiteral("folder-open"), "diropen", openFolder_);
                break;
            case SP_DirClosedIcon:
                icon = folderIcon(QStringLiteral("folder"), "dirclosed", closedFolder_);
                break;
            default:
                break;
        }
        return icon.isNull() ? QProxyStyle::standardIcon(pixmap, option, widget) : icon;
    }

  private:
    // The icon theme's folder icon when it has one, as the style gives it,
    // else the style's own pictures at the sizes a list shows, read once:
    // the folder list asks whenever it changes folder.
    static QIcon folderIcon(const QString& themeName, const char* builtIn, QIcon& kept) {
        if (QIcon::hasThemeIcon(themeName)) return QIcon::fromTheme(themeName);
        if (kept.isNull()) kept = BuiltInIcon(builtIn, {16, 32});
        return kept;
    }

    mutable QIcon openFolder_;
    mutable QIcon closedFolder_;
};

}  // namespace

void UseQuickStartStyle() {
    // The application takes the style and its base style over.
    if (!dynamic_cast<const QuickStartStyle*>(QApplication::style()))
        QApplication::setStyle(new QuickStartStyle(QApplication::style()->name()));
}

}  // namespace platform
