/*
 * Holds the per-kind state of a design run and picks the invoice or despatch member for each kind.
 * start fills the folder record, derives the design folders from it and passes both to the
 * constructor. The constructor fills each built-in copy from the shipped stylesheet bytes. Each
 * kind accessor tests only for Invoice, so every other kind maps to the despatch members.
 */
#include "engine/DesignSession.h"

#include "engine/Base64Text.h"
#include "engine/BuiltinResources.h"

namespace brisolt {

DesignSession::DesignSession(const ActiveFolders& folders, const DesignFolders& designFolders)
    : m_folders(folders), m_designFolders(designFolders),
      m_invoiceCopy(builtinCopyFromBytes(builtinStylesheet(DocumentKind::Invoice))),
      m_despatchCopy(builtinCopyFromBytes(builtinStylesheet(DocumentKind::Despatch)))
{
}

std::unique_ptr<DesignSession> DesignSession::start(const QString& programFolder,
                                                    const QString& backupFolder)
{
    const ActiveFolders folders = fillActiveFolders(programFolder, backupFolder);
    // The folder record is filled first because prepareDesignFolders takes it as input.
    return std::make_unique<DesignSession>(folders, prepareDesignFolders(folders));
}

TemplateBuffer& DesignSession::buffer(DocumentKind kind)
{
    return kind == DocumentKind::Invoice ? m_invoiceBuffer : m_despatchBuffer;
}

const TemplateBuffer& DesignSession::buffer(DocumentKind kind) const
{
    return kind == DocumentKind::Invoice ? m_invoiceBuffer : m_despatchBuffer;
}

const QString& DesignSession::builtinCopy(DocumentKind kind) const
{
    return kind == DocumentKind::Invoice ? m_invoiceCopy : m_despatchCopy;
}

// Overwrites the copy and does not keep the shipped text, so later reads in this run see the new
// text.
void DesignSession::setBuiltinCopy(DocumentKind kind, const QString& base64)
{
    (kind == DocumentKind::Invoice ? m_invoiceCopy : m_despatchCopy) = base64;
}

const QString& DesignSession::ownDocumentSource(DocumentKind kind) const
{
    return kind == DocumentKind::Invoice ? m_invoiceOwnSource : m_despatchOwnSource;
}

// An empty path marks the sample document as not known to be an own-file copy.
void DesignSession::setOwnDocumentSource(DocumentKind kind, const QString& path)
{
    (kind == DocumentKind::Invoice ? m_invoiceOwnSource : m_despatchOwnSource) = path;
}

} // namespace brisolt
