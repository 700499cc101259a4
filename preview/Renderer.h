#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace brisolt {

// The result of rendering a document as the preview browser shows it.
struct RenderResult {
    bool ok = false;       // false: `html` holds a readable error page and `error` the reason
    QByteArray html;       // UTF-8 HTML page
    QStringList messages;  // warnings collected from the XML/XSLT libraries (never shown as errors)
    QString error;         // the failure text when !ok
};

// Renders an XML file the way a browser does: follows the document's first xml-stylesheet
// instruction of an XSL type, resolves its href against the document, transforms with libxslt and
// returns the HTML. A document without such an instruction gives its XML as an escaped, indented
// tree. Untrusted input: no network, no entity expansion, no external entities; the transform may
// read only its own stylesheet file and may not write files.
RenderResult renderDocumentFile(const QString& xmlPath);

// Transforms the XML file with the given stylesheet file, ignoring its own instruction.
RenderResult renderWithStylesheet(const QString& xmlPath, const QString& stylesheetPath);

// Transforms XML bytes with stylesheet bytes; `stylesheetPath` names the stylesheet's file for
// document('') and messages (it may not exist on disk).
RenderResult transformBytes(const QByteArray& xml, const QByteArray& stylesheet,
                            const QString& stylesheetPath = QString());

} // namespace brisolt
