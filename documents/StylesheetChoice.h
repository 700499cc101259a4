#pragma once

#include "base/Result.h"
#include "render/QrPicture.h"

#include <QByteArray>
#include <QString>

struct _xmlDoc;

namespace brisolt {

class ReceivedDocument;

// Which stylesheet the user asks for.
enum class StylesheetMode {
    Auto,     // the sender's: embedded, else the xml-stylesheet instruction, else the built-in
    Embedded, // only the stylesheet embedded in the document
    Builtin,  // the built-in stylesheet of the kind, designed with the default settings
    File,     // a stylesheet file the user names
};

struct StylesheetRequest {
    StylesheetMode mode = StylesheetMode::Auto;
    QString file;      // the stylesheet file of StylesheetMode::File
    QString fileLabel; // how File is named above the page; the file's name when empty
};

// The stylesheet a document is shown with.
struct ChosenStylesheet {
    enum class Source {
        Embedded,     // an attachment of the document
        Instruction,  // the document's xml-stylesheet instruction
        Builtin,      // the kind's built-in stylesheet, designed with the default settings
        File,         // the file the user named
        ReadablePage, // no stylesheet: a readable page of the document's fields
    };
    Source source = Source::ReadablePage;
    QByteArray stylesheet; // the stylesheet's bytes; empty for ReadablePage
    // The stylesheet's file for the renderer (the only file a transformation may read back, for
    // document('')); a path that names no file for a stylesheet that never was one.
    QString stylesheetPath;
    // One short Turkish line saying what the page is shown with ("Gönderenin tasarımı
    // (fatura.xslt)", "Standart tasarım", ...); shown above the page, never inside it.
    QString label;
    // Why the stylesheet asked for was not used, when the page falls back to another: one Turkish
    // sentence ("belgenin bağlı olduğu /dev/zero okunamadı (...); standart tasarım kullanıldı"),
    // also the end of `label`. Empty otherwise.
    QString note;
    // Builtin: the QR code the designed stylesheet's script draws, which a page made for printing
    // gets as a picture at transform time instead (PagePurpose::Print). None for other sources:
    // what a sender's stylesheet draws is left to its own scripts.
    QrPictureRequest qrPicture;
};

// The largest embedded stylesheet decoded; a larger attachment is not taken as one.
inline constexpr qint64 kMaxEmbeddedStylesheetSize = 16LL * 1024 * 1024;

// A stylesheet found among the document's attachments.
struct EmbeddedStylesheet {
    QString fileName;
    QByteArray bytes;
};

// The first attachment (cac:AdditionalDocumentReference/cac:Attachment/
// cbc:EmbeddedDocumentBinaryObject) whose filename ends in ".xslt" or ".xsl", or whose content
// is an XSL stylesheet, decoded from base64. Attachments that are not valid base64 or decode to
// more than `maxSize` bytes are passed over. False when there is none.
bool findEmbeddedStylesheet(_xmlDoc* document, EmbeddedStylesheet* found,
                            qint64 maxSize = kMaxEmbeddedStylesheetSize);

// Chooses the stylesheet of a received document:
// - File: the named file (read from disk; failure when it cannot be read);
// - Builtin: the kind's built-in stylesheet designed with the default settings; kinds without a
//   built-in stylesheet get the readable page;
// - Embedded: the embedded stylesheet; failure when the document has none;
// - Auto: the embedded stylesheet, else the stylesheet of the document's first XSL
//   xml-stylesheet instruction (a document on disk only: it is resolved against the document's
//   file, and read as the renderer reads files: a regular local file of at most 16 MiB, opened
//   without blocking), else what Builtin gives, with a `note` when a link was refused.
// Every stylesheet chosen here is untrusted and goes to the hardened renderer.
// Fails, saying why, when the requested stylesheet cannot be had.
Result<ChosenStylesheet> chooseStylesheet(const ReceivedDocument& document,
                                          const StylesheetRequest& request);

} // namespace brisolt
