#pragma once

#include "base/Result.h"
#include "base/Status.h"
#include "documents/InputLimits.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace brisolt {

// One document found among the inputs: an XML file on disk, or an XML member of a ZIP archive.
// Only where it lies is held here: its bytes are read when loadInputDocument() or loadInput()
// asks for them, so the inputs of a run cost memory only while their documents are worked on.
struct InputDocument {
    // How the document is named to the user: the file's path, or the archive's path followed by
    // the member's path ("in/belgeler.zip/2024/ABC2024000000001.xml"; a nested archive adds its
    // own step).
    QString displayName;
    // The XML file on disk; empty for a member of an archive.
    QString filePath;
    // The file name without folders and extension: what an output is named after when the
    // document carries no number of its own.
    QString stem;
    // For a member of an archive: the archive's file, and the entries that lead to the member
    // in it (the member itself; for a member of an archive inside the archive, that archive's
    // entry first), by index and name as the directory listed them. Empty for a file on disk.
    QString archivePath;
    QList<qint64> memberIndexes;
    QStringList memberNames;
    // For one document of an envelope: its position among the envelope's business documents
    // (EnvelopedDocument::index), and the envelope's own display name; -1 and empty for a
    // document that is the whole input. Such entries come from loadInput().
    int envelopeIndex = -1;
    QString envelopeName;
    bool isArchiveMember() const { return !archivePath.isEmpty(); }
    bool isFromEnvelope() const { return envelopeIndex >= 0; }
};

// An input (or part of one) that gave no document, and why.
struct InputProblem {
    QString displayName;
    QString reason;
};

struct InputCollection {
    QList<InputDocument> documents;
    // Inputs that could not be read: a missing file, a damaged or refused archive, a refused
    // member (too large, a zip bomb, a name that leads out of its folder).
    QList<InputProblem> failures;
    // Archive members that are no XML documents (a PDF next to the invoice, a readme).
    QList<InputProblem> skipped;
};

// Collects the documents of the given inputs, in the order given:
// - a folder: its XML files and ZIP archives, subfolders included, in path order (other files
//   are passed over in silence: the folder may hold the PDFs made from its documents);
// - a ZIP archive (by its ".zip" name or its signature): its XML members in the archive's order,
//   archives inside it opened `limits.maxNesting` levels deep; each member is checked against the
//   archive's directory before it is inflated and counted while it is, and a refused archive or
//   member is listed with the reason;
// - any other file: an XML document.
// Nothing but nested archives is inflated here: a document's bytes are read later, by
// loadInputDocument() (a member then inflated again, held to its declared size and to
// `limits.maxDocumentSize`). Whether a document is UBL-TR is decided when it is read, not here.
InputCollection collectInputs(const QStringList& paths, const InputLimits& limits = {});

// The bytes of a document: the member inflated from its archive, or the file read from disk
// (refused above `limits.maxDocumentSize`). The archive last opened by the calling thread (and
// the archive inside it last inflated) stays open for the next member, as long as its file is
// unchanged; nothing else is kept. The bytes go to the XML parser as they are: it reads the
// encoding from the byte-order mark or the XML declaration (UTF-8, UTF-16, ISO-8859-9, ...). For a
// document of an envelope (isFromEnvelope()), the envelope is read and opened again and the bytes
// are that document alone (EnvelopedDocument::xml). A failure names the document and the reason.
Result<QByteArray> loadInputDocument(const InputDocument& document, const InputLimits& limits = {});

// The input a document of an envelope (isFromEnvelope()) was taken from: the envelope itself.
InputDocument envelopeInput(const InputDocument& document);

// A business document read from an input: the whole input, or one document of an envelope.
struct LoadedDocument {
    // Names the document: for a document of an envelope, `displayName` is the envelope's name,
    // " › zarftaki " and the document's ID ("in/x_ZARF.xml › zarftaki GIB2009000000011"), and
    // loadInputDocument() of it gives `bytes` again.
    InputDocument input;
    // The document's own XML, as the parser takes it.
    QByteArray bytes;
    // cbc:ID and the root's local name, known without parsing again for a document of an
    // envelope; empty for a whole input (ReceivedDocument::read() tells them).
    QString id;
    QString rootName;
};

// What one input holds, ready to read document by document.
struct LoadedInput {
    // Done: `documents` holds one document, or the business documents of an envelope;
    // Skipped: an envelope without a business document, `reason` says in Turkish what it is;
    // Failed: the input could not be read, `reason` says why.
    Status status = Status::Failed;
    QString reason;
    QList<LoadedDocument> documents;
    // Whether the input is an envelope (sh:StandardBusinessDocument); `bytes` are then the
    // envelope's own bytes, for checks of the envelope itself.
    bool isEnvelope = false;
    QByteArray bytes;
};

// Reads an input found by collectInputs() and opens it when it is an envelope: each business
// document of the envelope becomes a document of its own. An input that is not an envelope
// (broken XML included: the parse of the document says what is wrong) gives itself. Envelopes
// are parsed through the safe parser (xml/SafeXml.cpp) under `limits.maxDocumentSize`, in files
// and in archives alike.
LoadedInput loadInput(const InputDocument& input, const InputLimits& limits = {});

} // namespace brisolt
