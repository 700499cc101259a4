#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QString>

namespace brisolt {

// Base64 with the standard alphabet, "=" padding, and CR LF written after every 76 characters
// (after every 19th complete three-byte group), so the text ends with CR LF exactly when the byte
// count is a whole multiple of 57.
QString encodeBase64Lines(const QByteArray& bytes);

// Base64 of a file's bytes in the layout above, with every "77u/" (the encoded UTF-8 byte-order
// mark) removed regardless of letter case. Fails when the file cannot be read.
Result<QString> fileToBase64(const QString& path);
// The text `fileToBase64` gives for a file holding `bytes`.
QString fileBytesToBase64(const QByteArray& bytes);

// Decodes base64 text, skipping characters outside the alphabet (line breaks included), and
// decodes the bytes as UTF-8 (malformed sequences become U+FFFD). No byte-order mark is looked
// for or skipped.
QString base64ToText(const QString& base64);

// The base64 form of a built-in stylesheet: the layout `fileToBase64` gives for the stylesheet's
// bytes preceded by a byte-order mark (first line 72 characters, then 76).
QString builtinCopyFromBytes(const QByteArray& stylesheetUtf8);

} // namespace brisolt
