/*
 * Builds hostile variants of a well-formed XML document by splicing bytes into its text, without
 * parsing it. Each search goes through required(), which ends the test process when the expected
 * markup is missing, so a fixture that no longer matches cannot quietly pass through unchanged.
 * withEntityBomb chains withInternalSubset and withContent.
 */
#include "tests/common/HostileXml.h"

#include <QString>
#include <QStringDecoder>

namespace brisolt::test {

namespace {

qsizetype required(qsizetype at, const char* what)
{
    // qFatal aborts the process, so callers never receive a negative position.
    if (at < 0)
        qFatal("hostile input: the document has no %s", what);
    return at;
}

} // namespace

QByteArray manyAttributes(int count, const QByteArray& prefix, const QByteArray& value)
{
    QByteArray text;
    text.reserve(qsizetype(count) * (prefix.size() + value.size() + 10));
    // Example: count 2 with the defaults gives ` a0="1" a1="1"`; the reserve above is only a size
    // estimate.
    for (int i = 0; i < count; ++i)
        text += ' ' + prefix + QByteArray::number(i) + "=\"" + value + '"';
    return text;
}

QByteArray withInStartTag(const QByteArray& document, const QByteArray& element,
                          const QByteArray& markup)
{
    const qsizetype start = required(document.indexOf('<' + element), element.constData());
    QByteArray changed = document;
    // The insert point is right after '<' and the name, so output of manyAttributes, which begins
    // with a space, becomes extra attributes.
    changed.insert(start + 1 + element.size(), markup);
    return changed;
}

QByteArray withContent(const QByteArray& document, const QByteArray& element,
                       const QByteArray& content)
{
    const qsizetype start = required(document.indexOf('<' + element), element.constData());
    // The first '>' after the match ends the start tag, so the content goes in front of anything
    // the element already holds.
    const qsizetype close = required(document.indexOf('>', start), element.constData());
    QByteArray changed = document;
    changed.insert(close + 1, content);
    return changed;
}

QByteArray withInternalSubset(const QByteArray& document, const QByteArray& internalSubset)
{
    // The root element: the first '<' that starts neither a declaration, a comment nor a PI.
    qsizetype at = 0;
    while ((at = document.indexOf('<', at)) >= 0) {
        const char next = at + 1 < document.size() ? document.at(at + 1) : '\0';
        // Skips the XML declaration, comments and any existing <!DOCTYPE; ++at moves past this '<'
        // so the next search finds the following one.
        if (next != '?' && next != '!')
            break;
        ++at;
    }
    required(at, "root element");
    qsizetype nameEnd = at + 1;
    while (nameEnd < document.size() && !QByteArray(" \t\r\n/>").contains(document.at(nameEnd)))
        ++nameEnd;
    // Example: <Invoice xmlns=…> gives the root Invoice, and "<!DOCTYPE Invoice [subset]>" plus a
    // newline goes in front of it.
    const QByteArray root = document.mid(at + 1, nameEnd - at - 1);
    QByteArray changed = document;
    changed.insert(at, "<!DOCTYPE " + root + " [" + internalSubset + "]>\n");
    return changed;
}

QByteArray withEntityBomb(const QByteArray& document, int entityBytes, int references)
{
    QByteArray refs;
    refs.reserve(qsizetype(references) * 3);
    for (int i = 0; i < references; ++i)
        refs += "&a;";
    // Example: entityBytes 1000 and references 1000 add about 3 KB of "&a;" that expand to
    // 1,000,000 characters.
    return withContent(
        withInternalSubset(document, "<!ENTITY a \"" + QByteArray(entityBytes, 'A') + "\">"),
        "cbc:UUID", refs);
}

QByteArray utf16(const QByteArray& text, bool bigEndian, bool byteOrderMark)
{
    const QString decoded = QString::fromUtf8(text);
    QByteArray out;
    if (byteOrderMark)
        out += bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    // QChar walks UTF-16 code units, so characters outside the BMP come out as surrogate pairs,
    // each unit written as two bytes in the chosen order.
    for (const QChar c : decoded) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

QByteArray withReferenceCount(const QByteArray& signedDocument, int count)
{
    const QByteArray endTag("</ds:Reference>");
    const qsizetype start =
        required(signedDocument.indexOf("<ds:Reference URI=\"\""), "whole-document reference");
    const qsizetype end =
        required(signedDocument.indexOf(endTag, start), "reference end") + endTag.size();
    const QByteArray reference = signedDocument.mid(start, end - start);
    const int existing = int(signedDocument.count("<ds:Reference "));
    QByteArray changed = signedDocument;
    // Each copy is inserted right after the original, adding count minus existing references: with
    // one reference and count 4, three copies.
    for (int i = existing; i < count; ++i)
        changed.insert(end, reference);
    return changed;
}

} // namespace brisolt::test
