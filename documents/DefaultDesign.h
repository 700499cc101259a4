#pragma once

#include "base/Result.h"
#include "settings/DocumentKind.h"

#include <QByteArray>
#include <QString>

namespace brisolt {

// The built-in stylesheet of a kind designed with the settings of a fresh start (QR code and
// customer block in their default places, the default bottom notes): what a received document
// without a stylesheet of its own is shown with. Made once per process and kept; safe to call
// from several threads. The design of the default settings does not fail: a failure here (no
// text came out) means the built-in stylesheet itself is broken.
// The invoice's is adapted by withHksLineDetails(): received invoices of the produce registry
// (HKS) print what their lines carry, while the designed stylesheets that are saved for the host
// application stay exactly as the design makes them.
Result<QByteArray> defaultDesignedStylesheet(DocumentKind kind);

// The invoice stylesheet with each line's HKS details printed under the item's name, in the
// line's own cell: "Künye No: …" for every cac:Item/cac:AdditionalItemIdentification/cbc:ID of
// schemeID KUNYENO, and "Mal Sahibi: NAME (VKN/TCKN: ID)" from those of MALSAHIBIADSOYADUNVAN
// and MALSAHIBIVKNTCKN. The added instructions write nothing for a line without such
// identifications, so a document without them gives the same page, byte for byte. The item's
// name is found in the line template of the built-in invoice stylesheet; when it is not there
// the text is returned unchanged and `applied` (if given) is false.
QByteArray withHksLineDetails(const QByteArray& invoiceStylesheet, bool* applied = nullptr);

} // namespace brisolt
