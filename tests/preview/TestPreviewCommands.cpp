#include "engine/BuiltinResources.h"
#include "engine/DesignSession.h"
#include "engine/TemplateBuffer.h"
#include "preview/PreviewCommands.h"
#include "render/Renderer.h"
#include "settings/FolderLayout.h"
#include "tests/common/FakeInteraction.h"
#include "tests/common/TestFiles.h"
#include "xml/SafeXml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace brisolt;
using namespace brisolt::test;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(DocumentKind)

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

QString withCrLf(const QString& text)
{
    QString result;
    for (const QString& line : splitLines(text))
        result += line + u"\r\n"_s;
    return result;
}

// The first top-level node of a written document after its declaration, as text.
QByteArray afterDeclaration(const QByteArray& document)
{
    QByteArray rest = document;
    if (rest.startsWith("<?xml "))
        rest = rest.mid(rest.indexOf("?>") + 2);
    return rest.trimmed();
}

} // namespace

class TestPreviewCommands : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DesignSession> m_session;
    RecordingMessageBoxes m_messages;
    ScriptedFileDialogs m_dialogs;
    RecordingBrowser m_browser;

    QString sample(DocumentKind kind) const
    {
        return sampleDocumentPath(m_session->designFolders(), kind);
    }
    QString temporaryDocument(DocumentKind kind) const
    {
        return temporaryDocumentPath(m_session->designFolders(), kind);
    }
    QString temporaryStylesheet(DocumentKind kind) const
    {
        return temporaryStylesheetPath(m_session->designFolders(), kind);
    }
    QByteArray expectedInstruction(DocumentKind kind) const
    {
        return "<?xml-stylesheet type=\"text/xsl\" href=\"" + temporaryStylesheet(kind).toUtf8() +
               "\"?>";
    }
    Result<void> preview(DocumentKind kind)
    {
        return runPreview(*m_session, kind, m_messages, m_browser);
    }
    Result<CommandResult> ownFile(DocumentKind kind, const QString& chosen)
    {
        m_dialogs.openFiles = {chosen};
        return runOwnFilePreview(*m_session, kind, m_dialogs, m_messages, m_browser);
    }
    // How a command ended, as text to compare: "done", "cancelled", or "failed: " and the
    // failure's text, so a check that expects success shows why it failed.
    static QString ended(const Result<void>& result)
    {
        return result ? u"done"_s : u"failed: "_s + result.error();
    }
    static QString ended(const Result<CommandResult>& result)
    {
        if (!result)
            return u"failed: "_s + result.error();
        return result.value() == CommandResult::Done ? u"done"_s : u"cancelled"_s;
    }

private slots:
    void init();
    void cleanup();

    void firstInvoicePreview();
    void firstDespatchPreview();
    void styleMessageFollowsTheChoice();
    void ownFileOnTheInvoiceMenu();
    void ownFileOnTheDespatchMenu();
    void ownFileCancelled();
    void ownFileMalformed_data();
    void ownFileMalformed();
    void unreadableSampleOfAnEarlierRun();
    void userInstructionIsKeptAfterOurs();
    void ownSampleFileChosen_data();
    void ownSampleFileChosen();
    void declarationStaysFirst();
    void unwritableTemporaryDocument();
    void failedDesignEndsThePreview();
};

void TestPreviewCommands::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_session = DesignSession::start(m_dir->filePath(u"program"_s), m_dir->filePath(u"backup"_s));
    m_messages = RecordingMessageBoxes();
    m_dialogs = ScriptedFileDialogs();
    m_browser = RecordingBrowser();
}

void TestPreviewCommands::cleanup()
{
    m_session.reset();
    m_dir.reset();
}

void TestPreviewCommands::firstInvoicePreview()
{
    QCOMPARE(ended(preview(DocumentKind::Invoice)), u"done"_s);
    QCOMPARE(m_messages.messages, QStringList{u"std"_s});
    QCOMPARE(m_browser.urls, QStringList{u"file://"_s + temporaryDocument(DocumentKind::Invoice)});
    QVERIFY(!QFileInfo::exists(sample(DocumentKind::Invoice)));

    // The built-in sample with the instruction first, pointing at the designed stylesheet.
    const QByteArray written = readBytes(temporaryDocument(DocumentKind::Invoice));
    QVERIFY(afterDeclaration(written).startsWith(expectedInstruction(DocumentKind::Invoice)));
    QVERIFY(QFileInfo::exists(temporaryStylesheet(DocumentKind::Invoice)));
    QString parseError;
    QVERIFY2(parseXmlSafely(written, QString(), SafeParseOptions(), &parseError),
             qPrintable(parseError));

    // What the browser shows: the sample rendered through the designed stylesheet.
    const RenderResult page = renderDocumentFile(temporaryDocument(DocumentKind::Invoice));
    QVERIFY2(page.ok, qPrintable(page.error));
    QCOMPARE(page.kind, RenderKind::Transformed);
    QVERIFY(page.html.contains("id=\"qrcode\""));
}

