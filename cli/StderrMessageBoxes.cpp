#include "cli/StderrMessageBoxes.h"

namespace brisolt::cli {

void printLines(FILE* stream, const QString& text)
{
    QString normalised = messageLines(text);
    if (!normalised.endsWith(u'\n'))
        normalised.append(u'\n');
    const QByteArray bytes = normalised.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

QString oneLine(const QString& text)
{
    return messageLines(text.trimmed()).replace(u'\n', u' ');
}

void StderrMessageBoxes::showMessage(const QString& text)
{
    printLines(m_stream, text);
}

void StderrMessageBoxes::showError(const QString& text)
{
    printLines(m_stream, QStringLiteral("brisolt-cli: ") + oneLine(text));
}

} // namespace brisolt::cli
