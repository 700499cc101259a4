// Runs the built brisolt-cli executable and compares what it writes with what the window's code
// path (a design session, ApplyDesign, the renderer) gives for the same inputs.

#include "engine/BuiltinResources.h"
#include "engine/DesignApplication.h"
#include "engine/DesignSession.h"
#include "engine/TemplateBuffer.h"
#include "engine/TemplateSource.h"
#include "render/Renderer.h"
#include "settings/FolderLayout.h"
#include "tests/common/FakeInteraction.h"
#include "tests/common/InvoiceVariants.h"
#include "tests/common/ResultChecks.h"
#include "tests/common/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <functional>

using namespace brisolt;
using namespace brisolt::test;

namespace {

// The trailing slash lets a fixture name be appended directly, for example kDataDir +
// "malformed.xml".
const QString kDataDir = QStringLiteral(BRISOLT_TEST_DATA_DIR "/cli/");
// These are the three bytes of the UTF-8 byte order mark. The design and builtin commands begin
// each file they write with them.
const QByteArray kBom("\xEF\xBB\xBF");

// The picture refusal the window shows, with its carriage return printed as a line feed.
const QString kRefusal = QStringLiteral(
    "Resim dosyası işlenmeye uygun değil. \nJPeg veya PNG formatında bir resim dosyası yükleyin");

// exitCode stays -1 when the tool crashed or did not finish, so any comparison with 0, 1 or 2
// fails. out and err hold the raw bytes of the tool's two streams.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs brisolt-cli with an environment that has no display and no web engine settings: the tool
// has to set up a headless web engine by itself.
Run runCli(const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"QT_QPA_PLATFORM", "QTWEBENGINE_DISABLE_SANDBOX", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(BRISOLT_CLI_PATH), arguments);
    Run run;
    // The run is capped at 180 seconds. A process that overruns is killed and waited for, and err
    // carries a note so the failing check shows why.
    if (!process.waitForFinished(180000)) {
        process.kill();
        process.waitForFinished();
        run.err = "brisolt-cli did not finish";
        return run;
    }
    // exitCode() is only meaningful after a normal exit, so a crash is reported as -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

using SettingsChange = std::function<void(DesignSettings&)>;

// The temporary stylesheet the window writes for these settings: a design session started on a
// fresh program folder, the template file in place when given, ApplyDesign for the kind.
QByteArray windowStylesheet(DocumentKind kind, const SettingsChange& change,
                            const QString& templateFile = QString())
{
    QTemporaryDir dir;
    // Every failure in this helper returns an empty array. designOptions() checks for that, so a
    // window path that failed cannot pass as a match.
    if (!dir.isValid())
        return QByteArray();
    // A fresh session on empty program and backup folders starts from the built-in state. No
    // earlier design can leak into the comparison.
    const auto session = DesignSession::start(dir.filePath(QStringLiteral("program")),
                                              dir.filePath(QStringLiteral("backup")));
    // The template goes where the window looks for the kind's template. QFile::copy does not
    // overwrite an existing file, so a failed copy ends here with an empty result.
    if (!templateFile.isEmpty() &&
        !QFile::copy(templateFile, templateFilePath(session->designFolders(), kind)))
        return QByteArray();
    // The change plays the part of the user's edits in the window. It is applied to the session's
    // settings before ApplyDesign reads them.
    if (change)
        change(session->settings);
    RecordingMessageBoxes messages;
    // Message boxes that ApplyDesign raises are recorded instead of shown. A failed design is
    // logged with its error and yields an empty result.
    if (const Result<void> designed = ApplyDesign(*session, kind, messages); !designed) {
        qWarning() << "ApplyDesign failed:" << designed.error();
        return QByteArray();
    }
    // The file must be read before returning, because the QTemporaryDir removes the whole session
    // folder when this function ends.
    return readBytes(temporaryStylesheetPath(session->designFolders(), kind));
}

QString kindName(DocumentKind kind)
{
    // Every kind other than Invoice maps to "despatch". The word is used both as the --kind value
    // and inside output file names.
    return kind == DocumentKind::Invoice ? QStringLiteral("invoice") : QStringLiteral("despatch");
}

// The first line of the kind's customer-party fragment, as it stands after its marker.
QString fragmentStart(DocumentKind kind)
{
    // An empty fragment gives an empty text. A row built from it would then search for the panel
    // marker alone.
    const QStringList lines = splitLines(customerFragment(kind));
    return lines.isEmpty() ? QString() : lines.first();
}

// The invoice number: the ID element directly below the document's root.
QString documentNumber(const QString& xml)
{
    // depth counts open elements, so the root is at 1 and its children at 2. For
    // <Invoice><cbc:ID>X</cbc:ID>…, name() gives the local name "ID" and "X" is returned. An ID
    // nested deeper, at depth 3 or more, is passed over. A document without such an element, or
    // one that stops parsing, gives an empty text.
    QXmlStreamReader reader(xml);
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            if (depth == 2 && reader.name() == u"ID")
                return reader.readElementText().trimmed();
        } else if (reader.isEndElement()) {
            --depth;
        }
    }
    return QString();
}

