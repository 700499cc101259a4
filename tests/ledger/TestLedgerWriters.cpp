// The writers of the accountant's list on rows built here: the JSON keys and numbers, the CSV for
// Excel in Turkish (byte-order mark, ";", quoting, decimal comma, dates, one column pair per VAT
// rate, totals per currency), cells neutralised against formula injection, the terminal table,
// and every file written atomically without following a link at its name.

#include "base/FileIo.h"
#include "ledger/LedgerWriters.h"
#include "tests/common/ResultChecks.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace brisolt;

namespace {

// Every VAT part built here shares one code and name, so parts differ only in percent, base and
// amount, in that argument order.
TaxPart vat(double percent, double base, double amount)
{
    return TaxPart{QStringLiteral("0015"), QStringLiteral("KDV GERCEK"), percent, base, amount};
}

// Two lira invoices (one with withholding, one with a second VAT rate) and a dollar invoice.
QList<LedgerRow> sampleRows()
{
    // Row a's sender name holds ";" and quotes to test CSV quoting. Its amounts add up: 1000 + 200
    // VAT = 1200 payable.
    LedgerRow a;
    a.input = QStringLiteral("in/a.xml");
    a.kind = QStringLiteral("e-Fatura");
    a.profile = QStringLiteral("TICARIFATURA");
    a.typeCode = QStringLiteral("SATIS");
    a.id = QStringLiteral("ABC2024000000001");
    a.uuid = QStringLiteral("F47AC10B-58CC-4372-A567-0E02B2C3D479");
    a.issueDate = QStringLiteral("2024-03-15");
    a.sender = {QStringLiteral("Satıcı; \"Örnek\" A.Ş."), QStringLiteral("1234567890")};
    a.receiver = {QStringLiteral("Alıcı Ltd."), QStringLiteral("9876543210")};
    a.amounts.currency = QStringLiteral("TRY");
    a.amounts.lineExtension = 1000;
    a.amounts.taxExclusive = 1000;
    a.amounts.taxInclusive = 1200;
    a.amounts.allowance = 0;
    a.amounts.payable = 1200;
    a.amounts.taxes = {vat(20, 1000, 200)};

    // Row b copies a, so it keeps a's receiver, currency TRY and allowance 0. It adds a second VAT
    // rate and 80 withheld, and its sender starts with "=".
    LedgerRow b = a;
    b.input = QStringLiteral("in/b.xml");
    b.id = QStringLiteral("ABC2024000000002");
    b.issueDate = QStringLiteral("2024-03-16");
    b.sender = {QStringLiteral("=HYPERLINK(\"http://x\";\"tıkla\")"), QStringLiteral("1111111111")};
    b.amounts.lineExtension = 1234.5;
    b.amounts.taxExclusive = 1234.5;
    b.amounts.taxInclusive = 1458.45;
    b.amounts.payable = 1458.45;
    b.amounts.taxes = {vat(20, 1000, 200), vat(10, 234.5, 23.95)};
    b.amounts.withholding = {
        TaxPart{QStringLiteral("601"), QStringLiteral("YAPIM İŞLERİ"), 40, 200, 80}};

    // Row c copies a but is in USD with a rate of 32.125. Its allowance is set to none, so one row
    // has a missing amount.
    LedgerRow c = a;
    c.input = QStringLiteral("in/c.xml");
    c.id = QStringLiteral("USD2024000000003");
    c.issueDate = QStringLiteral("2024-03-17");
    c.sender = {QStringLiteral("Foreign Inc."), QStringLiteral("2222222222")};
    c.amounts.currency = QStringLiteral("USD");
    c.amounts.exchangeRate = 32.125;
    c.amounts.lineExtension = 100;
    c.amounts.taxExclusive = 100;
    c.amounts.taxInclusive = 120;
    c.amounts.allowance = std::nullopt;
    c.amounts.payable = 120;
    c.amounts.taxes = {vat(20, 100, 20)};
    return {a, b, c};
}

// A failed ledgerBytes gives an empty string, so later contains checks fail instead of calling
// value() on an error.
QString csvText(const QList<LedgerRow>& rows)
{
    const Result<QByteArray> bytes = ledgerBytes(rows, LedgerFormat::Csv);
    if (!bytes)
        return QString();
    return QString::fromUtf8(bytes.value());
}

// The CSV's records, split as RFC 4180 reads them (quoted fields may hold ";" and quotes).
QList<QStringList> csvRecords(const QByteArray& bytes)
{
    // Splits the text with a small state machine. Inside quotes, a doubled quote becomes one quote
    // and ";" is kept as text; outside quotes, ";" ends a field and "\n" ends a record.
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    // The first three bytes are dropped as the byte-order mark without checking them;
    // csvForTurkishExcel checks them separately.
    const QString text = QString::fromUtf8(bytes.mid(3));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // For example, "Satıcı; ""Örnek"" A.Ş." between outer quotes reads back as Satıcı;
            // "Örnek" A.Ş.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u';') {
            record << field;
            field.clear();
        } else if (c == u'\r') {
            // A carriage return outside quotes is skipped, so "\r\n" ends a record the same way as
            // "\n". Inside quotes the earlier branch keeps it.
            continue;
        } else if (c == u'\n') {
            record << field;
            records << record;
            record.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    return records;
}

} // namespace

