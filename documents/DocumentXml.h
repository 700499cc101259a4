#pragma once

#include "documents/DocumentInputs.h"
#include "documents/InputLimits.h"

#include <QByteArray>
#include <QString>

namespace brisolt {

// The most of a document's indented XML that is shown, in bytes of UTF-8 text: an invoice of
// thousands of lines fits many times over; a larger document shows its beginning.
inline constexpr qint64 kShownXmlBytes = 8LL * 1024 * 1024;

// A document's XML made ready to read.
struct ShownXml {
    // The XML indented, two spaces a level; for text that is no well-formed XML, the text as
    // written. Cut after the last whole line that fits the bound when `truncated`.
    QString text;
    // Whether `text` is the indented tree (false: as written, or nothing could be read).
    bool indented = false;
    bool truncated = false;
    // A Turkish line for the reader (what is shown, what was cut, why the text is as written);
    // empty when there is nothing to say.
    QString note;
};

// Indents untrusted XML for reading: parsed by the safe parser (xml/SafeXml.h: no network, no DTD
// loading, its caps in force), entity references and CDATA sections kept as written, the
// whitespace between elements dropped (not inside an element with text of its own, nor under
// xml:space="preserve"), and the tree written back by libxml2 with indentation, without the XML
// declaration (the text is Unicode whatever the bytes' encoding was). At most `maxBytes` of the
// written text are kept: the writer is stopped there, so a huge document costs no more. Text
// that is no well-formed XML is given as written (decoded by its byte-order mark, else as UTF-8;
// at most `maxBytes` of it) with the parser's line in the note.
ShownXml indentedXml(const QByteArray& bytes, qint64 maxBytes = kShownXmlBytes);

// The XML of a listed document as the viewer shows it: the document indented; a document of an
// envelope together with the envelope's header (sh:StandardBusinessDocumentHeader), each under an
// XML comment that names it, the two sharing the bound. Reads the input (safe on any thread);
// an input that cannot be read gives no text and the reason in the note.
ShownXml documentXml(const InputDocument& input, const InputLimits& limits = {},
                     qint64 maxBytes = kShownXmlBytes);

} // namespace brisolt
