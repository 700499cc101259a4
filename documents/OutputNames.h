#pragma once

#include <QSet>
#include <QString>

namespace brisolt {

// A document number made safe as a file name on every platform: characters that Windows or a
// POSIX system refuses or reads specially (/ \ : * ? " < > |, control characters) become "_",
// dots and spaces at the end are dropped, names the system reserves (CON, NUL, COM1, ...) get a
// "_" in front, and the result is at most 120 characters long. Empty when nothing is left.
QString safeFileName(const QString& name);

// Names the outputs of one run: each document by its number, safe for a file name; a document
// without a number, or whose number an earlier document of the run took, by its input's name;
// when that is taken too, by the input's name with "-2", "-3", ... Names are compared without
// regard to letter case, as Windows and macOS compare them. Call in the order of the documents:
// the names then do not depend on which document finishes first.
class OutputNamer
{
public:
    QString nameFor(const QString& number, const QString& inputStem);

private:
    bool take(const QString& name);
    QSet<QString> m_taken; // folded to lower case
};

} // namespace brisolt
