// Runs `brisolt-cli list`: the JSON rows of the built-in samples and of the authority's samples
// against their documents' own amounts and VAT per rate (read from the XML by hand into the table
// below), envelopes and kinds without amounts, skipped inputs, the verdict of --validate, formula
// injection through a sender's name, the output written over a link at --out, and usage errors.

#include "engine/BuiltinResources.h"
#include "tests/common/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace brisolt;
using namespace brisolt::test;

namespace {

// Keeps standard output as raw bytes so that JSON can be parsed straight from it and the CSV byte
// order mark can be checked, while standard error is decoded for messages; exitCode stays -1
// unless the process exits normally.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Starts the CLI at the path fixed at build time and waits up to five minutes; on timeout it kills
// the process and returns exitCode -1 with a message in err, so every QVERIFY2 that prints err
// shows why.
Run runCli(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(BRISOLT_CLI_PATH), arguments);
    Run run;
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("brisolt-cli did not finish");
        return run;
    }
    // A crash yields -1, so any check for exit code 0, 1 or 2 fails instead of reading a code from
    // an abnormal exit.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString sample(const QString& name)
{
    // Resolves a file in the ubl-tr-samples fixture folder through fixturePath.
    return fixturePath(QStringLiteral("ubl-tr-samples"), name);
}

QString signedFixture(const QString& name)
{
    // The folder comes from a build-time definition and is joined to the slash as adjacent string
    // literals before the name is appended.
    return QStringLiteral(BRISOLT_SIGNATURE_FIXTURES "/") + name;
}

// The sum of the VAT subtotals (code 0015) of a row at one rate: base and amount.
QPair<double, double> vatAt(const QJsonObject& row, double percent)
{
    // Adds every matching subtotal rather than taking the first, so a row split into several VAT
    // lines at one rate still sums to the document's figure; with no match, or no "taxes" key at
    // all, it returns {0, 0}.
    double base = 0;
    double amount = 0;
    // A missing "taxes" key converts to an empty array, so the loop simply does not run.
    for (const QJsonValue v : row.value(QStringLiteral("taxes")).toArray()) {
        const QJsonObject tax = v.toObject();
        // The rate is compared exactly, so 18.0 matches only a JSON number that parses to exactly
        // 18; other tax codes at the same rate are ignored.
        if (tax.value(QStringLiteral("code")).toString() == u"0015" &&
            tax.value(QStringLiteral("percent")).toDouble() == percent) {
            base += tax.value(QStringLiteral("base")).toDouble();
            amount += tax.value(QStringLiteral("amount")).toDouble();
        }
    }
    return {base, amount};
}

} // namespace

// initTestCase runs one list over ten inputs and caches each JSON row in m_rows; the data-driven
// slots then only look rows up by file name, while the remaining slots start their own CLI runs.
class TestList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rowsEqualTheDocuments_data();
    void rowsEqualTheDocuments();
    void kindsWithoutAmounts_data();
    void kindsWithoutAmounts();
    void envelopeGivesItsDocuments();
    void otherInputsAreSkipped();
    void validateAddsTheVerdict();
    void senderNameCannotInjectAFormula();
    void outputReplacesALink_data();
    void outputReplacesALink();
    void nothingToList();

private:
    QTemporaryDir m_dir;
    QString m_invoice;                  // the built-in invoice sample
    QString m_despatch;                 // the built-in despatch sample
    // Keyed by the bare file name, so the inputs given in initTestCase must all have distinct
    // names.
    QHash<QString, QJsonObject> m_rows; // by input file name
};

