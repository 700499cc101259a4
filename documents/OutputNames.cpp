#include "documents/OutputNames.h"

#include <QStringList>

namespace brisolt {

namespace {

constexpr int kMaxNameLength = 120;

bool isReservedName(const QString& name)
{
    static const QStringList reserved = {QStringLiteral("CON"), QStringLiteral("PRN"),
                                         QStringLiteral("AUX"), QStringLiteral("NUL")};
    const QString base = name.section(QLatin1Char('.'), 0, 0).toUpper();
    if (reserved.contains(base))
        return true;
    return base.size() == 4 &&
           (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))) &&
           base.at(3) >= QLatin1Char('1') && base.at(3) <= QLatin1Char('9');
}

// The bidirectional controls: embeddings and overrides (U+202A..U+202E), isolates
// (U+2066..U+2069) and the marks (U+200E, U+200F, U+061C). A right-to-left override in a
// number would show "FAT\u202Efdp.exe" as "FATexe.pdf" in a file manager.
bool isBidiControl(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E ||
           u == 0x200F || u == 0x061C;
}

} // namespace

QString safeFileName(const QString& name)
{
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|");
    QString kept;
    kept.reserve(name.size());
    for (const QChar c : name) {
        if (!isBidiControl(c))
            kept.append(c);
    }
    QString safe;
    safe.reserve(kept.size());
    for (const QChar c : kept.trimmed())
        safe.append(c.unicode() < 32 || c.unicode() == 127 || unsafe.contains(c) ? QChar(u'_') : c);
    if (safe.size() > kMaxNameLength)
        safe.truncate(kMaxNameLength);
    while (safe.endsWith(QLatin1Char('.')) || safe.endsWith(QLatin1Char(' ')))
        safe.chop(1);
    // A name of dots alone would name a folder.
    if (safe.startsWith(QLatin1Char('.')))
        safe[0] = QLatin1Char('_');
    if (!safe.isEmpty() && isReservedName(safe))
        safe.prepend(QLatin1Char('_'));
    return safe;
}

bool OutputNamer::take(const QString& name)
{
    if (name.isEmpty())
        return false;
    const QString key = name.toLower();
    if (m_taken.contains(key))
        return false;
    if (m_takenElsewhere && m_takenElsewhere(name)) {
        m_movedAside = true;
        return false;
    }
    m_taken.insert(key);
    return true;
}

QString OutputNamer::takeWithSuffix(const QString& base)
{
    for (int n = 2;; ++n) {
        QString candidate = QStringLiteral("%1-%2").arg(base).arg(n);
        if (take(candidate))
            return candidate;
    }
}

QString OutputNamer::nameFor(const QString& number, const QString& inputStem)
{
    m_movedAside = false;
    QString byNumber = safeFileName(number);
    if (take(byNumber))
        return byNumber;
    // The number is held by a file outside the run only: it keeps the number, with a suffix.
    // A later document of the run with the same number is named as if the first had it.
    if (m_movedAside && !m_taken.contains(byNumber.toLower())) {
        m_taken.insert(byNumber.toLower());
        return takeWithSuffix(byNumber);
    }
    QString stem = safeFileName(inputStem);
    if (stem.isEmpty())
        stem = QStringLiteral("belge");
    if (take(stem))
        return stem;
    return takeWithSuffix(stem);
}

} // namespace brisolt
