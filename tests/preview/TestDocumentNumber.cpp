/*
 * Checks, through Qt's data-driven tests, that documentNumber pulls the document ID out of UBL XML
 * bytes and that fileNameForNumber turns a number into a file name. Each *_data slot fills a table
 * of inputs and expected strings, and QtTest runs the matching slot once per row, which fetches
 * the columns and compares. An empty QString is the expected value wherever no number should be
 * found.
 */
#include "documents/DocumentNumber.h"

#include <QTest>

using namespace brisolt;

class TestDocumentNumber : public QObject
{
    Q_OBJECT
private slots:
    void number_data();
    void number();
    void fileName_data();
    void fileName();
};

void TestDocumentNumber::number_data()
{
    // Both namespaces are declared on the root so the cbc and cac prefixes in the rows resolve;
    // the despatch row with prefix b shows the match goes by namespace, not prefix.
    const QByteArray cbc =
        "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\" "
        "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\"";
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("expected");
    QTest::newRow("invoice") << "<Invoice " + cbc +
                                    "><cbc:UBLVersionID>2.1</cbc:UBLVersionID>"
                                    "<cbc:ID> GIB2024000000001\n</cbc:ID></Invoice>"
                             << "GIB2024000000001";
    QTest::newRow("despatch advice, other prefix")
        << QByteArray("<DespatchAdvice xmlns:b=\"urn:oasis:names:specification:ubl:schema:xsd:"
                      "CommonBasicComponents-2\"><b:ID>IRS2024000000007</b:ID></DespatchAdvice>")
        << "IRS2024000000007";
    // The Signature's cbc:ID comes earlier in the text, yet the root's own child ID is expected,
    // so taking the first ID found would fail this row.
    QTest::newRow("IDs of parties come first in the text")
        << "<Invoice " + cbc +
               "><cac:Signature><cbc:ID>1288331521</cbc:ID></cac:Signature>"
               "<cbc:ID>ABC2024000000002</cbc:ID></Invoice>"
        << "ABC2024000000002";
    QTest::newRow("ID without the UBL namespace")
        << QByteArray("<Invoice><ID>1</ID></Invoice>") << QString();
    QTest::newRow("no ID") << "<Invoice " + cbc + "/>" << QString();
    // The end tag cbc:Id does not match, so the parse fails and the result is empty rather than
    // the 1 read before it.
    QTest::newRow("not well-formed")
        << "<Invoice " + cbc + "><cbc:ID>1</cbc:Id></Invoice>" << QString();
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestDocumentNumber::number()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, expected);
    QCOMPARE(documentNumber(document), expected);
}

void TestDocumentNumber::fileName_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "GIB2024000000001"
                           << "GIB2024000000001.pdf";
    QTest::newRow("Turkish letters kept") << "ŞİRKET-ÇÖĞÜ 1"
                                          << "ŞİRKET-ÇÖĞÜ 1.pdf";
    QTest::newRow("separators and reserved characters") << "A/B\\C:D*E?F\"G<H>I|J"
                                                        << "A_B_C_D_E_F_G_H_I_J.pdf";
    QTest::newRow("control characters") << "A\tB\nC"
                                        << "A_B_C.pdf";
    // A number naming the parent folder falls back to the base name given in the call plus the
    // extension, as an empty number does.
    QTest::newRow("parent folder") << ".."
                                   << "sayfa.pdf";
    QTest::newRow("empty") << ""
                           << "sayfa.pdf";
}

void TestDocumentNumber::fileName()
{
    QFETCH(QString, number);
    QFETCH(QString, expected);
    QCOMPARE(fileNameForNumber(number, QStringLiteral("sayfa"), QStringLiteral(".pdf")), expected);
}

QTEST_GUILESS_MAIN(TestDocumentNumber)
#include "TestDocumentNumber.moc"
