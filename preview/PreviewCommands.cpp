#include "preview/PreviewCommands.h"

#include "base/FileIo.h"
#include "engine/BuiltinResources.h"
#include "engine/DesignApplication.h"
#include "engine/DesignSession.h"
#include "engine/Interaction.h"
#include "engine/TemplateBuffer.h"
#include "settings/FolderLayout.h"
#include "xml/SafeXml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libxml/tree.h>

namespace brisolt {

namespace {

bool fileExists(const QString& path)
{
    return QFileInfo(path).isFile();
}

// The data of the stylesheet instruction: the plain path between double quotes. A double quote
// or "?>" in a path (possible outside Windows) would end the value or the instruction, so those
// two are written as character references, which readers of pseudo-attributes decode.
QByteArray instructionData(const QString& stylesheetPath)
{
    QString path = stylesheetPath;
    path.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    path.replace(QLatin1String("?>"), QLatin1String("?&gt;"));
    return QByteArrayLiteral("type=\"text/xsl\" href=\"") + path.toUtf8() + '"';
}

// The message for a document file that cannot be read as XML: what the user sees first is which
// of their files it is and how to get the sample back; the library's text follows as detail.
QString unreadableDocumentMessage(const QString& samplePath, const QString& ownSource,
                                  const QString& detail)
{
    const QString first = ownSource.isEmpty() ? QStringLiteral("Önizlenecek belge okunamadı: %1")
                                                    .arg(QDir::toNativeSeparators(samplePath))
                                              : QStringLiteral("Kendi XML dosyanız okunamadı: %1")
                                                    .arg(QDir::toNativeSeparators(ownSource));
    return first + u'\n' +
           QStringLiteral("Düzgün bir XML dosyası seçilene ya da örnek belgeye dönülene kadar her "
                          "önizleme bu hatayı verir. Örnek belgeye dönmek için şu kopyayı silin: "
                          "%1")
               .arg(QDir::toNativeSeparators(samplePath)) +
           u'\n' + u'\n' + QStringLiteral("Ayrıntı: ") + detail;
}

// Loads the kind's document: the sample document file when there is one, else the built-in
// sample (which the despatch preview also writes to the sample document file).
Result<XmlDoc> loadDocument(DesignSession& session, DocumentKind kind)
{
    const QString samplePath = sampleDocumentPath(session.designFolders(), kind);
    SafeParseOptions options; // the document is written back as it was read: CDATA and
                              // entity references stay
    if (fileExists(samplePath)) {
        const Result<QByteArray> bytes = readFile(samplePath, kMaxInputFileBytes);
        if (!bytes)
            return Failure(bytes.error());
        // The library's messages name the user's file the copy came from, where known.
        const QString& ownSource = session.ownDocumentSource(kind);
        QString detail;
        XmlDoc doc = parseXmlSafely(bytes.value(),
                                    fileUrlForLibxml(ownSource.isEmpty() ? samplePath : ownSource),
                                    options, &detail);
        if (!doc)
            return Failure(unreadableDocumentMessage(samplePath, ownSource, detail));
        return doc;
    }

    session.setOwnDocumentSource(kind, QString());
    const QString sample = builtinSample(kind);
    QString error;
    XmlDoc doc = parseXmlSafely(sample.toUtf8(), QString(), options, &error);
    if (!doc)
        return Failure(error);
    if (kind == DocumentKind::Despatch) {
        // Written the way the program writes its files: UTF-8 with a byte-order mark, CR LF.
        TemplateBuffer text;
        text.setText(sample);
        if (const Result<void> saved = text.saveToFile(samplePath); !saved)
            return Failure(saved.error());
    }
    return doc;
}

} // namespace

Result<void> runPreview(DesignSession& session, DocumentKind kind, MessageBoxes& messages,
                        PreviewBrowser& browser)
{
    if (Result<void> designed = ApplyDesign(session, kind, messages); !designed)
        return designed;

    Result<XmlDoc> loaded = loadDocument(session, kind);
    if (!loaded)
        return Failure(loaded.error());
    XmlDoc doc = std::move(loaded).value();

    if (kind == DocumentKind::Invoice)
        messages.showMessage(session.cbxlst_secim.value());

    const QString stylesheetPath = temporaryStylesheetPath(session.designFolders(), kind);
    if (fileExists(stylesheetPath)) {
        const QByteArray data = instructionData(stylesheetPath);
        xmlNodePtr instruction =
            xmlNewDocPI(doc.get(), reinterpret_cast<const xmlChar*>("xml-stylesheet"),
                        reinterpret_cast<const xmlChar*>(data.constData()));
        if (!instruction)
            return Failure(QStringLiteral("out of memory"));
        // First among the document's top-level nodes: ahead of a document type declaration,
        // comments, other instructions (an earlier xml-stylesheet one included) and the root
        // element. The XML declaration is no node; the serialiser writes it first.
        if (doc->children)
            xmlAddPrevSibling(doc->children, instruction);
        else
            xmlAddChild(reinterpret_cast<xmlNodePtr>(doc.get()), instruction);
    }

    xmlChar* text = nullptr;
    int length = 0;
    xmlDocDumpMemory(doc.get(), &text, &length); // in the document's own encoding
    if (!text)
        return Failure(QStringLiteral("out of memory"));
    const QByteArray bytes(reinterpret_cast<const char*>(text), length);
    xmlFree(text);
    const QString documentPath = temporaryDocumentPath(session.designFolders(), kind);
    if (Result<void> written = writeFileAtomically(documentPath, bytes); !written)
        return written;

    browser.navigate(QStringLiteral("file://") + documentPath);
    return {};
}

Result<CommandResult> runOwnFilePreview(DesignSession& session, DocumentKind kind,
                                        FileDialogs& dialogs, MessageBoxes& messages,
                                        PreviewBrowser& browser)
{
    const QString chosen =
        dialogs.openFile(QStringLiteral("XML Dosyaları|*.xml"), QStringLiteral("xml"));
    if (chosen.isEmpty())
        return CommandResult::Cancelled;

    // Failures of both steps pass in silence; the preview then shows what it finds.
    const QString samplePath = sampleDocumentPath(session.designFolders(), kind);
    QFile::remove(samplePath);
    // Copied through the bounded reader: a FIFO or a device chosen in the dialog is not read.
    const Result<QByteArray> bytes = readFile(chosen, kMaxInputFileBytes);
    const bool copied = bytes && writeFileAtomically(samplePath, bytes.value()).ok();
    session.setOwnDocumentSource(kind, copied ? chosen : QString());

    if (const Result<void> shown = runPreview(session, kind, messages, browser); !shown)
        return Failure(shown.error());
    return CommandResult::Done;
}

} // namespace brisolt
