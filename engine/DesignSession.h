#pragma once

#include "engine/TemplateBuffer.h"
#include "settings/DesignSettings.h"
#include "settings/DocumentKind.h"
#include "settings/FolderLayout.h"
#include "settings/InfoLog.h"

#include <QString>

#include <memory>

namespace brisolt {

// The state of one run of the tool, from the moment the window is shown until it closes: the
// folder record, the design folders, the two template buffers, the two built-in copies (which a
// template file replaces during the run), the settings the user edits and the information log.
// The window binds its controls to this object; commands read and write it.
class DesignSession
{
public:
    // Creates the session for fixed folders. The built-in copies start as shipped; the buffers
    // start empty.
    DesignSession(const ActiveFolders& folders, const DesignFolders& designFolders);

    // Fills the folder record and design folders for a program folder and a backup folder
    // (creating the folders as a start does) and returns the session.
    static std::unique_ptr<DesignSession> start(const QString& programFolder,
                                                const QString& backupFolder);

    const ActiveFolders& tfAktifDizin() const { return m_folders; }
    const DesignFolders& designFolders() const { return m_designFolders; }
    const DesignFiles& tfTasarimFile() const { return m_designFolders.tfTasarimFile; }

    TemplateBuffer& buffer(DocumentKind kind);
    const TemplateBuffer& buffer(DocumentKind kind) const;

    // The built-in copy: base64 text of the built-in stylesheet, or of the template file once one
    // has been read during this run.
    const QString& builtinCopy(DocumentKind kind) const;
    void setBuiltinCopy(DocumentKind kind, const QString& base64);

    // The user's file that the kind's sample document file was copied from by the own-file
    // command of this run; empty when the sample document is not known to be such a copy.
    // Messages about a document that cannot be read name this file rather than the copy.
    const QString& ownDocumentSource(DocumentKind kind) const;
    void setOwnDocumentSource(DocumentKind kind, const QString& path);

    DesignSettings settings;
    Choice cbxlst_secim{choices::styles(), QStringLiteral("std")};
    SaveTargets invoiceTargets;
    SaveTargets despatchTargets;
    SaveTargets& saveTargets(DocumentKind kind)
    {
        return kind == DocumentKind::Invoice ? invoiceTargets : despatchTargets;
    }
    InfoLog mmInfo;

private:
    ActiveFolders m_folders;
    DesignFolders m_designFolders;
    TemplateBuffer m_invoiceBuffer;
    TemplateBuffer m_despatchBuffer;
    QString m_invoiceCopy;
    QString m_despatchCopy;
    QString m_invoiceOwnSource;
    QString m_despatchOwnSource;
};

} // namespace brisolt