void TestList::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_invoice = m_dir.filePath(QStringLiteral("efatura.xml"));
    m_despatch = m_dir.filePath(QStringLiteral("eirsaliye.xml"));
    // Both built-in samples are written to disk because list takes file paths, not built-in names.
    writeBytesOrFail(m_invoice, builtinSample(DocumentKind::Invoice).toUtf8());
    writeBytesOrFail(m_despatch, builtinSample(DocumentKind::Despatch).toUtf8());
    // Two built-ins plus eight authority samples make ten inputs, the count the summary on
    // standard error must report below.
    QStringList inputs = {m_invoice, m_despatch};
    for (const char* name :
         {"1_TEMEL_FATURA.xml", "2_TICARI_FATURA.xml", "3_TICARI_FATURA.xml",
          "6_TEMEL_FATURA_KDV_SIFIR.xml", "7_TEMEL_FATURA_IADE.xml", "7_TICARI_FATURA.xml",
          "2_UYGULAMA_YANITI_KABUL.xml", "3_UYGULAMA_YANITI_RED.xml"})
        inputs << sample(QString::fromLatin1(name));
    // Three jobs make the documents be read in parallel, which is why the row order is checked
    // against the input order afterwards.
    const Run run =
        runCli(QStringList{QStringLiteral("list"), QStringLiteral("--format"),
                           QStringLiteral("json"), QStringLiteral("--jobs"), QStringLiteral("3")} +
               inputs);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QJsonParseError error;
    // The parse error is captured so that malformed output fails on its own line instead of
    // looking like an empty array.
    const QJsonArray rows = QJsonDocument::fromJson(run.out, &error).array();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // Exactly one row per input: none of these files is an envelope or a skipped kind, so the
    // counts line up.
    QCOMPARE(rows.size(), inputs.size());
    // In the order of the inputs, whatever the jobs.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonObject row = rows.at(i).toObject();
        // The input field must be the path exactly as it was passed on the command line.
        QCOMPARE(row.value(QStringLiteral("input")).toString(), inputs.at(i));
        m_rows.insert(QFileInfo(inputs.at(i)).fileName(), row);
    }
    // The summary count goes to standard error, keeping standard output pure JSON.
    QVERIFY(run.err.contains(QStringLiteral("10 belge listelendi")));
}

void TestList::rowsEqualTheDocuments_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("typeCode");
    QTest::addColumn<QString>("issueDate");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("senderId");
    QTest::addColumn<QString>("receiverName");
    QTest::addColumn<QString>("receiverId");
    QTest::addColumn<double>("lineExtension");
    QTest::addColumn<double>("taxExclusive");
    QTest::addColumn<double>("taxInclusive");
    QTest::addColumn<double>("allowance");
    QTest::addColumn<double>("payable");
    QTest::addColumn<double>("vatPercent");
    QTest::addColumn<double>("vatBase");
    QTest::addColumn<double>("vatAmount");
    // Shared by the authority samples, whose sender and receiver are the same test company with
    // the same tax number.
    const QString deneme = QStringLiteral("e-Fatura Deneme A.Ş.");
    const QString vkn = QStringLiteral("9999999999");
    // Amounts trace through: 26003.40 line total minus 786.90 allowance gives 25216.50 before tax;
    // 18% of that is 4538.97, and 25216.50 + 4538.97 = 29755.47 payable. The double space in the
    // receiver's name is compared exactly as the document has it.
    QTest::newRow("built-in invoice")
        << QStringLiteral("efatura.xml") << QStringLiteral("GIB2009000000011")
        << QStringLiteral("e-Fatura") << QStringLiteral("TICARIFATURA") << QStringLiteral("SATIS")
        << QStringLiteral("2009-01-05") << QStringLiteral("TRY") << QStringLiteral("1288331521")
        << QStringLiteral("BBB Limited  Şirketi") << QStringLiteral("1234567801") << 26003.40
        << 25216.50 << 29755.47 << 786.90 << 29755.47 << 18.0 << 25216.50 << 4538.97;
    // 1% VAT on 10.00 is 0.10, so the total and payable amount are 10.10; the currency code is the
    // one this sample carries.
    QTest::newRow("1_TEMEL_FATURA")
        << QStringLiteral("1_TEMEL_FATURA.xml") << QStringLiteral("TST2013000000766")
        << QStringLiteral("e-Fatura") << QStringLiteral("TEMELFATURA") << QStringLiteral("SATIS")
        << QStringLiteral("2013-06-19") << QStringLiteral("TRL") << vkn << deneme << vkn << 10.00
        << 10.00 << 10.10 << 0.00 << 10.10 << 1.0 << 10.00 << 0.10;
    QTest::newRow("2_TICARI_FATURA")
        << QStringLiteral("2_TICARI_FATURA.xml") << QStringLiteral("TST2013000000045")
        << QStringLiteral("e-Fatura") << QStringLiteral("TICARIFATURA") << QStringLiteral("SATIS")
        << QStringLiteral("2013-06-19") << QStringLiteral("TRL") << vkn << deneme << vkn << 10.00
        << 10.00 << 10.10 << 0.00 << 10.10 << 1.0 << 10.00 << 0.10;
    QTest::newRow("3_TICARI_FATURA")
        << QStringLiteral("3_TICARI_FATURA.xml") << QStringLiteral("TST2013000000488")
        << QStringLiteral("e-Fatura") << QStringLiteral("TICARIFATURA") << QStringLiteral("SATIS")
        << QStringLiteral("2013-06-19") << QStringLiteral("TRL") << vkn << deneme << vkn << 10.00
        << 10.00 << 10.10 << 0.00 << 10.10 << 1.0 << 10.00 << 0.10;
    // A zero-rate document: the VAT subtotal is looked up at 0%, its amount is 0.00, and the total
    // incl. VAT equals the amount before tax.
    QTest::newRow("6_TEMEL_FATURA_KDV_SIFIR")
        << QStringLiteral("6_TEMEL_FATURA_KDV_SIFIR.xml") << QStringLiteral("TST2013000000671")
        << QStringLiteral("e-Fatura") << QStringLiteral("TEMELFATURA") << QStringLiteral("SATIS")
        << QStringLiteral("2013-06-25") << QStringLiteral("TRL") << vkn << deneme << vkn << 10.00
        << 10.00 << 10.00 << 0.00 << 10.00 << 0.0 << 10.00 << 0.00;
    // A return (type code IADE): 18% of 50.00 is 9.00, giving 59.00.
    QTest::newRow("7_TEMEL_FATURA_IADE")
        << QStringLiteral("7_TEMEL_FATURA_IADE.xml") << QStringLiteral("TST2013000000292")
        << QStringLiteral("e-Fatura") << QStringLiteral("TEMELFATURA") << QStringLiteral("IADE")
        << QStringLiteral("2013-07-09") << QStringLiteral("TRL") << vkn << deneme << vkn << 50.00
        << 50.00 << 59.00 << 0.00 << 59.00 << 18.0 << 50.00 << 9.00;
    // 18% of 270.00 is 48.60, giving 318.60.
    QTest::newRow("7_TICARI_FATURA")
        << QStringLiteral("7_TICARI_FATURA.xml") << QStringLiteral("TST2013000000785")
        << QStringLiteral("e-Fatura") << QStringLiteral("TICARIFATURA") << QStringLiteral("SATIS")
        << QStringLiteral("2013-07-09") << QStringLiteral("TRL") << vkn << deneme << vkn << 270.00
        << 270.00 << 318.60 << 0.00 << 318.60 << 18.0 << 270.00 << 48.60;
}

