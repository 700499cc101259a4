// Rows of the accountant's list read from documents: the kind by root, type and profile, the
// type code, the sender and the receiver by the roles each kind names them in, and a row read
// again from where a listed document lies (a file, one document of an envelope), with the
// failures of an input that is broken or no UBL-TR document.

#include "engine/BuiltinResources.h"
#include "ledger/LedgerRow.h"
#include "tests/common/ResultChecks.h"
#include "tests/common/TestFiles.h"

#include <QTemporaryDir>
#include <QTest>

using namespace brisolt;
using namespace brisolt::test;

namespace {

// A UBL-TR document of root `root` holding `body` (parties, codes).
QByteArray document(const QString& root, const QString& body)
{
    // The root's name is also used as the last part of its default namespace: root "Invoice" gets
    // the namespace ending in Invoice-2. Every document gets CustomizationID TR1.2 and ID X1,
    // which rowOfDocument expects as row.id, and body follows the ID.
    return QStringLiteral(
               "<%1 xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:%1-2\" "
               "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-"
               "2\" "
               "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">"
               "<cbc:CustomizationID>TR1.2</cbc:CustomizationID><cbc:ID>X1</cbc:ID>%2</%1>")
        .arg(root, body)
        .toUtf8();
}

// The arguments fill %1, %2 and %3 in order. The role names the wrapping element, the name goes to
// PartyName/Name, and vkn goes to a PartyIdentification ID with scheme VKN.
QString party(const QString& role, const QString& name, const QString& vkn)
{
    return QStringLiteral("<cac:%1><cac:Party><cac:PartyIdentification><cbc:ID schemeID=\"VKN\">%3"
                          "</cbc:ID></cac:PartyIdentification><cac:PartyName><cbc:Name>%2"
                          "</cbc:Name></cac:PartyName></cac:Party></cac:%1>")
        .arg(role, name, vkn);
}

} // namespace

// Tests ReceivedDocument::read with ledgerRowOf on in-memory XML. It also tests readLedgerRow on
// the documents that collectInputs and loadInput list, for both good and failing inputs.
class TestLedgerRows : public QObject
{
    Q_OBJECT

private slots:
    void rowOfDocument_data();
    void rowOfDocument();
    void readAgainFromItsInput();
    void readFailures_data();
    void readFailures();
};

// Each row gives the XML and the kind, type code, sender name and receiver name expected in its
// ledger row.
void TestLedgerRows::rowOfDocument_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typeCode");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("receiver");
    const QString supplier = party(QStringLiteral("AccountingSupplierParty"),
                                   QStringLiteral("Satıcı"), QStringLiteral("1111111111"));
    const QString customer = party(QStringLiteral("AccountingCustomerParty"),
                                   QStringLiteral("Alıcı"), QStringLiteral("2222222222"));
    // Every invoice has the same supplier and customer, so these rows differ only by profile and
    // type code. The expected kind follows from that pair: for example, EARSIVBELGE with
    // SERBESTMESLEKMAKBUZU gives e-SMM, while with MUSTAHSILMAKBUZ it gives Müstahsil.
    auto invoice = [&](const char* profile, const char* type) {
        return document(QStringLiteral("Invoice"),
                        QStringLiteral("<cbc:ProfileID>%1</cbc:ProfileID>"
                                       "<cbc:InvoiceTypeCode>%2</cbc:InvoiceTypeCode>")
                                .arg(QLatin1String(profile), QLatin1String(type)) +
                            supplier + customer);
    };
    QTest::newRow("e-Fatura") << invoice("TICARIFATURA", "SATIS") << "e-Fatura"
                              << "SATIS"
                              << "Satıcı"
                              << "Alıcı";
    QTest::newRow("e-Arşiv") << invoice("EARSIVFATURA", "SATIS") << "e-Arşiv"
                             << "SATIS"
                             << "Satıcı"
                             << "Alıcı";
    QTest::newRow("e-SMM") << invoice("EARSIVBELGE", "SERBESTMESLEKMAKBUZU") << "e-SMM"
                           << "SERBESTMESLEKMAKBUZU"
                           << "Satıcı"
                           << "Alıcı";
    QTest::newRow("müstahsil") << invoice("EARSIVBELGE", "MUSTAHSILMAKBUZ") << "Müstahsil"
                               << "MUSTAHSILMAKBUZ"
                               << "Satıcı"
                               << "Alıcı";
    // In a despatch advice the sender comes from DespatchSupplierParty and the receiver from
    // DeliveryCustomerParty, not from the accounting parties.
    QTest::newRow("e-İrsaliye")
        << document(
               QStringLiteral("DespatchAdvice"),
               QStringLiteral("<cbc:DespatchAdviceTypeCode>SEVK</cbc:DespatchAdviceTypeCode>") +
                   party(QStringLiteral("DespatchSupplierParty"), QStringLiteral("Gönderen"),
                         QStringLiteral("3333333333")) +
                   party(QStringLiteral("DeliveryCustomerParty"), QStringLiteral("Teslim alan"),
                         QStringLiteral("4444444444")))
        << "e-İrsaliye"
        << "SEVK"
        << "Gönderen"
        << "Teslim alan";
    // A receipt answers a despatch: it is issued by the party that received the goods.
    QTest::newRow("e-İrsaliye yanıtı")
        << document(QStringLiteral("ReceiptAdvice"),
                    QStringLiteral("<cbc:ReceiptAdviceTypeCode>SEVK</cbc:ReceiptAdviceTypeCode>") +
                        party(QStringLiteral("DeliveryCustomerParty"),
                              QStringLiteral("Teslim alan"), QStringLiteral("4444444444")) +
                        party(QStringLiteral("DespatchSupplierParty"), QStringLiteral("Gönderen"),
                              QStringLiteral("3333333333")))
        << "e-İrsaliye yanıtı"
        << "SEVK"
        << "Teslim alan"
        << "Gönderen";
    // An application response names its parties only by SenderParty and ReceiverParty names,
    // without identification, and its type code comes from ResponseCode.
    QTest::newRow("uygulama yanıtı")
        << document(QStringLiteral("ApplicationResponse"),
                    QStringLiteral("<cac:SenderParty><cac:PartyName><cbc:Name>Yanıtlayan</cbc:Name>"
                                   "</cac:PartyName></cac:SenderParty><cac:ReceiverParty>"
                                   "<cac:PartyName><cbc:Name>Faturalayan</cbc:Name></cac:PartyName>"
                                   "</cac:ReceiverParty><cac:DocumentResponse><cac:Response>"
                                   "<cbc:ResponseCode>RED</cbc:ResponseCode></cac:Response>"
                                   "</cac:DocumentResponse>"))
        << "Uygulama yanıtı"
        << "RED"
        << "Yanıtlayan"
        << "Faturalayan";
    // An Order is still read and gets a kind. No sender is expected from BuyerCustomerParty, so
    // the sender name is empty and the buyer becomes the receiver.
    QTest::newRow("another UBL root")
        << document(QStringLiteral("Order"),
                    QStringLiteral("<cbc:OrderTypeCode>X</cbc:OrderTypeCode>") +
                        party(QStringLiteral("BuyerCustomerParty"), QStringLiteral("Alan"),
                              QStringLiteral("5555555555")))
        << "Sipariş"
        << "X"
        << ""
        << "Alan";
}

