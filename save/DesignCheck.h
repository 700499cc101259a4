#pragma once

#include "base/Result.h"
#include "settings/DocumentKind.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QObject;

namespace brisolt {

// Whether a designed stylesheet can be handed to the host application: it must be well-formed
// XML (checkXmlWellFormed), compile as an XSLT stylesheet and render the kind's built-in sample
// without an error. The rendering runs in the render worker (RenderService::shared(), so call
// from the main thread). Succeeds when the design is usable; otherwise fails with what is wrong,
// in Turkish: a first line that says which check failed ("tasarım metni geçerli bir XML belgesi
// değil." or "tasarım örnek belgeyi gösteremiyor.") and a line with the place or the reason.
//
// With `sampleMustRender` false a stylesheet that compiles but fails on the built-in sample
// passes (a template of the user's own may be written for other documents than the sample).
Result<void> checkDesignUsable(const QByteArray& designBytes, DocumentKind kind,
                               bool sampleMustRender = true);

// The verdict of a design check: usable, or the failure that says why not (as above).
using DesignVerdict = std::function<void(const Result<void>& verdict)>;

// checkDesignUsable without waiting: the rendering goes to the render worker asynchronously, and
// `done` is called from the main thread's event loop, never before this call returns, unless
// `context` is destroyed first. Call from the main thread.
void checkDesignUsableAsync(const QByteArray& designBytes, DocumentKind kind, QObject* context,
                            DesignVerdict done, bool sampleMustRender = true);

} // namespace brisolt
