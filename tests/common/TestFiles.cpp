/*
 * Whole-file helpers the tests share: fixture paths under a data folder fixed at build time, reads
 * that either return empty bytes or stop the program, writes that create the missing parent
 * folders first, and removal of the policy tag a saved page starts with. The …OrFail variants stop
 * the program with qFatal instead of returning.
 */
#include "tests/common/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace brisolt::test {

QString fixturePath(const QString& area, const QString& name)
{
    // BRISOLT_TEST_DATA_DIR must expand to a string literal, since it is joined to "/" at compile
    // time; fixturePath("design", "x.xslt") gives "<data dir>/design/x.xslt".
    return QStringLiteral(BRISOLT_TEST_DATA_DIR "/") + area + QLatin1Char('/') + name;
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray readBytesOrFail(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

QByteArray readFixture(const QString& area, const QString& name)
{
    return readBytesOrFail(fixturePath(area, name));
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    // The result of mkpath is not checked here; a folder that could not be made shows up as a
    // failed open below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure, not only a failed open.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

void writeBytesOrFail(const QString& path, const QByteArray& bytes)
{
    if (!writeBytes(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray withoutSavedPolicy(const QByteArray& page)
{
    const QByteArray start = "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
                             "'none'; script-src 'unsafe-inline';";
    qsizetype at = 0;
    // After a document type declaration the search starts just past its first '>'.
    if (page.startsWith("<!DOCTYPE") || page.startsWith("<!doctype"))
        at = page.indexOf('>') + 1;
    if (!page.mid(at).startsWith(start))
        return QByteArray();
    // The end is the first `">` after the tag's start, and the two characters of `">` are removed
    // with the tag.
    const qsizetype end = page.indexOf("\">", at);
    QByteArray rest = page;
    return rest.remove(at, end + 2 - at);
}

} // namespace brisolt::test