// The QR text the page's script encodes: the content of its hidden "qrvalue" element.
QString qrText(const QByteArray& html)
{
    // The pattern is static, so it is compiled once for all calls. The lazy group stops at the
    // first </div>, and DotMatchesEverythingOption lets the value span several lines.
    static const QRegularExpression value(QStringLiteral("<div id=\"qrvalue\"[^>]*>(.*?)</div>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = value.match(QString::fromUtf8(html));
    if (!match.hasMatch())
        return QString();
    QString text = match.captured(1);
    // &amp; is decoded last, so an escaped reference stays literal. For example, "&amp;lt;"
    // becomes "&lt;" and not "<".
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

// Every QR code zbarimg finds in the pictures, one text per code.
QStringList decodeQrCodes(const QStringList& pictures)
{
    // -Sdisable turns off every symbology and -Sqrcode.enable turns QR back on, so only QR codes
    // are reported. --raw prints each code's data without a type prefix, and -q drops the summary.
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"),
               QStringList{QStringLiteral("-q"), QStringLiteral("--raw"),
                           QStringLiteral("-Sdisable"), QStringLiteral("-Sqrcode.enable")} +
                   pictures);
    // If the reader does not finish in 60 seconds the result is an empty list, which never equals
    // the one-element list the callers expect.
    if (!zbar.waitForFinished(60000))
        return {};
    const QString out = QString::fromUtf8(zbar.readAllStandardOutput());
    // Each decoded code is one output line. Trailing empty pieces are dropped, so "abc\n" gives
    // {"abc"} and empty output gives an empty list.
    QStringList codes = out.split(u'\n');
    while (!codes.isEmpty() && codes.last().isEmpty())
        codes.removeLast();
    return codes;
}

// The standard output of a tool, or an empty text when it did not finish well.
QByteArray toolOutput(const QString& program, const QStringList& arguments)
{
    // The tool may run for up to five minutes. A timeout, a crash or any nonzero exit code all
    // give empty output, the same as a tool that printed nothing.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

// The text of each page of a PDF file, as pdftotext gives it (pages end with a form feed).
QStringList pdfPageTexts(const QString& pdf)
{
    // pdftotext ends every page with a form feed, so the last piece after splitting is blank and
    // is dropped. "p1\fp2\f" gives {"p1", "p2"}, and empty output gives an empty list.
    QStringList pages =
        QString::fromUtf8(
            toolOutput(QStringLiteral("pdftotext"),
                       {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")}))
            .split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// White space run together, so that a heading that wraps in its cell still reads as one text.
QString simplified(const QString& text)
{
    // QString::simplified() trims both ends and turns every inner run of white space into one
    // space. "Ödenecek\n  Tutar" becomes "Ödenecek Tutar".
    return text.simplified();
}

// The executable is looked up on PATH. The cases that need an outside tool skip when it is
// missing, rather than fail.
bool toolMissing(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// The lines of ink of a picture, top to bottom: bands of rows holding dark pixels, where bands
// closer than `join` rows (the dot of an İ above its stem) count as one line.
QList<QPair<int, int>> inkLines(const QImage& picture, int join)
{
    // A row holds ink when any of its pixels has a grey value below 128. The distance is measured
    // from the last row with ink. With join 40, ink rows 10–20 followed by ink rows 25–60 make one
    // line, 10..60, because 25 − 20 = 5 ≤ 40; ink starting again at row 200 opens a new line.
    QList<QPair<int, int>> lines;
    for (int y = 0; y < picture.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < picture.width() && !ink; ++x)
            ink = qGray(picture.pixel(x, y)) < 128;
        if (!ink)
            continue;
        if (!lines.isEmpty() && y - lines.last().second <= join)
            lines.last().second = y;
        else
            lines.append({y, y});
    }
    return lines;
}

// The blank, in pixels, between the first letter of a line of ink and the second: the first run
// of columns with dark pixels ends the first letter, the next run starts the second.
int blankAfterFirstLetter(const QImage& picture, const QPair<int, int>& line)
{
    // A column counts as inked only if it is dark within the rows of this line, so letters of the
    // lines above and below do not interfere.
    const auto inkAt = [&](int x) {
        for (int y = line.first; y <= line.second; ++y) {
            if (qGray(picture.pixel(x, y)) < 128)
                return true;
        }
        return false;
    };
    // The scan skips the left margin, then the first letter's columns; end marks the first blank
    // column after that letter.
    int x = 0;
    while (x < picture.width() && !inkAt(x))
        ++x;
    while (x < picture.width() && inkAt(x))
        ++x;
    const int end = x;
    while (x < picture.width() && !inkAt(x))
        ++x;
    // When no second run of ink follows, the result is -1. With ink at columns 50–80 and again
    // from 95, end is 81 and the blank is 95 − 81 = 14.
    return x < picture.width() ? x - end : -1;
}

} // namespace

// QTest data columns can only hold types known to the meta-type system, which includes the
// std::function alias used for settings changes.
Q_DECLARE_METATYPE(DocumentKind)
Q_DECLARE_METATYPE(SettingsChange)

class TestCli : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void designDefaultsEqualTheWindow_data();
    void designDefaultsEqualTheWindow();
    void designOptions_data();
    void designOptions();
    void designRefusedPictureGoesOn();
    void designStartsFromProgramFolderTemplate_data();
    void designStartsFromProgramFolderTemplate();

    void builtinOutputs_data();
    void builtinOutputs();

    void renderHtmlEqualsTheRenderer();
    void renderPdfKeepsTextAndQrCode_data();
    void renderPdfKeepsTextAndQrCode();
    void renderPngShowsThePageWithItsQrCode_data();
    void renderPngShowsThePageWithItsQrCode();
    void printedInvoices_data();
    void printedInvoices();

    void failures_data();
    void failures();
    void failureKeepsAnExistingOutput();
    void pageScriptFailureKeepsThePage_data();
    void pageScriptFailureKeepsThePage();
    void helpAndVersion();
    void notesWithAnAmpersandReachThePdf_data();
    void notesWithAnAmpersandReachThePdf();
    void capitalDottedIDrawnInPlace();

private:
    // Every file of these cases lives in the one temporary folder, m_dir. It exists for the whole
    // run, so files written by one case remain for later ones.
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The kind's stylesheet designed with defaults and its built-in sample, written once.
    void prepareDesignedSample(DocumentKind kind);
    // Writes `text` to a file of the test folder; returns its path.
    QString writeText(const QString& name, const QString& text);

    // prepareDesignedSample() and failures() rely on files that earlier cases left in m_dir.
    QTemporaryDir m_dir;
    QString m_logo;
    QString m_signature;
    QString m_designed; // of the kind last prepared
    // This is the built-in sample document of the kind last prepared. It lives next to m_designed.
    QString m_sample;
};

// QtTest runs initTestCase before any data function. designOptions_data can therefore put m_logo
// and m_signature into its rows.
void TestCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QFileInfo(QStringLiteral(BRISOLT_CLI_PATH)).isExecutable());
    // The logo and the signature are solid colour pictures. The signature is saved as JPEG and the
    // logo as PNG, so both accepted picture formats take part.
    QImage logo(90, 45, QImage::Format_RGB32);
    logo.fill(QColor(200, 30, 30));
    m_logo = path(QStringLiteral("logo.png"));
    QVERIFY(logo.save(m_logo, "PNG"));
    QImage signature(64, 64, QImage::Format_RGB32);
    signature.fill(QColor(20, 20, 160));
    m_signature = path(QStringLiteral("imza.jpg"));
    QVERIFY(signature.save(m_signature, "JPEG"));
}

// This gives one row per kind. builtinOutputs, renderPdfKeepsTextAndQrCode and
// renderPngShowsThePageWithItsQrCode reuse it.
void TestCli::designDefaultsEqualTheWindow_data()
{
    QTest::addColumn<DocumentKind>("kind");
    QTest::newRow("invoice") << DocumentKind::Invoice;
    QTest::newRow("despatch") << DocumentKind::Despatch;
}

void TestCli::designDefaultsEqualTheWindow()
{
    QFETCH(DocumentKind, kind);
    const QString out = path(QStringLiteral("default-%1.xslt").arg(kindName(kind)));
    const Run run = runCli({QStringLiteral("design"), QStringLiteral("--kind"), kindName(kind),
                            QStringLiteral("--out"), out});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY(run.err.isEmpty());
    const QByteArray written = readBytes(out);
    QVERIFY(written.startsWith(kBom));
    // Either the file has no line feed at all, or every line feed is part of a CR LF pair. A
    // single bare LF fails this check.
    QVERIFY(!written.contains(QByteArray("\n")) || written.count('\n') == written.count("\r\n"));
    // The tool's output must equal, byte for byte, what the window's path writes for the same kind
    // with untouched settings.
    QCOMPARE(written, windowStylesheet(kind, nullptr));
    // The default notes panel carries the bank heading with a numeric non-breaking space, and its
    // lines end in CR LF.
    QVERIFY(written.contains(
        "<pnlBanka><div style=\"padding:5px 15px\">\r\nBANKA&#160;BİLGİSİ\r\n</div>"));
}

// In each row the command-line options and the settings change must lead to the same stylesheet.
// present must appear in it. absent must not appear, and an empty absent skips that check.
// templateFile, when given, is copied into the window's session before the design is applied.
void TestCli::designOptions_data()
{
    QTest::addColumn<DocumentKind>("kind");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<SettingsChange>("change");
    QTest::addColumn<QString>("templateFile");
    QTest::addColumn<QString>("present");
    QTest::addColumn<QString>("absent");

    const DocumentKind inv = DocumentKind::Invoice;
    const DocumentKind des = DocumentKind::Despatch;
    // The logo path is copied into a local value. The lambdas below capture it by value and keep
    // it after this function returns, because their changes run later inside designOptions().
    const QString logo = m_logo;
    const QString none;
    // The helper takes its arguments in a different order from the columns: templateFile comes
    // last so that most rows can leave it out.
    auto row = [&](const char* name, DocumentKind kind, const QStringList& options,
                   const SettingsChange& change, const QString& present,
                   const QString& absent = QString(), const QString& templateFile = QString()) {
        QTest::newRow(name) << kind << options << change << templateFile << present << absent;
    };
    auto withLogo = [logo](const QStringList& options) {
        return QStringList{QStringLiteral("--logo"), logo} + options;
    };
    // setLogo first sets the logo image and then applies the more specific change, if there is
    // one. setLogo(nullptr) sets the logo alone.
    auto setLogo = [logo](const SettingsChange& more) {
        return [logo, more](DesignSettings& s) {
            s.edtLogoImage = logo;
            if (more)
                more(s);
        };
    };
    // This is the start of the logo's img element with default sizes. The spacing, the tab and the
    // CR LF must match byte for byte.
    const QString logoImage =
        QStringLiteral("<div id=\"firmaLOGO\" style=\"text-align:center;padding-top:15px\">"
                       "\r\n<img  style=\"Height : 150px;Width : 100%;\" align=\"middle\" "
                       "alt=\"firma LOGO\"\t\r\nsrc=\"data:image/jpeg;base64,");

    row("logo", inv, withLogo({}), setLogo(nullptr), logoImage);
    row("logo despatch", des, withLogo({}), setLogo(nullptr), logoImage);
    row("logo-size off", inv, withLogo({QStringLiteral("--logo-size"), QStringLiteral("off")}),
        setLogo([](DesignSettings& s) { s.cbolcubirimkullan_logo = false; }),
        QStringLiteral("<img  style=\"\" align=\"middle\""), QStringLiteral("Height : "));
    row("logo-width", inv, withLogo({QStringLiteral("--logo-width"), QStringLiteral("80")}),
        setLogo([](DesignSettings& s) { s.edtWidth_logo = QStringLiteral("80"); }),
        QStringLiteral("Width : 80%;"));
    // The value "8O" ends in a capital letter O, not a zero. Both paths give a width of 0.
    row("logo-width not a number", inv,
        withLogo({QStringLiteral("--logo-width"), QStringLiteral("8O")}),
        setLogo([](DesignSettings& s) { s.edtWidth_logo = QStringLiteral("8O"); }),
        QStringLiteral("Width : 0%;"));
    // Only the unit changes here, so the default width of 100 now reads as pixels: "Width :
    // 100px;".
    row("logo-width-unit", inv,
        withLogo({QStringLiteral("--logo-width-unit"), QStringLiteral("px")}),
        setLogo([](DesignSettings& s) { s.edtWidth_olcu.setValue(QStringLiteral("px")); }),
        QStringLiteral("Width : 100px;"));
    // A negative height is written unchanged.
    row("logo-height", inv, withLogo({QStringLiteral("--logo-height"), QStringLiteral("-40")}),
        setLogo([](DesignSettings& s) { s.edtheight_logo = QStringLiteral("-40"); }),
        QStringLiteral("Height : -40px;"));
    // With the percent unit, the default height of 150 gives "Height : 150%;".
    row("logo-height-unit", inv,
        withLogo({QStringLiteral("--logo-height-unit"), QStringLiteral("%")}),
        setLogo([](DesignSettings& s) { s.edtheight_olcu.setValue(QStringLiteral("%")); }),
        QStringLiteral("Height : 150%;"));
    // Without --logo, the place option still moves the logo panel marker from its right-hand
    // default to the named position.
    row(
        "logo-place sol", inv, {QStringLiteral("--logo-place"), QStringLiteral("sol")},
        [](DesignSettings& s) { s.edtlogo_konum.setValue(QStringLiteral("sol")); },
        QStringLiteral("<pnlLogo_sol><div id=\"firmaLOGO\""), QStringLiteral("<pnlLogo_sag><div"));
    row(
        "logo-place orta", inv, {QStringLiteral("--logo-place"), QStringLiteral("orta")},
        [](DesignSettings& s) { s.edtlogo_konum.setValue(QStringLiteral("orta")); },
        QStringLiteral("<pnlLogo_orta><div id=\"firmaLOGO\""), QStringLiteral("<pnlLogo_sag><div"));
    // For a despatch advice placed in the middle, the output keeps the signature panel and carries
    // no firmaLOGO element at all.
    row("logo-place orta despatch", des,
        withLogo({QStringLiteral("--logo-place"), QStringLiteral("orta")}),
        setLogo([](DesignSettings& s) { s.edtlogo_konum.setValue(QStringLiteral("orta")); }),
        QStringLiteral("<pnlImza><div id=\"frmImza\""), QStringLiteral("firmaLOGO"));
    row(
        "align", inv, {QStringLiteral("--align"), QStringLiteral("right")},
        [](DesignSettings& s) { s.edtlogo_hizala.setValue(QStringLiteral("right")); },
        QStringLiteral("<div id=\"frmImza\" style=\"text-align:right;padding-top:15px\">"),
        QStringLiteral("text-align:center;padding-top"));
    // The signature image gets an automatic height and a 150px width. The logo element, which is
    // absent here, must not appear.
    row(
        "signature", inv, {QStringLiteral("--signature"), m_signature},
        [sig = m_signature](DesignSettings& s) { s.edtImzaImage = sig; },
        QStringLiteral(
            "<div id=\"frmImza\" style=\"text-align:center;padding-top:15px\">\r\n"
            "<img  style=\"Height : auto ; width : 150px\" align=\"middle\" alt=\"firma LOGO\""),
        QStringLiteral("id=\"firmaLOGO\" style=\"text-align:center;padding-top:15px\">\r\n<img"));
    // The line feed becomes <br/> followed by CR LF, and each ordinary space becomes &#160;. The
    // no-break space and the Turkish letters are kept as they are, and the default bank text
    // disappears.
    row(
        "notes", inv,
        {QStringLiteral("--notes"), QStringLiteral("IBAN: TR00 0001\nŞube\u00A0Kadıköy")},
        [](DesignSettings& s) {
            s.edtAltAciklama = QStringLiteral("IBAN: TR00 0001\nŞube\u00A0Kadıköy");
        },
        QStringLiteral("<div style=\"padding:5px 15px\">\r\nIBAN:&#160;TR00&#160;0001<br/>\r\n"
                       "Şube\u00A0Kadıköy\r\n</div>"),
        QStringLiteral("BANKA"));
    row(
        "qr-size", des, {QStringLiteral("--qr-size"), QStringLiteral("120")},
        [](DesignSettings& s) { s.edtQRCodeBoyutPX = QStringLiteral("120"); },
        QStringLiteral("{width: 120,height: 120});"));
    // The window is given 300 while the tool is given 350, so the two only match if the tool caps
    // the size at 300.
    row(
        "qr-size above 300", des, {QStringLiteral("--qr-size"), QStringLiteral("350")},
        [](DesignSettings& s) { s.edtQRCodeBoyutPX = QStringLiteral("300"); },
        QStringLiteral("{width: 300,height: 300});"));
    // A size that is not a number ends up as 0 in both paths.
    row(
        "qr-size not a number", des, {QStringLiteral("--qr-size"), QStringLiteral("big")},
        [](DesignSettings& s) { s.edtQRCodeBoyutPX = QStringLiteral("0"); },
        QStringLiteral("{width: 0,height: 0});"));
    row(
        "qr-align", inv, {QStringLiteral("--qr-align"), QStringLiteral("left")},
        [](DesignSettings& s) { s.edtQRCodeHizala.setValue(QStringLiteral("left")); },
        QStringLiteral("<div id=\"qrcode\" style=\"padding:10px;text-align:left\"></div>"));
    row(
        "qr-place", inv, {QStringLiteral("--qr-place"), QStringLiteral("orta")},
        [](DesignSettings& s) { s.cbkarekod_konum.setValue(QStringLiteral("orta")); },
        QStringLiteral("<pnlKareKod_orta><div id=\"qrcode\""),
        QStringLiteral("<pnlKareKod_sag><div"));
    // A right-hand customer panel must begin with the kind's fragment, and the left-hand marker
    // followed by that fragment must be gone.
    row(
        "customer", inv, {QStringLiteral("--customer"), QStringLiteral("sag")},
        [](DesignSettings& s) { s.cb_musteriInfo.setValue(QStringLiteral("sag")); },
        QStringLiteral("<pnlAliciInfo_sag>") + fragmentStart(inv),
        QStringLiteral("<pnlAliciInfo_sol>") + fragmentStart(inv));
    row(
        "customer despatch", des, {QStringLiteral("--customer"), QStringLiteral("sag")},
        [](DesignSettings& s) { s.cb_musteriInfo.setValue(QStringLiteral("sag")); },
        QStringLiteral("<pnlAliciInfo_sag>") + fragmentStart(des),
        QStringLiteral("<pnlAliciInfo_sol>") + fragmentStart(des));
    // There is one template row per kind, all using the same fixture. The present text is the
    // comment that opens that template.
    for (DocumentKind kind : kAllKinds) {
        const QString own = kDataDir + QStringLiteral("own-template.xslt");
        row(kind == inv ? "template" : "template despatch", kind,
            {QStringLiteral("--template"), own}, nullptr, QStringLiteral("<!-- Kendi şablonum"),
            QString(), own);
    }
}

void TestCli::designOptions()
{
    QFETCH(DocumentKind, kind);
    QFETCH(QStringList, options);
    QFETCH(SettingsChange, change);
    QFETCH(QString, templateFile);
    QFETCH(QString, present);
    QFETCH(QString, absent);

    const QString out = path(QStringLiteral("option.xslt"));
    // The previous row's output is removed first, so a run that writes nothing cannot pass by
    // reading an old file.
    QFile::remove(out);
    const Run run =
        runCli(QStringList{QStringLiteral("design"), QStringLiteral("--kind"), kindName(kind)} +
               options + QStringList{QStringLiteral("--out"), out});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    const QByteArray written = readBytes(out);
    const QByteArray expected = windowStylesheet(kind, change, templateFile);
    // An empty expected result means the window path itself failed, and comparing against it would
    // prove nothing.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(written, expected);
    // The design must also differ from the default design. An option ignored by both the tool and
    // the window would otherwise pass unnoticed.
    QVERIFY(written != windowStylesheet(kind, nullptr));
    const QString text = QString::fromUtf8(written);
    QVERIFY2(text.contains(present), qPrintable(present));
    if (!absent.isEmpty())
        QVERIFY2(!text.contains(absent), qPrintable(absent));
}

void TestCli::designStartsFromProgramFolderTemplate_data()
{
    QTest::addColumn<DocumentKind>("kind");
    QTest::addColumn<bool>("withTemplateOption");
    QTest::newRow("invoice") << DocumentKind::Invoice << false;
    QTest::newRow("despatch") << DocumentKind::Despatch << false;
    QTest::newRow("--template comes first") << DocumentKind::Invoice << true;
}

void TestCli::designStartsFromProgramFolderTemplate()
{
    QFETCH(DocumentKind, kind);
    QFETCH(bool, withTemplateOption);
    // The host application's folder keeps a template file where the window looks for it.
    QTemporaryDir host;
    QVERIFY(host.isValid());
    const QString own = kDataDir + QStringLiteral("own-template.xslt");
    // The template goes where the window's folder layout puts it for this host folder. The backup
    // path lies in the test folder, outside the host.
    const QString placed = templateFilePath(
        designFolderPaths(activeFolderPaths(host.path(), path(QStringLiteral("backup")))), kind);
    QVERIFY(QDir().mkpath(QFileInfo(placed).path()));
    QVERIFY(QFile::copy(own, placed));
    // This snapshot is taken after the template is placed. Any later difference in the host folder
    // comes from the tool run.
    const QStringList before = QDir(host.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QStringList arguments{QStringLiteral("design"), QStringLiteral("--kind"), kindName(kind),
                          QStringLiteral("--program-folder"), host.path()};
    // A template named on the command line is used instead of the program folder's.
    QTemporaryDir builtin;
    QVERIFY(builtin.isValid());
    const QString other = builtin.filePath(QStringLiteral("builtin.xslt"));
    // The other template is the built-in stylesheet as the builtin command writes it. It lacks the
    // fixture's opening comment, so the marker check below can tell which template was used.
    if (withTemplateOption) {
        QCOMPARE(runCli({QStringLiteral("builtin"), QStringLiteral("--kind"), kindName(kind),
                         QStringLiteral("--stylesheet"), other})
                     .exitCode,
                 0);
        arguments += QStringList{QStringLiteral("--template"), other};
    }
    const QString out = path(QStringLiteral("program-folder.xslt"));
    QFile::remove(out);
    const Run run = runCli(arguments + QStringList{QStringLiteral("--out"), out});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // The expected design comes from whichever template should win: the one named on the command
    // line, or otherwise the one in the program folder.
    QCOMPARE(readBytes(out), windowStylesheet(kind, nullptr, withTemplateOption ? other : own));
    QCOMPARE(readBytes(out).contains("<!-- Kendi şablonum"), !withTemplateOption);
    // Reading the template creates nothing in the host application's folder.
    QCOMPARE(QDir(host.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

// The file holds only the six-byte GIF header. It is not a JPEG or PNG, so the design goes on
// without the picture.
void TestCli::designRefusedPictureGoesOn()
{
    const QString gif = path(QStringLiteral("logo.gif"));
    QFile file(gif);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("GIF89a");
    file.close();
    const QString out = path(QStringLiteral("refused.xslt"));
    const Run run =
        runCli({QStringLiteral("design"), QStringLiteral("--kind"), QStringLiteral("invoice"),
                QStringLiteral("--logo"), gif, QStringLiteral("--out"), out});
    // A refused picture is not an error. The exit code is 0 and standard error carries exactly the
    // refusal text plus one line feed.
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QString::fromUtf8(run.err), kRefusal + u'\n');
    const QByteArray written = readBytes(out);
    QCOMPARE(written, windowStylesheet(DocumentKind::Invoice,
                                       [gif](DesignSettings& s) { s.edtLogoImage = gif; }));
    // The logo panel stays in its default place, but no image element is written into it.
    QVERIFY(written.contains("<pnlLogo_sag><div id=\"firmaLOGO\""));
    QVERIFY(!written.contains("alt=\"firma LOGO\""));
}

// The same two rows are used, one per kind.
void TestCli::builtinOutputs_data()
{
    designDefaultsEqualTheWindow_data();
}

void TestCli::builtinOutputs()
{
    QFETCH(DocumentKind, kind);
    const QString stylesheet = path(QStringLiteral("builtin.xslt"));
    const QString sample = path(QStringLiteral("builtin.xml"));
    const QString fragment = path(QStringLiteral("builtin-fragment.xslt"));
    const Run run = runCli({QStringLiteral("builtin"), QStringLiteral("--kind"), kindName(kind),
                            QStringLiteral("--stylesheet"), stylesheet, QStringLiteral("--sample"),
                            sample, QStringLiteral("--customer-fragment"), fragment});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY(run.err.isEmpty());

    // The stylesheet is the buffer the design starts from without a template file.
    QTemporaryDir dir;
    const auto session = DesignSession::start(dir.filePath(QStringLiteral("program")),
                                              dir.filePath(QStringLiteral("backup")));
    // The session's buffer is loaded with no template file present. Its bytes are what the builtin
    // command must write as the stylesheet.
    QVERIFY_OK(loadCurrentTemplate(*session, kind));
    QCOMPARE(readBytes(stylesheet), session->buffer(kind).fileBytes());

    // The texts written as the tool writes its files: BOM, every line ended with CR LF.
    const std::pair<QString, QString> files[] = {{sample, builtinSample(kind)},
                                                 {fragment, customerFragment(kind)}};
    // For each file, the BOM and the final CR LF are checked first. Counting every LF and every CR
    // against the CR LF pairs rules out a bare line end of either kind; the lines after the BOM
    // must then equal the text's lines.
    for (const auto& [file, text] : files) {
        const QByteArray bytes = readBytes(file);
        QVERIFY(bytes.startsWith(kBom));
        QVERIFY(bytes.endsWith("\r\n"));
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
        QCOMPARE(splitLines(QString::fromUtf8(bytes.mid(kBom.size()))), splitLines(text));
    }
}

// The paths are set even when the files already exist, so callers can always use m_designed and
// m_sample. The two files are made only once per kind and are then shared by every later case.
void TestCli::prepareDesignedSample(DocumentKind kind)
{
    m_designed = path(QStringLiteral("designed-%1.xslt").arg(kindName(kind)));
    m_sample = path(QStringLiteral("sample-%1.xml").arg(kindName(kind)));
    if (QFileInfo::exists(m_designed) && QFileInfo::exists(m_sample))
        return;
    QCOMPARE(runCli({QStringLiteral("design"), QStringLiteral("--kind"), kindName(kind),
                     QStringLiteral("--out"), m_designed})
                 .exitCode,
             0);
    QCOMPARE(runCli({QStringLiteral("builtin"), QStringLiteral("--kind"), kindName(kind),
                     QStringLiteral("--sample"), m_sample})
                 .exitCode,
             0);
}

void TestCli::renderHtmlEqualsTheRenderer()
{
    prepareDesignedSample(DocumentKind::Invoice);
    const QString html = path(QStringLiteral("page.html"));
    Run run = runCli({QStringLiteral("render"), QStringLiteral("--xml"), m_sample,
                      QStringLiteral("--xslt"), m_designed, QStringLiteral("--html"), html});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // This is the reference: the same document and stylesheet rendered inside the test process,
    // without the tool.
    const RenderResult expected = renderWithStylesheet(m_sample, m_designed);
    QVERIFY2(expected.ok, qPrintable(expected.error));
    // The renderer's page, with the preview's Content-Security-Policy in front: opened in a
    // browser, the saved page reaches nothing.
    QCOMPARE(withoutSavedPolicy(readBytes(html)), expected.html);
    // The QR text must not be empty. Otherwise the equality of QR texts below would hold
    // trivially.
    QVERIFY(!qrText(expected.html).isEmpty());

    // Without --xslt the document's own instruction names the stylesheet, as in the preview.
    const QString withInstruction = path(QStringLiteral("with-instruction.xml"));
    QByteArray xml = readBytes(m_sample);
    // The processing instruction is put in front of the root element. Its relative href names the
    // designed stylesheet, which lies in the same folder as this new document.
    const qsizetype rootAt = xml.indexOf("<Invoice");
    QVERIFY(rootAt > 0);
    xml.insert(rootAt, "<?xml-stylesheet type=\"text/xsl\" href=\"designed-invoice.xslt\"?>\r\n");
    QFile file(withInstruction);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(xml);
    file.close();
    const QString html2 = path(QStringLiteral("page2.html"));
    run = runCli({QStringLiteral("render"), QStringLiteral("--xml"), withInstruction,
                  QStringLiteral("--html"), html2});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // renderDocumentFile() follows the document's own instruction, as the preview does. Both
    // routes must then give the same page and the same QR text.
    const RenderResult viaInstruction = renderDocumentFile(withInstruction);
    QVERIFY2(viaInstruction.ok, qPrintable(viaInstruction.error));
    QCOMPARE(withoutSavedPolicy(readBytes(html2)), viaInstruction.html);
    QCOMPARE(qrText(viaInstruction.html), qrText(expected.html));
}

void TestCli::renderPdfKeepsTextAndQrCode_data()
{
    designDefaultsEqualTheWindow_data();
}

void TestCli::renderPdfKeepsTextAndQrCode()
{
    QFETCH(DocumentKind, kind);
    if (toolMissing("pdftotext") || toolMissing("pdftoppm") || toolMissing("zbarimg"))
        QSKIP("pdftotext, pdftoppm and zbarimg (poppler-utils, zbar-tools) are needed; "
              "scripts/setup installs them");
    prepareDesignedSample(kind);
    const QString pdf = path(QStringLiteral("page-%1.pdf").arg(kindName(kind)));
    const Run run = runCli({QStringLiteral("render"), QStringLiteral("--xml"), m_sample,
                            QStringLiteral("--xslt"), m_designed, QStringLiteral("--pdf"), pdf});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    QVERIFY(readBytes(pdf).startsWith("%PDF-"));

    // The page size is only checked when pdfinfo finishes within the minute. The PDF must be
    // reported as A4.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    if (info.waitForFinished(60000))
        QVERIFY(info.readAllStandardOutput().contains("(A4)"));

    QProcess text;
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000));
    // The document's number is read from the built-in sample and must appear in the PDF's text
    // layer.
    const QString number = documentNumber(builtinSample(kind));
    QVERIFY(!number.isEmpty());
    QVERIFY2(QString::fromUtf8(text.readAllStandardOutput()).contains(number), qPrintable(number));

    // The page's QR picture is 150 pixels wide at about two pixels per module; rasterised at
    // print resolution its modules are distinct enough for a reader.
    QProcess raster;
    // pdftoppm writes one PNG per page, each named with the given prefix and a page number.
    raster.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf,
                  path(QStringLiteral("pdfpage-%1").arg(kindName(kind)))});
    QVERIFY(raster.waitForFinished(60000));
    QStringList pages;
    // The kind's name in the pattern keeps the invoice and despatch pages apart, since both are in
    // the same folder.
    for (const QString& name :
         QDir(m_dir.path()).entryList({QStringLiteral("pdfpage-%1*.png").arg(kindName(kind))}))
        pages.append(path(name));
    QVERIFY(!pages.isEmpty());
    const QString expected = qrText(renderWithStylesheet(m_sample, m_designed).html);
    // Across all pages exactly one QR code must be found, and its text must equal the one the
    // rendered page encodes.
    QCOMPARE(decodeQrCodes(pages), QStringList{expected});
}

void TestCli::renderPngShowsThePageWithItsQrCode_data()
{
    designDefaultsEqualTheWindow_data();
}

void TestCli::renderPngShowsThePageWithItsQrCode()
{
    QFETCH(DocumentKind, kind);
    if (toolMissing("zbarimg"))
        QSKIP("zbarimg (zbar-tools) is needed; scripts/setup installs it");
    prepareDesignedSample(kind);
    const QString png = path(QStringLiteral("page-%1.png").arg(kindName(kind)));
    const Run run = runCli({QStringLiteral("render"), QStringLiteral("--xml"), m_sample,
                            QStringLiteral("--xslt"), m_designed, QStringLiteral("--png"), png});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    const QImage image(png);
    QVERIFY(!image.isNull());
    // These lower bounds rule out a blank or tiny capture. The page must be at least 1000 pixels
    // wide and more than 300 tall.
    QVERIFY(image.width() >= 1000);
    QVERIFY(image.height() > 300);
    const QString expected = qrText(renderWithStylesheet(m_sample, m_designed).html);
    QCOMPARE(decodeQrCodes({png}), QStringList{expected});
}

// Every call writes its file anew: Truncate drops any earlier content. A failed write aborts the
// whole run, because callers use the returned path without checking it.
QString TestCli::writeText(const QString& name, const QString& text)
{
    QString file = path(name);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text.toUtf8()) < 0)
        qFatal("cannot write %s", qPrintable(file));
    return file;
}

