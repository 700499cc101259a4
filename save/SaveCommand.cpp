#include "save/SaveCommand.h"

#include "base/FileIo.h"
#include "engine/DesignSession.h"
#include "engine/Interaction.h"
#include "save/DesignCheck.h"

#include <QDir>

namespace brisolt {

namespace {

QString initialFileName(DocumentKind kind)
{
    return kind == DocumentKind::Invoice ? QStringLiteral("efatura-default.XSLT")
                                         : QStringLiteral("eirsaliye-default.XSLT");
}

QString sendingStylesheetPath(const ActiveFolders& folders, DocumentKind kind)
{
    return QDir::toNativeSeparators(folders.dir_Skin +
                                    (kind == DocumentKind::Invoice
                                         ? QStringLiteral("e-fatura/efatura-default.XSLT")
                                         : QStringLiteral("e-fatura/eirsaliye-default.XSLT")));
}

QString closingMessage(DocumentKind kind)
{
    return kind == DocumentKind::Invoice
               ? QStringLiteral("e-FATURA TASARIMI KAYDETME") + QChar(u'\r') +
                     QStringLiteral("İŞLEMİ BAŞARIYLA GERÇEKLEŞTİ")
               : QStringLiteral("KAYDETME İŞLEMİ BAŞARIYLA GERÇEKLEŞTİ");
}

} // namespace

// The host application's stylesheets: `dir_Skin` ends with a separator and the names below it are
// written with a forward slash, so both land in the "e-fatura" subfolder of `dir_Skin`.
QString previewStylesheetPath(const ActiveFolders& folders, DocumentKind kind)
{
    return QDir::toNativeSeparators(folders.dir_Skin +
                                    (kind == DocumentKind::Invoice
                                         ? QStringLiteral("e-fatura/efatura-temp.XSLT")
                                         : QStringLiteral("e-fatura/eirsaliye-temp.XSLT")));
}

QString refusedDesignMessage(const QString& problem)
{
    return QStringLiteral("Tasarım kaydedilmedi: ") + problem +
           QStringLiteral("\nHiçbir dosya yazılmadı; önizleme ve gönderim tasarımı dosyaları "
                          "değiştirilmedi.");
}

Result<void> saveDesign(DesignSession& session, DocumentKind kind, FileDialogs& dialogs,
                        MessageBoxes& messages)
{
    // The buffer does not change during a save: every target gets the same bytes.
    const QByteArray bytes = session.buffer(kind).fileBytes();
    if (session.saveTargets(kind).any()) {
        if (const Result<void> usable = checkDesignUsable(bytes, kind); !usable)
            return Failure(refusedDesignMessage(usable.error()));
    }
    return writeCheckedDesign(session, kind, bytes, dialogs, messages);
}

Result<void> writeCheckedDesign(DesignSession& session, DocumentKind kind, const QByteArray& bytes,
                                FileDialogs& dialogs, MessageBoxes& messages)
{
    const SaveTargets targets = session.saveTargets(kind);
    // Every save hands the dialog its own kind's name, so a save of the other kind never leaves
    // its name behind.
    const QString initialName = initialFileName(kind);

    if (targets.file) {
        const QString chosen = dialogs.saveFile(initialName, QStringLiteral("*.XSLT|*.XSLT"),
                                                QStringLiteral("*.XSLT"));
        if (!chosen.isEmpty()) {
            // Logged before the write, so the line stands even when the write fails.
            session.mmInfo.append(QStringLiteral("KAYDETİLDİ :") +
                                  QDir::toNativeSeparators(chosen));
            if (Result<void> written = writeFileAtomically(chosen, bytes); !written)
                return written;
        }
    }

    if (targets.preview) {
        if (Result<void> written =
                writeFileAtomically(previewStylesheetPath(session.tfAktifDizin(), kind), bytes);
            !written)
            return written;
        session.mmInfo.append(QStringLiteral("Önizleme Tasarımı Kaydedildi "));
    }

    if (targets.program) {
        if (Result<void> written =
                writeFileAtomically(sendingStylesheetPath(session.tfAktifDizin(), kind), bytes);
            !written)
            return written;
        session.mmInfo.append(QStringLiteral("Gönderim Tasarımı Kaydedildi "));
    }

    messages.showMessage(closingMessage(kind));
    return {};
}

} // namespace brisolt