// Tests ledgerBytes for the JSON, CSV, table and workbook formats, along with neutralisedCell, the
// format lookups by name and by file name, and writeLedger's writing of the file.
class TestLedgerWriters : public QObject
{
    Q_OBJECT

private slots:
    void jsonHasTheKeysAndNumbers();
    void jsonVerdictOnlyWhenChecked();
    void csvForTurkishExcel();
    void csvTotalsPerCurrency();
    void neutralisedCell_data();
    void neutralisedCell();
    void csvNeutralisesFormulas();
    void tableIsAligned();
    void formatNames_data();
    void formatNames();
    void writesThroughNoLink_data();
    void writesThroughNoLink();
    void workbookIsAZip();
};

void TestLedgerWriters::jsonHasTheKeysAndNumbers()
{
    const Result<QByteArray> bytes = ledgerBytes(sampleRows(), LedgerFormat::Json);
    QVERIFY_OK(bytes);
    QJsonParseError error;
    const QJsonArray rows = QJsonDocument::fromJson(bytes.value(), &error).array();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(rows.size(), 3);
    const QJsonObject b = rows.at(1).toObject();
    // Both key lists are sorted before comparing, so key order does not matter but the set of keys
    // must match exactly, with no verdict key.
    QStringList keys = b.keys();
    keys.sort();
    QStringList expected = {QStringLiteral("input"),
                            QStringLiteral("kind"),
                            QStringLiteral("profile"),
                            QStringLiteral("type_code"),
                            QStringLiteral("id"),
                            QStringLiteral("uuid"),
                            QStringLiteral("issue_date"),
                            QStringLiteral("sender"),
                            QStringLiteral("receiver"),
                            QStringLiteral("currency"),
                            QStringLiteral("exchange_rate"),
                            QStringLiteral("line_extension"),
                            QStringLiteral("tax_exclusive"),
                            QStringLiteral("tax_inclusive"),
                            QStringLiteral("allowance"),
                            QStringLiteral("charge"),
                            QStringLiteral("payable"),
                            QStringLiteral("taxes"),
                            QStringLiteral("withholding")};
    expected.sort();
    QCOMPARE(keys, expected);
    QCOMPARE(b.value(QStringLiteral("type_code")).toString(), QStringLiteral("SATIS"));
    QCOMPARE(b.value(QStringLiteral("issue_date")).toString(), QStringLiteral("2024-03-16"));
    QCOMPARE(b.value(QStringLiteral("sender")).toObject().value(QStringLiteral("id")).toString(),
             QStringLiteral("1111111111"));
    QCOMPARE(
        b.value(QStringLiteral("receiver")).toObject().value(QStringLiteral("name")).toString(),
        QStringLiteral("Alıcı Ltd."));
    // Numbers are JSON numbers; a missing amount is null.
    QVERIFY(b.value(QStringLiteral("payable")).isDouble());
    QCOMPARE(b.value(QStringLiteral("payable")).toDouble(), 1458.45);
    // No row sets charge, so it is null. Row b is in lira with no exchange rate, so exchange_rate
    // is null there, while dollar row c carries 32.125.
    QVERIFY(b.value(QStringLiteral("charge")).isNull());
    QVERIFY(b.value(QStringLiteral("exchange_rate")).isNull());
    QCOMPARE(rows.at(2).toObject().value(QStringLiteral("exchange_rate")).toDouble(), 32.125);
    const QJsonArray taxes = b.value(QStringLiteral("taxes")).toArray();
    QCOMPARE(taxes.size(), 2);
    const QJsonObject second = taxes.at(1).toObject();
    QCOMPARE(second.value(QStringLiteral("code")).toString(), QStringLiteral("0015"));
    QCOMPARE(second.value(QStringLiteral("percent")).toDouble(), 10.0);
    QCOMPARE(second.value(QStringLiteral("base")).toDouble(), 234.5);
    QCOMPARE(second.value(QStringLiteral("amount")).toDouble(), 23.95);
    const QJsonObject withheld = b.value(QStringLiteral("withholding")).toArray().at(0).toObject();
    QCOMPARE(withheld.value(QStringLiteral("code")).toString(), QStringLiteral("601"));
    QCOMPARE(withheld.value(QStringLiteral("amount")).toDouble(), 80.0);
    // Row a has no withholding, and it is written as an empty array rather than null.
    QVERIFY(rows.at(0).toObject().value(QStringLiteral("withholding")).toArray().isEmpty());
}