void TestList::rowsEqualTheDocuments()
{
    QFETCH(QString, file);
    QFETCH(QString, id);
    QFETCH(QString, kind);
    QFETCH(QString, profile);
    QFETCH(QString, typeCode);
    QFETCH(QString, issueDate);
    QFETCH(QString, currency);
    QFETCH(QString, senderId);
    QFETCH(QString, receiverName);
    QFETCH(QString, receiverId);
    QFETCH(double, lineExtension);
    QFETCH(double, taxExclusive);
    QFETCH(double, taxInclusive);
    QFETCH(double, allowance);
    QFETCH(double, payable);
    QFETCH(double, vatPercent);
    QFETCH(double, vatBase);
    QFETCH(double, vatAmount);
    // Guards the lookup: m_rows.value would otherwise yield an empty object and every comparison
    // below would fail with a less telling message.
    QVERIFY2(m_rows.contains(file), qPrintable(file));
    const QJsonObject row = m_rows.value(file);
    // A missing or non-string key yields an empty string.
    auto text = [&](const char* key) { return row.value(QLatin1String(key)).toString(); };
    // Anything that is not a JSON number (null, a string, a missing key) becomes NaN, which fails
    // the comparison, so an amount written as text is caught rather than converted.
    auto number = [&](const char* key) {
        const QJsonValue v = row.value(QLatin1String(key));
        return v.isDouble() ? v.toDouble() : std::nan("");
    };
    QCOMPARE(text("id"), id);
    QCOMPARE(text("kind"), kind);
    QCOMPARE(text("profile"), profile);
    QCOMPARE(text("type_code"), typeCode);
    QCOMPARE(text("issue_date"), issueDate);
    QCOMPARE(text("currency"), currency);
    // The UUID is only required to be present, not compared with a fixed value.
    QVERIFY(!text("uuid").isEmpty());
    QCOMPARE(row.value(QStringLiteral("sender")).toObject().value(QStringLiteral("id")).toString(),
             senderId);
    const QJsonObject receiver = row.value(QStringLiteral("receiver")).toObject();
    QCOMPARE(receiver.value(QStringLiteral("name")).toString(), receiverName);
    QCOMPARE(receiver.value(QStringLiteral("id")).toString(), receiverId);
    QCOMPARE(number("line_extension"), lineExtension);
    QCOMPARE(number("tax_exclusive"), taxExclusive);
    QCOMPARE(number("tax_inclusive"), taxInclusive);
    QCOMPARE(number("allowance"), allowance);
    QCOMPARE(number("payable"), payable);
    // QJsonValue::isNull is true only for an explicit null, not for a missing key, so the row must
    // carry these keys with null.
    QVERIFY(row.value(QStringLiteral("charge")).isNull());
    QVERIFY(row.value(QStringLiteral("exchange_rate")).isNull());
    const QPair<double, double> vat = vatAt(row, vatPercent);
    QCOMPARE(vat.first, vatBase);
    QCOMPARE(vat.second, vatAmount);
    // Each of these documents has one tax subtotal, VAT, and no withholding.
    QCOMPARE(row.value(QStringLiteral("taxes")).toArray().size(), 1);
    // A missing key and an empty array both pass here.
    QVERIFY(row.value(QStringLiteral("withholding")).toArray().isEmpty());
}

