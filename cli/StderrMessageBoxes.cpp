#include "cli/StderrMessageBoxes.h"

namespace brisolt::cli {

void printLines(FILE* stream, const QString& text)
{
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(u'\r', u'\n');
    if (!normalised.endsWith(u'\n'))
        normalised.append(u'\n');
    const QByteArray bytes = normalised.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

QString oneLine(const QString& text)
{
    QString line = text.trimmed();
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line;
}

void StderrMessageBoxes::showMessage(const QString& text)
{
    m_shown.append(text);
    printLines(m_stream, text);
}

void StderrMessageBoxes::showError(const QString& text)
{
    m_shown.append(text);
    printLines(m_stream, QStringLiteral("brisolt-cli: ") + oneLine(text));
}

} // namespace brisolt::cli