// Each row is an invoice built from the built-in sample, its count of numbered lines, and texts
// the PDF must contain. A row with 0 lines has no numbered lines to check.
void TestCli::printedInvoices_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("lines");           // numbered lines (lineName) the document has
    QTest::addColumn<QStringList>("present"); // texts the PDF holds (white space run together)

    const QString sample = builtinSample(DocumentKind::Invoice);
    // One row expects the 20% rate label and a grouped total with a dot as thousands separator and
    // a comma before the decimals.
    QTest::newRow("six VAT rates")
        << withSixVatRates(sample) << 0
        << QStringList{QStringLiteral("(%20)"), QStringLiteral("1.357.824,69")};
    // The last of the 19 columns is printed too.
    QTest::newRow("export, 19 columns, long names")
        << exportInvoice(sample, 12) << 12
        << QStringList{QStringLiteral("Byn. Edilen Kıymet Değeri"), QStringLiteral("GTİP"),
                       QStringLiteral("1.250,00 TL")};
    QTest::newRow("charge total") << withChargeTotal(sample) << 0
                                  << QStringList{QStringLiteral("Toplam Arttırım"),
                                                 QStringLiteral("220,00 TL"),
                                                 QStringLiteral("Toplam İskonto"),
                                                 QStringLiteral("786,90 TL")};
    QTest::newRow("45 lines") << withNumberedLines(sample, 45) << 45
                              << QStringList{QStringLiteral("Ödenecek Tutar")};
    QTest::newRow("700 lines") << withNumberedLines(sample, 700) << 700
                               << QStringList{QStringLiteral("Ödenecek Tutar")};
}