void TestLedgerRows::rowOfDocument()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, kind);
    QFETCH(QString, typeCode);
    QFETCH(QString, sender);
    QFETCH(QString, receiver);
    // Set to Broken only so that the value is initialised before read fills it.
    ReceivedDocument::Outcome outcome = ReceivedDocument::Outcome::Broken;
    QString reason;
    const std::unique_ptr<ReceivedDocument> read =
        ReceivedDocument::read(xml, QString(), &outcome, &reason);
    // A null result carries its cause in reason, which is printed when the check fails.
    QVERIFY2(read, qPrintable(reason));
    // The label passed here is what the row reports as input; it is not read from disk.
    const LedgerRow row = ledgerRowOf(*read, QStringLiteral("girdi.xml"));
    QCOMPARE(row.input, QStringLiteral("girdi.xml"));
    QCOMPARE(row.id, QStringLiteral("X1"));
    QCOMPARE(row.kind, kind);
    QCOMPARE(row.typeCode, typeCode);
    QCOMPARE(row.sender.name, sender);
    QCOMPARE(row.receiver.name, receiver);
}

// The built-in invoice sample is written to a file and an envelope fixture is added. collectInputs
// lists each of them as one document, so the count is 2, with the file first.
void TestLedgerRows::readAgainFromItsInput()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString invoice = dir.filePath(QStringLiteral("efatura.xml"));
    writeBytesOrFail(invoice, builtinSample(DocumentKind::Invoice).toUtf8());
    const InputCollection inputs =
        collectInputs({invoice, fixturePath(QStringLiteral("ubl-tr-samples"),
                                            QStringLiteral("1_TEMEL_FATURA_ZARF.xml"))});
    QCOMPARE(inputs.documents.size(), 2);

    // Reads the row again from the file on disk, including its amounts: the receiver's id and the
    // payable amount both come from the sample.
    const Result<LedgerRow> file = readLedgerRow(inputs.documents.at(0));
    QVERIFY_OK(file);
    QCOMPARE(file.value().id, QStringLiteral("GIB2009000000011"));
    QCOMPARE(file.value().receiver.id, QStringLiteral("1234567801"));
    QCOMPARE(file.value().amounts.payable, std::optional<double>(29755.47));

    // A document of an envelope, as the viewer's list holds it: read from the envelope again.
    const LoadedInput envelope = loadInput(inputs.documents.at(1));
    // The envelope holds one document. Its input, once loaded, is what readLedgerRow opens again,
    // and the row reports that input's displayName.
    QCOMPARE(envelope.documents.size(), 1);
    const Result<LedgerRow> enveloped = readLedgerRow(envelope.documents.at(0).input);
    QVERIFY_OK(enveloped);
    QCOMPARE(enveloped.value().id, QStringLiteral("TST2013000000766"));
    QCOMPARE(enveloped.value().input, envelope.documents.at(0).input.displayName);
    QCOMPARE(enveloped.value().amounts.payable, std::optional<double>(10.10));
}

// One input is cut-off XML and one is well-formed XML whose root is not UBL-TR. The reason column
// is the Turkish text expected inside the error.
void TestLedgerRows::readFailures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("broken XML") << QByteArray("<Invoice") << QStringLiteral("XML yapısı bozuk");
    QTest::newRow("no UBL-TR document")
        << QByteArray("<Siparis/>") << QStringLiteral("UBL-TR belgesi değil");
}

void TestLedgerRows::readFailures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("belge.xml"));
    writeBytesOrFail(path, bytes);
    // collectInputs still lists the bad file as a document, so the failure only shows when the row
    // is read.
    const InputCollection inputs = collectInputs({path});
    QCOMPARE(inputs.documents.size(), 1);
    const Result<LedgerRow> row = readLedgerRow(inputs.documents.at(0));
    QVERIFY(!row);
    // The error starts with the file's path and ": ", so a user can tell which of many inputs
    // failed.
    QVERIFY2(row.error().startsWith(path + QStringLiteral(": ")), qPrintable(row.error()));
    QVERIFY2(row.error().contains(reason), qPrintable(row.error()));
}

QTEST_GUILESS_MAIN(TestLedgerRows)
#include "TestLedgerRows.moc"
