#include "viewer/rules/filters.h"

#include <QStringList>

#include "platform/core/failure.h"
#include "platform/picture/shared/picture_formats.h"
#include "viewer/rules/int16.h"

namespace viewer {
namespace {

// "All Pictures (*.bmp;*.dib;...)", every suffix of every format read.
QString AllPicturesLabel() {
    QStringList patterns;
    for (const platform::picture::PictureFormat& format : platform::picture::kPictureFormats)
        for (const std::string_view suffix : platform::picture::ListEntries(format.suffixes))
            patterns << QStringLiteral("*.") +
                            QString::fromLatin1(suffix.data(), qsizetype(suffix.size()));
    return QStringLiteral("All Pictures (") + patterns.join(u';') + u')';
}

}  // namespace

const std::array<QString, 9>& FilterLabels() {
    static const std::array<QString, 9> labels = {
        QStringLiteral("Bitmaps (*.bmp)"),
        QStringLiteral("GIF (*.gif)"),
        QStringLiteral("JPEG (*.jpg)"),
        QStringLiteral("Icons (*.ico)"),
        QStringLiteral("Matafiles (*.wmf)"),
        QStringLiteral("DIBs (*.dib)"),
        QStringLiteral("Graphic (*.gif;*.jpg;*.ico;*.bmp;*.wmf;*.dib)"),
        QStringLiteral("All Files (*.*)"),
        AllPicturesLabel(),
    };
    return labels;
}

QString PatternFromLabel(const QString& label) {
    // 1-based positions as the run time's string search gives them, 0 when absent.
    const int16_t open = CheckedInt16(static_cast<int32_t>(label.indexOf(u'(')) + 1);
    const int16_t close = CheckedInt16(static_cast<int32_t>(label.indexOf(u')')) + 1);
    const int16_t start = CheckedInt16(open + 1);
    const int16_t length = CheckedInt16(close - open - 1);
    if (length < 0)
        throw platform::Failure("Invalid filter label \"" + label.toStdString() +
                                "\": no pattern in parentheses");
    return label.mid(start - 1, length);
}

}  // namespace viewer
