// The QR library that the built-in invoice stylesheet carries draws texts with Turkish letters so
// that a QR reader decodes them unchanged. The library runs under Node.js (qr-draw.mjs draws the
// code into a PNG file) and zbarimg decodes the picture.
#include "engine/BuiltinResources.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace brisolt;

// Each data row takes its text through two external programs: Node.js runs qr-draw.mjs with the
// stylesheet written by initTestCase to draw code.png, then zbarimg reads the picture back. The
// row passes only if the bytes read back equal the text's UTF-8, after the byte-order mark and a
// trailing newline are taken off.
class TestQrDecode : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void drawnCodeDecodesToTheText_data();
    void drawnCodeDecodesToTheText();

private:
    // Lives as long as the test object: it holds the stylesheet written once, and the text and
    // picture files that every row overwrites.
    QTemporaryDir m_dir;
    QString m_stylesheetPath;
};

namespace {

const QString kNode = QStringLiteral(BRISOLT_NODE_EXECUTABLE);
const QString kZbarimg = QStringLiteral(BRISOLT_ZBARIMG_EXECUTABLE);

// Waits at most 60 seconds. On timeout it puts QProcess's error string into error and returns
// false. Otherwise output always receives standard output, even when the program then fails. A
// crash or a nonzero exit code returns false, with standard error in error.
bool run(const QString& program, const QStringList& arguments, QByteArray* output, QString* error)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        *error = program + QStringLiteral(": ") + process.errorString();
        // Kills the process and waits again, so the child has ended before the QProcess object
        // goes out of scope.
        process.kill();
        process.waitForFinished();
        return false;
    }
    *output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = program + QStringLiteral(" failed: ") +
                 QString::fromUtf8(process.readAllStandardError());
        return false;
    }
    return true;
}

} // namespace

void TestQrDecode::initTestCase()
{
    QVERIFY2(QFile::exists(kNode), "Node.js was not found when the build was configured");
    // A path ending in -NOTFOUND means the program was not found when the build was configured, so
    // it is rejected before the file check.
    QVERIFY2(!kZbarimg.endsWith(QStringLiteral("-NOTFOUND")) && QFile::exists(kZbarimg),
             "zbarimg (package zbar-tools) is missing: run scripts/setup");
    QVERIFY(m_dir.isValid());
    m_stylesheetPath = m_dir.filePath(QStringLiteral("efatura.xslt"));
    QFile file(m_stylesheetPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Requiring more than zero bytes written makes an empty built-in stylesheet fail here rather
    // than in every row.
    QVERIFY(file.write(builtinStylesheet(DocumentKind::Invoice)) > 0);
}

void TestQrDecode::drawnCodeDecodesToTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ASCII") << QStringLiteral("GIB2009000000011");
    QTest::newRow("Turkish letters") << QStringLiteral("Çağrı Öğüt, Şişli/İstanbul: ığüşöç İĞÜŞÖÇ");
    QTest::newRow("ASCII after Turkish letters")
        << QStringLiteral("ş1234567890abcdefghijklmnopqrstuvwxyz");
    // Has ASCII JSON keys with Turkish letters in some values, in the shape of an invoice's QR
    // data.
    QTest::newRow("QR data with Turkish letters") << QStringLiteral(
        "{\"vkntckn\":\"1288331521\", \"avkntckn\":\"1234567801\", "
        "\"senaryo\":\"TİCARİFATURA\", \"tip\":\"SATIŞ\", \"tarih\":\"2009-01-05\", "
        "\"no\":\"GIB2009000000011\", \"ettn\":\"F47AC10B-58CC-4372-A567-0E02B2C3D479\", "
        "\"parabirimi\":\"TRY\", \"malhizmettoplam\":\"26003.40\", "
        "\"kdvmatrah(18)\":\"25216.50\", \"hesaplanankdv(18)\":\"4538.97\", "
        "\"vergidahil\":\"29755.47\", \"odenecek\":\"29755.47\"}");
    // The sentence is repeated six times to make a text long enough to need a larger code.
    QTest::newRow("long text") << QStringLiteral("Ödeme koşulu: fatura düzenlenme tarihinden "
                                                 "itibaren yirmi gün içerisinde ödenecektir. ")
                                      .repeated(6);
}

void TestQrDecode::drawnCodeDecodesToTheText()
{
    QFETCH(QString, text);
    const QString textPath = m_dir.filePath(QStringLiteral("text.txt"));
    const QString picturePath = m_dir.filePath(QStringLiteral("code.png"));
    // Removing the previous row's picture means the exists check below proves that this row's run
    // drew it.
    QFile::remove(picturePath);
    {
        QFile file(textPath);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(text.toUtf8()) >= 0);
    }
    QByteArray output;
    QString error;
    const QString script = QStringLiteral(BRISOLT_SOURCE_DIR "/tests/invoice/qr-draw.mjs");
    // The script takes its arguments in this order: stylesheet, text file, output picture.
    QVERIFY2(run(kNode, {script, m_stylesheetPath, textPath, picturePath}, &output, &error),
             qPrintable(error));
    QVERIFY(QFile::exists(picturePath));

    // -Sbinary: the decoded bytes as they stand in the code, without any charset guessing.
    QVERIFY2(run(kZbarimg,
                 {QStringLiteral("--nodbus"), QStringLiteral("--raw"), QStringLiteral("-q"),
                  QStringLiteral("-Sbinary"), picturePath},
                 &output, &error),
             qPrintable(error));
    // The library marks UTF-8 data that is not plain ASCII with a byte-order mark, which readers
    // drop.
    const QByteArray bom("\xEF\xBB\xBF");
    // UTF-8 has as many bytes as the string has UTF-16 units only when every character is ASCII.
    // For example, "ş1234" is 5 characters but 6 bytes, so a byte-order mark is expected before
    // it.
    const QByteArray utf8 = text.toUtf8();
    const bool ascii = utf8.size() == text.size();
    QCOMPARE(output.startsWith(bom), !ascii);
    if (!ascii)
        output.remove(0, bom.size());
    // The decoder may end its output with a newline. It is dropped only when the text itself does
    // not end with one, so a text ending in "\n" still compares whole.
    if (output.endsWith('\n') && !utf8.endsWith('\n'))
        output.chop(1);
    QCOMPARE(QString::fromUtf8(output), text);
}

QTEST_GUILESS_MAIN(TestQrDecode)
#include "TestQrDecode.moc"
