#pragma once

#include <QByteArray>
#include <QString>

namespace brisolt {

// The number of a UBL document (invoice or despatch advice): the text of the root element's own
// cbc:ID child, white space trimmed. Empty when the bytes are no well-formed XML or carry no
// such element. The document is parsed with the preview's safe parser.
QString documentNumber(const QByteArray& documentBytes);

// A file name for a page saved from a document: the number with the characters that file names
// cannot hold (/ \ : * ? " < > | and control characters) replaced by "_", then `extension`;
// `fallback` plus the extension when the number is empty.
QString fileNameForNumber(const QString& number, const QString& fallback, const QString& extension);

} // namespace brisolt
