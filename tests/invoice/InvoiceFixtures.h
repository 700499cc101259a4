#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace brisolt::test {

// Small invoice variants are made from the built-in sample by exact text edits. An edit whose
// search text does not occur exactly once is a fault of the test itself: the result then starts
// with kFixtureError and names the edit, and the test that uses it fails with that text.
inline const QString kFixtureError = QStringLiteral("FIXTURE ERROR: ");

using Edit = QPair<QString, QString>; // search text (must occur once), replacement

QString applyEdits(const QString& text, const QList<Edit>& edits);

// The sample with its eight lines replaced by `count` copies of its first line (IDs 1..count).
QString withLineCount(const QString& sample, int count);

// The body of a stylesheet with `content` written into the marker place `<marker></marker>`.
QByteArray withMarkerContent(const QByteArray& stylesheet, const QString& marker,
                             const QString& content);

} // namespace brisolt::test
