#pragma once

#include "render/Renderer.h"

#include <QByteArray>

namespace brisolt {

// The Content-Security-Policy every HTML page of the tool carries, on screen and saved: inline
// scripts and styles (the stylesheets draw the QR code with an inline script) and data: pictures;
// nothing is fetched, framed, submitted or connected to.
extern const char kPageContentSecurityPolicy[];

// `page` (HTML) with the policy as a <meta> element at its start, as the preview serves it.
QByteArray withContentSecurityPolicy(const QByteArray& page);

// The bytes of a rendered page saved as a file: an HTML page with the policy (opened in a browser,
// it reaches nothing), any other output of the stylesheet (text, XML) as it is.
QByteArray savedPageBytes(const RenderResult& page);

} // namespace brisolt
