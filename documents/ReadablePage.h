#pragma once

#include <QByteArray>

namespace brisolt {

class ReceivedDocument;

// The page of a document that has no stylesheet of its kind: its Turkish title (the kind's
// title), then every field as a row of an indented two-column table, in document order, under a
// Turkish label (a generic one for elements it has no label for, never the schema's English
// name); amounts in the Turkish form with their currency, dates as dd.MM.yyyy. The signature
// extensions and embedded attachments are named, not dumped. Text only, escaped: no
// script, no link, nothing loaded. Linear in the document's size. UTF-8 HTML.
QByteArray readablePage(const ReceivedDocument& document);

} // namespace brisolt
