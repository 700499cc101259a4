#pragma once

#include <QByteArray>

// Hostile variants of well-formed documents, for the tables of inputs that the readers and checks
// of untrusted XML must refuse or bound: crowded start tags, entity expansion, document type
// declarations, other encodings, signatures with many references.
namespace brisolt::test {

// ` a0="1" a1="1" ...`: `count` attributes named `prefix` and a number.
QByteArray manyAttributes(int count, const QByteArray& prefix = "a", const QByteArray& value = "1");

// `document` with `markup` added to the start tag of its first `element` (a name as written,
// "cbc:Note"); fails the test run when there is none.
QByteArray withInStartTag(const QByteArray& document, const QByteArray& element,
                          const QByteArray& markup);

// `document` with `content` put first into its first `element`.
QByteArray withContent(const QByteArray& document, const QByteArray& element,
                       const QByteArray& content);

// `document` with a document type declaration for its root holding `internalSubset`, right
// before the root element.
QByteArray withInternalSubset(const QByteArray& document, const QByteArray& internalSubset);

// `document` with an entity of `entityBytes` characters referenced `references` times in its
// first cbc:UUID: a small file that stands for references × entityBytes characters.
QByteArray withEntityBomb(const QByteArray& document, int entityBytes, int references);

// UTF-8 `text` in UTF-16 (little- or big-endian), with or without a byte-order mark.
QByteArray utf16(const QByteArray& text, bool bigEndian, bool byteOrderMark);

// A signed document with its first ds:Reference (the whole document) repeated until SignedInfo
// holds `count` references; the signature value no longer matches, the digests still do.
QByteArray withReferenceCount(const QByteArray& signedDocument, int count);

} // namespace brisolt::test
