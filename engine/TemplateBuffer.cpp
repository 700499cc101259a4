/*
 * Holds stylesheet text as lines: splitLines breaks text at CR LF, lone CR or lone LF, text()
 * joins the lines with CR LF after each one, and the file methods add the UTF-8 byte-order mark
 * around that text.
 */
#include "engine/TemplateBuffer.h"

#include "base/FileIo.h"

namespace brisolt {

namespace {
const char kUtf8Bom[] = "\xEF\xBB\xBF";
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // CR LF counts as one line end, so "a\r\nb" gives "a","b" and no empty line between them.
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // Text after the last break forms a final line; a text ending in a break adds none.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QString TemplateBuffer::text() const
{
    QString out;
    qsizetype size = 0;
    // Two extra characters per line for CR LF, so the reserve covers the whole result.
    for (const QString& line : m_lines)
        size += line.size() + 2;
    out.reserve(size);
    for (const QString& line : m_lines) {
        out += line;
        out += QLatin1String("\r\n");
    }
    return out;
}

void TemplateBuffer::setText(const QString& text)
{
    m_lines = splitLines(text);
}

Result<void> TemplateBuffer::loadFromFile(const QString& path)
{
    const Result<QByteArray> bytes = readFile(path, kMaxInputFileBytes);
    if (!bytes)
        return Failure(bytes.error());
    setText(textFromFileBytes(bytes.value()));
    return {};
}

QByteArray TemplateBuffer::fileBytes() const
{
    return QByteArray(kUtf8Bom) + text().toUtf8();
}

Result<void> TemplateBuffer::saveToFile(const QString& path) const
{
    return writeFileAtomically(path, fileBytes());
}

} // namespace brisolt
