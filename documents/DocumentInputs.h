#pragma once

#include "documents/InputLimits.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace brisolt {

// One document found among the inputs: an XML file on disk, or an XML member of a ZIP archive
// (read together with its archive, so its bytes are held here).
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
    // The member's bytes; empty for a file on disk until loadInputDocument() reads it.
    QByteArray bytes;
    bool isArchiveMember() const { return filePath.isEmpty(); }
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
// - any other file: an XML document (its bytes are read later, by loadInputDocument()).
// Whether a document is UBL-TR is decided when it is read, not here.
InputCollection collectInputs(const QStringList& paths, const InputLimits& limits = {});

// The bytes of a document: the member's bytes, or the file read from disk (refused above
// `limits.maxDocumentSize`). The bytes go to the XML parser as they are: it reads the encoding
// from the byte-order mark or the XML declaration (UTF-8, UTF-16, ISO-8859-9, ...).
bool loadInputDocument(const InputDocument& document, QByteArray* bytes, QString* error,
                       const InputLimits& limits = {});

} // namespace brisolt
