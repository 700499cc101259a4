// The base64 text layouts of pictures and stylesheets, and the tolerant decoder.

#include "engine/Base64Text.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace brisolt;

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_base64_text: %s\n", what);
        std::abort();
    }
}

QByteArray withoutLineBreaks(const QString& text)
{
    QByteArray out = text.toLatin1();
    out.replace("\r\n", "");
    return out;
}

// Every line holds 76 characters except the last; every line end is CR LF.
void checkLines(const QString& text, qsizetype firstLineLength)
{
    qsizetype lineStart = 0;
    qsizetype expected = firstLineLength;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        check(c != u'\n' || (i > 0 && text.at(i - 1) == u'\r'), "a line feed without CR");
        check(c != u'\r' || (i + 1 < text.size() && text.at(i + 1) == u'\n'),
              "a CR without line feed");
        if (c == u'\r') {
            check(i - lineStart == expected, "a line of the wrong length");
            lineStart = i + 2;
            expected = 76;
        }
    }
    check(text.size() - lineStart <= expected, "a last line that is too long");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    // The plain layout decodes back to the bytes, breaks after every 76 characters and ends with
    // a break exactly when the byte count is a non-zero multiple of 57.
    const QString lines = encodeBase64Lines(bytes);
    check(QByteArray::fromBase64(withoutLineBreaks(lines)) == bytes, "the layout loses bytes");
    checkLines(lines, 76);
    check(lines.endsWith(QLatin1String("\r\n")) == (size > 0 && size % 57 == 0),
          "a final line break where none belongs, or none where one does");

    // The decoder reads its own layout back as text.
    check(base64ToText(lines) == base64ToText(QString::fromLatin1(bytes.toBase64())),
          "line breaks change the decoded text");

    // The file form only drops whole encoded byte-order marks from the plain layout.
    const QString file = fileBytesToBase64(bytes);
    check(file.size() <= lines.size() && (lines.size() - file.size()) % 4 == 0,
          "the file form removes more than whole marks");
    if (!lines.contains(QLatin1String("77u/"), Qt::CaseInsensitive))
        check(file == lines, "the file form changes text without a mark");

    // The built-in copy is the file form of the bytes behind a byte-order mark: the mark's four
    // characters leave the first line 72 long. (A further encoded mark inside the bytes would
    // shorten its line as well.)
    const QString copy = builtinCopyFromBytes(bytes);
    if (!bytes.toBase64().contains("77u/") && !bytes.toBase64().contains("77U/")) {
        checkLines(copy, 72);
        check(withoutLineBreaks(copy) == bytes.toBase64(), "the built-in copy loses bytes");
    }

    // Any text decodes without failing; text outside the alphabet is skipped.
    const QString text = QString::fromUtf8(bytes);
    const QString decoded = base64ToText(text);
    QString alphabetOnly;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
            u == u'+' || u == u'/' || u == u'=')
            alphabetOnly.append(c);
    }
    check(decoded == base64ToText(alphabetOnly), "characters outside the alphabet are read");
    return 0;
}