void TestPreviewCommands::firstDespatchPreview()
{
    QCOMPARE(ended(preview(DocumentKind::Despatch)), u"done"_s);
    QVERIFY(m_messages.messages.isEmpty()); // no style message for despatch advices
    QCOMPARE(m_browser.urls, QStringList{u"file://"_s + temporaryDocument(DocumentKind::Despatch)});

    // The built-in sample went to the sample document file: BOM, UTF-8, CR LF.
    const QByteArray file = readBytes(sample(DocumentKind::Despatch));
    QCOMPARE(file, kBom + withCrLf(builtinSample(DocumentKind::Despatch)).toUtf8());
    QVERIFY(afterDeclaration(readBytes(temporaryDocument(DocumentKind::Despatch)))
                .startsWith(expectedInstruction(DocumentKind::Despatch)));

    // The second preview loads that file (and leaves it as it is).
    const QByteArray changed = kBom + "<DespatchAdvice><ID>EDITED</ID></DespatchAdvice>\r\n";
    writeBytesOrFail(sample(DocumentKind::Despatch), changed);
    QCOMPARE(ended(preview(DocumentKind::Despatch)), u"done"_s);
    QCOMPARE(readBytes(sample(DocumentKind::Despatch)), changed);
    QVERIFY(readBytes(temporaryDocument(DocumentKind::Despatch)).contains("<ID>EDITED</ID>"));
    QCOMPARE(m_browser.urls.size(), 2);
}

void TestPreviewCommands::styleMessageFollowsTheChoice()
{
    QCOMPARE(ended(preview(DocumentKind::Invoice)), u"done"_s);
    const QByteArray standard = readBytes(temporaryDocument(DocumentKind::Invoice));
    const QByteArray standardStylesheet = readBytes(temporaryStylesheet(DocumentKind::Invoice));

    QVERIFY(m_session->cbxlst_secim.setValue(u"modern"_s));
    QCOMPARE(ended(preview(DocumentKind::Invoice)), u"done"_s);
    QCOMPARE(ended(preview(DocumentKind::Invoice)), u"done"_s);
    // On every invoice preview, and the choice changes nothing else.
    QCOMPARE(m_messages.messages, (QStringList{u"std"_s, u"modern"_s, u"modern"_s}));
    QCOMPARE(readBytes(temporaryDocument(DocumentKind::Invoice)), standard);
    QCOMPARE(readBytes(temporaryStylesheet(DocumentKind::Invoice)), standardStylesheet);
}

void TestPreviewCommands::ownFileOnTheInvoiceMenu()
{
    const QString chosen = fixturePath(u"preview"_s, u"user-invoice.xml"_s);
    QCOMPARE(ended(ownFile(DocumentKind::Invoice, chosen)), u"done"_s);
    QCOMPARE(m_dialogs.openCalls, (QList<QStringList>{{u"XML Dosyaları|*.xml"_s, u"xml"_s}}));
    QCOMPARE(readBytes(sample(DocumentKind::Invoice)), readBytes(chosen));
    QVERIFY(!QFileInfo::exists(sample(DocumentKind::Despatch)));

    // This preview and every later one render the user's file; CDATA is written back as such.
    for (int run = 0; run < 2; ++run) {
        if (run > 0)
            QCOMPARE(ended(preview(DocumentKind::Invoice)), u"done"_s);
        const QByteArray written = readBytes(temporaryDocument(DocumentKind::Invoice));
        QVERIFY(written.contains("USR2024000000042"));
        QVERIFY(written.contains(QStringLiteral("<![CDATA[Müşteri <özel> notu]]>").toUtf8()));
        QVERIFY(afterDeclaration(written).startsWith(expectedInstruction(DocumentKind::Invoice)));
    }
    QCOMPARE(m_browser.urls.size(), 2);
    QCOMPARE(m_messages.messages, (QStringList{u"std"_s, u"std"_s}));
}

void TestPreviewCommands::ownFileOnTheDespatchMenu()
{
    // A despatch sample file written earlier is replaced; the invoice's is not touched.
    QCOMPARE(ended(preview(DocumentKind::Despatch)), u"done"_s);
    writeBytesOrFail(sample(DocumentKind::Invoice),
                     readBytes(fixturePath(u"preview"_s, u"user-invoice.xml"_s)));

    QCOMPARE(
        ended(ownFile(DocumentKind::Despatch, fixturePath(u"preview"_s, u"user-despatch.xml"_s))),
        u"done"_s);
    QCOMPARE(readBytes(sample(DocumentKind::Despatch)),
             readBytes(fixturePath(u"preview"_s, u"user-despatch.xml"_s)));
    QCOMPARE(readBytes(sample(DocumentKind::Invoice)),
             readBytes(fixturePath(u"preview"_s, u"user-invoice.xml"_s)));
    QVERIFY(readBytes(temporaryDocument(DocumentKind::Despatch)).contains("USERDESPATCH"));
}

