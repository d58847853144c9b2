/*
 * Formats list position, scoring progress and file size for display; position and size follow the
 * default locale, while progress keeps plain digits without group separators.
 */
#include "viewer/rules/status_texts.h"

#include <QLocale>

namespace viewer {

QString ListPositionText(int index, int count) {
    const QLocale locale;
    const QString shown = index < 0 ? QStringLiteral("\u2013") : locale.toString(index + 1);
    return shown + QStringLiteral(" / ") + locale.toString(count);
}

QString ScoringProgressText(int scored, int count) {
    return QStringLiteral("Scoring %1 / %2").arg(scored).arg(count);
}

QString FileSizeText(int64_t bytes) { return QLocale().formattedDataSize(bytes, 1); }

}  // namespace viewer