void TestLedgerWriters::jsonVerdictOnlyWhenChecked()
{
    QList<LedgerRow> rows = sampleRows();
    // Each call reads the verdict of the first row from a fresh JSON array. The value is undefined
    // when the key is absent.
    auto verdictOf = [](const QList<LedgerRow>& list) {
        const QJsonArray array =
            QJsonDocument::fromJson(ledgerBytes(list, LedgerFormat::Json).value()).array();
        return array.at(0).toObject().value(QStringLiteral("verdict"));
    };
    QVERIFY(verdictOf(rows).isUndefined());
    // Once a row has a verdict, here with passes set to false, the key appears with that text.
    rows[0].verdict = QStringLiteral("İmzasız");
    rows[0].passes = false;
    QCOMPARE(verdictOf(rows).toString(), QStringLiteral("İmzasız"));
}

void TestLedgerWriters::csvForTurkishExcel()
{
    // The CSV must start with the UTF-8 byte-order mark and end its lines with "\r\n".
    const Result<QByteArray> bytes = ledgerBytes(sampleRows(), LedgerFormat::Csv);
    QVERIFY_OK(bytes);
    QVERIFY(bytes.value().startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.value().contains("\r\n"));
    const QList<QStringList> records = csvRecords(bytes.value());
    // Header, three rows, two totals (TRY, USD).
    QCOMPARE(records.size(), 6);
    const QStringList header = records.at(0);
    // Every record, the totals lines included, has exactly as many fields as the header.
    for (const QStringList& record : records)
        QCOMPARE(record.size(), header.size());
    auto column = [&](const QString& title) { return header.indexOf(title); };
    // One column pair per VAT rate found, ascending.
    const qsizetype base10 = column(QStringLiteral("KDV %10 matrah"));
    const qsizetype tax10 = column(QStringLiteral("KDV %10 tutar"));
    const qsizetype base20 = column(QStringLiteral("KDV %20 matrah"));
    const qsizetype tax20 = column(QStringLiteral("KDV %20 tutar"));
    // base10 above zero means the VAT columns do not come first. The four columns must be
    // adjacent: the 10% base and amount, then the 20% pair.
    QVERIFY(base10 > 0 && tax10 == base10 + 1 && base20 == tax10 + 1 && tax20 == base20 + 1);
    const QStringList b = records.at(2);
    // The date 2024-03-16 is written as 16.03.2024. Amounts use a decimal comma, two decimals and
    // no thousands separator: 1234.5 becomes 1234,50.
    QCOMPARE(b.at(column(QStringLiteral("Tarih"))), QStringLiteral("16.03.2024"));
    QCOMPARE(b.at(column(QStringLiteral("Ödenecek"))), QStringLiteral("1458,45"));
    QCOMPARE(b.at(column(QStringLiteral("Vergiler hariç"))), QStringLiteral("1234,50"));
    QCOMPARE(b.at(base10), QStringLiteral("234,50"));
    QCOMPARE(b.at(tax10), QStringLiteral("23,95"));
    QCOMPARE(b.at(tax20), QStringLiteral("200,00"));
    QCOMPARE(b.at(column(QStringLiteral("Tevkifat"))), QStringLiteral("80,00"));
    // A row without that rate leaves its cells empty, not zero.
    QCOMPARE(records.at(1).at(base10), QString());
    // A field with ";" and quotes survives the round trip.
    QCOMPARE(records.at(1).at(column(QStringLiteral("Gönderen"))),
             QStringLiteral("Satıcı; \"Örnek\" A.Ş."));
    // In the raw text the field is wrapped in quotes and each inner quote is doubled.
    QVERIFY(csvText(sampleRows()).contains(QStringLiteral("\"Satıcı; \"\"Örnek\"\" A.Ş.\"")));
    // A rate of 32.125 keeps all three decimals, so the rate is not cut to two places.
    QCOMPARE(records.at(3).at(column(QStringLiteral("Kur"))), QStringLiteral("32,125"));
}