void TestList::kindsWithoutAmounts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typeCode");
    QTest::addColumn<QString>("senderName");
    QTest::addColumn<QString>("receiverName");
    QTest::addColumn<QString>("receiverId");
    // The kind label is compared with its Turkish letters exactly, as the row prints it.
    QTest::newRow("built-in despatch")
        << QStringLiteral("eirsaliye.xml") << QStringLiteral("e-İrsaliye") << QStringLiteral("SEVK")
        << QStringLiteral("AAA Anonim Şirketi") << QStringLiteral("BBB Limited Şirketi")
        << QStringLiteral("9876543210");
    // In these application responses the same test company is both sender and receiver.
    QTest::newRow("application response, accepted")
        << QStringLiteral("2_UYGULAMA_YANITI_KABUL.xml") << QStringLiteral("Uygulama yanıtı")
        << QStringLiteral("KABUL") << QStringLiteral("e-Fatura Deneme A.Ş.")
        << QStringLiteral("e-Fatura Deneme A.Ş.") << QStringLiteral("9999999999");
    QTest::newRow("application response, rejected")
        << QStringLiteral("3_UYGULAMA_YANITI_RED.xml") << QStringLiteral("Uygulama yanıtı")
        << QStringLiteral("RED") << QStringLiteral("e-Fatura Deneme A.Ş.")
        << QStringLiteral("e-Fatura Deneme A.Ş.") << QStringLiteral("9999999999");
}

void TestList::kindsWithoutAmounts()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(QString, typeCode);
    QFETCH(QString, senderName);
    QFETCH(QString, receiverName);
    QFETCH(QString, receiverId);
    // An absent row gives an empty object, which then fails on the kind comparison.
    const QJsonObject row = m_rows.value(file);
    QCOMPARE(row.value(QStringLiteral("kind")).toString(), kind);
    QCOMPARE(row.value(QStringLiteral("type_code")).toString(), typeCode);
    QCOMPARE(
        row.value(QStringLiteral("sender")).toObject().value(QStringLiteral("name")).toString(),
        senderName);
    const QJsonObject receiver = row.value(QStringLiteral("receiver")).toObject();
    QCOMPARE(receiver.value(QStringLiteral("name")).toString(), receiverName);
    QCOMPARE(receiver.value(QStringLiteral("id")).toString(), receiverId);
    // As above, payable must be present as an explicit null, not omitted or zero.
    QVERIFY(row.value(QStringLiteral("payable")).isNull());
    // An empty or missing tax list both pass.
    QVERIFY(row.value(QStringLiteral("taxes")).toArray().isEmpty());
}

