/*
 * Inline helpers shared by the foundation tests. fixturePath builds paths below the build-defined
 * BRISOLT_TEST_DATA_DIR. readBytes and writeBytes return an empty array or false on failure rather
 * than throwing.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Small file helpers shared by the foundation tests.
namespace testfiles {

inline QString fixturePath(const char* name)
{
    // BRISOLT_TEST_DATA_DIR must be a string literal so it can join "/foundation/" at compile
    // time.
    return QStringLiteral(BRISOLT_TEST_DATA_DIR "/foundation/") + QString::fromUtf8(name);
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace testfiles