void TestPreviewCommands::ownFileCancelled()
{
    writeBytesOrFail(sample(DocumentKind::Invoice),
                     readBytes(fixturePath(u"preview"_s, u"user-invoice.xml"_s)));
    QCOMPARE(ended(ownFile(DocumentKind::Invoice, QString())), u"cancelled"_s);
    QCOMPARE(m_dialogs.openCalls.size(), 1);
    QVERIFY(m_messages.messages.isEmpty());
    QVERIFY(m_browser.urls.isEmpty());
    QVERIFY(!QFileInfo::exists(temporaryStylesheet(DocumentKind::Invoice)));
    QCOMPARE(readBytes(sample(DocumentKind::Invoice)),
             readBytes(fixturePath(u"preview"_s, u"user-invoice.xml"_s)));
}

void TestPreviewCommands::ownFileMalformed_data()
{
    QTest::addColumn<DocumentKind>("kind");
    QTest::newRow("invoice") << DocumentKind::Invoice;
    QTest::newRow("despatch") << DocumentKind::Despatch;
}

void TestPreviewCommands::ownFileMalformed()
{
    QFETCH(DocumentKind, kind);
    // A good preview first: the browser has a page and the temporary document a content.
    QCOMPARE(ended(preview(kind)), u"done"_s);
    const QByteArray previousDocument = readBytes(temporaryDocument(kind));
    m_messages.messages.clear();

    const Result<CommandResult> shown =
        ownFile(kind, fixturePath(u"preview"_s, u"malformed.xml"_s));
    QVERIFY(!shown.ok());
    const QString& error = shown.error();
    QCOMPARE(readBytes(sample(kind)), readBytes(fixturePath(u"preview"_s, u"malformed.xml"_s)));
    // In Turkish, naming the user's file (not the copy the preview reads) and how to go back to
    // the sample; the library's text follows, with the user's file and the line.
    const QString chosen = QDir::toNativeSeparators(fixturePath(u"preview"_s, u"malformed.xml"_s));
    QVERIFY2(error.startsWith(u"Kendi XML dosyanız okunamadı: "_s + chosen + u'\n'),
             qPrintable(error));
    QVERIFY2(error.contains(u"Örnek belgeye dönmek için şu kopyayı silin: "_s +
                            QDir::toNativeSeparators(sample(kind))),
             qPrintable(error));
    QVERIFY2(error.contains(u"Opening and ending tag mismatch"_s), qPrintable(error));
    QVERIFY2(error.contains(u"Ayrıntı: "_s + chosen + u":3:"_s), qPrintable(error));
    // Ended at the load: no style message, nothing written, no navigation.
    QVERIFY(m_messages.messages.isEmpty());
    QCOMPARE(readBytes(temporaryDocument(kind)), previousDocument);
    QCOMPARE(m_browser.urls.size(), 1);

    // Every later preview reports it again; the designed stylesheet is written all the same.
    QFile::remove(temporaryStylesheet(kind));
    const Result<void> again = preview(kind);
    QVERIFY(!again.ok());
    QCOMPARE(again.error(), error);
    QVERIFY(QFileInfo::exists(temporaryStylesheet(kind)));
    QCOMPARE(m_browser.urls.size(), 1);

    // Removing the copy, as the message says, brings the sample back.
    QVERIFY(QFile::remove(sample(kind)));
    QCOMPARE(ended(preview(kind)), u"done"_s);
    QCOMPARE(m_browser.urls.size(), 2);
}

void TestPreviewCommands::unreadableSampleOfAnEarlierRun()
{
    // A sample document file left malformed by an earlier run: this run does not know where it
    // came from, so the message names the file the preview reads.
    writeBytesOrFail(sample(DocumentKind::Invoice),
                     readBytes(fixturePath(u"preview"_s, u"malformed.xml"_s)));
    const Result<void> shown = preview(DocumentKind::Invoice);
    QVERIFY(!shown.ok());
    const QString& error = shown.error();
    const QString copy = QDir::toNativeSeparators(sample(DocumentKind::Invoice));
    QVERIFY2(error.startsWith(u"Önizlenecek belge okunamadı: "_s + copy + u'\n'),
             qPrintable(error));
    QVERIFY2(error.contains(u"Örnek belgeye dönmek için şu kopyayı silin: "_s + copy),
             qPrintable(error));
    QVERIFY2(error.contains(u"Ayrıntı: "_s + copy + u":3:"_s), qPrintable(error));
}