// Real documents rendered to PDF and PNG in one run: the QR code scans from the PDF printed at
// 300 dpi and from the picture; every page with line rows carries the column headings, every
// line's name is printed once, no page holds only the credit line, and nothing is cut off.
void TestCli::printedInvoices()
{
    QFETCH(QString, xml);
    QFETCH(int, lines);
    QFETCH(QStringList, present);
    // A fixture builder that fails returns text starting with kFixtureError. The row then fails
    // here with that text, instead of rendering an unusable document.
    QVERIFY2(!xml.startsWith(kFixtureError), qPrintable(xml));
    if (toolMissing("pdftotext") || toolMissing("pdftoppm") || toolMissing("zbarimg"))
        QSKIP("pdftotext, pdftoppm and zbarimg (poppler-utils, zbar-tools) are needed; "
              "scripts/setup installs them");
    prepareDesignedSample(DocumentKind::Invoice);
    const QString document = writeText(QStringLiteral("printed.xml"), xml);
    const QString html = path(QStringLiteral("printed.html"));
    const QString pdf = path(QStringLiteral("printed.pdf"));
    const QString png = path(QStringLiteral("printed.png"));
    // Outputs of an earlier row are removed first, so every file checked below was written by this
    // run.
    for (const QString& file : {html, pdf, png})
        QFile::remove(file);
    const Run run = runCli({QStringLiteral("render"), QStringLiteral("--xml"), document,
                            QStringLiteral("--xslt"), m_designed, QStringLiteral("--html"), html,
                            QStringLiteral("--pdf"), pdf, QStringLiteral("--png"), png});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    // The expected QR text is taken from the HTML page the tool wrote in this same run.
    const QString expected = qrText(readBytes(html));
    QVERIFY(!expected.isEmpty());

    // The QR code from the picture and from the PDF's first page at 300 dpi. zbarimg reads
    // pictures through ImageMagick, whose default policy refuses one taller than 16,000 pixels;
    // the code stands at the top of the page, so the top of a tall picture is read.
    QImageReader reader(png);
    reader.setAllocationLimit(1024); // megabytes: a tall picture is larger than Qt's default
    const QImage picture = reader.read();
    QVERIFY2(!picture.isNull(), qPrintable(reader.errorString()));
    QVERIFY(picture.width() >= 1000);
    // 700 lines make a picture taller than the view can be grabbed at once: it is joined.
    if (lines >= 700)
        QVERIFY(picture.height() > 16384);
    QString readable = png;
    // The picture is cropped to its top 16,000 rows, which keeps it within ImageMagick's limit and
    // still includes the QR code.
    if (picture.height() > 16000) {
        readable = path(QStringLiteral("printed-top.png"));
        QVERIFY(picture.copy(0, 0, picture.width(), 16000).save(readable));
    }
    QCOMPARE(decodeQrCodes({readable}), QStringList{expected});
    const QString raster = path(QStringLiteral("printed-page"));
    // With -singlefile, pdftoppm writes exactly the prefix plus ".png". Removing that file first
    // means the existence check proves this run wrote it.
    QFile::remove(raster + QStringLiteral(".png"));
    // The flags -f 1 -l 1 limit the rasterising to the first page, where the code stands.
    toolOutput(QStringLiteral("pdftoppm"),
               {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"),
                QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, raster});
    QVERIFY(QFileInfo::exists(raster + QStringLiteral(".png")));
    QCOMPARE(decodeQrCodes({raster + QStringLiteral(".png")}), QStringList{expected});

    const QStringList pages = pdfPageTexts(pdf);
    QVERIFY(!pages.isEmpty());
    for (const QString& text : present)
        QVERIFY2(simplified(pages.join(u' ')).contains(text), qPrintable(text));
    // The credit line must close the last page.
    const QString credit = QStringLiteral("Bu Fatura Velkora Yazılım Tarafından Tasarlanmıştır");
    QVERIFY(simplified(pages.last()).contains(credit));
    QString all;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QString page = simplified(pages.at(i));
        // No page is left with nothing but the credit line.
        QVERIFY2(!page.isEmpty() && page != credit,
                 qPrintable(QStringLiteral("page %1").arg(i + 1)));
        // A page with line rows carries the line table's headings.
        if (page.contains(QStringLiteral("KALEM"))) {
            for (const char* heading : {"Sıra", "Miktar", "Birim", "Vergiler"})
                QVERIFY2(page.contains(QString::fromUtf8(heading)),
                         qPrintable(QStringLiteral("page %1 without %2")
                                        .arg(i + 1)
                                        .arg(QString::fromUtf8(heading))));
        }
        // The pages are joined with a space each, so a name cannot run into the next page's text.
        all += page + u' ';
    }
    // Each line's name must occur exactly once. A row repeated across a page break would count
    // twice, and a row that was cut off would count zero times.
    for (int id = 1; id <= lines; ++id)
        QVERIFY2(all.count(lineName(id)) == 1, qPrintable(lineName(id)));
    // KALEM appears once per numbered line, so its total count must equal the row's line count,
    // which is 0 for rows without numbered lines.
    QCOMPARE(all.count(QStringLiteral("KALEM")), lines);
}

