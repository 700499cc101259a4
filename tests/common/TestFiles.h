#pragma once

#include <QByteArray>
#include <QString>

// Reading and writing whole files in tests, and the paths of fixtures under tests/data.
namespace brisolt::test {

// The path of a fixture: tests/data/<area>/<name>.
QString fixturePath(const QString& area, const QString& name);

// The whole content of a file; empty when it cannot be read, so a comparison shows the fault.
QByteArray readBytes(const QString& path);
// The whole content of a file; stops the test program (qFatal) when it cannot be read, for files a
// test cannot go on without.
QByteArray readBytesOrFail(const QString& path);
// The whole content of a fixture: readBytesOrFail(fixturePath(area, name)).
QByteArray readFixture(const QString& area, const QString& name);

// Writes `bytes` to `path`, replacing the file and creating the folders above it. False when any
// of that fails.
bool writeBytes(const QString& path, const QByteArray& bytes);
// The same, but stops the test program (qFatal) when the file cannot be written.
void writeBytesOrFail(const QString& path, const QByteArray& bytes);

// A page the tool saved without the Content-Security-Policy <meta> it puts in front of the page's
// own markup (at the very start, or right after a document type declaration): the bytes the
// transformation made. Empty when the page does not carry the policy there.
QByteArray withoutSavedPolicy(const QByteArray& page);

} // namespace brisolt::test
