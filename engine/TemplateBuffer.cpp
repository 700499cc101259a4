#include "engine/TemplateBuffer.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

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
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QString TemplateBuffer::text() const
{
    QString out;
    qsizetype size = 0;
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

bool readWholeFile(const QString& path, QByteArray* bytes, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString();
        return false;
    }
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString();
        return false;
    }
    *bytes = std::move(data);
    return true;
}

QString decodeUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QString textFromFileBytes(const QByteArray& bytes)
{
    if (bytes.startsWith(kUtf8Bom))
        return decodeUtf8(bytes.sliced(3));
    return decodeUtf8(bytes);
}

bool TemplateBuffer::loadFromFile(const QString& path, QString* error)
{
    QByteArray bytes;
    if (!readWholeFile(path, &bytes, error))
        return false;
    setText(textFromFileBytes(bytes));
    return true;
}

QByteArray TemplateBuffer::fileBytes() const
{
    return QByteArray(kUtf8Bom) + text().toUtf8();
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    // Unbuffered: when buffered data fails to reach the disk at commit (a full disk, a file size
    // limit), QSaveFile::commit() of Qt 6.4 still renames the cut-off temporary file over the old
    // one and reports success. Written directly, every failure surfaces in write().
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString();
        return false;
    }
    qint64 written = 0;
    while (written < bytes.size()) {
        // A short write is followed by another one, whose failure carries the system's reason.
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            if (error)
                *error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString();
            file.cancelWriting();
            return false;
        }
        written += n;
    }
    if (!file.commit()) {
        if (error)
            *error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

bool TemplateBuffer::saveToFile(const QString& path, QString* error) const
{
    return writeFileAtomically(path, fileBytes(), error);
}

} // namespace brisolt