void TestLedgerWriters::csvTotalsPerCurrency()
{
    // A despatch advice has no amounts and no currency: listed, but no totals line of its own.
    QList<LedgerRow> rows = sampleRows();
    // A default row has no input, amounts or currency; only its kind and id are set.
    LedgerRow despatch;
    despatch.kind = QStringLiteral("e-İrsaliye");
    despatch.id = QStringLiteral("IRS2024000000001");
    rows.append(despatch);
    const QList<QStringList> records = csvRecords(ledgerBytes(rows, LedgerFormat::Csv).value());
    QCOMPARE(records.size(), 7); // header, four rows, two totals
    // Record 4 is the despatch row. Its first column, the input, is empty because the row has no
    // input.
    QCOMPARE(records.at(4).at(0), QString());
    const QStringList header = records.at(0);
    const qsizetype payable = header.indexOf(QStringLiteral("Ödenecek"));
    const qsizetype vat20 = header.indexOf(QStringLiteral("KDV %20 tutar"));
    const QStringList lira = records.at(5);
    const QStringList dollar = records.at(6);
    // Lira totals come before dollar totals. Column 0 names the currency and column 1 counts its
    // rows, which is 2 because the despatch row has no currency.
    QCOMPARE(lira.at(0), QStringLiteral("Toplam (TRY)"));
    QCOMPARE(lira.at(1), QStringLiteral("2 belge"));
    QCOMPARE(lira.at(payable), QStringLiteral("2658,45")); // 1200 + 1458.45
    // Both lira rows carry 200 VAT at 20%, so the total is 400,00.
    QCOMPARE(lira.at(vat20), QStringLiteral("400,00"));
    QCOMPARE(dollar.at(0), QStringLiteral("Toplam (USD)"));
    QCOMPARE(dollar.at(payable), QStringLiteral("120,00"));
    // Rates are not summed.
    QCOMPARE(dollar.at(header.indexOf(QStringLiteral("Kur"))), QString());
}