void TestPreviewCommands::userInstructionIsKeptAfterOurs()
{
    QCOMPARE(
        ended(ownFile(DocumentKind::Invoice, fixturePath(u"preview"_s, u"with-instruction.xml"_s))),
        u"done"_s);
    const QByteArray written = readBytes(temporaryDocument(DocumentKind::Invoice));
    // Written in the document's own encoding, declaration first, ours ahead of the comment and
    // the user's instruction, which stays.
    QVERIFY(written.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-9\"?>"));
    const qsizetype ours = written.indexOf(expectedInstruction(DocumentKind::Invoice));
    const qsizetype comment = written.indexOf("<!--");
    const qsizetype theirs =
        written.indexOf("<?xml-stylesheet type=\"text/xsl\" href=\"theirs.xslt\"?>");
    QVERIFY(ours > 0);
    QVERIFY(ours < comment);
    QVERIFY(comment < theirs);
    QVERIFY(written.contains("<Note>\xDE"
                             "i\xFE"
                             "li</Note>")); // "Şişli" in ISO-8859-9

    // The browser follows the first instruction: ours.
    const RenderResult page = renderDocumentFile(temporaryDocument(DocumentKind::Invoice));
    QVERIFY2(page.ok, qPrintable(page.error));
    QCOMPARE(page.kind, RenderKind::Transformed);
}

void TestPreviewCommands::ownSampleFileChosen_data()
{
    QTest::addColumn<DocumentKind>("kind");
    QTest::newRow("invoice") << DocumentKind::Invoice;
    QTest::newRow("despatch") << DocumentKind::Despatch;
}

void TestPreviewCommands::ownSampleFileChosen()
{
    QFETCH(DocumentKind, kind);
    writeBytesOrFail(sample(kind), "<Kept><ID>BEFORE</ID></Kept>");

    // Deleted before the copy, so the copy fails in silence and the built-in sample is shown.
    QCOMPARE(ended(ownFile(kind, sample(kind))), u"done"_s);
    const QByteArray written = readBytes(temporaryDocument(kind));
    QVERIFY(!written.contains("BEFORE"));
    QVERIFY(written.contains(kind == DocumentKind::Invoice ? "<Invoice" : "<DespatchAdvice"));
    if (kind == DocumentKind::Invoice) {
        QVERIFY(!QFileInfo::exists(sample(kind)));
    } else {
        QCOMPARE(readBytes(sample(kind)), kBom + withCrLf(builtinSample(kind)).toUtf8());
    }
    QCOMPARE(m_browser.urls.size(), 1);
}

void TestPreviewCommands::declarationStaysFirst()
{
    QCOMPARE(
        ended(ownFile(DocumentKind::Invoice, fixturePath(u"preview"_s, u"with-declaration.xml"_s))),
        u"done"_s);
    const QByteArray written = readBytes(temporaryDocument(DocumentKind::Invoice));
    QVERIFY2(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" +
                                expectedInstruction(DocumentKind::Invoice) +
                                "\n<!DOCTYPE Invoice>\n<Invoice"),
             written.constData());
    QString parseError;
    QVERIFY2(parseXmlSafely(written, QString(), SafeParseOptions(), &parseError),
             qPrintable(parseError));
}

void TestPreviewCommands::unwritableTemporaryDocument()
{
    // A folder where the temporary document should go cannot be replaced by a file.
    QVERIFY(QDir().mkpath(temporaryDocument(DocumentKind::Despatch)));
    const Result<void> shown = preview(DocumentKind::Despatch);
    QVERIFY(!shown.ok());
    const QString& error = shown.error();
    QVERIFY2(error.startsWith(QDir::toNativeSeparators(temporaryDocument(DocumentKind::Despatch))),
             qPrintable(error));
    QVERIFY(m_browser.urls.isEmpty());
}

void TestPreviewCommands::failedDesignEndsThePreview()
{
    // The design application cannot write its temporary stylesheet: nothing else happens.
    QVERIFY(QDir().mkpath(temporaryStylesheet(DocumentKind::Invoice)));
    const Result<void> shown = preview(DocumentKind::Invoice);
    QVERIFY(!shown.ok());
    const QString& error = shown.error();
    QVERIFY(!error.isEmpty());
    QVERIFY(m_messages.messages.isEmpty());
    QVERIFY(m_browser.urls.isEmpty());
    QVERIFY(!QFileInfo::exists(temporaryDocument(DocumentKind::Invoice)));
}

QTEST_GUILESS_MAIN(TestPreviewCommands)
#include "TestPreviewCommands.moc"
