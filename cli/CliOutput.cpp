/*
 * Turns texts into flushed UTF-8 writes on a C stream, shapes message text into line-fed or single
 * lines, and escapes control characters in names.
 */
#include "cli/CliOutput.h"

#include "engine/Interaction.h"

#include <QByteArray>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace brisolt::cli {

void printText(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void printLines(FILE* stream, const QString& text)
{
    QString normalised = messageLines(text);
    if (!normalised.endsWith(u'\n'))
        normalised.append(u'\n');
    printText(stream, normalised);
}

QString oneLine(const QString& text)
{
    // Trimming first keeps a leading or trailing break from turning into an edge space; each
    // remaining line feed then becomes one space.
    return messageLines(text.trimmed()).replace(u'\n', u' ');
}

QString escapedName(const QString& name)
{
    QString escaped;
    escaped.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u == u'\n')
            escaped += QLatin1String("\\n");
        else if (u == u'\r')
            escaped += QLatin1String("\\r");
        else if (u == u'\t')
            escaped += QLatin1String("\\t");
        else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
            escaped += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else
            escaped += c;
    }
    return escaped;
}

bool isTerminal(FILE* stream)
{
#ifdef Q_OS_UNIX
    return ::isatty(::fileno(stream)) == 1;
#else
    // Off Unix no stream counts as a terminal, so convert never draws its progress line there.
    Q_UNUSED(stream);
    return false;
#endif
}

} // namespace brisolt::cli
