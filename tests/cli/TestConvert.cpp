// Runs `brisolt-cli convert` on received documents made from the built-in samples: embedded
// stylesheets, the built-in designed stylesheet, folders, ZIP archives, a zip bomb, a hostile
// stylesheet, a receipt advice and a batch of 40 invoices whose QR codes are read back.

#include "documents/DefaultDesign.h"
#include "render/Renderer.h"
#include "tests/common/MarkupDocument.h"
#include "tests/common/ReceivedFixtures.h"
#include "tests/common/ResultChecks.h"
#include "tests/common/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <algorithm>

using namespace brisolt;
using namespace brisolt::test;

namespace {

// Exit code -1 stands for a run that timed out or did not exit normally, so a crash never compares
// equal to 0, 1 or 2.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the built CLI with the given arguments and collects its exit code and both streams. The
// platform, sandbox and display variables are removed first, so each run starts without the
// caller's choices for them.
Run runCli(const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"QT_QPA_PLATFORM", "QTWEBENGINE_DISABLE_SANDBOX", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(env);
    // BRISOLT_CLI_PATH is a string macro naming the executable under test.
    process.start(QStringLiteral(BRISOLT_CLI_PATH), arguments);
    Run run;
    // 600000 ms is ten minutes. On timeout the process is killed and waited for again, and the run
    // returns with exit code -1 and a message in err.
    if (!process.waitForFinished(600000)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("brisolt-cli did not finish");
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Both streams are read only after the process has ended and are decoded as UTF-8, which the
    // checks on Turkish text depend on.
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Lists plain files only, sorted by name, so the tests write their expected lists in that order.
// Subfolders are left out, and a folder that does not exist gives an empty list, which is how
// "nothing written" is checked.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Looks the tool up on PATH; tests that need it skip instead of failing when it is absent.
bool toolMissing(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// Runs a helper tool for up to two minutes and returns its standard output. A timeout gives an
// empty string, the same as no output, and standard error is dropped.
QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The QR codes zbarimg reads on the PDF's pages, rasterised at print resolution.
QStringList qrCodesOfPdf(const QString& pdf, const QString& scratch)
{
    QDir().mkpath(scratch);
    // Rasterises every page at 300 dpi into PNG files named from the "page" prefix inside scratch.
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf,
             scratch + QStringLiteral("/page")});
    QStringList pages;
    // Every file in scratch is taken as a page, so each call needs a folder of its own; the
    // callers pass a distinct one each time.
    for (const QString& name : filesIn(scratch))
        pages << scratch + u'/' + name;
    // No page means no codes, and the scratch folder is then left in place.
    if (pages.isEmpty())
        return {};
    // -q and --raw print only the decoded text, one code per line. -Sdisable turns every symbology
    // off and -Sqrcode.enable turns QR back on, so other barcodes on the page are not reported. A
    // code whose text holds a line feed would come back as several entries.
    QStringList codes =
        runTool(QStringLiteral("zbarimg"),
                QStringList{QStringLiteral("-q"), QStringLiteral("--raw"),
                            QStringLiteral("-Sdisable"), QStringLiteral("-Sqrcode.enable")} +
                    pages)
            .split(u'\n', Qt::SkipEmptyParts);
    QDir(scratch).removeRecursively();
    return codes;
}

// The number of the invoice in m_embedded; convert names that invoice's outputs after it.
const QString kEmbeddedNumber = QStringLiteral("GIB2024000000042");

// A sender's stylesheet that draws the QR code with the common QR library (the npm package
// qrcodejs, `library` one of its files, unpatched) at `size` pixels, as senders' stylesheets do:
// the library in the head, an empty #qrcode element, and makeCode() with the document's number
// and `filler` behind it.
QByteArray senderQrStylesheet(const QString& library, int size, const QString& filler)
{
    // "qrcode.js in a closure": the library kept inside a function of the page, out of the
    // browser's sight; only the title it leaves on its element names the text.
    const bool hidden = library.endsWith(QStringLiteral(" in a closure"));
    // The first word of library is the file name under BRISOLT_QRCODEJS_DIR, so "qrcode.js in a
    // closure" reads qrcode.js.
    QFile file(QStringLiteral(BRISOLT_QRCODEJS_DIR "/") + library.section(u' ', 0, 0));
    // A missing library gives an empty stylesheet, which the caller's check rejects.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray code = file.readAll();
    // Wrapped in a function that runs at once, the library leaves no global QRCode; only
    // window.SenderQr reaches it, and the page script below uses that name.
    if (hidden)
        code = "(function () {\n" + code + "\nwindow.SenderQr = QRCode; })();";
    // The script sits inside a CDATA section, so each "]]>" in the library is split across two
    // sections and the section stays open.
    code.replace("]]>", "]]]]><![CDATA[>");
    // The filler goes into a select attribute, so ampersands, angle brackets and double quotes are
    // escaped to keep the stylesheet well formed.
    QString filled = filler.toHtmlEscaped();
    // The page puts the QR text (the document's ID, a space and the filler) in a hidden #qrvalue
    // element, and the script hands its textContent to makeCode. %1 is the filler, %2 the size in
    // pixels used for both width and height, and %3 the constructor name, QRCode or SenderQr.
    return QByteArrayLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<xsl:stylesheet version=\"1.0\" "
               "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
               "<xsl:output method=\"html\" encoding=\"UTF-8\"/>\n"
               "<xsl:template match=\"/\"><html><head><script type=\"text/javascript\"><![CDATA[") +
           code +
           QStringLiteral(
               "]]></script></head><body><p>Fatura <xsl:value-of "
               "select=\"/*/*[local-name()='ID']\"/></p>"
               "<table><tr><td><div id=\"qrcode\" style=\"padding: 10px\"></div></td></tr></table>"
               "<div id=\"qrvalue\" style=\"display: none\"><xsl:value-of "
               "select=\"concat(/*/*[local-name()='ID'], ' ', '%1')\"/></div>"
               "<script type=\"text/javascript\">"
               "var qrcode = new %3(document.getElementById('qrcode'), "
               "{ width: %2, height: %2, correctLevel: %3.CorrectLevel.M });"
               "qrcode.makeCode(document.getElementById('qrvalue').textContent);"
               "</script></body></html></xsl:template></xsl:stylesheet>\n")
               .arg(filled)
               .arg(size)
               .arg(hidden ? QStringLiteral("SenderQr") : QStringLiteral("QRCode"))
               .toUtf8();
}

// The QR codes zbarimg reads in a picture.
QStringList qrCodesOfPicture(const QString& png)
{
    // Applies the same zbarimg options as for a PDF to a single picture.
    return runTool(QStringLiteral("zbarimg"),
                   {QStringLiteral("-q"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
                    QStringLiteral("-Sqrcode.enable"), png})
        .split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestConvert : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void embeddedStylesheetNamedByNumber();
    void builtinOnAnInvoiceWithItsOwn();
    void despatchAdviceInAFolder();
    void zipOfThreeInvoices();
    void envelopeOfTwoInvoices();
    void zipBombIsRefused();
    void hostileLinksFallBack();
    void controlCharactersInNamesAreEscaped();
    void hostileStylesheetLeaksNothing();
    void receiptAdviceReadablePage();
    void repeatedAndMissingNumbers();
    void bidiControlsLeaveOutputNames();
    void skippedIsNoFailure();
    void stopsAtFirstFailureUnlessKeepGoing();
    void stylesheetFile();
    void usageErrors();
    void renderHintsAtConvert();
    void senderQrCodesScan_data();
    void senderQrCodesScan();
    void existingOutputsAreKept_data();
    void existingOutputsAreKept();
    void picturesOfSeveralDocuments();
    void killedRunLeavesWholeFiles();
    void batchOfForty();
    void printedQrCodeAsTheScriptDrawsIt_data();
    void printedQrCodeAsTheScriptDrawsIt();
    void senderStylesheetKeepsItsScripts();

private:
    // Paths lie inside the temporary folder that every test shares, so each test uses its own file
    // and output folder names.
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Creates the parent folders first, then returns the full path, or an empty string when the
    // bytes could not be written, so callers can check it.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString p = path(name);
        QDir().mkpath(QFileInfo(p).absolutePath());
        return writeBytes(p, bytes) ? p : QString();
    }
    // Removed with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_embedded; // an invoice carrying a marker stylesheet of its own
};

// Runs once before the first test. The invoice written here is used by several tests, which only
// read it.
void TestConvert::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The attachment is named after the number with a .xslt ending and draws the GONDEREN marker,
    // so any page that shows the marker came from the document's own stylesheet.
    m_embedded =
        write(QStringLiteral("gelen/fatura-ekli.xml"),
              utf8Bytes(withEmbeddedAttachment(invoiceDocument(kEmbeddedNumber),
                                               markerStylesheet(QStringLiteral("GONDEREN")),
                                               kEmbeddedNumber + QStringLiteral(".xslt")),
                        true));
    QVERIFY(!m_embedded.isEmpty());
}