void TestLedgerWriters::neutralisedCell_data()
{
    // A text starting with "=", "+", "-", "@", a tab or a carriage return gets a leading
    // apostrophe. The same characters later in the text, plain text and the empty string are left
    // unchanged.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("formula") << QStringLiteral("=1+2") << QStringLiteral("'=1+2");
    QTest::newRow("plus") << QStringLiteral("+90 555") << QStringLiteral("'+90 555");
    QTest::newRow("minus") << QStringLiteral("-2+3") << QStringLiteral("'-2+3");
    QTest::newRow("at") << QStringLiteral("@SUM(A1)") << QStringLiteral("'@SUM(A1)");
    QTest::newRow("tab") << QStringLiteral("\t=1") << QStringLiteral("'\t=1");
    QTest::newRow("carriage return") << QStringLiteral("\r=1") << QStringLiteral("'\r=1");
    QTest::newRow("plain") << QStringLiteral("Örnek A.Ş.") << QStringLiteral("Örnek A.Ş.");
    QTest::newRow("inner equals") << QStringLiteral("A=B") << QStringLiteral("A=B");
    QTest::newRow("empty") << QString() << QString();
}

void TestLedgerWriters::neutralisedCell()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(brisolt::neutralisedCell(text), expected);
}

// Row b already has a sender starting with "=". Row a gets a receiver starting with "@" and an id
// starting with "-", so all three are checked inside the written CSV.
void TestLedgerWriters::csvNeutralisesFormulas()
{
    QList<LedgerRow> rows = sampleRows();
    rows[0].receiver.name = QStringLiteral("@cmd");
    rows[0].id = QStringLiteral("-1+1");
    const QList<QStringList> records = csvRecords(ledgerBytes(rows, LedgerFormat::Csv).value());
    const QStringList header = records.at(0);
    QCOMPARE(records.at(2).at(header.indexOf(QStringLiteral("Gönderen"))),
             QStringLiteral("'=HYPERLINK(\"http://x\";\"tıkla\")"));
    QCOMPARE(records.at(1).at(header.indexOf(QStringLiteral("Alıcı"))), QStringLiteral("'@cmd"));
    QCOMPARE(records.at(1).at(header.indexOf(QStringLiteral("Belge no"))), QStringLiteral("'-1+1"));
    // No field of any record starts a formula.
    for (const QStringList& record : records) {
        for (const QString& field : record)
            QVERIFY2(!field.startsWith(u'=') && !field.startsWith(u'@') && !field.startsWith(u'+'),
                     qPrintable(field));
    }
}

void TestLedgerWriters::tableIsAligned()
{
    QList<LedgerRow> rows = sampleRows();
    // Puts a newline and an escape sequence into a name. The table must drop the escape character
    // and show the newline as a space, as the check of "Satıcı satır" below expects.
    rows[0].sender.name = QStringLiteral("Satıcı\nsatır\x1b[31m");
    const Result<QByteArray> bytes = ledgerBytes(rows, LedgerFormat::Table);
    QVERIFY_OK(bytes);
    const QString text = QString::fromUtf8(bytes.value());
    QVERIFY(!text.contains(QChar(0x1b)));
    // Splitting with SkipEmptyParts ignores the final newline.
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    // Header, rule, three rows, rule, two totals.
    QCOMPARE(lines.size(), 8);
    QVERIFY(lines.at(0).startsWith(QStringLiteral("Tür")));
    QVERIFY(lines.at(0).contains(QStringLiteral("Ödenecek")));
    // The payable amounts end where the header's "Ödenecek" ends.
    const qsizetype end = lines.at(0).indexOf(QStringLiteral("Ödenecek")) + 8;
    QCOMPARE(lines.at(3).indexOf(QStringLiteral("1.458,45")) + 8, end);
    QCOMPARE(lines.at(2).indexOf(QStringLiteral("1.200,00")) + 8, end);
    QVERIFY(lines.at(6).startsWith(QStringLiteral("Toplam")));
    QCOMPARE(lines.at(6).indexOf(QStringLiteral("2.658,45")) + 8, end);
    QVERIFY(lines.at(2).contains(QStringLiteral("Satıcı satır")));
}

