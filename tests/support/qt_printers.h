#pragma once

// Readable QString and QSize values in test failure messages.
#include <QSize>
#include <QString>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(QSize size, std::ostream* out) {
    *out << size.width() << " × " << size.height();
}
QT_END_NAMESPACE