// Each row gives the arguments, the expected exit code (2 for a command-line error, 1 for a
// failure while working) and a text that standard error must contain.
void TestCli::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // part of the one line on standard error

    // "@OUT@" is a placeholder that failures() replaces with the real output path before running
    // the tool.
    const QString out = QStringLiteral("@OUT@");
    const QString missing = path(QStringLiteral("no-such-file.xml"));
    const QString malformed = kDataDir + QStringLiteral("malformed.xml");
    const QString unwritable = path(QStringLiteral("no-such-folder/out.xslt"));
    const QString broken = path(QStringLiteral("broken.png"));
    const QString sample = path(QStringLiteral("failure-sample.xml"));

    // The arguments are split on single spaces, so no argument written inside these strings may
    // contain a space.
    auto words = [](const char* text) { return QString::fromUtf8(text).split(u' '); };
    QTest::newRow("no command") << QStringList() << 2 << QStringLiteral("Usage:");
    QTest::newRow("unknown option")
        << words("design --kind invoice --colour red --out") + QStringList{out} << 2
        << QStringLiteral("--colour");
    // A value outside the option's choices must be reported together with the allowed values,
    // written as center|right|left.
    QTest::newRow("bad choice") << words("design --kind invoice --align middle --out") +
                                       QStringList{out}
                                << 2 << QStringLiteral("center|right|left");
    QTest::newRow("render without output")
        << words("render --xml") + QStringList{sample} << 2 << QStringLiteral("at least one");
    QTest::newRow("missing logo") << words("design --kind invoice --logo") +
                                         QStringList{missing, QStringLiteral("--out"), out}
                                  << 1 << missing;
    QTest::newRow("missing template") << words("design --kind despatch --template") +
                                             QStringList{missing, QStringLiteral("--out"), out}
                                      << 1 << missing;
    QTest::newRow("missing program folder")
        << words("design --kind invoice --program-folder") +
               QStringList{path(QStringLiteral("no-such-folder")), QStringLiteral("--out"), out}
        << 1 << QStringLiteral("program klasörü bulunamadı");
    QTest::newRow("damaged picture") << words("design --kind invoice --signature") +
                                            QStringList{broken, QStringLiteral("--out"), out}
                                     << 1 << QStringLiteral("broken.png");
    // Notes whose markup cannot be parsed, such as an unclosed tag or a bare ampersand, make the
    // design unusable. The tool must fail instead of writing it.
    QTest::newRow("design that is no usable stylesheet: unclosed markup in the notes")
        << words("design --kind invoice --notes") +
               QStringList{QStringLiteral("<b>A & B"), QStringLiteral("--out"), out}
        << 1 << QStringLiteral("kullanılabilir bir stil dosyası değil");
    QTest::newRow("design that is no usable stylesheet: an entity XML does not know")
        << words("design --kind despatch --notes") +
               QStringList{QStringLiteral("A&nbsp;B"), QStringLiteral("--out"), out}
        << 1 << QStringLiteral("kullanılabilir bir stil dosyası değil");
    QTest::newRow("unwritable design output")
        << words("design --kind invoice --out") + QStringList{unwritable} << 1
        << QStringLiteral("no-such-folder");
    QTest::newRow("unwritable builtin output")
        << words("builtin --kind invoice --sample") + QStringList{unwritable} << 1
        << QStringLiteral("no-such-folder");
    QTest::newRow("missing document")
        << words("render --xml") + QStringList{missing, QStringLiteral("--html"), out} << 1
        << missing;
    QTest::newRow("malformed document, html")
        << words("render --xml") + QStringList{malformed, QStringLiteral("--html"), out} << 1
        << QStringLiteral("malformed.xml");
    QTest::newRow("malformed document, pdf")
        << words("render --xml") + QStringList{malformed, QStringLiteral("--pdf"), out} << 1
        << QStringLiteral("malformed.xml");
    QTest::newRow("malformed stylesheet, png")
        << words("render --xml") + QStringList{sample, QStringLiteral("--xslt"), malformed,
                                               QStringLiteral("--png"), out}
        << 1 << QStringLiteral("malformed.xml");
    QTest::newRow("unwritable html output")
        << words("render --xml") + QStringList{sample, QStringLiteral("--html"), unwritable} << 1
        << QStringLiteral("no-such-folder");
    QTest::newRow("unwritable pdf output")
        << words("render --xml") + QStringList{sample, QStringLiteral("--pdf"), unwritable} << 1
        << QStringLiteral("no-such-folder");

    // Pages that cannot be made or written as asked: nothing is written, no output of several.
    const QString designed = path(QStringLiteral("designed-invoice.xslt"));
    const QString folder = path(QStringLiteral("a-folder"));
    const QString other = path(QStringLiteral("other-output"));
    // A single unbroken line of 20,000 characters makes the PNG wider than the 16384-pixel cap.
    // The HTML output, which could be made on its own, must not be written either.
    QTest::newRow("picture wider than the cap")
        << words("render --xml") + QStringList{path(QStringLiteral("wide-line.xml")),
                                               QStringLiteral("--xslt"),
                                               path(QStringLiteral("wide-line.xslt")),
                                               QStringLiteral("--html"),
                                               other,
                                               QStringLiteral("--png"),
                                               out}
        << 1 << QStringLiteral("en çok 16384 piksel genişliğinde");
    // One output path is a folder, so that output cannot be written. The other outputs of the same
    // run must not be written either.
    QTest::newRow("one of several outputs unwritable: png")
        << words("render --xml") +
               QStringList{sample, QStringLiteral("--xslt"), designed, QStringLiteral("--html"),
                           out,    QStringLiteral("--pdf"),  other,    QStringLiteral("--png"),
                           folder}
        << 1 << QStringLiteral("a-folder");
    QTest::newRow("one of several outputs unwritable: html")
        << words("render --xml") +
               QStringList{sample, QStringLiteral("--xslt"), designed, QStringLiteral("--html"),
                           folder, QStringLiteral("--pdf"),  out}
        << 1 << QStringLiteral("a-folder");
}

