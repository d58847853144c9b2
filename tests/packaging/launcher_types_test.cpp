// The launcher offers the program for exactly the types of the format table
// (the picture loader's formats, under the names and aliases desktops use)
// and for folders: "Open With" on anything else would only fail. The table,
// not this machine's MIME database, is the measure: the databases of
// desktops differ (KDE's adds image/x-hdr for .hdr).
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QStringList>

#include "platform/picture/shared/picture_formats.h"

namespace {

QStringList LauncherEntry(const QString& key) {
    QFile file(QStringLiteral(MOSAIVO_SOURCE_DIR "/resources/mosaivo.desktop"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key.toUtf8() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1)).split(u';', Qt::SkipEmptyParts);
    return {};
}

QStringList TableTypes() {
    QStringList types;
    for (const platform::picture::PictureFormat& format : platform::picture::kPictureFormats)
        for (const std::string_view type : platform::picture::ListEntries(format.mimeTypes))
            types << QString::fromLatin1(type.data(), qsizetype(type.size()));
    return types;
}

TEST(Launcher, OffersTheTypesOfTheFormatTableAndFolders) {
    const QStringList expected = TableTypes() << QStringLiteral("inode/directory");
    EXPECT_EQ(LauncherEntry(QStringLiteral("MimeType")).join(u';').toStdString(),
              expected.join(u';').toStdString())
        << "resources/mosaivo.desktop needs MimeType=" << expected.join(u';').toStdString() << ';';
}

TEST(Launcher, TheFormatTableNamesEachTypeOnce) {
    const QStringList types = TableTypes();
    EXPECT_EQ(QSet<QString>(types.begin(), types.end()).size(), types.size());
    for (const QString& type : types)
        EXPECT_TRUE(type.startsWith("image/") || type.startsWith("video/")) << type.toStdString();
}

TEST(Launcher, TakesTheFileItIsOpenedWith) {
    EXPECT_EQ(LauncherEntry(QStringLiteral("Exec")), QStringList{QStringLiteral("mosaivo %f")});
}

}  // namespace