void TestList::envelopeGivesItsDocuments()
{
    const QString envelope = sample(QStringLiteral("1_TEMEL_FATURA_ZARF.xml"));
    // The envelope holds one invoice, and it becomes one row.
    const Run run = runCli(
        {QStringLiteral("list"), QStringLiteral("--format"), QStringLiteral("json"), envelope});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QJsonArray rows = QJsonDocument::fromJson(run.out).array();
    QCOMPARE(rows.size(), 1);
    const QJsonObject row = rows.at(0).toObject();
    // The row names the envelope path followed by the invoice's ID inside it, the same ID as the
    // standalone 1_TEMEL_FATURA sample.
    QCOMPARE(row.value(QStringLiteral("input")).toString(),
             envelope + QStringLiteral(" › zarftaki TST2013000000766"));
    // The same payable amount as the standalone sample, 10.00 plus 1% VAT.
    QCOMPARE(row.value(QStringLiteral("payable")).toDouble(), 10.10);
}

void TestList::otherInputsAreSkipped()
{
    // A user-account message and a system response envelope carry no business document: named
    // on standard error, not listed, and no failure.
    const Run run = runCli({QStringLiteral("list"), QStringLiteral("--format"),
                            QStringLiteral("json"), sample(QStringLiteral("4_KULLANICI_ACMA.xml")),
                            sample(QStringLiteral("1_SISTEM_YANITI_MERKEZ.xml")),
                            sample(QStringLiteral("1_TEMEL_FATURA.xml"))});
    // Skipped inputs do not fail the run, so the exit code stays 0.
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(QJsonDocument::fromJson(run.out).array().size(), 1);
    QVERIFY2(run.err.contains(QStringLiteral("atlandı: ") +
                              sample(QStringLiteral("4_KULLANICI_ACMA.xml"))),
             qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("atlandı: ") +
                              sample(QStringLiteral("1_SISTEM_YANITI_MERKEZ.xml"))),
             qPrintable(run.err));
    // A broken document is a failure of the run; the good one is still listed.
    const QString broken = m_dir.filePath(QStringLiteral("bozuk.xml"));
    writeBytesOrFail(broken, "<Invoice");
    // No --format here, so the default output is checked by text search only.
    const Run failed = runCli({QStringLiteral("list"), broken, m_invoice});
    // Exit code 1 marks failed documents, as opposed to 2 for usage errors.
    QCOMPARE(failed.exitCode, 1);
    QVERIFY2(failed.err.contains(broken + QStringLiteral(": XML yapısı bozuk")),
             qPrintable(failed.err));
    // The good input after the broken one is still processed and printed.
    QVERIFY(QString::fromUtf8(failed.out).contains(QStringLiteral("GIB2009000000011")));
}

void TestList::validateAddsTheVerdict()
{
    const Run run =
        runCli({QStringLiteral("list"), QStringLiteral("--validate"), QStringLiteral("--format"),
                QStringLiteral("json"), signedFixture(QStringLiteral("invoice-signed.xml")),
                signedFixture(QStringLiteral("invoice-amount-changed.xml")),
                sample(QStringLiteral("1_TEMEL_FATURA_ZARF.xml"))});
    // Documents that do not pass fail the run, as with validate.
    QCOMPARE(run.exitCode, 1);
    // Rows follow the input order: the signed invoice, the changed one, then the envelope's
    // invoice.
    const QJsonArray rows = QJsonDocument::fromJson(run.out).array();
    QCOMPARE(rows.size(), 3);
    auto verdict = [&](int i) {
        return rows.at(i).toObject().value(QStringLiteral("verdict")).toString();
    };
    // Only the untouched signed invoice passes; the verdict text is compared in full.
    QCOMPARE(verdict(0), QStringLiteral("✓ Geçerli"));
    QVERIFY2(verdict(1).startsWith(QStringLiteral("✗")), qPrintable(verdict(1)));
    // The envelope's invoice carries the findings of its check, as validate reports them.
    QVERIFY2(verdict(2).startsWith(QStringLiteral("✗")), qPrintable(verdict(2)));
    // The summary splits the three rows into passing and failing counts.
    QVERIFY2(run.err.contains(QStringLiteral("3 belge listelendi: 1 geçerli, 2 geçmedi")),
             qPrintable(run.err));

    // With every document passing, the run exits 0; the default output then includes the
    // validation column.
    const Run passing = runCli({QStringLiteral("list"), QStringLiteral("--validate"),
                                signedFixture(QStringLiteral("invoice-signed.xml"))});
    QVERIFY2(passing.exitCode == 0, qPrintable(passing.err));
    QVERIFY(QString::fromUtf8(passing.out).contains(QStringLiteral("Doğrulama")));
}