void TestCli::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    // Inputs the rows name: a picture that does not decode and a well-formed sample.
    QFile broken(path(QStringLiteral("broken.png")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("\x89PNG\r\n\x1a\n this is not a picture");
    broken.close();
    const QString sample = path(QStringLiteral("failure-sample.xml"));
    // The sample is written by the first row and then reused by the rows after it.
    if (!QFileInfo::exists(sample))
        QCOMPARE(runCli({QStringLiteral("builtin"), QStringLiteral("--kind"),
                         QStringLiteral("invoice"), QStringLiteral("--sample"), sample})
                     .exitCode,
                 0);
    // The designed invoice stylesheet; a page with one unbroken line of 20,000 characters; a
    // folder where a file should go.
    prepareDesignedSample(DocumentKind::Invoice);
    // 20,000 W characters with no break opportunity form the wide line.
    writeText(QStringLiteral("wide-line.xml"),
              QStringLiteral("<Belge>%1</Belge>").arg(QString(20000, u'W')));
    writeText(QStringLiteral("wide-line.xslt"),
              QStringLiteral("<xsl:stylesheet version=\"1.0\" "
                             "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                             "<xsl:output method=\"html\"/><xsl:template match=\"/\"><html><body>"
                             "<p><xsl:value-of select=\"Belge\"/></p></body></html>"
                             "</xsl:template></xsl:stylesheet>"));
    // mkpath succeeds when the folder already exists, so later rows can repeat this step.
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("a-folder")));

    const QString out = path(QStringLiteral("failure-output"));
    QFile::remove(out);
    // replaceInStrings changes every argument that contains the placeholder, so the output path
    // can sit anywhere in the row.
    arguments.replaceInStrings(QStringLiteral("@OUT@"), out);
    // The listing is taken after all the set-up above, so the only difference it can show is a
    // file left by the tool run.
    const QStringList before =
        QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    const Run run = runCli(arguments);
    QCOMPARE(run.exitCode, exitCode);
    const QString err = QString::fromUtf8(run.err);
    QVERIFY2(err.contains(message), qPrintable(err));
    // A failure while working prints exactly one line starting with "brisolt-cli: ". A
    // command-line error prints the usage text instead.
    if (exitCode == 1) {
        QVERIFY2(err.startsWith(QStringLiteral("brisolt-cli: ")), qPrintable(err));
        QCOMPARE(err.count(u'\n'), 1);
        QVERIFY(err.endsWith(u'\n'));
    } else {
        QVERIFY2(err.contains(QStringLiteral("Usage:")), qPrintable(err));
    }
    // No row may print anything on standard output or create the output file.
    QVERIFY(run.out.isEmpty());
    QVERIFY(!QFileInfo::exists(out));
    // Nothing else was left behind either (no temporary file of an atomic save).
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), before);
}

