#pragma once

#include "render/QrPicture.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace brisolt {

// What a rendered page shows.
enum class RenderKind {
    Transformed, // the document transformed by its stylesheet
    XmlTree,     // the document's own XML, escaped and indented (it names no XSL stylesheet)
    Error,       // a readable error page
};

// Where a rendering failed.
enum class RenderFailure {
    None,           // it did not
    Input,          // the document (or an address) could not be read or parsed
    Stylesheet,     // the stylesheet could not be read, parsed or compiled
    Transformation, // the transformation stopped with an error or at a limit
    Worker,         // the render worker failed, was stopped or could not be started
};

// The result of rendering a document as the preview browser shows it.
struct RenderResult {
    bool ok = false; // false: `html` holds a readable error page and `error` the reason
    RenderKind kind = RenderKind::Error;
    QByteArray html; // the page, UTF-8 (HTML unless mimeType says otherwise)
    QByteArray mimeType = QByteArrayLiteral("text/html"); // of a transformed page: by its output
    QStringList messages; // warnings collected from the XML/XSLT libraries (never shown as errors)
    QString error;        // the failure text when !ok
    RenderFailure failure = RenderFailure::None;
    // The page was made for printing: its QR code is a picture drawn at transform time and its
    // scripts were left out (drawQrPicture()). Such a page is printed, never saved as the page.
    bool qrPicture = false;
    // The largest resident set of the render worker so far, in bytes (0 when rendered in this
    // process).
    qint64 peakMemoryBytes = 0;
};

// Bounds that end a runaway transformation with an error.
struct RenderLimits {
    // Nested template and sequence-constructor levels (libxslt's own default).
    int maxTemplateDepth = 3000;
    // XSLT instructions executed in one transformation.
    unsigned long maxInstructions = 10'000'000;
    // XPath evaluation steps in one transformation (nodes visited count one each).
    unsigned long maxXPathOperations = 2'000'000'000;
};

// The largest files the renderer reads: a stylesheet, and a document. Only regular files are
// read (no device, pipe or socket); a larger or other file is refused before it is read.
constexpr qint64 kMaxStylesheetFileBytes = qint64{16} * 1024 * 1024;
constexpr qint64 kMaxDocumentFileBytes = qint64{256} * 1024 * 1024;

// Renders an XML file the way a browser does: follows the document's first xml-stylesheet
// instruction of an XSL type, resolves its href against the document, transforms with libxslt and
// returns the HTML. A document without such an instruction gives its XML as an escaped, indented
// tree. Untrusted input: no network, no entity expansion, no external entities; the transform may
// read only its own stylesheet file and may not write files; the stylesheet must be a regular
// local file (no network share) within kMaxStylesheetFileBytes.
//
// These functions run in the calling process. Programs render through RenderService, whose
// worker process calls them under memory and CPU caps (with an XML memory budget installed, a
// transformation over it fails with an error that names the budget).
RenderResult renderDocumentFile(const QString& xmlPath);

// Transforms the XML file with the given stylesheet file, ignoring its own instruction.
RenderResult renderWithStylesheet(const QString& xmlPath, const QString& stylesheetPath);

// Transforms XML bytes with stylesheet bytes; `stylesheetPath` names the stylesheet's file for
// document('') and messages (it may not exist on disk).
// With `qrPicture` wanted, an HTML page of the right shape is made for printing: its QR code drawn
// as a picture, its scripts left out (drawQrPicture(), RenderResult::qrPicture).
RenderResult transformBytes(const QByteArray& xml, const QByteArray& stylesheet,
                            const QString& stylesheetPath = QString(),
                            const RenderLimits& limits = RenderLimits(),
                            const QrPictureRequest& qrPicture = QrPictureRequest());

// The readable error page of a failure that happened before any rendering (an address that is
// not a local file, for one).
RenderResult errorPageResult(const QString& reason, const QStringList& messages = QStringList());

} // namespace brisolt
