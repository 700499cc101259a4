#pragma once

#include "base/Result.h"

#include <QString>
#include <QStringList>

namespace brisolt {

// The current stylesheet text of one document kind, held as a list of lines (no line-break
// characters inside a line). The text view ends every line, the last one included, with CR LF.
class TemplateBuffer
{
public:
    // Every line followed by CR LF; an empty buffer gives the empty text.
    QString text() const;
    // Clears the buffer and splits `text` into lines at CR LF, lone CR and lone LF. A line end at
    // the very end adds no empty last line; the empty text gives no lines.
    void setText(const QString& text);

    const QStringList& lines() const { return m_lines; }
    void clear() { m_lines.clear(); }
    bool isEmpty() const { return m_lines.isEmpty(); }

    // Reads the whole file, skips a leading UTF-8 byte-order mark and decodes the rest as UTF-8
    // (malformed sequences become U+FFFD, the load does not fail on them). On failure gives a
    // text naming the file and the system's reason, and keeps the buffer.
    Result<void> loadFromFile(const QString& path);
    // Writes the UTF-8 byte-order mark and the UTF-8 text view. The file is replaced atomically:
    // on failure the previous file stays as it was and the failure names the file and the reason.
    Result<void> saveToFile(const QString& path) const;

    // The bytes `saveToFile` writes.
    QByteArray fileBytes() const;

private:
    QStringList m_lines;
};

// Splits text into lines the way TemplateBuffer::setText does.
QStringList splitLines(const QString& text);

} // namespace brisolt
