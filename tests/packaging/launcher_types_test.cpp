// The launcher offers the program for exactly the types the picture loader
// reads, and for folders: "Open With" on anything else would only fail.
#include <gtest/gtest.h>

#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>
#include <QSet>

namespace {

QStringList LauncherEntry(const QString& key) {
    QFile file(QStringLiteral(MOSAIVO_SOURCE_DIR "/resources/mosaivo.desktop"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key.toUtf8() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1)).split(u';', Qt::SkipEmptyParts);
    return {};
}

// Aliases (image/x-bmp for image/bmp) count as the type they stand for.
QSet<QString> Canonical(const QStringList& names) {
    const QMimeDatabase types;
    QSet<QString> canonical;
    for (const QString& name : names) {
        const QMimeType type = types.mimeTypeForName(name);
        EXPECT_TRUE(type.isValid()) << name.toStdString() << " is no known type";
        canonical.insert(type.name());
    }
    return canonical;
}

// Qt names some types its own way (image/x-mng); the desktop knows each
// format by its file name suffix too.
QSet<QString> TypesTheLoaderReads() {
    const QMimeDatabase types;
    QStringList names;
    for (const QByteArray& name : QImageReader::supportedMimeTypes())
        if (types.mimeTypeForName(QString(name)).isValid()) names << QString(name);
    QStringList suffixes;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) suffixes << format;
    // Read by the program's own decoders besides Qt's plugins.
    for (const char* suffix :
         {"bmp", "dib", "wmf", "tga", "dds", "ktx", "ktx2", "hdr", "exr", "psd", "psb"})
        suffixes << QString::fromLatin1(suffix);
    for (const QString& suffix : suffixes)
        for (const QMimeType& type :
             types.mimeTypesForFileName(QStringLiteral("texture.") + suffix))
            names << type.name();
    return Canonical(names);
}

std::string Listed(const QSet<QString>& types) {
    QStringList sorted(types.begin(), types.end());
    sorted.sort();
    return sorted.join(u' ').toStdString();
}

TEST(Launcher, OffersExactlyTheTypesTheLoaderReadsAndFolders) {
    QSet<QString> expected = TypesTheLoaderReads();
    expected.insert(QStringLiteral("inode/directory"));
    const QSet<QString> offered = Canonical(LauncherEntry(QStringLiteral("MimeType")));
    EXPECT_EQ(Listed(offered - expected), "") << "offered but not read";
    EXPECT_EQ(Listed(expected - offered), "") << "read but not offered";
}

TEST(Launcher, TakesTheFileItIsOpenedWith) {
    EXPECT_EQ(LauncherEntry(QStringLiteral("Exec")), QStringList{QStringLiteral("mosaivo %f")});
}

}  // namespace
