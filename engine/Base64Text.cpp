/*
 * Produces and reads the line-broken base64 text used for file and stylesheet contents.
 * encodeBase64Lines lays out the text, fileBytesToBase64 and fileToBase64 then drop every encoded
 * byte-order mark, and base64ToText decodes the text back as UTF-8. builtinCopyFromBytes puts a
 * byte-order mark in front only for it to be removed again, which shortens the first line to 72
 * characters.
 */
#include "engine/Base64Text.h"

#include "base/FileIo.h"

#include <algorithm>

namespace brisolt {

namespace {

QString removeEncodedBom(const QString& text)
{
    // "77u/" in any letter case; only the 'u' has a case partner here.
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Matches are looked for at every position, not only on four-character group boundaries, and a
    // match is skipped whole before scanning resumes.
    while (i < n) {
        if (i + 3 < n && text.at(i) == u'7' && text.at(i + 1) == u'7' &&
            (text.at(i + 2) == u'u' || text.at(i + 2) == u'U') && text.at(i + 3) == u'/') {
            i += 4;
            continue;
        }
        out.append(text.at(i));
        ++i;
    }
    return out;
}

} // namespace

QString encodeBase64Lines(const QByteArray& bytes)
{
    const QByteArray encoded = bytes.toBase64();
    QString out;
    out.reserve(encoded.size() + (encoded.size() / 76 + 1) * 2);
    // fullChars counts the characters that come from complete three-byte groups; a 76-character
    // line ending beyond it holds padding. E.g. 56 bytes give 76 characters but fullChars 72, so
    // no break follows. 57 bytes give 76 and 76, so one does.
    const qsizetype fullBytes = bytes.size() / 3 * 3;
    const qsizetype fullChars = fullBytes / 3 * 4;
    for (qsizetype i = 0; i < encoded.size(); i += 76) {
        const qsizetype len = std::min<qsizetype>(76, encoded.size() - i);
        out += QLatin1String(encoded.constData() + i, len);
        // A break follows every 76 characters made of complete groups only.
        if (len == 76 && i + 76 <= fullChars)
            out += QLatin1String("\r\n");
    }
    return out;
}

Result<QString> fileToBase64(const QString& path)
{
    const Result<QByteArray> bytes = readFile(path, kMaxInputFileBytes);
    if (!bytes)
        return Failure(bytes.error());
    return fileBytesToBase64(bytes.value());
}

QString fileBytesToBase64(const QByteArray& bytes)
{
    return removeEncodedBom(encodeBase64Lines(bytes));
}

QString base64ToText(const QString& base64)
{
    QByteArray filtered;
    filtered.reserve(base64.size());
    for (const QChar c : base64) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
            u == u'+' || u == u'/' || u == u'=')
            filtered.append(char(u));
    }
    return decodeUtf8(QByteArray::fromBase64(filtered));
}

QString builtinCopyFromBytes(const QByteArray& stylesheetUtf8)
{
    return fileBytesToBase64(QByteArray("\xEF\xBB\xBF") + stylesheetUtf8);
}

} // namespace brisolt
