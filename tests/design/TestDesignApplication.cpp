/*
 * Tests how the design step turns a template stylesheet and DesignSettings into a designed
 * stylesheet. The rows of golden_data drive two tests: golden calls designStylesheet on text
 * alone, and applyDesignWritesTheGolden runs ApplyDesign on a session in a Scratch folder and
 * reads the temporary stylesheet it writes. Both compare against the same expected file, whose
 * placeholders expectedStylesheet fills from customerFragment and pictureToJpegBase64. The other
 * tests cover refused and damaged pictures, an unwritable output file, byte-order marks, the
 * built-in stylesheet and how ampersands in the notes are escaped.
 */
#include "engine/BuiltinResources.h"
#include "engine/DesignApplication.h"
#include "engine/DesignSession.h"
#include "engine/Picture.h"
#include "engine/StylesheetDesign.h"
#include "engine/TemplateSource.h"
#include "save/XmlWellFormedness.h"
#include "settings/FolderLayout.h"
#include "tests/common/FakeInteraction.h"
#include "tests/common/ResultChecks.h"
#include "tests/common/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace brisolt;
using namespace brisolt::test;

// Adjusts the settings of a golden case; `folder` is the case's scratch folder.
using Configure = std::function<void(DesignSettings& settings, const QString& folder)>;
// Both declarations let QTest::addColumn and QFETCH carry these types in data rows.
Q_DECLARE_METATYPE(Configure)
Q_DECLARE_METATYPE(DocumentKind)