void TestList::senderNameCannotInjectAFormula()
{
    QString text = builtinSample(DocumentKind::Invoice);
    // Without this check a changed sample would make the replace do nothing and the test pass
    // without any formula in the input.
    QVERIFY(text.contains(QStringLiteral("AAA Anonim Şirketi")));
    text.replace(QStringLiteral("AAA Anonim Şirketi"),
                 QStringLiteral("=HYPERLINK(\"http://saldırgan\";\"tıkla\")"));
    const QString hostile = m_dir.filePath(QStringLiteral("saldirgan.xml"));
    writeBytesOrFail(hostile, text.toUtf8());
    const QString csv = m_dir.filePath(QStringLiteral("liste.csv"));
    // The CSV format is taken from the --out name here; no --format is given.
    const Run run = runCli({QStringLiteral("list"), hostile, QStringLiteral("--out"), csv});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QByteArray bytes = readBytes(csv);
    // The file starts with the UTF-8 byte order mark.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QString written = QString::fromUtf8(bytes);
    // The sender field is quoted, its inner quotes doubled, and an apostrophe placed before the
    // equals sign so a spreadsheet reads it as text.
    QVERIFY2(written.contains(QStringLiteral(";\"'=HYPERLINK(\"\"http://saldırgan\"\";")),
             qPrintable(written));
    // With semicolons as separators, neither check may find a field, quoted or not, that begins
    // with an equals sign.
    QVERIFY(!written.contains(QStringLiteral(";=")));
    QVERIFY(!written.contains(QStringLiteral(";\"=")));
}

void TestList::outputReplacesALink_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dangling");
    // Each format is paired with its own file name; only the CSV row uses a link whose target does
    // not exist.
    QTest::newRow("csv over a dangling link") << QStringLiteral("a.csv") << true;
    QTest::newRow("xlsx over a link to a file") << QStringLiteral("b.xlsx") << false;
    QTest::newRow("json over a link to a file") << QStringLiteral("c.json") << false;
}

void TestList::outputReplacesALink()
{
    QFETCH(QString, name);
    QFETCH(bool, dangling);
    // A distinct target per name, so the rows do not share state in m_dir.
    const QString target = m_dir.filePath(QStringLiteral("hedef-") + name);
    if (!dangling)
        writeBytesOrFail(target, "önceki");
    const QString out = m_dir.filePath(name);
    // The link is made at the output name before the run.
    QVERIFY(QFile::link(target, out));
    const Run run = runCli({QStringLiteral("list"), m_invoice, QStringLiteral("--out"), out});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The output name must now be a regular file: the link itself was replaced, not followed.
    QVERIFY(!QFileInfo(out).isSymLink());
    QVERIFY(QFileInfo(out).isFile());
    // A dangling target must not have been created, and an existing one must keep its bytes.
    if (dangling)
        QVERIFY(!QFileInfo::exists(target));
    else
        QCOMPARE(readBytes(target), QByteArray("önceki"));
    // A loose check that a real listing was written, not an empty or truncated file.
    QVERIFY(readBytes(out).size() > 100);
}

void TestList::nothingToList()
{
    // No document: an error, and no file is written.
    const QString out = m_dir.filePath(QStringLiteral("bos.csv"));
    // The only input is a skipped kind, so nothing remains to list.
    const Run run = runCli({QStringLiteral("list"), sample(QStringLiteral("4_KULLANICI_ACMA.xml")),
                            QStringLiteral("--out"), out});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("listelenecek belge bulunamadı")),
             qPrintable(run.err));
    // On this failure no output file is created, not even an empty one.
    QVERIFY(!QFileInfo::exists(out));
    // A workbook needs a file.
    const Run usage = runCli(
        {QStringLiteral("list"), m_invoice, QStringLiteral("--format"), QStringLiteral("xlsx")});
    // A workbook sent to standard output is a usage error, exit code 2, rejected before any
    // document is listed.
    QCOMPARE(usage.exitCode, 2);
    QVERIFY2(usage.err.contains(QStringLiteral("needs --out")), qPrintable(usage.err));
}

QTEST_GUILESS_MAIN(TestList)
#include "TestList.moc"
