#pragma once

#include "settings/DocumentKind.h"

#include <QByteArray>
#include <QString>

namespace brisolt {

// The built-in documents shipped inside the program (Qt resources under ":/builtin").

// The built-in stylesheet of a kind as UTF-8 bytes, without byte-order mark, CR LF line ends.
QByteArray builtinStylesheet(DocumentKind kind);
// The built-in sample document of a kind.
QString builtinSample(DocumentKind kind);
// The customer-party fragment inserted at the chosen customer marker place.
QString customerFragment(DocumentKind kind);

} // namespace brisolt