void TestLedgerWriters::formatNames_data()
{
    // -1 in either column means the lookup must return no format.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("byName");
    QTest::addColumn<int>("byFile");
    QTest::newRow("csv") << QStringLiteral("liste.csv") << -1 << int(LedgerFormat::Csv);
    QTest::newRow("xlsx upper") << QStringLiteral("LISTE.XLSX") << -1 << int(LedgerFormat::Xlsx);
    // ledgerFormatNamed accepts a format name such as json or table but not a file name.
    // ledgerFormatOfFile goes by the file's extension regardless of case, and knows neither .txt
    // nor the bare word xls.
    QTest::newRow("json") << QStringLiteral("json") << int(LedgerFormat::Json) << -1;
    QTest::newRow("table") << QStringLiteral("table") << int(LedgerFormat::Table) << -1;
    QTest::newRow("text file") << QStringLiteral("liste.txt") << -1 << -1;
    QTest::newRow("xls") << QStringLiteral("xls") << -1 << -1;
}

void TestLedgerWriters::formatNames()
{
    QFETCH(QString, name);
    QFETCH(int, byName);
    QFETCH(int, byFile);
    const std::optional<LedgerFormat> named = ledgerFormatNamed(name);
    QCOMPARE(named ? int(*named) : -1, byName);
    const std::optional<LedgerFormat> ofFile = ledgerFormatOfFile(name);
    QCOMPARE(ofFile ? int(*ofFile) : -1, byFile);
}

void TestLedgerWriters::writesThroughNoLink_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("start");
    // Each format's first bytes: the CSV's byte-order mark and first header field, the ZIP
    // local-file signature of a workbook, and JSON's opening array bracket.
    QTest::newRow("csv") << int(LedgerFormat::Csv) << QByteArray("\xEF\xBB\xBFGirdi;");
    QTest::newRow("xlsx") << int(LedgerFormat::Xlsx) << QByteArray("PK\x03\x04");
    QTest::newRow("json") << int(LedgerFormat::Json) << QByteArray("[");
}

void TestLedgerWriters::writesThroughNoLink()
{
#ifndef Q_OS_UNIX
    QSKIP("symbolic links are made with POSIX calls");
#else
    QFETCH(int, format);
    QFETCH(QByteArray, start);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("hedef.txt"));
    // The target is given known contents, so any write through the link would show up as a change.
    QVERIFY_OK(writeFileAtomically(target, "önceki"));
    const QString out = dir.filePath(QStringLiteral("liste.out"));
    // out is made a symbolic link to target. writeLedger must replace the link itself with a
    // regular file and leave target's contents as they were.
    QCOMPARE(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(out).constData()),
             0);
    QVERIFY_OK(writeLedger(sampleRows(), LedgerFormat(format), out));
    QCOMPARE(readFile(target, 1024).value(), QByteArray("önceki"));
    QVERIFY(!QFileInfo(out).isSymLink());
    // Reads with a 64 MiB limit, far above what three rows need.
    const Result<QByteArray> written = readFile(out, 64 * 1024 * 1024);
    QVERIFY_OK(written);
    QVERIFY(written.value().startsWith(start));
    // Only the two files stand in the folder: no temporary file was left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 2);
#endif
}

void TestLedgerWriters::workbookIsAZip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A folder that does not exist: nothing is written and the failure names the file.
    const QString missing = dir.filePath(QStringLiteral("yok/liste.xlsx"));
    // Writing into a folder that does not exist must fail with an error naming the file, and no
    // file may be created.
    const Result<void> failed = writeLedger(sampleRows(), LedgerFormat::Xlsx, missing);
    QVERIFY(!failed);
    QVERIFY2(failed.error().contains(QStringLiteral("liste.xlsx")), qPrintable(failed.error()));
    QVERIFY(!QFileInfo::exists(missing));
    // No rows still make a workbook.
    const Result<QByteArray> empty = ledgerBytes({}, LedgerFormat::Xlsx);
    QVERIFY_OK(empty);
    QVERIFY(empty.value().startsWith("PK\x03\x04"));
}

QTEST_GUILESS_MAIN(TestLedgerWriters)
#include "TestLedgerWriters.moc"