void TestConvert::embeddedStylesheetNamedByNumber()
{
    const QString out = path(QStringLiteral("out-embedded"));
    // With no --stylesheet, the document's own attachment is used, and both outputs are named
    // after the document number instead of the input file name.
    const Run run = runCli({QStringLiteral("convert"), m_embedded, QStringLiteral("--out-dir"), out,
                            QStringLiteral("--format"), QStringLiteral("html,pdf")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // A clean run writes nothing to standard error.
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    // The summary on standard output starts with the count of documents read and converted.
    QVERIFY2(run.out.startsWith(QStringLiteral("1 belgeden 1 tanesi")), qPrintable(run.out));
    QCOMPARE(filesIn(out), QStringList({kEmbeddedNumber + QStringLiteral(".html"),
                                        kEmbeddedNumber + QStringLiteral(".pdf")}));
    const MarkupDocument html(readBytes(out + u'/' + kEmbeddedNumber + QStringLiteral(".html")));
    QCOMPARE(html.text(QStringLiteral("//p[@id='marker']")), QStringLiteral("GONDEREN"));
    QCOMPARE(html.text(QStringLiteral("//p[@id='number']")), kEmbeddedNumber);
    // The HTML checks above still count when pdftotext is missing; only the PDF text check is
    // skipped.
    if (toolMissing("pdftotext"))
        QSKIP("pdftotext (poppler-utils) is needed; scripts/setup installs it");
    // "-" as the output file makes pdftotext write the text to standard output.
    const QString text =
        runTool(QStringLiteral("pdftotext"),
                {out + u'/' + kEmbeddedNumber + QStringLiteral(".pdf"), QStringLiteral("-")});
    QVERIFY2(text.contains(QStringLiteral("GONDEREN")), qPrintable(text));
}

void TestConvert::builtinOnAnInvoiceWithItsOwn()
{
    const QString out = path(QStringLiteral("out-builtin"));
    // "builtin" overrides the document's own stylesheet, and --format given twice adds both
    // formats.
    const Run run = runCli({QStringLiteral("convert"), m_embedded, QStringLiteral("--out-dir"), out,
                            QStringLiteral("--stylesheet"), QStringLiteral("builtin"),
                            QStringLiteral("--format"), QStringLiteral("html"),
                            QStringLiteral("--format"), QStringLiteral("pdf")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QByteArray page = readBytes(out + u'/' + kEmbeddedNumber + QStringLiteral(".html"));
    const MarkupDocument html(page);
    // The sender's marker must be gone, while the built-in design's QR element and customer table
    // each appear once.
    QCOMPARE(html.count(QStringLiteral("//p[@id='marker']")), 0);
    QCOMPARE(html.count(QStringLiteral("//div[@id='qrcode']")), 1);
    QCOMPARE(html.count(QStringLiteral("//table[@id='customerPartyTable']")), 1);
    // The page is the built-in stylesheet designed with the default settings.
    const Result<QByteArray> defaultDesign = defaultDesignedStylesheet(DocumentKind::Invoice);
    QVERIFY_OK(defaultDesign);
    const QByteArray& designed = defaultDesign.value();
    QVERIFY(!designed.isEmpty());
    // Saved with the preview's Content-Security-Policy in front.
    QCOMPARE(
        withoutSavedPolicy(page),
        transformBytes(readBytes(m_embedded), designed, QStringLiteral("/x/efatura.xslt")).html);
    if (toolMissing("pdftoppm") || toolMissing("zbarimg"))
        QSKIP("pdftoppm and zbarimg (poppler-utils, zbar-tools) are needed");
    // The printed PDF must carry exactly one QR code, and it must hold the document number.
    const QStringList codes = qrCodesOfPdf(out + u'/' + kEmbeddedNumber + QStringLiteral(".pdf"),
                                           path(QStringLiteral("qr-builtin")));
    QCOMPARE(codes.size(), 1);
    QVERIFY2(codes.first().contains(kEmbeddedNumber), qPrintable(codes.first()));
}

void TestConvert::despatchAdviceInAFolder()
{
    const QString folder = path(QStringLiteral("irsaliyeler"));
    const QByteArray xml = utf8Bytes(despatchDocument(QStringLiteral("IRS2024000000005")), false);
    // The document sits two folders below the input folder, so a folder input is searched below
    // its top level; the output is named after the despatch number.
    QVERIFY(!write(QStringLiteral("irsaliyeler/2024/03/irsaliye.xml"), xml).isEmpty());
    const QString out = path(QStringLiteral("out-despatch"));
    const Run run = runCli({QStringLiteral("convert"), folder, QStringLiteral("--out-dir"), out,
                            QStringLiteral("--format"), QStringLiteral("html")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(filesIn(out), QStringList({QStringLiteral("IRS2024000000005.html")}));
    const Result<QByteArray> defaultDesign = defaultDesignedStylesheet(DocumentKind::Despatch);
    QVERIFY_OK(defaultDesign);
    const QByteArray& designed = defaultDesign.value();
    QVERIFY(!designed.isEmpty());
    // As with the invoice, the page equals a direct transform with the default despatch design.
    QCOMPARE(withoutSavedPolicy(readBytes(out + QStringLiteral("/IRS2024000000005.html"))),
             transformBytes(xml, designed, QStringLiteral("/x/eirsaliye.xslt")).html);
}

void TestConvert::zipOfThreeInvoices()
{
    QList<ZipMember> members;
    // Three invoices inside a folder of the archive; with no --format the outputs are PDFs.
    for (int i = 1; i <= 3; ++i)
        members.append(
            {QStringLiteral("faturalar/f%1.xml").arg(i),
             utf8Bytes(invoiceDocument(QStringLiteral("ZIP202400000000%1").arg(i)), false)});
    const QString archive = write(QStringLiteral("uc-fatura.zip"), zipArchive(members));
    const QString out = path(QStringLiteral("out-zip"));
    const Run run = runCli({QStringLiteral("convert"), archive, QStringLiteral("--out-dir"), out});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(filesIn(out), QStringList({QStringLiteral("ZIP2024000000001.pdf"),
                                        QStringLiteral("ZIP2024000000002.pdf"),
                                        QStringLiteral("ZIP2024000000003.pdf")}));
    // Each output is checked only for the PDF header.
    for (const QString& name : filesIn(out))
        QVERIFY(readBytes(out + u'/' + name).startsWith("%PDF-"));
}

void TestConvert::envelopeOfTwoInvoices()
{
    // Two invoices in one envelope, next to the authority's system response envelope, which
    // carries no document of trade.
    const QString envelope =
        write(QStringLiteral("zarf/iki-fatura.xml"),
              utf8Bytes(envelopeDocument({invoiceDocument(QStringLiteral("ZRF2024000000001")),
                                          invoiceDocument(QStringLiteral("ZRF2024000000002"))}),
                        false));
    const QString systemResponse =
        fixturePath(QStringLiteral("documents"), QStringLiteral("1_SISTEM_YANITI_MERKEZ.xml"));
    const QString out = path(QStringLiteral("out-envelope"));
    // The envelope gives one output per invoice inside it. The system response is skipped with a
    // line on standard error, and the run still exits 0.
    const Run run = runCli(
        {QStringLiteral("convert"), envelope, systemResponse, QStringLiteral("--out-dir"), out});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(filesIn(out), QStringList({QStringLiteral("ZRF2024000000001.pdf"),
                                        QStringLiteral("ZRF2024000000002.pdf")}));
    for (const QString& name : filesIn(out))
        QVERIFY(readBytes(out + u'/' + name).startsWith("%PDF-"));
    // The skip line carries the path in the platform's own separators, followed by the reason.
    QVERIFY2(run.err.contains(QStringLiteral("brisolt-cli: atlandı: ") +
                              QDir::toNativeSeparators(systemResponse) +
                              QStringLiteral(": Sistem yanıtı zarfı")),
             qPrintable(run.err));
    // The summary counts three documents, the skipped response among them, and two converted.
    QVERIFY2(run.out.startsWith(QStringLiteral("3 belgeden 2 tanesi")), qPrintable(run.out));
}

void TestConvert::hostileLinksFallBack()
{
    // Documents whose xml-stylesheet names a device, a FIFO, a folder or a network share are
    // converted with the built-in design, a warning each, next to a document without a link.
    const QString folder = path(QStringLiteral("baglar"));
    // A folder named like a stylesheet, so that link resolves to a directory.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/klasor.xslt")));
    // Nothing ever writes to this FIFO, so a blocking read of it would never return.
    QCOMPARE(::mkfifo(QFile::encodeName(folder + QStringLiteral("/boru.xslt")).constData(), 0600),
             0);
    // Each number is both the document's ID and its file name; each href is written into the
    // document's xml-stylesheet instruction.
    const QList<QPair<QString, QString>> links = {
        {QStringLiteral("L1"), QStringLiteral("/dev/zero")},
        {QStringLiteral("L2"), QStringLiteral("boru.xslt")},
        {QStringLiteral("L3"), QStringLiteral("klasor.xslt")},
        {QStringLiteral("L4"), QStringLiteral("//sunucu/paylasim/a.xslt")}};
    for (const auto& [number, href] : links)
        write(QStringLiteral("baglar/%1.xml").arg(number),
              utf8Bytes(
                  QStringLiteral("<?xml-stylesheet type=\"text/xsl\" href=\"%1\"?>\n").arg(href) +
                      invoiceDocument(number),
                  false));
    // L5 has no link and must get no warning.
    write(QStringLiteral("baglar/L5.xml"), utf8Bytes(invoiceDocument(QStringLiteral("L5")), false));
    const QString out = path(QStringLiteral("out-links"));

    // Started by hand instead of through runCli, so that the process id can be read while it runs;
    // only DISPLAY is removed here.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(BRISOLT_CLI_PATH),
                  {QStringLiteral("convert"), folder, QStringLiteral("--out-dir"), out,
                   QStringLiteral("--format"), QStringLiteral("html")});
    QVERIFY(process.waitForStarted());
    // The run's peak resident memory, from the system's own count, read until it ends.
    const QString status = QStringLiteral("/proc/%1/status").arg(process.processId());
    qint64 peakKiB = 0;
    // Polls every 20 ms until the process ends, reopening the file each time. Once the process is
    // gone the file cannot be opened, and the loop goes on to the next wait, which then reports
    // the end.
    while (!process.waitForFinished(20)) {
        QFile file(status);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                peakKiB = std::max(peakKiB, line.mid(6).trimmed().split(' ').first().toLongLong());
        }
    }
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // The four unreadable links are warnings, not failures, so the run exits 0 and all five pages
    // are written.
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(filesIn(out), QStringList({QStringLiteral("L1.html"), QStringLiteral("L2.html"),
                                        QStringLiteral("L3.html"), QStringLiteral("L4.html"),
                                        QStringLiteral("L5.html")}));
    for (const auto& [number, href] : links) {
        // Each warning names the document as folder/number.xml in native separators, and the link
        // as written in the document.
        QVERIFY2(err.contains(QStringLiteral("brisolt-cli: uyarı: %1/%2.xml: belgenin bağlı "
                                             "olduğu %3 okunamadı (")
                                  .arg(QDir::toNativeSeparators(folder), number, href)),
                 qPrintable(err));
        // Every page, L5's included, carries the built-in design's QR element.
        QVERIFY(
            readBytes(out + QStringLiteral("/%1.html").arg(number)).contains("<div id=\"qrcode\""));
    }
    // One fallback notice per linked document, and none for L5.
    QCOMPARE(err.count(QStringLiteral("standart tasarım kullanıldı")), 4);
    // The peak must be positive, so at least one sample was read, and below 1024 * 1024 KiB, that
    // is 1 GiB, which reading /dev/zero without a bound would pass.
    QVERIFY2(peakKiB > 0 && peakKiB < 1024 * 1024, qPrintable(QString::number(peakKiB)));
}

void TestConvert::controlCharactersInNamesAreEscaped()
{
    // A line feed, a carriage return and an escape sequence in a file name stay on one line.
    const QString name = QStringLiteral("ad\nsat\rir\x1b[31m.xml");
    // The content is not a UBL document, so the file is skipped and only its name is under test.
    const QString file = write(name, "<ayarlar/>");
    QVERIFY(!file.isEmpty());
    const QString out = path(QStringLiteral("out-escaped"));
    const Run run = runCli({QStringLiteral("convert"), file, QStringLiteral("--out-dir"), out,
                            QStringLiteral("--format"), QStringLiteral("html")});
    QCOMPARE(run.exitCode, 0);
    // The message spells the controls out as text: a line feed becomes backslash n, a carriage
    // return backslash r and the escape character backslash x1b.
    QVERIFY2(run.err.startsWith(QStringLiteral("brisolt-cli: atlandı: ") +
                                QDir::toNativeSeparators(m_dir.path() + u'/') +
                                QStringLiteral("ad\\nsat\\rir\\x1b[31m.xml: ")),
             qPrintable(run.err));
    // The only line feed is the one ending the message, and no raw carriage return or escape
    // character reaches standard error.
    QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
    QVERIFY(!run.err.contains(QLatin1Char('\r')));
    QVERIFY(!run.err.contains(QChar(0x1b)));
}

void TestConvert::zipBombIsRefused()
{
    const QString bomb = write(QStringLiteral("bomba.zip"), zipBomb(40, 128LL * 1024 * 1024));
    QVERIFY(!bomb.isEmpty());
    const QString good =
        write(QStringLiteral("iyi.xml"), utf8Bytes(invoiceDocument(QStringLiteral("IYI1")), false));
    const QString out = path(QStringLiteral("out-bomb"));
    // The bomb comes first and the good invoice second; --keep-going lets the run reach the good
    // one after the archive fails.
    const Run run = runCli({QStringLiteral("convert"), bomb, good, QStringLiteral("--out-dir"), out,
                            QStringLiteral("--format"), QStringLiteral("html"),
                            QStringLiteral("--keep-going")});
    // One failed input makes the exit code 1 even though the other input was converted.
    QCOMPARE(run.exitCode, 1);
    // The error names the archive path followed by ": " and carries the zip-bomb reason.
    QVERIFY2(run.err.contains(QDir::toNativeSeparators(bomb) + QStringLiteral(": ")) &&
                 run.err.contains(QStringLiteral("sıkıştırma bombası")),
             qPrintable(run.err));
    // Only the good invoice's page is written; nothing comes from the archive.
    QCOMPARE(filesIn(out), QStringList({QStringLiteral("IYI1.html")}));
    // The summary counts one failure.
    QVERIFY2(run.out.contains(QStringLiteral("1 başarısız")), qPrintable(run.out));
}

void TestConvert::hostileStylesheetLeaksNothing()
{
    // The document carries an embedded stylesheet from passwdStylesheet. The run must fail, and
    // the error must start with the document's path. No text containing "root:" may reach either
    // stream, and no file is written, not even the HTML half of html,pdf.
    const QString hostile =
        write(QStringLiteral("kotu/kotu.xml"),
              utf8Bytes(withEmbeddedAttachment(invoiceDocument(QStringLiteral("KOTU2024")),
                                               passwdStylesheet(), QStringLiteral("kotu.xslt")),
                        false));
    const QString out = path(QStringLiteral("out-hostile"));
    const Run run = runCli({QStringLiteral("convert"), hostile, QStringLiteral("--out-dir"), out,
                            QStringLiteral("--format"), QStringLiteral("html,pdf")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(
        run.err.startsWith(QStringLiteral("brisolt-cli: ") + QDir::toNativeSeparators(hostile)),
        qPrintable(run.err));
    QVERIFY(!run.err.contains(QStringLiteral("root:")));
    QVERIFY(!run.out.contains(QStringLiteral("root:")));
    QCOMPARE(filesIn(out), QStringList());
}

void TestConvert::receiptAdviceReadablePage()
{
    // A receipt advice run with the default stylesheet mode still yields a readable page in both
    // formats.
    const QString receipt =
        write(QStringLiteral("yanit.xml"),
              utf8Bytes(receiptAdviceDocument(QStringLiteral("YNT2024000000009")), false));
    const QString out = path(QStringLiteral("out-receipt"));
    const Run run = runCli({QStringLiteral("convert"), receipt, QStringLiteral("--out-dir"), out,
                            QStringLiteral("--format"), QStringLiteral("html,pdf")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const MarkupDocument html(readBytes(out + QStringLiteral("/YNT2024000000009.html")));
    QCOMPARE(html.text(QStringLiteral("//h1")), QStringLiteral("İrsaliye Yanıtı"));
    // Picks the second cell of the table row whose first cell holds the label; the quantity comes
    // with its unit code.
    QCOMPARE(html.text(QStringLiteral("//tr[td[1]='Alınan miktar']/td[2]")),
             QStringLiteral("10 (birim: C62)"));
    QVERIFY(readBytes(out + QStringLiteral("/YNT2024000000009.pdf")).startsWith("%PDF-"));
    if (toolMissing("pdftotext"))
        QSKIP("pdftotext (poppler-utils) is needed");
    const QString text =
        runTool(QStringLiteral("pdftotext"),
                {out + QStringLiteral("/YNT2024000000009.pdf"), QStringLiteral("-")});
    QVERIFY2(text.contains(QStringLiteral("İrsaliye Yanıtı")), qPrintable(text));
    // The PDF text holds no "<cbc:", so the page prints rendered content and not the document's
    // raw markup.
    QVERIFY(!text.contains(QStringLiteral("<cbc:")));
}

void TestConvert::repeatedAndMissingNumbers()
{
    // Removing the ID element leaves an invoice with no number; the replace depends on the sample
    // spelling that element exactly so.
    QString noNumber = invoiceDocument(QStringLiteral("X"));
    noNumber.replace(QStringLiteral("<cbc:ID>X</cbc:ID>"), QString());
    const QString folder = path(QStringLiteral("adlar"));
    write(QStringLiteral("adlar/a.xml"),
          utf8Bytes(invoiceDocument(QStringLiteral("AYNI/1")), false));
    write(QStringLiteral("adlar/b.xml"),
          utf8Bytes(invoiceDocument(QStringLiteral("AYNI/1")), false));
    write(QStringLiteral("adlar/c/b.xml"),
          utf8Bytes(invoiceDocument(QStringLiteral("AYNI/1")), false));
    write(QStringLiteral("adlar/numarasiz.xml"), utf8Bytes(noNumber, false));
    const QString out = path(QStringLiteral("out-names"));
    const Run run = runCli({QStringLiteral("convert"), folder, QStringLiteral("--out-dir"), out,
                            QStringLiteral("--format"), QStringLiteral("html")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // In path order: a.xml, b.xml, c/b.xml, numarasiz.xml.
    QCOMPARE(filesIn(out),
             QStringList({QStringLiteral("AYNI_1.html"), QStringLiteral("b-2.html"),
                          QStringLiteral("b.html"), QStringLiteral("numarasiz.html")}));
    // a.xml takes the number with its slash replaced, AYNI_1. b.xml finds that name taken and uses
    // its file name, b. c/b.xml finds b taken as well and gets b-2. The numberless document uses
    // its file name. Sorted by name, '-' comes before '.', so b-2.html lists before b.html;
    // b-2.html holds the c/b.xml document, which still shows the number.
    QVERIFY(readBytes(out + QStringLiteral("/b-2.html")).contains("AYNI/1"));
}

void TestConvert::bidiControlsLeaveOutputNames()
{
    // A right-to-left override would show "FAT<U+202E>fdp.exe.html" as "FATlmth.exe.pdf".
    const QString number = QStringLiteral("FAT\u202Efdp.exe");
    const QString document =
        write(QStringLiteral("yonler/fatura.xml"), utf8Bytes(invoiceDocument(number), false));
    const QString out = path(QStringLiteral("out-bidi"));
    const Run run = runCli({QStringLiteral("convert"), document, QStringLiteral("--out-dir"), out,
                            QStringLiteral("--format"), QStringLiteral("html")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The right-to-left override is dropped from the name, and the other characters stay in their
    // order.
    QCOMPARE(filesIn(out), QStringList{QStringLiteral("FATfdp.exe.html")});
}

void TestConvert::skippedIsNoFailure()
{
    // A well-formed XML file that is not UBL-TR is skipped: the exit code stays 0 and standard
    // error holds exactly one line.
    const QString other = write(QStringLiteral("ayarlar.xml"), "<ayarlar/>");
    const QString out = path(QStringLiteral("out-skipped"));
    const Run run = runCli({QStringLiteral("convert"), other, QStringLiteral("--out-dir"), out,
                            QStringLiteral("--format"), QStringLiteral("html")});
    QCOMPARE(run.exitCode, 0);
    // Said in Turkish first, with the reader's own words after "Ayrıntı:", on one line.
    QCOMPARE(run.err, QStringLiteral("brisolt-cli: atlandı: ") + QDir::toNativeSeparators(other) +
                          QStringLiteral(": UBL-TR belgesi değil (kök öğe: ayarlar) Ayrıntı: not "
                                         "a UBL document (root element ayarlar)\n"));
    // The summary counts it as skipped.
    QVERIFY2(run.out.contains(QStringLiteral("1 atlandı")), qPrintable(run.out));
}

void TestConvert::stopsAtFirstFailureUnlessKeepGoing()
{
    // Never closes its root element, so it is not well formed; "1-bozuk" sorts before "2-iyi", so
    // the run meets this document first.
    const QString broken = write(QStringLiteral("sira/1-bozuk.xml"), "<Invoice>");
    write(QStringLiteral("sira/2-iyi.xml"),
          utf8Bytes(invoiceDocument(QStringLiteral("SIRA2")), false));
    const QString folder = path(QStringLiteral("sira"));
    const QString out = path(QStringLiteral("out-stop"));
    Run run = runCli({QStringLiteral("convert"), folder, QStringLiteral("--out-dir"), out,
                      QStringLiteral("--format"), QStringLiteral("html")});
    // Without --keep-going the run stops at the first failure with exit 1 and writes nothing, not
    // even for the good document after it.
    QCOMPARE(run.exitCode, 1);
    // The message names the path and an XML parse error with its line number.
    QVERIFY2(run.err.startsWith(QStringLiteral("brisolt-cli: ") + QDir::toNativeSeparators(broken) +
                                QStringLiteral(": XML yapısı bozuk: satır ")),
             qPrintable(run.err));
    QCOMPARE(filesIn(out), QStringList());
    // Standard output points the user to --keep-going.
    QVERIFY2(run.out.contains(QStringLiteral("--keep-going")), qPrintable(run.out));

    // Same output folder, which the first run left empty. This time the good document is
    // converted, and the exit code stays 1 for the broken one.
    run = runCli({QStringLiteral("convert"), folder, QStringLiteral("--out-dir"), out,
                  QStringLiteral("--format"), QStringLiteral("html"),
                  QStringLiteral("--keep-going")});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(filesIn(out), QStringList({QStringLiteral("SIRA2.html")}));
}

void TestConvert::stylesheetFile()
{
    const QString sheet =
        write(QStringLiteral("benim.xslt"), markerStylesheet(QStringLiteral("BENIM")));
    const QString out = path(QStringLiteral("out-file"));
    // A stylesheet file given by path wins over the document's own attachment.
    Run run = runCli({QStringLiteral("convert"), m_embedded, QStringLiteral("--out-dir"), out,
                      QStringLiteral("--format"), QStringLiteral("html"),
                      QStringLiteral("--stylesheet"), sheet});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const MarkupDocument html(readBytes(out + u'/' + kEmbeddedNumber + QStringLiteral(".html")));
    QCOMPARE(html.text(QStringLiteral("//p[@id='marker']")), QStringLiteral("BENIM"));

    // embedded: a document without a stylesheet of its own fails.
    const QString plain =
        write(QStringLiteral("duz.xml"), utf8Bytes(invoiceDocument(QStringLiteral("DUZ1")), false));
    // embedded asks only for the document's own stylesheet, so a document without one cannot be
    // converted.
    run = runCli({QStringLiteral("convert"), plain, QStringLiteral("--out-dir"), out,
                  QStringLiteral("--format"), QStringLiteral("html"),
                  QStringLiteral("--stylesheet"), QStringLiteral("embedded")});
    // That document counts as a failure, so the exit code is 1.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("no stylesheet of its own")), qPrintable(run.err));
}

void TestConvert::usageErrors()
{
    // Usage errors exit with 2, distinct from the 1 of document failures, and print the usage text
    // on standard error. The four lines have no inputs, no --out-dir, an unknown format and zero
    // jobs.
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("convert"), QStringLiteral("--out-dir"),
                      path(QStringLiteral("u"))},
          QStringList{QStringLiteral("convert"), m_embedded},
          QStringList{QStringLiteral("convert"), m_embedded, QStringLiteral("--out-dir"),
                      path(QStringLiteral("u")), QStringLiteral("--format"), QStringLiteral("doc")},
          QStringList{QStringLiteral("convert"), m_embedded, QStringLiteral("--out-dir"),
                      path(QStringLiteral("u")), QStringLiteral("--jobs"), QStringLiteral("0")}}) {
        const Run run = runCli(arguments);
        // On failure the message shows the arguments and what the CLI printed.
        QVERIFY2(run.exitCode == 2, qPrintable(arguments.join(u' ') + u'\n' + run.err));
        QVERIFY2(run.err.contains(QStringLiteral("Usage:")), qPrintable(run.err));
    }
}

void TestConvert::renderHintsAtConvert()
{
    const QString plain = write(QStringLiteral("agac.xml"),
                                utf8Bytes(invoiceDocument(QStringLiteral("AGAC1")), false));
    // render on an invoice with no --xslt still succeeds, prints one hint line naming the convert
    // command, and writes a page that carries an element with id "tree".
    const Run run = runCli({QStringLiteral("render"), QStringLiteral("--xml"), plain,
                            QStringLiteral("--html"), path(QStringLiteral("agac.html"))});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err.count(u'\n'), 1);
    QVERIFY2(run.err.contains(QStringLiteral("brisolt-cli convert")), qPrintable(run.err));
    QVERIFY(readBytes(path(QStringLiteral("agac.html"))).contains("id=\"tree\""));
}

void TestConvert::senderQrCodesScan_data()
{
    // Each row gives a library file, an output format, the text after the number in the QR code,
    // and the warning expected on standard error.
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("filler");  // the QR text after the document's number
    QTest::addColumn<QString>("warning"); // empty: none
    // A text like the authority's QR data, with Turkish letters.
    const QString data = QStringLiteral(
        "{\"vkntckn\":\"1234567801\",\"avkntckn\":\"9876543210\",\"senaryo\":\"TICARIFATURA\","
        "\"tip\":\"SATIS\",\"tarih\":\"2024-05-01\",\"unvan\":\"Çağrı Üretim İş Güç A.Ş.\","
        "\"odenecek\":\"1200.00\"}");
    // The package's minified file was built from an older source that throws "code length
    // overflow" on longer texts with Turkish letters: the text still comes back from the print.
    const QString overflowing = QStringLiteral("ÇğüşİÖ abc 12345 ").repeated(18);
    // The qrcode.js rows, including the closure row that goes through SenderQr, must produce no
    // warning; the minified rows must warn with the library's "code length overflow" and still
    // print a code that reads back.
    QTest::newRow("common library, 140 px, pdf")
        << QStringLiteral("qrcode.js") << QStringLiteral("pdf") << data << QString();
    QTest::newRow("common library, 140 px, png")
        << QStringLiteral("qrcode.js") << QStringLiteral("png") << data << QString();
    QTest::newRow("common library in a closure, text from its title, pdf")
        << QStringLiteral("qrcode.js in a closure") << QStringLiteral("pdf") << data << QString();
    QTest::newRow("library fails with overflow, pdf")
        << QStringLiteral("qrcode.min.js") << QStringLiteral("pdf") << overflowing
        << QStringLiteral("code length overflow");
    QTest::newRow("library fails with overflow, png")
        << QStringLiteral("qrcode.min.js") << QStringLiteral("png") << overflowing
        << QStringLiteral("code length overflow");
}

void TestConvert::senderQrCodesScan()
{
    QFETCH(QString, library);
    QFETCH(QString, format);
    QFETCH(QString, filler);
    QFETCH(QString, warning);
    // Every row needs both tools, the PNG rows included.
    if (toolMissing("pdftoppm") || toolMissing("zbarimg"))
        QSKIP("pdftoppm and zbarimg (poppler-utils, zbar-tools) are needed");
    // The data tag with spaces turned into hyphens gives each row its own folder.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
    // A sender stylesheet built from the row's library at 140 pixels, given to convert as a file.
    const QByteArray stylesheet = senderQrStylesheet(library, 140, filler);
    QVERIFY(!stylesheet.isEmpty());
    const QString sheet = write(tag + QStringLiteral("/gonderen.xslt"), stylesheet);
    const QString number = QStringLiteral("QRK2024000000007");
    const QString document =
        write(tag + QStringLiteral("/fatura.xml"), utf8Bytes(invoiceDocument(number), false));
    const QString out = path(tag + QStringLiteral("/out"));
    const Run run =
        runCli({QStringLiteral("convert"), document, QStringLiteral("--out-dir"), out,
                QStringLiteral("--format"), format, QStringLiteral("--stylesheet"), sheet});
    // Every row succeeds, the overflow rows included.
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    if (warning.isEmpty()) {
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    } else {
        // A warning line starts with the program prefix, the warning word and the document path in
        // native separators.
        QVERIFY2(run.err.startsWith(QStringLiteral("brisolt-cli: uyarı: ") +
                                    QDir::toNativeSeparators(document)),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(warning), qPrintable(run.err));
    }
    // The output is named after the number, with the row's format as its extension.
    const QString file = out + u'/' + number + u'.' + format;
    // The sender's library drew about two pixels per module: only the code drawn again at print
    // resolution scans from a 300 dpi print and from the picture.
    const QStringList codes =
        format == u"pdf" ? qrCodesOfPdf(file, out + QStringLiteral("/qr")) : qrCodesOfPicture(file);
    // There must be exactly one code, and its text must be the number, a space and the filler, as
    // the stylesheet's hidden element holds it.
    QCOMPARE(codes, QStringList{number + u' ' + filler});
}

void TestConvert::existingOutputsAreKept_data()
{
    QTest::addColumn<bool>("overwrite");
    // One row keeps an existing output; the other passes --overwrite.
    QTest::newRow("kept, the new one named aside") << false;
    QTest::newRow("--overwrite replaces") << true;
}

void TestConvert::existingOutputsAreKept()
{
    QFETCH(bool, overwrite);
    // The two rows get separate folders, since both write the same output name.
    const QString tag = overwrite ? QStringLiteral("uzerine") : QStringLiteral("yanina");
    const QString number = QStringLiteral("ESKI2024000000001");
    const QString document =
        write(tag + QStringLiteral("/fatura.xml"), utf8Bytes(invoiceDocument(number), false));
    const QString out = path(tag + QStringLiteral("/out"));
    // An earlier file with the name the new output would take.
    const QString old = write(tag + QStringLiteral("/out/") + number + QStringLiteral(".html"),
                              "earlier supplier's page");
    QStringList arguments{QStringLiteral("convert"),   document,
                          QStringLiteral("--out-dir"), out,
                          QStringLiteral("--format"),  QStringLiteral("html")};
    if (overwrite)
        arguments << QStringLiteral("--overwrite");
    Run run = runCli(arguments);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The name the new page takes when the old one is kept: the number followed by "-2.html".
    const QString renamed = out + u'/' + number + QStringLiteral("-2.html");
    if (overwrite) {
        // With --overwrite only one file remains, the old name now holds the new page, and the
        // summary mentions no renamed file.
        QCOMPARE(filesIn(out), QStringList{number + QStringLiteral(".html")});
        QVERIFY(readBytes(old).contains(number.toUtf8()));
        QVERIFY2(!run.out.contains(QStringLiteral("-2")), qPrintable(run.out));
    } else {
        // Without it, the old file's bytes are untouched and the new page sits beside it under -2,
        // which the summary reports.
        QCOMPARE(readBytes(old), QByteArray("earlier supplier's page"));
        QCOMPARE(filesIn(out), QStringList({number + QStringLiteral("-2.html"),
                                            number + QStringLiteral(".html")}));
        QVERIFY(readBytes(renamed).contains(number.toUtf8()));
        QVERIFY2(run.out.contains(
                     QStringLiteral("1 tanesi çıktı klasöründe aynı adlı dosya olduğu için -2")),
                 qPrintable(run.out));
        // A second run takes the next free name.
        run = runCli(arguments);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The original name and -2 are both taken now, so the next free name is -3.
        QVERIFY(QFileInfo::exists(out + u'/' + number + QStringLiteral("-3.html")));
    }
    // The saved page carries the preview's Content-Security-Policy before anything of its own.
    const QByteArray page = readBytes(overwrite ? old : renamed);
    QVERIFY2(!withoutSavedPolicy(page).isEmpty(), page.left(300).constData());
    // The saved policy forbids connections from the page: connect-src 'none' must appear in it.
    QVERIFY(page.contains("connect-src 'none'"));
}

void TestConvert::picturesOfSeveralDocuments()
{
    // Two invoices with the built-in stylesheet and one whose own stylesheet makes a page too wide
    // for a picture: its PDF is made, its picture refused, and neither is written. The others get
    // both, each picture with a QR code that scans.
    const QString folder = path(QStringLiteral("resimler"));
    const QStringList numbers{QStringLiteral("PNG2024000000001"),
                              QStringLiteral("PNG2024000000002")};
    for (const QString& number : numbers)
        write(QStringLiteral("resimler/") + number + QStringLiteral(".xml"),
              utf8Bytes(invoiceDocument(number), false));
    // One unbroken run of 20000 letters in a paragraph makes the rendered page too wide for a
    // picture.
    const QByteArray wide =
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:output method=\"html\"/><xsl:template match=\"/\"><html><body><p>" +
        QByteArray(20000, 'W') + "</p></body></html></xsl:template></xsl:stylesheet>";
    const QString wideNumber = QStringLiteral("GENIS2024000000001");
    const QString wideDocument =
        write(QStringLiteral("resimler/genis.xml"),
              utf8Bytes(withEmbeddedAttachment(invoiceDocument(wideNumber), wide,
                                               QStringLiteral("genis.xslt")),
                        false));
    const QString out = path(QStringLiteral("out-resimler"));
    const Run run = runCli({QStringLiteral("convert"), folder, QStringLiteral("--out-dir"), out,
                            QStringLiteral("--format"), QStringLiteral("pdf,png"),
                            QStringLiteral("--keep-going")});
    // With --keep-going the run goes through all three documents, but it exits 1 because of the
    // wide one.
    QCOMPARE(run.exitCode, 1);
    // The document failed once, by its picture's size; the run went on.
    QCOMPARE(run.err.count(u'\n'), 1);
    QVERIFY2(run.err.startsWith(QStringLiteral("brisolt-cli: ") +
                                QDir::toNativeSeparators(wideDocument)),
             qPrintable(run.err));
    // The message must cite 16384.
    QVERIFY2(run.err.contains(QStringLiteral("16384")), qPrintable(run.err));
    QStringList expected;
    for (const QString& number : numbers)
        expected << number + QStringLiteral(".pdf") << number + QStringLiteral(".png");
    // Sorted by name, each number's .pdf comes before its .png, and no file named after the wide
    // document appears.
    QCOMPARE(filesIn(out), expected);
    if (toolMissing("zbarimg"))
        QSKIP("zbarimg (zbar-tools) is needed");
    for (const QString& number : numbers) {
        // Each picture must carry one QR code, and it must hold that picture's number.
        const QStringList codes = qrCodesOfPicture(out + u'/' + number + QStringLiteral(".png"));
        QCOMPARE(codes.size(), 1);
        QVERIFY2(codes.first().contains(number), qPrintable(codes.first()));
    }
}

void TestConvert::killedRunLeavesWholeFiles()
{
    // Starts a convert of 30 invoices, kills it once at least three PDFs exist, and checks that
    // every file then named *.pdf is a whole PDF.
    if (toolMissing("pdfinfo"))
        QSKIP("pdfinfo (poppler-utils) is needed");
    const QString folder = path(QStringLiteral("otuz"));
    // Files 01.xml to 30.xml, with numbers padded to nine digits: i = 7 gives OTZ2024000000007.
    for (int i = 1; i <= 30; ++i)
        write(
            QStringLiteral("otuz/%1.xml").arg(i, 2, 10, QLatin1Char('0')),
            utf8Bytes(invoiceDocument(QStringLiteral("OTZ2024%1").arg(i, 9, 10, QLatin1Char('0'))),
                      false));
    const QString out = path(QStringLiteral("out-otuz"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only QT_QPA_PLATFORM is removed here; the process is started by hand so it can be killed in
    // the middle of the run.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(BRISOLT_CLI_PATH),
                  {QStringLiteral("convert"), folder, QStringLiteral("--out-dir"), out});
    QVERIFY(process.waitForStarted());
    // Killed (SIGKILL on POSIX systems) in the middle of the run, once a few PDFs are written.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return QDir(out).entryList({QStringLiteral("*.pdf")}, QDir::Files).size() >= 3 ||
                   process.state() == QProcess::NotRunning;
        },
        300000));
    // Killing a process that has already ended does nothing, so the checks below run either way.
    process.kill();
    process.waitForFinished();
    const QStringList pdfs = QDir(out).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    QVERIFY(pdfs.size() >= 3);
    // Every file under a final name is whole.
    for (const QString& pdf : pdfs) {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {out + u'/' + pdf});
        // pdfinfo must exit normally with 0 for each file; otherwise its error text is printed
        // with the file name.
        QVERIFY(info.waitForFinished(60000));
        QVERIFY2(info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0,
                 qPrintable(pdf + u' ' + QString::fromUtf8(info.readAllStandardError())));
    }
}

void TestConvert::batchOfForty()
{
    // Forty invoices, the second argument of utf8Bytes alternating between false and true,
    // converted in one run with the default PDF output.
    const QString folder = path(QStringLiteral("kirk"));
    QStringList numbers;
    for (int i = 1; i <= 40; ++i) {
        // Zero padding keeps the numbers in name order, KRK2024000000001 to KRK2024000000040, so
        // the expected list matches how filesIn sorts.
        const QString number = QStringLiteral("KRK2024%1").arg(i, 9, 10, QLatin1Char('0'));
        numbers << number;
        write(QStringLiteral("kirk/%1.xml").arg(i, 2, 10, QLatin1Char('0')),
              utf8Bytes(invoiceDocument(number), i % 2 == 0));
    }
    const QString out = path(QStringLiteral("out-forty"));
    const Run run = runCli({QStringLiteral("convert"), folder, QStringLiteral("--out-dir"), out});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The summary counts forty documents read and forty converted.
    QVERIFY2(run.out.startsWith(QStringLiteral("40 belgeden 40 tanesi")), qPrintable(run.out));
    QStringList expected;
    for (const QString& n : numbers)
        expected << n + QStringLiteral(".pdf");
    QCOMPARE(filesIn(out), expected);
    if (toolMissing("pdftoppm") || toolMissing("zbarimg"))
        QSKIP("pdftoppm and zbarimg (poppler-utils, zbar-tools) are needed");
    for (const QString& number : numbers) {
        // Each PDF gets its own scratch folder, named after its number.
        const QStringList codes = qrCodesOfPdf(out + u'/' + number + QStringLiteral(".pdf"),
                                               path(QStringLiteral("qr-") + number));
        QCOMPARE(codes.size(), 1);
        QVERIFY2(codes.first().contains(number), qPrintable(codes.first()));
    }
}

void TestConvert::printedQrCodeAsTheScriptDrawsIt_data()
{
    QTest::addColumn<QString>("typeCode"); // written into the invoice, so into the QR text
    QTest::newRow("plain") << QStringLiteral("SATIS");
    // These characters go into the invoice escaped and must come back in the QR text.
    QTest::newRow("Turkish letters and markup characters") << QStringLiteral("SATIŞ & <İADE>");
}

void TestConvert::printedQrCodeAsTheScriptDrawsIt()
{
    // A PDF alone gets the built-in design's QR code as a picture drawn at transform time; the
    // same design given as a file is drawn by the page's script. Both codes read the same.
    QFETCH(QString, typeCode);
    if (toolMissing("pdftoppm") || toolMissing("zbarimg"))
        QSKIP("pdftoppm and zbarimg (poppler-utils, zbar-tools) are needed");
    const QString tag =
        QStringLiteral("qr-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
    const QString number = QStringLiteral("QRB2024000000001");
    QString invoice = invoiceDocument(number);
    // The type code is HTML-escaped into the invoice, so "SATIŞ & <İADE>" is stored as "SATIŞ
    // &amp; &lt;İADE&gt;"; the replace depends on the sample holding exactly the SATIS element.
    invoice.replace(QStringLiteral("<cbc:InvoiceTypeCode>SATIS</cbc:InvoiceTypeCode>"),
                    QStringLiteral("<cbc:InvoiceTypeCode>%1</cbc:InvoiceTypeCode>")
                        .arg(typeCode.toHtmlEscaped()));
    const QString document = write(tag + QStringLiteral("/fatura.xml"), utf8Bytes(invoice, false));
    const Result<QByteArray> designed = defaultDesignedStylesheet(DocumentKind::Invoice);
    QVERIFY_OK(designed);
    // The same default design written to a file, so the second run takes it by path and not as
    // builtin.
    const QString sheet = write(tag + QStringLiteral("/efatura.xslt"), designed.value());

    // Index 0 holds the builtin run and index 1 the run with the design file.
    QStringList codes[2];
    QStringList pictures[2]; // the raster pictures of each PDF, as pdfimages lists them
    const QStringList stylesheets{QStringLiteral("builtin"), sheet};
    for (int i = 0; i < 2; ++i) {
        const QString out = path(tag + QStringLiteral("/out%1").arg(i));
        const Run run = runCli({QStringLiteral("convert"), document, QStringLiteral("--out-dir"),
                                out, QStringLiteral("--stylesheet"), stylesheets.at(i)});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // Neither run may warn.
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        const QString pdf = out + u'/' + number + QStringLiteral(".pdf");
        if (!toolMissing("pdfimages"))
            pictures[i] = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                              .split(u'\n', Qt::SkipEmptyParts)
                              .mid(2);
        codes[i] = qrCodesOfPdf(pdf, out + QStringLiteral("/qr"));
    }
    // The script's code is a raster picture beside the emblem; the one drawn at transform time
    // is drawn as shapes.
    if (!toolMissing("pdfimages")) {
        QCOMPARE(pictures[1].size(), 2);
        QCOMPARE(pictures[0].size(), 1);
    }
    QCOMPARE(codes[0].size(), 1);
    QVERIFY2(codes[0].first().contains(number), qPrintable(codes[0].first()));
    // The code text holds the type code in its escaped form, e.g. "SATIŞ &amp; &lt;İADE&gt;", as
    // it was written into the invoice.
    QVERIFY2(codes[0].first().contains(typeCode.toHtmlEscaped()), qPrintable(codes[0].first()));
    // Both runs must read exactly the same codes.
    QCOMPARE(codes[0], codes[1]);
}

void TestConvert::senderStylesheetKeepsItsScripts()
{
    // A sender's stylesheet shaped like the built-in design (a QR element and its value) gets no
    // picture and keeps its scripts: what it prints is what its own scripts make.
    if (toolMissing("pdftotext"))
        QSKIP("pdftotext (poppler-utils) is needed; scripts/setup installs it");
    // Holds the qrcode and qrvalue elements of the built-in design, plus a script that replaces
    // the paragraph text "BETIKSIZ" with "BETIK " followed by the value.
    const QByteArray stylesheet =
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:output method=\"html\" encoding=\"UTF-8\"/><xsl:template match=\"/\"><html>"
        "<body><div id=\"qrcode\"></div><div id=\"qrvalue\" style=\"display: none\">"
        "<xsl:value-of select=\"/*/*[local-name()='ID']\"/></div><p id=\"out\">BETIKSIZ</p>"
        "<script>document.getElementById('out').textContent = 'BETIK ' + "
        "document.getElementById('qrvalue').textContent;</script></body></html>"
        "</xsl:template></xsl:stylesheet>";
    const QString number = QStringLiteral("GND2024000000003");
    const QString document =
        write(QStringLiteral("gonderen-betik/fatura.xml"),
              utf8Bytes(withEmbeddedAttachment(invoiceDocument(number), stylesheet,
                                               QStringLiteral("gonderen.xslt")),
                        false));
    const QString out = path(QStringLiteral("gonderen-betik/out"));
    // With no --stylesheet, the document's own attachment is used and the output is a PDF.
    const Run run = runCli({QStringLiteral("convert"), document, QStringLiteral("--out-dir"), out});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString text =
        runTool(QStringLiteral("pdftotext"),
                {out + u'/' + number + QStringLiteral(".pdf"), QStringLiteral("-")});
    // The printed text must be the script's result, and the paragraph's original text must not
    // survive.
    QVERIFY2(text.contains(QStringLiteral("BETIK ") + number), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("BETIKSIZ")), qPrintable(text));
}

// Runs the tests under a QCoreApplication, with no GUI application in this process.
QTEST_GUILESS_MAIN(TestConvert)
#include "TestConvert.moc"