// A render that fails must leave an existing output file as it was, not truncated or replaced.
void TestCli::failureKeepsAnExistingOutput()
{
    const QString out = path(QStringLiteral("kept.html"));
    QFile file(out);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("previous page");
    file.close();
    const Run run =
        runCli({QStringLiteral("render"), QStringLiteral("--xml"),
                kDataDir + QStringLiteral("malformed.xml"), QStringLiteral("--html"), out});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(readBytes(out), QByteArray("previous page"));
}

void TestCli::notesWithAnAmpersandReachThePdf_data()
{
    QTest::addColumn<DocumentKind>("kind");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("invoice, company name")
        << DocumentKind::Invoice << QStringLiteral("Yılmaz & Oğulları")
        << QStringLiteral("Yılmaz & Oğulları");
    // In the PDF text the <b> markup disappears, &amp; becomes an ampersand and &#x130; becomes İ.
    QTest::newRow("despatch, markup and references pass")
        << DocumentKind::Despatch << QStringLiteral("<b>Ar&Ge</b> &amp; &#x130;hracat")
        << QStringLiteral("Ar&Ge & İhracat");
}

void TestCli::notesWithAnAmpersandReachThePdf()
{
    QFETCH(DocumentKind, kind);
    QFETCH(QString, notes);
    QFETCH(QString, shown);
    if (toolMissing("pdftotext"))
        QSKIP("pdftotext (poppler-utils) is needed; scripts/setup installs it");
    const QString designed = path(QStringLiteral("notes-%1.xslt").arg(kindName(kind)));
    Run run = runCli({QStringLiteral("design"), QStringLiteral("--kind"), kindName(kind),
                      QStringLiteral("--notes"), notes, QStringLiteral("--out"), designed});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // The byte-exact design of the window with the same notes.
    QCOMPARE(readBytes(designed),
             windowStylesheet(kind, [notes](DesignSettings& s) { s.edtAltAciklama = notes; }));

    const QString sample = path(QStringLiteral("notes-sample-%1.xml").arg(kindName(kind)));
    QCOMPARE(runCli({QStringLiteral("builtin"), QStringLiteral("--kind"), kindName(kind),
                     QStringLiteral("--sample"), sample})
                 .exitCode,
             0);
    const QString pdf = path(QStringLiteral("notes-%1.pdf").arg(kindName(kind)));
    run = runCli({QStringLiteral("render"), QStringLiteral("--xml"), sample,
                  QStringLiteral("--xslt"), designed, QStringLiteral("--pdf"), pdf});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // White space is run together so that the notes can be compared even if they wrap across
    // lines.
    const QString text = simplified(pdfPageTexts(pdf).join(u' '));
    QVERIFY2(text.contains(shown), qPrintable(text));
}