namespace {

// The UTF-8 byte-order mark, three bytes long, which is why the code below cuts off or removes
// exactly three bytes when it drops the mark from the front.
const QByteArray kBom("\xEF\xBB\xBF");

// Every line break as CR LF.
QString withCrLf(QString text)
{
    return messageLines(std::move(text)).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

QImage testPicture(int width, int height)
{
    // A fixed gradient, so the same size always gives the same pixels and the same embedded text;
    // for example, pixel (60, 100) is red 300 % 256 = 44, green 300 % 256 = 44, blue 128.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 5) % 256, (y * 3) % 256, 128));
    return image;
}

QString pictureText(const QString& path)
{
    RecordingMessageBoxes messages;
    // The expected text is made by the same conversion the design uses, so the expectation does
    // not hang on an encoder's exact bytes; if the conversion fails, no expectation can be built
    // and the program stops.
    const Result<QString> picture = pictureToJpegBase64(path, messages);
    if (!picture)
        qFatal("cannot embed %s: %s", qPrintable(path), qPrintable(picture.error()));
    return picture.value();
}

// The expected designed stylesheet of a golden case. The customer block and the picture texts
// stand in the file as placeholders and are filled from the shipped fragment and the embedded
// pictures, so the expectation follows those two when they change.
QByteArray expectedStylesheet(const QString& caseName, DocumentKind kind, const QString& logoPath,
                              const QString& signaturePath)
{
    // Each case keeps its expectation in design/<caseName>/expected.xslt.
    const QByteArray raw = readBytesOrFail(
        fixturePath(QStringLiteral("design"), caseName + QStringLiteral("/expected.xslt")));
    if (!raw.startsWith(kBom))
        qFatal("%s: expected file without byte-order mark", qPrintable(caseName));
    // The mark is cut off before the placeholders are replaced and put back in front at the end,
    // so the byte comparison covers it as well.
    QString text = QString::fromUtf8(raw.mid(3));
    // The fragment is turned to CR LF to match the expected file, whose lines compareStylesheets
    // splits on CR LF.
    text.replace(QStringLiteral("@CUSTOMER_FRAGMENT@"), withCrLf(customerFragment(kind)));
    // With an empty path the placeholder stays in the text as written, so only a case that makes
    // that picture may use it in its expected file.
    if (!logoPath.isEmpty())
        text.replace(QStringLiteral("@LOGO_BASE64@"), pictureText(logoPath));
    if (!signaturePath.isEmpty())
        text.replace(QStringLiteral("@SIGNATURE_BASE64@"), pictureText(signaturePath));
    return kBom + text.toUtf8();
}

// A fresh run's folders with the case's template file in place.
struct Scratch {
    // Every file of the run lives under this folder, which is removed together with the Scratch.
    QTemporaryDir dir;
    // A session whose program and backup folders are both inside dir.
    std::unique_ptr<DesignSession> session;

    // Without a template fixture no template file is written, and the session starts from its
    // built-in stylesheet.
    explicit Scratch(const QString& templateFixture = QString(),
                     DocumentKind kind = DocumentKind::Invoice)
    {
        if (!dir.isValid())
            qFatal("no temporary folder");
        session = DesignSession::start(dir.filePath(QStringLiteral("program")),
                                       dir.filePath(QStringLiteral("backup")));
        // Only the template of the given kind is written; the other kind keeps no template file.
        if (!templateFixture.isEmpty())
            writeBytesOrFail(templateFilePath(session->designFolders(), kind),
                             readBytesOrFail(templateFixture));
    }
    // The file that ApplyDesign writes for that kind, read back by the tests.
    QString temporaryStylesheet(DocumentKind kind) const
    {
        return temporaryStylesheetPath(session->designFolders(), kind);
    }
    // QImage picks the format from the file's suffix, so "logo.png" is saved as PNG, "imza.bmp" as
    // BMP and "good.jpg" as JPEG.
    QString picture(const QString& name, const QImage& image) const
    {
        QString path = dir.filePath(name);
        if (!image.save(path))
            qFatal("cannot save %s", qPrintable(path));
        return path;
    }
};

// A case's own template.xslt takes precedence; a case without one uses the shared template of its
// kind, template-invoice.xslt or template-despatch.xslt.
QString templateFixture(const QString& caseName, DocumentKind kind)
{
    QString own =
        fixturePath(QStringLiteral("design"), caseName + QStringLiteral("/template.xslt"));
    if (QFile::exists(own))
        return own;
    return fixturePath(QStringLiteral("design"), kind == DocumentKind::Invoice
                                                     ? QStringLiteral("template-invoice.xslt")
                                                     : QStringLiteral("template-despatch.xslt"));
}

// Compares line by line first, so that a difference is reported where it is.
void compareStylesheets(const QByteArray& actual, const QByteArray& expected)
{
    // Comparing the lists names the first line that differs; the byte comparison after it still
    // catches what the text conversion hides, such as invalid UTF-8 turned into replacement
    // characters.
    const QStringList actualLines = QString::fromUtf8(actual).split(QStringLiteral("\r\n"));
    const QStringList expectedLines = QString::fromUtf8(expected).split(QStringLiteral("\r\n"));
    QCOMPARE(actualLines, expectedLines);
    QCOMPARE(actual, expected);
}

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows of the slot with the
// same name without that ending.
class TestDesignApplication : public QObject
{
    Q_OBJECT
private slots:
    void golden_data();
    void golden();
    // Uses the golden rows, so designing from text and applying the design to a session are held
    // to the same expected files.
    void applyDesignWritesTheGolden_data() { golden_data(); }
    void applyDesignWritesTheGolden();
    void builtinDesignedStylesheet_data();
    void builtinDesignedStylesheet();
    void refusedPicturesAreReportedAndSkipped();
    void failingPictureStopsTheRun_data();
    void failingPictureStopsTheRun();
    void unwritableTemporaryStylesheet();
    void despatchReadsTheTemplateThroughBase64();
    void builtinStylesheetIsDesigned_data();
    void builtinStylesheetIsDesigned();
    void loneAmpersandsInNotes_data();
    void loneAmpersandsInNotes();
    void notesWithAmpersandsMakeAWellFormedStylesheet_data();
    void notesWithAmpersandsMakeAWellFormedStylesheet();
};

void TestDesignApplication::golden_data()
{
    // A row gives the case folder, the kind, whether a logo and a signature picture are made, and
    // a callback that runs after the pictures are set.
    QTest::addColumn<QString>("caseName");
    QTest::addColumn<DocumentKind>("kind");
    QTest::addColumn<bool>("logo");
    QTest::addColumn<bool>("signature");
    QTest::addColumn<Configure>("configure");

    const auto inv = DocumentKind::Invoice;
    const auto desp = DocumentKind::Despatch;
    const Configure none = [](DesignSettings&, const QString&) {};

    QTest::newRow("invoice defaults") << "invoice-default" << inv << false << false << none;
    QTest::newRow("despatch defaults") << "despatch-default" << desp << false << false << none;
    // Both paths point at nothing usable: a file that is not there, and a folder. Since logo and
    // signature are false, the expectation is the defaults with no picture, and golden also checks
    // that no message was shown.
    QTest::newRow("invoice logo path without a file")
        << "invoice-default" << inv << false << false
        << Configure([](DesignSettings& s, const QString& folder) {
               s.edtLogoImage = folder + QStringLiteral("/yok.png");
               s.edtImzaImage = folder;
           });
    // The same expected file as the invoice defaults: this setting leaves the invoice unchanged.
    QTest::newRow("invoice ignores the QR size")
        << "invoice-default" << inv << false << false
        << Configure([](DesignSettings& s, const QString&) {
               s.edtQRCodeBoyutPX = QStringLiteral("300");
           });
    QTest::newRow("invoice logo with the unit box")
        << "invoice-logo-units" << inv << true << false << none;
    // This row also makes a signature picture, next to the logo.
    QTest::newRow("invoice logo without the unit box, aligned left")
        << "invoice-logo-no-units-left" << inv << true << true
        << Configure([](DesignSettings& s, const QString&) {
               s.cbolcubirimkullan_logo = false;
               s.edtlogo_hizala.setValue(QStringLiteral("left"));
           });
    QTest::newRow("despatch logo sizes") << "despatch-logo-sizes" << desp << true << false
                                         << Configure([](DesignSettings& s, const QString&) {
                                                s.edtheight_logo = QStringLiteral("80");
                                                s.edtheight_olcu.setValue(QStringLiteral("%"));
                                                s.edtWidth_logo = QStringLiteral("-20");
                                                s.edtWidth_olcu.setValue(QStringLiteral("px"));
                                                s.edtlogo_hizala.setValue(QStringLiteral("right"));
                                            });
    QTest::newRow("invoice signature only")
        << "invoice-signature-only" << inv << false << true << none;
    QTest::newRow("despatch signature only")
        << "despatch-signature-only" << desp << false << true << none;
    // A no-break space (U+00A0) between the words; each row below adds a second line.
    const QString notes = QStringLiteral("İş Bankası") + QChar(0x00A0) + QStringLiteral("A.Ş.");
    QTest::newRow("invoice two-line notes")
        << "invoice-notes" << inv << false << false
        << Configure([notes](DesignSettings& s, const QString&) {
               s.edtAltAciklama = notes + QStringLiteral("\nTR120006400000112345678901");
           });
    // Same expected file as the row above: a CR LF in the notes must give the same output as a
    // bare LF.
    QTest::newRow("invoice two-line notes with CR LF")
        << "invoice-notes" << inv << false << false
        << Configure([notes](DesignSettings& s, const QString&) {
               s.edtAltAciklama = notes + QStringLiteral("\r\nTR120006400000112345678901");
           });
    QTest::newRow("despatch QR size 0") << "despatch-qr-0" << desp << false << false
                                        << Configure([](DesignSettings& s, const QString&) {
                                               s.edtQRCodeBoyutPX = QStringLiteral("0");
                                           });
    QTest::newRow("despatch QR size 300, aligned left")
        << "despatch-qr-300-left" << desp << false << false
        << Configure([](DesignSettings& s, const QString&) {
               s.edtQRCodeBoyutPX = QStringLiteral("300");
               s.edtQRCodeHizala.setValue(QStringLiteral("left"));
           });
    QTest::newRow("invoice QR in the middle, aligned right")
        << "invoice-qr-middle" << inv << false << false
        << Configure([](DesignSettings& s, const QString&) {
               s.cbkarekod_konum.setValue(QStringLiteral("orta"));
               s.edtQRCodeHizala.setValue(QStringLiteral("right"));
           });
    // One callback shared by both kinds, each compared with its own expected file.
    const Configure customerRight = [](DesignSettings& s, const QString&) {
        s.cb_musteriInfo.setValue(QStringLiteral("sag"));
    };
    QTest::newRow("invoice customer right")
        << "invoice-customer-right" << inv << false << false << customerRight;
    QTest::newRow("despatch customer right")
        << "despatch-customer-right" << desp << false << false << customerRight;
    const Configure logoMiddle = [](DesignSettings& s, const QString&) {
        s.edtlogo_konum.setValue(QStringLiteral("orta"));
    };
    QTest::newRow("invoice logo in the middle")
        << "invoice-logo-middle" << inv << true << false << logoMiddle;
    QTest::newRow("despatch logo in the middle")
        << "despatch-logo-middle" << desp << true << false << logoMiddle;
    QTest::newRow("invoice logo on the left")
        << "invoice-logo-left" << inv << true << false
        << Configure([](DesignSettings& s, const QString&) {
               s.edtlogo_konum.setValue(QStringLiteral("sol"));
           });
    QTest::newRow("invoice template with filled blocks")
        << "invoice-filled-template" << inv << true << false << none;
    QTest::newRow("despatch template with filled blocks")
        << "despatch-filled-template" << desp << false << true
        << Configure([](DesignSettings& s, const QString&) {
               s.cb_musteriInfo.setValue(QStringLiteral("sag"));
               s.edtAltAciklama = QStringLiteral("<b>Not:</b> teslimde ödeme");
           });
}

// Pictures are set before configure runs, so a row's callback can replace or clear the picture
// paths.
void TestDesignApplication::golden()
{
    QFETCH(QString, caseName);
    QFETCH(DocumentKind, kind);
    QFETCH(bool, logo);
    QFETCH(bool, signature);
    QFETCH(Configure, configure);

    // The design alone: template text in, designed text out; only the pictures are files.
    QTemporaryDir pictureDir;
    QVERIFY(pictureDir.isValid());
    DesignSettings settings;
    QString logoPath;
    QString signaturePath;
    if (logo) {
        settings.edtLogoImage = logoPath = pictureDir.filePath(QStringLiteral("logo.png"));
        QVERIFY(testPicture(300, 200).save(logoPath));
    }
    if (signature) {
        settings.edtImzaImage = signaturePath = pictureDir.filePath(QStringLiteral("imza.bmp"));
        QVERIFY(testPicture(160, 90).save(signaturePath));
    }
    // The callback gets the pictures' folder so it can build paths inside it.
    configure(settings, pictureDir.path());

    const QString templateText =
        templateTextOfFile(kind, readBytesOrFail(templateFixture(caseName, kind)));
    RecordingMessageBoxes messages;
    // The same picture reader is used for both designs below.
    PictureFiles pictures(messages);
    const Result<QString> designed =
        designStylesheet(templateText, customerFragment(kind), settings, kind, pictures);
    QVERIFY2(designed.ok(), qPrintable(designed.error()));
    // No row may raise a message box; a picture it cannot use would show up here.
    QVERIFY(messages.messages.isEmpty());
    const QByteArray expected = expectedStylesheet(caseName, kind, logoPath, signaturePath);
    // The designed text carries no byte-order mark, so the mark is put in front before it is
    // compared with the expected bytes.
    compareStylesheets(kBom + designed.value().toUtf8(), expected);

    // Same inputs, same text.
    const Result<QString> again =
        designStylesheet(templateText, customerFragment(kind), settings, kind, pictures);
    QVERIFY2(again.ok(), qPrintable(again.error()));
    QCOMPARE(again.value(), designed.value());
}

void TestDesignApplication::applyDesignWritesTheGolden()
{
    QFETCH(QString, caseName);
    QFETCH(DocumentKind, kind);
    QFETCH(bool, logo);
    QFETCH(bool, signature);
    QFETCH(Configure, configure);

    // The case's template goes where the session reads its template for this kind.
    Scratch scratch(templateFixture(caseName, kind), kind);
    // A reference into the session, so the changes below reach ApplyDesign.
    DesignSettings& settings = scratch.session->settings;
    QString logoPath;
    QString signaturePath;
    if (logo)
        settings.edtLogoImage = logoPath =
            scratch.picture(QStringLiteral("logo.png"), testPicture(300, 200));
    if (signature)
        settings.edtImzaImage = signaturePath =
            scratch.picture(QStringLiteral("imza.bmp"), testPicture(160, 90));
    configure(settings, scratch.dir.path());

    RecordingMessageBoxes messages;
    QVERIFY_OK(ApplyDesign(*scratch.session, kind, messages));
    QVERIFY(messages.messages.isEmpty());
    const QByteArray first = readBytesOrFail(scratch.temporaryStylesheet(kind));
    compareStylesheets(first, expectedStylesheet(caseName, kind, logoPath, signaturePath));
    // The session's buffer holds the written text without its mark.
    QCOMPARE(kBom + scratch.session->buffer(kind).text().toUtf8(), first);

    // The other kind's temporary stylesheet is not touched.
    const DocumentKind other =
        kind == DocumentKind::Invoice ? DocumentKind::Despatch : DocumentKind::Invoice;
    QVERIFY(!QFile::exists(scratch.temporaryStylesheet(other)));

    // Same inputs, same bytes.
    QVERIFY_OK(ApplyDesign(*scratch.session, kind, messages));
    QCOMPARE(readBytesOrFail(scratch.temporaryStylesheet(kind)), first);
}

void TestDesignApplication::builtinDesignedStylesheet_data()
{
    QTest::addColumn<DocumentKind>("kind");
    QTest::newRow("invoice") << DocumentKind::Invoice;
    QTest::newRow("despatch") << DocumentKind::Despatch;
}

void TestDesignApplication::builtinDesignedStylesheet()
{
    QFETCH(DocumentKind, kind);
    // What a fresh run without a template file writes as its temporary stylesheet.
    Scratch scratch;
    RecordingMessageBoxes messages;
    QVERIFY_OK(ApplyDesign(*scratch.session, kind, messages));
    const QByteArray designed = brisolt::builtinDesignedStylesheet(kind);
    QCOMPARE(designed, readBytesOrFail(scratch.temporaryStylesheet(kind)));
    QVERIFY(designed.startsWith(kBom));
    QVERIFY(designed.contains("<pnlKareKod_sag><div id=\"qrcode\""));
}

void TestDesignApplication::refusedPicturesAreReportedAndSkipped()
{
    Scratch scratch(fixturePath(QStringLiteral("design"), QStringLiteral("template-invoice.xslt")));
    DesignSettings& settings = scratch.session->settings;
    // Good pictures, refused for their names alone.
    const QByteArray png =
        readBytesOrFail(scratch.picture(QStringLiteral("source.png"), testPicture(40, 40)));
    // The contents are a valid PNG; only the names are refused: a ".gif" suffix, and a name with
    // no suffix.
    settings.edtLogoImage = scratch.dir.filePath(QStringLiteral("logo.gif"));
    settings.edtImzaImage = scratch.dir.filePath(QStringLiteral("imza"));
    writeBytesOrFail(settings.edtLogoImage, png);
    writeBytesOrFail(settings.edtImzaImage, png);

    RecordingMessageBoxes messages;
    // Refused pictures do not fail the run.
    QVERIFY_OK(ApplyDesign(*scratch.session, DocumentKind::Invoice, messages));
    const QString refusal = QString::fromUtf8("Resim dosyası işlenmeye uygun değil. \rJPeg veya "
                                              "PNG formatında bir resim dosyası yükleyin");
    // One message per refused picture, logo first, then signature.
    QCOMPARE(messages.messages, QStringList({refusal, refusal}));
    // With both pictures skipped, the output equals the invoice defaults.
    compareStylesheets(
        readBytesOrFail(scratch.temporaryStylesheet(DocumentKind::Invoice)),
        expectedStylesheet(QStringLiteral("invoice-default"), DocumentKind::Invoice, {}, {}));
}

void TestDesignApplication::failingPictureStopsTheRun_data()
{
    QTest::addColumn<DocumentKind>("kind");
    QTest::addColumn<bool>("inLogo"); // otherwise in the signature
    QTest::newRow("invoice logo") << DocumentKind::Invoice << true;
    QTest::newRow("invoice signature") << DocumentKind::Invoice << false;
    QTest::newRow("despatch logo") << DocumentKind::Despatch << true;
    QTest::newRow("despatch signature") << DocumentKind::Despatch << false;
}

void TestDesignApplication::failingPictureStopsTheRun()
{
    QFETCH(DocumentKind, kind);
    QFETCH(bool, inLogo);
    const QString fixture =
        fixturePath(QStringLiteral("design"), kind == DocumentKind::Invoice
                                                  ? QStringLiteral("template-invoice.xslt")
                                                  : QStringLiteral("template-despatch.xslt"));
    Scratch scratch(fixture, kind);
    DesignSettings& settings = scratch.session->settings;

    // A first run leaves a temporary stylesheet behind.
    settings.edtAltAciklama = QStringLiteral("ilk tasarım");
    RecordingMessageBoxes messages;
    QVERIFY_OK(ApplyDesign(*scratch.session, kind, messages));
    const QByteArray previous = readBytesOrFail(scratch.temporaryStylesheet(kind));

    // A JPEG cut short.
    const QString good = scratch.picture(QStringLiteral("good.jpg"), testPicture(200, 100));
    const QByteArray jpeg = readBytesOrFail(good);
    const QString damaged = scratch.dir.filePath(QStringLiteral("kirik.jpg"));
    // Half of a valid JPEG, which the picture conversion must fail on.
    writeBytesOrFail(damaged, jpeg.left(jpeg.size() / 2));
    settings.edtAltAciklama = QStringLiteral("ikinci");
    // The damaged picture sits in one slot and a good one in the other, so the row tells which
    // slot failed.
    if (inLogo) {
        settings.edtLogoImage = damaged;
        settings.edtImzaImage = good;
    } else {
        settings.edtLogoImage = good;
        settings.edtImzaImage = damaged;
    }

    const Result<void> designed = ApplyDesign(*scratch.session, kind, messages);
    QVERIFY(!designed.ok());
    const QString& error = designed.error();
    // The error names the damaged file in the platform's native path form.
    QVERIFY2(error.contains(QDir::toNativeSeparators(damaged)), qPrintable(error));
    // A damaged picture fails the run through the returned error, not through a message box.
    QVERIFY(messages.messages.isEmpty());
    // The failed run leaves the previous temporary stylesheet in place.
    QCOMPARE(readBytesOrFail(scratch.temporaryStylesheet(kind)), previous);

    // The buffer holds the fresh template, rewritten up to the failing step.
    const QString buffer = scratch.session->buffer(kind).text();
    QByteArray templateBytes = readBytesOrFail(fixture);
    // The buffer text has no mark, so it is removed from the template bytes before they are
    // compared.
    if (templateBytes.startsWith(kBom))
        templateBytes.remove(0, 3);
    // When the logo fails, the buffer is the template with CR LF line breaks and nothing else; the
    // notes set for this run appear in neither case.
    QString upToFailure = withCrLf(QString::fromUtf8(templateBytes));
    // When the signature fails, the logo was already written, so the logo is handled before the
    // signature.
    if (!inLogo) {
        // The exact logo markup: a height of 150px and a width of 100%, with the JPEG text of the
        // good picture.
        const QString logoBlock =
            QStringLiteral("<div id=\"firmaLOGO\" style=\"text-align:center;padding-top:15px\">\r\n"
                           "<img  style=\"Height : 150px;Width : 100%;\" align=\"middle\" "
                           "alt=\"firma LOGO\"\t\r\nsrc=\"data:image/jpeg;base64,") +
            pictureText(good) + QStringLiteral("\"/>\r\n</div>");
        upToFailure.replace(QStringLiteral("<pnlLogo_sag></pnlLogo_sag>"),
                            QStringLiteral("<pnlLogo_sag>") + logoBlock +
                                QStringLiteral("</pnlLogo_sag>"));
    }
    QCOMPARE(buffer.split(QStringLiteral("\r\n")), upToFailure.split(QStringLiteral("\r\n")));
}

void TestDesignApplication::unwritableTemporaryStylesheet()
{
    Scratch scratch(fixturePath(QStringLiteral("design"), QStringLiteral("template-despatch.xslt")),
                    DocumentKind::Despatch);
    // A folder where the temporary stylesheet should go.
    QVERIFY(QDir().mkpath(scratch.temporaryStylesheet(DocumentKind::Despatch)));
    RecordingMessageBoxes messages;
    const Result<void> designed = ApplyDesign(*scratch.session, DocumentKind::Despatch, messages);
    QVERIFY(!designed.ok());
    const QString& error = designed.error();
    // The error names the despatch temporary file.
    QVERIFY2(error.contains(QStringLiteral("_tmp-file-irs.XSLT")), qPrintable(error));
    // Every block was written before the failing step.
    QCOMPARE(
        kBom + scratch.session->buffer(DocumentKind::Despatch).text().toUtf8(),
        expectedStylesheet(QStringLiteral("despatch-default"), DocumentKind::Despatch, {}, {}));
}

void TestDesignApplication::despatchReadsTheTemplateThroughBase64()
{
    // A byte-order mark at the start and another one inside, at a byte offset divisible by three.
    QByteArray bytes = readBytesOrFail(
        fixturePath(QStringLiteral("design"), QStringLiteral("template-invoice.xslt")));
    // Rounded down to a multiple of three, so the inner mark starts a fresh base64 group of three
    // bytes; an "<html>" at 100 gives 99.
    const qsizetype at = bytes.indexOf("<html>") / 3 * 3;
    // "<html>" must start at byte 3 or later, or the offset rounds down to 0.
    QVERIFY(at > 0);
    // The inner mark goes in before the leading one, and the leading mark shifts it by three, so
    // its offset stays a multiple of three.
    bytes.insert(at, kBom);
    bytes.prepend(kBom);

    Scratch scratch;
    // Every kind gets the same bytes, so the two outputs differ only in how each kind reads its
    // template.
    for (DocumentKind kind : kAllKinds)
        writeBytesOrFail(templateFilePath(scratch.session->designFolders(), kind), bytes);
    RecordingMessageBoxes messages;
    for (DocumentKind kind : kAllKinds)
        QVERIFY_OK(ApplyDesign(*scratch.session, kind, messages));

    const QByteArray invoice = readBytesOrFail(scratch.temporaryStylesheet(DocumentKind::Invoice));
    const QByteArray despatch =
        readBytesOrFail(scratch.temporaryStylesheet(DocumentKind::Despatch));
    QVERIFY(invoice.startsWith(kBom) && despatch.startsWith(kBom));
    // The invoice keeps the inner mark; the despatch loses it on the way through base64.
    QVERIFY(invoice.indexOf(kBom, 3) > 0);
    QCOMPARE(despatch.indexOf(kBom, 3), -1);
}

void TestDesignApplication::builtinStylesheetIsDesigned_data()
{
    QTest::addColumn<DocumentKind>("kind");
    QTest::newRow("invoice") << DocumentKind::Invoice;
    QTest::newRow("despatch") << DocumentKind::Despatch;
}

void TestDesignApplication::builtinStylesheetIsDesigned()
{
    QFETCH(DocumentKind, kind);
    Scratch scratch; // no template file: the built-in stylesheet is the starting point
    RecordingMessageBoxes messages;
    QVERIFY_OK(ApplyDesign(*scratch.session, kind, messages));
    // Drops the three bytes of the mark before the text is searched.
    const QString text =
        QString::fromUtf8(readBytesOrFail(scratch.temporaryStylesheet(kind)).mid(3));
    // The signature panel is there but empty: a blank line between the div's tags.
    QVERIFY(text.contains(
        QStringLiteral("<pnlImza><div id=\"frmImza\" "
                       "style=\"text-align:center;padding-top:15px\">\r\n\r\n</div></pnlImza>")));
    QVERIFY(text.contains(QStringLiteral("<pnlLogo_sag><div id=\"firmaLOGO\"")));
    // This text appears with its space written as "&#160;".
    QVERIFY(text.contains(QStringLiteral("BANKA&#160;BİLGİSİ")));
    QVERIFY(text.contains(QStringLiteral("<pnlKareKod_sag><div id=\"qrcode\"")));
    // By default the customer fragment goes into the left customer panel, with CR LF line breaks.
    QVERIFY(text.contains(QStringLiteral("<pnlAliciInfo_sol>") + withCrLf(customerFragment(kind)) +
                          QStringLiteral("</pnlAliciInfo_sol>")));
}

void TestDesignApplication::loneAmpersandsInNotes_data()
{
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("written");
    // The literals are UTF-8, so the Turkish letters survive the conversion.
    const auto row = [](const char* name, const char* notes, const char* written) {
        QTest::newRow(name) << QString::fromUtf8(notes) << QString::fromUtf8(written);
    };
    // An ampersand stays as it is only when it starts a complete reference: a name, '#' and
    // decimal digits, or "#x" and hex digits, each ending in ';'. Otherwise it becomes "&amp;", as
    // the rows below show.
    row("company name", "Yılmaz & Oğulları", "Yılmaz &amp; Oğulları");
    row("at the end", "A.Ş. &", "A.Ş. &amp;");
    row("at the start", "&Co", "&amp;Co");
    row("two in a row", "&&", "&amp;&amp;");
    row("no semicolon", "R&D departmanı", "R&amp;D departmanı");
    // A space before the ';' breaks the reference, so the ampersand is escaped.
    row("space inside", "&amp ;", "&amp;amp ;");
    row("digit first", "&1;", "&amp;1;");
    row("empty reference", "&;", "&amp;;");
    row("empty character reference", "&#;", "&amp;#;");
    row("hex without digits", "&#x;", "&amp;#x;");
    row("letters in a decimal reference", "&#12a;", "&amp;#12a;");
    row("entity passes", "Yılmaz &amp; Oğulları", "Yılmaz &amp; Oğulları");
    row("character reference passes", "&#160;&#x130;&#xa0;", "&#160;&#x130;&#xa0;");
    row("named entity passes", "&lt;b&gt; &quot;", "&lt;b&gt; &quot;");
    // Markup is left alone; only ampersands are looked at.
    row("markup passes", "<b>Banka</b><br/>", "<b>Banka</b><br/>");
    row("mixed", "<b>A & B</b> &amp; C&", "<b>A &amp; B</b> &amp; C&amp;");
    row("no ampersand", "BANKA BİLGİSİ", "BANKA BİLGİSİ");
}

void TestDesignApplication::loneAmpersandsInNotes()
{
    QFETCH(QString, notes);
    QFETCH(QString, written);
    // First the escaping alone, then the same text as it appears in a designed stylesheet.
    QCOMPARE(escapeLoneAmpersands(notes), written);
    // The bottom-notes block carries the escaped text, its spaces as "&#160;".
    DesignSettings settings;
    settings.edtAltAciklama = notes;
    // No pictures are set, so none are read.
    NoPictures pictures;
    const Result<QString> designed = designStylesheet(builtinTemplateText(DocumentKind::Invoice),
                                                      customerFragment(DocumentKind::Invoice),
                                                      settings, DocumentKind::Invoice, pictures);
    QVERIFY(designed);
    QString block = written;
    // Each space in the expected text becomes "&#160;", as the notes block writes it.
    block.replace(u' ', QStringLiteral("&#160;"));
    // The block is one div with the notes on a line of their own, between CR LF breaks.
    QVERIFY2(designed.value().contains(QStringLiteral("<div style=\"padding:5px 15px\">\r\n") +
                                       block + QStringLiteral("\r\n</div>")),
             qPrintable(block));
}

void TestDesignApplication::notesWithAmpersandsMakeAWellFormedStylesheet_data()
{
    QTest::addColumn<DocumentKind>("kind");
    QTest::newRow("invoice") << DocumentKind::Invoice;
    QTest::newRow("despatch") << DocumentKind::Despatch;
}

void TestDesignApplication::notesWithAmpersandsMakeAWellFormedStylesheet()
{
    QFETCH(DocumentKind, kind);
    Scratch scratch;
    // Lone ampersands, markup, an entity and a character reference, over two lines.
    scratch.session->settings.edtAltAciklama =
        QStringLiteral("Yılmaz & Oğulları\nR&D <b>&amp;</b> &#x130;");
    RecordingMessageBoxes messages;
    QVERIFY_OK(ApplyDesign(*scratch.session, kind, messages));
    const QByteArray bytes = readBytesOrFail(scratch.temporaryStylesheet(kind));
    XmlProblem problem;
    // The whole written file must parse as XML with the escaped notes in it.
    QVERIFY2(checkXmlWellFormed(bytes, &problem), qPrintable(problem.description));
    // The line break becomes "<br/>" followed by CR LF, each space "&#160;", and only the lone
    // ampersands are escaped.
    QVERIFY(bytes.contains("Yılmaz&#160;&amp;&#160;Oğulları<br/>\r\n"
                           "R&amp;D&#160;<b>&amp;</b>&#160;&#x130;\r\n"));
}

// Runs under a QCoreApplication; none of the tests opens a window.
QTEST_GUILESS_MAIN(TestDesignApplication)
#include "TestDesignApplication.moc"
