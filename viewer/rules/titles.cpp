/*
 * Composes the main window's titles from one shared pair of words, so a change to either shows in
 * the base, file and failure titles alike.
 */
#include "viewer/rules/titles.h"

#include <QFile>

namespace viewer {
namespace {

QString MakerWord() { return QStringLiteral("Zelvik "); }
QString ProductWord() { return QStringLiteral("Mosaivo"); }

}  // namespace

QString BaseTitle() { return MakerWord() + ProductWord() + QStringLiteral(" // Freeware"); }

QString FileTitle(std::string_view path, int16_t width, int16_t height) {
    const QString shownPath =
        QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
    // Joined with + and not with arg(), so a "%1" in a file's name stays as it is.
    return MakerWord() + ProductWord() + QStringLiteral(" // Freeware // ") + shownPath +
           QLatin1Char(' ') + QString::number(width) + QLatin1Char('x') + QString::number(height);
}

QString FailureTitle() { return BaseTitle() + QStringLiteral(" [Unknown format]"); }

}  // namespace viewer