void TestCli::capitalDottedIDrawnInPlace()
{
    if (toolMissing("pdftoppm") || toolMissing("pdftotext"))
        QSKIP("pdftoppm and pdftotext (poppler-utils) are needed; scripts/setup installs them");
    // İSTANBUL over ISTANBUL in the pages' two fonts, plain and bold. Drawn in place, the İ has
    // the I's width, so the blank before the S is the same in both words.
    const QString xml = writeText(QStringLiteral("istanbul.xml"),
                                  QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                 "<w>İSTANBUL</w>\n"));
    QString body;
    // This builds four fonts times two words, eight paragraphs in all. The first of each pair
    // takes İSTANBUL from the document and the second is the literal ISTANBUL.
    for (const char* font : {"font-family:Tahoma", "font-family:Tahoma;font-weight:bold",
                             "font-family:Arial", "font-family:Arial;font-weight:bold"}) {
        for (const char* word : {"<xsl:value-of select=\"/w\"/>", "ISTANBUL"})
            body += QStringLiteral("<p style=\"%1;font-size:40px;margin:0 0 40px 0\">%2</p>\n")
                        .arg(QString::fromLatin1(font), QString::fromLatin1(word));
    }
    const QString xslt =
        writeText(QStringLiteral("istanbul.xslt"),
                  QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<xsl:stylesheet version=\"1.0\" "
                                 "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
                                 "<xsl:output method=\"html\" encoding=\"UTF-8\"/>\n"
                                 "<xsl:template match=\"/\"><html><body style=\"margin:20px\">\n") +
                      body + QStringLiteral("</body></html></xsl:template>\n</xsl:stylesheet>\n"));
    const QString pdf = path(QStringLiteral("istanbul.pdf"));
    const Run run = runCli({QStringLiteral("render"), QStringLiteral("--xml"), xml,
                            QStringLiteral("--xslt"), xslt, QStringLiteral("--pdf"), pdf});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QString text = pdfPageTexts(pdf).join(u' ');
    // Each of the four fonts must put İSTANBUL into the PDF's text layer.
    QCOMPARE(text.count(QStringLiteral("İSTANBUL")), 4);

    const QString prefix = path(QStringLiteral("istanbul-300dpi"));
    // -gray makes pdftoppm write a single PGM file for page one, named with the given prefix.
    QCOMPARE(QProcess::execute(QStringLiteral("pdftoppm"),
                               {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"),
                                QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                QStringLiteral("-gray"), pdf, prefix}),
             0);
    const QStringList pictures =
        QDir(m_dir.path()).entryList({QStringLiteral("istanbul-300dpi*.pgm")});
    QCOMPARE(pictures.size(), 1);
    const QImage picture(path(pictures.constFirst()));
    QVERIFY(!picture.isNull());
    // 40 CSS pixels between the lines are 125 pixels at 300 dpi; the İ's dot stands a few pixels
    // above its stem.
    const QList<QPair<int, int>> lines = inkLines(picture, 40);
    // Eight lines of ink means the dot of each İ was joined to its own line and every paragraph
    // stayed apart.
    QCOMPARE(lines.size(), 8);
    const char* const fonts[] = {"Tahoma", "Tahoma bold", "Arial", "Arial bold"};
    for (int i = 0; i < 4; ++i) {
        // Even line indexes hold İSTANBUL and odd ones ISTANBUL, in the order of the fonts array.
        const int dotted = blankAfterFirstLetter(picture, lines.at(2 * i));
        const int plain = blankAfterFirstLetter(picture, lines.at(2 * i + 1));
        const QByteArray what = QByteArray(fonts[i]) + ": blank after İ " +
                                QByteArray::number(dotted) + " px, after I " +
                                QByteArray::number(plain) + " px";
        qInfo("%s", what.constData());
        QVERIFY2(plain > 0, what.constData());
        // The two blanks may differ by one pixel at most. plain must be positive, so a line with a
        // single run of ink (result -1) cannot pass.
        QVERIFY2(qAbs(dotted - plain) <= 1, what.constData());
    }
}

void TestCli::pageScriptFailureKeepsThePage_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("xslt");   // empty: the document's own instruction
    QTest::addColumn<QString>("output"); // --pdf or --png
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("pageText"); // on the printed page
    // The two throwing-qr rows use the same document once for PDF and once for PNG. Only the PDF
    // row checks printed text, "SAYFANIN SONU".
    QTest::newRow("QR script throws, pdf")
        << kDataDir + QStringLiteral("throwing-qr.xml") << QString() << QStringLiteral("--pdf")
        << QStringLiteral("code length overflow") << QStringLiteral("SAYFANIN SONU");
    QTest::newRow("QR script throws, png")
        << kDataDir + QStringLiteral("throwing-qr.xml") << QString() << QStringLiteral("--png")
        << QStringLiteral("code length overflow") << QString();
    QTest::newRow("QR library missing")
        << kDataDir + QStringLiteral("undrawn-qr.xml") << QString() << QStringLiteral("--pdf")
        << QStringLiteral("QRCode is not") << QStringLiteral("QR-YOK-1");
    // The relative file name marks this row: the test writes that document itself, and "designed"
    // is replaced by the designed stylesheet.
    QTest::newRow("QR text longer than any QR version holds")
        << QStringLiteral("long-qr.xml") << QStringLiteral("designed") << QStringLiteral("--pdf")
        << QStringLiteral("QR kodu çizilmedi") << QStringLiteral("TICARIFATURAXXX");
}

void TestCli::pageScriptFailureKeepsThePage()
{
    QFETCH(QString, xml);
    QFETCH(QString, xslt);
    QFETCH(QString, output);
    QFETCH(QString, warning);
    QFETCH(QString, pageText);
    if (!QFileInfo(xml).isAbsolute()) {
        // An invoice whose QR text is longer than any QR version holds, with the designed
        // stylesheet: the built-in QR library throws on it.
        prepareDesignedSample(DocumentKind::Invoice);
        // Appending 3000 X characters to the profile ID lengthens the QR text. The sample's
        // ProfileID must be exactly TICARIFATURA for the edit to apply.
        xml = writeText(xml,
                        applyEdits(builtinSample(DocumentKind::Invoice),
                                   {{QStringLiteral("<cbc:ProfileID>TICARIFATURA</cbc:ProfileID>"),
                                     QStringLiteral("<cbc:ProfileID>TICARIFATURA%1</cbc:ProfileID>")
                                         .arg(QString(3000, u'X'))}}));
        xslt = m_designed;
    }
    const QString out = path(QStringLiteral("script-failure") + output.mid(1).prepend(u'.'));
    // Removing the output first means the bytes checked below come from this run.
    QFile::remove(out);
    QStringList arguments{QStringLiteral("render"), QStringLiteral("--xml"), xml, output, out};
    if (!xslt.isEmpty())
        arguments << QStringLiteral("--xslt") << xslt;
    QElapsedTimer clock;
    clock.start();
    const Run run = runCli(arguments);
    const qint64 elapsed = clock.elapsed();
    const QString err = QString::fromUtf8(run.err);
    // The page is written as it stands, with one warning that names the document and the reason.
    QVERIFY2(run.exitCode == 0, qPrintable(err));
    // The warning starts with "brisolt-cli: uyarı: " followed by the document path in the
    // platform's native separators.
    QVERIFY2(err.startsWith(QStringLiteral("brisolt-cli: uyarı: ") + QDir::toNativeSeparators(xml)),
             qPrintable(err));
    QVERIFY2(err.contains(warning), qPrintable(err));
    QCOMPARE(err.count(u'\n'), 1);
    // The wait for the QR code ends with the script's failure: no waiting out the QR time limit.
    QVERIFY2(elapsed < 12000, qPrintable(QString::number(elapsed)));
    const QByteArray bytes = readBytes(out);
    // The output must start with the PDF signature or the PNG signature, according to the option.
    QVERIFY(bytes.startsWith(output == u"--pdf" ? QByteArray("%PDF") : QByteArray("\x89PNG")));
    // The printed text is only checked for rows that name one, and only when pdftotext is
    // available.
    if (!pageText.isEmpty() && !toolMissing("pdftotext"))
        QVERIFY2(pdfPageTexts(out).join(QString()).contains(pageText),
                 qPrintable(pdfPageTexts(out).join(QString())));
}

// Help goes to standard output, starts with "Usage:" and exits 0. The version line is compared
// whole, line feed included.
void TestCli::helpAndVersion()
{
    Run run = runCli({QStringLiteral("--help")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.startsWith("Usage:"));
    QVERIFY(run.err.isEmpty());
    run = runCli({QStringLiteral("--version")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray("brisolt-cli 1.3.45\n"));
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, so no GUI application object exists during these
// cases.
QTEST_GUILESS_MAIN(TestCli)
#include "TestCli.moc"
