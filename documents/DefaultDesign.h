#pragma once

#include "settings/DocumentKind.h"

#include <QByteArray>
#include <QString>

namespace brisolt {

// The built-in stylesheet of a kind designed with the settings of a fresh start (QR code and
// customer block in their default places, the default bottom notes): what a received document
// without a stylesheet of its own is shown with. Made once per process and kept; safe to call
// from several threads. The design of the default settings cannot fail, so `error` is never set.
QByteArray defaultDesignedStylesheet(DocumentKind kind, QString* error);

} // namespace brisolt
