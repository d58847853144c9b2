#include "platform/core/byte_path.h"

#include <QFile>

namespace platform {

QString DisplayText(std::string_view bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

BytePath FromDisplayText(const QString& text) {
    const QByteArray bytes = QFile::encodeName(text);
    return BytePath(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace platform
