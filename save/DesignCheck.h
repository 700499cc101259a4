#pragma once

#include "settings/DocumentKind.h"

#include <QByteArray>
#include <QString>

namespace brisolt {

// Whether a designed stylesheet can be handed to the host application: it must be well-formed
// XML (checkXmlWellFormed), compile as an XSLT stylesheet and render the kind's built-in sample
// without an error. The rendering runs in the render worker (RenderService::shared(), so call
// from the main thread). Returns true when the design is usable; otherwise false with `problem`
// set to what is wrong, in Turkish: a first line that says which check failed ("tasarım metni
// geçerli bir XML belgesi değil." or "tasarım örnek belgeyi gösteremiyor.") and a line with the
// place or the reason.
//
// With `sampleMustRender` false a stylesheet that compiles but fails on the built-in sample
// passes (a template of the user's own may be written for other documents than the sample).
bool checkDesignUsable(const QByteArray& designBytes, DocumentKind kind, QString* problem,
                       bool sampleMustRender = true);

} // namespace brisolt
