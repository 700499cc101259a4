#pragma once

#include <QSet>
#include <QString>

#include <functional>

namespace brisolt {

// A document number made safe as a file name on every platform: characters that Windows or a
// POSIX system refuses or reads specially (/ \ : * ? " < > |, control characters) become "_",
// bidirectional control characters (which would show the name in another order) are dropped,
// dots and spaces at the end are dropped, names the system reserves (CON, NUL, COM1, ...) get a
// "_" in front, and the result is at most 120 characters long. Empty when nothing is left.
QString safeFileName(const QString& name);

// Names the outputs of one run: each document by its number, safe for a file name; a document
// without a number, or whose number an earlier document of the run took, by its input's name;
// when that is taken too, by the input's name with "-2", "-3", ... Names are compared without
// regard to letter case, as Windows and macOS compare them. Call in the order of the documents:
// the names then do not depend on which document finishes first.
//
// A name held outside the run (a file an earlier run left in the output folder, as told by
// setTakenElsewhere()) is not given either: the document gets that name with the next free "-2",
// "-3", ... instead, and movedAside() tells so.
class OutputNamer
{
public:
    QString nameFor(const QString& number, const QString& inputStem);

    void setTakenElsewhere(std::function<bool(const QString& name)> taken)
    {
        m_takenElsewhere = std::move(taken);
    }
    // True when the last name given is not the one the document would have had, because that
    // one was taken elsewhere.
    bool movedAside() const { return m_movedAside; }

private:
    bool take(const QString& name);
    QString takeWithSuffix(const QString& base);
    QSet<QString> m_taken; // folded to lower case
    std::function<bool(const QString&)> m_takenElsewhere;
    bool m_movedAside = false;
};

} // namespace brisolt
