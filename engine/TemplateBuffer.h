#pragma once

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
    // (malformed sequences become U+FFFD, the load does not fail on them). On failure returns
    // false, sets `error` to a text naming the file and the system's reason, and keeps the buffer.
    bool loadFromFile(const QString& path, QString* error);
    // Writes the UTF-8 byte-order mark and the UTF-8 text view. The file is replaced atomically:
    // on failure the previous file stays as it was and `error` names the file and the reason.
    bool saveToFile(const QString& path, QString* error) const;

    // The bytes `saveToFile` writes.
    QByteArray fileBytes() const;

private:
    QStringList m_lines;
};

// Splits text into lines the way TemplateBuffer::setText does.
QStringList splitLines(const QString& text);

// Decodes UTF-8 without failing: malformed sequences become U+FFFD, and a U+FEFF at the very
// start is kept as a character (QString::fromUtf8 would silently drop it).
QString decodeUtf8(const QByteArray& bytes);
// The text `loadFromFile` sets for a file's bytes: one leading UTF-8 byte-order mark skipped, the
// rest decoded with decodeUtf8 (so a second mark right behind the first stays in the text).
QString textFromFileBytes(const QByteArray& bytes);

// Writes `bytes` to `path` through a temporary file and an atomic rename (QSaveFile). On failure
// the previous file is untouched and `error` holds "<path>: <system reason>".
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error);
// Reads a whole file; on failure `error` holds "<path>: <system reason>".
bool readWholeFile(const QString& path, QByteArray* bytes, QString* error);

} // namespace brisolt
