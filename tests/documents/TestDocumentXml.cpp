// A document's XML as the viewer's XML view shows it: indented by libxml2 from the safe parser's
// tree, entity references and CDATA as written, mixed content and xml:space="preserve" left
// alone, text that is no XML shown as written with the parser's line, a long text cut after a
// whole line within its bound, and a document of an envelope under the envelope's header.
#include "documents/DocumentInputs.h"
#include "documents/DocumentXml.h"
#include "tests/common/HostileXml.h"
#include "tests/common/ReceivedFixtures.h"
#include "tests/common/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace brisolt;
using namespace brisolt::test;

// Checks indentedXml, which turns raw bytes into a ShownXml holding the text, the indented and
// truncated flags and a note, and documentXml, which does the same for an InputDocument and puts
// the envelope header above a document taken from an envelope. Input that parses must come back
// re-indented with an empty note. Input that does not parse comes back unindented, as written,
// with a note that starts with the lead naming the failing line. An optional bound cuts either
// kind of text at a line end and says so in the note.
class TestDocumentXml : public QObject
{
    Q_OBJECT
private slots:
    void indents_data();
    void indents();
    void brokenXmlShownAsWritten_data();
    void brokenXmlShownAsWritten();
    void longTextCutAfterAWholeLine();
    void entityBombShownAsWritten();
    void envelopeHeaderWithTheRowsDocument();
    void unreadableInputSaysWhy();
};

void TestDocumentXml::indents_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("expected");

    // The XML declaration is dropped, each level is indented by two spaces, and an empty element
    // stays self-closed.
    QTest::newRow("one line") << QByteArray("<?xml version=\"1.0\"?><a><b>x</b><c/></a>")
                              << QStringLiteral("<a>\n  <b>x</b>\n  <c/>\n</a>\n");
    // The input's own whitespace between elements (tabs, CRLF, trailing spaces) is thrown away and
    // replaced with the standard indent.
    QTest::newRow("its own layout replaced")
        << QByteArray("<a>\n\t\t<b>\n<c>x</c>   </b>\r\n<d/></a>")
        << QStringLiteral("<a>\n  <b>\n    <c>x</c>\n  </b>\n  <d/>\n</a>\n");
    // An element holding both text and child elements stays on one line, because added whitespace
    // would change its text.
    QTest::newRow("mixed content as written")
        << QByteArray("<a><p>Tutar: <b>10</b> TL</p></a>")
        << QStringLiteral("<a>\n  <p>Tutar: <b>10</b> TL</p>\n</a>\n");
    // Inside xml:space="preserve" the content is kept character for character; only the element
    // itself is placed at its indent.
    QTest::newRow("xml:space preserve")
        << QByteArray("<a><p xml:space=\"preserve\">\n <b/>\n</p></a>")
        << QStringLiteral("<a>\n  <p xml:space=\"preserve\">\n <b/>\n</p>\n</a>\n");
    QTest::newRow("namespaces and attributes")
        << QByteArray("<Invoice xmlns=\"urn:i\" xmlns:cbc=\"urn:c\"><cbc:ID schemeID=\"X\">"
                      "A1</cbc:ID></Invoice>")
        << QStringLiteral("<Invoice xmlns=\"urn:i\" xmlns:cbc=\"urn:c\">\n"
                          "  <cbc:ID schemeID=\"X\">A1</cbc:ID>\n</Invoice>\n");
    QTest::newRow("CDATA and comments kept")
        << QByteArray("<a><!-- not --><b><![CDATA[<x>&]]></b></a>")
        << QStringLiteral("<a>\n  <!-- not -->\n  <b><![CDATA[<x>&]]></b>\n</a>\n");
    // The DOCTYPE's internal subset is laid out one declaration per line, and &e; is shown as the
    // reference, not expanded.
    QTest::newRow("entity reference kept")
        << QByteArray("<!DOCTYPE a [<!ENTITY e \"vv\">]><a><b>&e;</b></a>")
        << QStringLiteral("<!DOCTYPE a [\n<!ENTITY e \"vv\">\n]>\n<a>\n  <b>&e;</b>\n</a>\n");
    QTest::newRow("ISO-8859-9 read as Unicode")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-9\"?><a><b>\xDE\xF0\xDD\xFD</b>"
                      "</a>")
        << QStringLiteral("<a>\n  <b>Şğİı</b>\n</a>\n");
    // The input is UTF-16 with a byte order mark, and the output must come back as the same
    // Unicode text.
    QTest::newRow("UTF-16 with its mark")
        << utf16("<a><b>Çay</b></a>", false, true) << QStringLiteral("<a>\n  <b>Çay</b>\n</a>\n");
}

void TestDocumentXml::indents()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, expected);
    // No bound is passed, so nothing may be truncated.
    const ShownXml shown = indentedXml(xml);
    QCOMPARE(shown.text, expected);
    QVERIFY(shown.indented);
    QVERIFY(!shown.truncated);
    QCOMPARE(shown.note, QString());
}

void TestDocumentXml::brokenXmlShownAsWritten_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lead");

    // The returned text is the input unchanged. The note gives the line the parser stopped at,
    // then a line beginning "Ayrıntı: " with the parser's detail.
    QTest::newRow("unclosed element")
        << QByteArray("<a>\n<b>\n</a>\n") << QStringLiteral("<a>\n<b>\n</a>\n")
        << QStringLiteral("XML yapısı bozuk: satır 3; metin yazıldığı gibi gösteriliyor\n"
                          "Ayrıntı: ");
    QTest::newRow("crowded start tag refused before parsing")
        << (QByteArray("<a") + manyAttributes(1001) + "/>")
        << QString::fromLatin1(QByteArray("<a") + manyAttributes(1001) + "/>")
        << QStringLiteral("XML yapısı bozuk: satır 1; metin yazıldığı gibi gösteriliyor\n"
                          "Ayrıntı: ");
}

void TestDocumentXml::brokenXmlShownAsWritten()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, text);
    QFETCH(QString, lead);
    const ShownXml shown = indentedXml(xml);
    QVERIFY(!shown.indented);
    QCOMPARE(shown.text, text);
    // Only the start of the note is compared, because the detail after the lead is the parser's
    // own text.
    QVERIFY2(shown.note.startsWith(lead), qPrintable(shown.note));
}

void TestDocumentXml::longTextCutAfterAWholeLine()
{
    // An invoice with 3000 lines, large enough that its indented form exceeds the 256 KiB bound
    // used below.
    const QByteArray invoice = invoiceWithLines(QStringLiteral("UZN2024000003000"), 3000).toUtf8();
    const ShownXml whole = indentedXml(invoice);
    QVERIFY(whole.indented);
    QVERIFY(!whole.truncated);
    QVERIFY(whole.text.count(QLatin1Char('\n')) > 3000 * 20);
    QVERIFY(whole.text.endsWith(QLatin1String("</Invoice>\n")));

    // 256 KiB is 256/1024 = 0.25 MiB, which the note writes as "0,25 MiB".
    const qint64 bound = 256 * 1024;
    const ShownXml cut = indentedXml(invoice, bound);
    QVERIFY(cut.indented);
    QVERIFY(cut.truncated);
    const qint64 size = cut.text.toUtf8().size();
    // The cut is made at the end of a whole line, so the size stays within the bound and less than
    // 1 KiB short of it.
    QVERIFY2(size <= bound && size > bound - 1024, qPrintable(QString::number(size)));
    QVERIFY(cut.text.endsWith(QLatin1Char('\n')));
    // The cut text is a prefix of the full indented text, so indenting happens first and the
    // result is then shortened.
    QVERIFY(whole.text.startsWith(cut.text));
    QCOMPARE(cut.note,
             QStringLiteral("XML metni uzun: ilk 0,25 MiB gösteriliyor, gerisi kesildi."));

    // Text that is no XML is cut the same way.
    QByteArray broken = invoice;
    // Dropping the last five bytes leaves the root unclosed, so this input takes the raw path.
    broken.chop(5);
    const ShownXml rawCut = indentedXml(broken, bound);
    QVERIFY(!rawCut.indented);
    QVERIFY(rawCut.truncated);
    QVERIFY(rawCut.text.toUtf8().size() <= bound);
    // The raw cut is a prefix of the input read as UTF-8.
    QVERIFY(QString::fromUtf8(invoice).startsWith(rawCut.text));
    QVERIFY2(rawCut.note.contains(QStringLiteral("(ilk 0,25 MiB)")), qPrintable(rawCut.note));
}

void TestDocumentXml::entityBombShownAsWritten()
{
    // A million characters of entity references in a small file: shown as the references, never
    // expanded.
    const QByteArray bomb =
        withEntityBomb(invoiceDocument(QStringLiteral("A1")).toUtf8(), 1000, 1000);
    // With the default bound the document must still parse and indent. On failure the note is
    // printed.
    const ShownXml shown = indentedXml(bomb);
    QVERIFY2(shown.indented, qPrintable(shown.note));
    // Had the references been expanded, the text would be far larger than the file. Staying under
    // twice the input size shows they were kept as written.
    QVERIFY(shown.text.toUtf8().size() < bomb.size() * 2);
    QVERIFY(shown.text.contains(QLatin1Char('&')));
}

void TestDocumentXml::envelopeHeaderWithTheRowsDocument()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("zarf.xml"));
    QVERIFY(writeBytes(file, envelopeDocument({invoiceDocument(QStringLiteral("ZRF0000000000001")),
                                               invoiceDocument(QStringLiteral("ZRF0000000000002"))})
                                 .toUtf8()));
    // collectInputs finds the file and loadInput splits the envelope into its two invoices.
    const LoadedInput loaded = loadInput(collectInputs({file}).documents.value(0));
    QCOMPARE(loaded.documents.size(), 2);

    // The second document is shown: the envelope header first, then that document alone.
    const ShownXml shown = documentXml(loaded.documents.at(1).input);
    QVERIFY2(shown.indented, qPrintable(shown.note));
    QVERIFY(!shown.truncated);
    QCOMPARE(shown.note, QStringLiteral("Zarfın başlığı ve zarftaki 2. belge gösteriliyor."));
    QVERIFY(shown.text.startsWith(QStringLiteral("<!-- Zarfın başlığı -->\n<sh:"
                                                 "StandardBusinessDocumentHeader")));
    // The comment before the body gives the document's position out of the total ("2 / 2") and its
    // id.
    const qsizetype body =
        shown.text.indexOf(QStringLiteral("<!-- Zarftaki belge 2 / 2: ZRF0000000000002 -->\n<"));
    QVERIFY(body > 0);
    // The header must close before the document's body begins.
    QVERIFY(shown.text.indexOf(QStringLiteral("</sh:StandardBusinessDocumentHeader>\n")) < body);
    // The row's document alone, not its neighbour nor the package around it.
    QVERIFY(shown.text.contains(QStringLiteral("<cbc:ID>ZRF0000000000002</cbc:ID>")));
    QVERIFY(!shown.text.contains(QStringLiteral("ZRF0000000000001")));
    QVERIFY(!shown.text.contains(QStringLiteral("Package")));
    QVERIFY(shown.text.endsWith(QStringLiteral("</Invoice>\n")));

    // A document that is the whole input has no header.
    const QString single = dir.filePath(QStringLiteral("fatura.xml"));
    QVERIFY(writeBytes(single, invoiceDocument(QStringLiteral("TEK0000000000001")).toUtf8()));
    // A plain invoice file is passed straight from collectInputs: it gets no header comment and an
    // empty note.
    const ShownXml alone = documentXml(collectInputs({single}).documents.value(0));
    QVERIFY(alone.indented);
    QVERIFY(alone.text.startsWith(QStringLiteral("<Invoice")));
    QCOMPARE(alone.note, QString());
}

void TestDocumentXml::unreadableInputSaysWhy()
{
    InputDocument gone;
    gone.displayName = QStringLiteral("yok/fatura.xml");
    // The path does not exist. The note must name displayName, not filePath.
    gone.filePath = QDir::temp().filePath(QStringLiteral("brisolt-yok/fatura.xml"));
    const ShownXml shown = documentXml(gone);
    QVERIFY(shown.text.isEmpty());
    // The note starts with the lead, then the detail line naming the input as displayed.
    QVERIFY2(shown.note.startsWith(QStringLiteral("Belge okunamadı\nAyrıntı: yok/fatura.xml")),
             qPrintable(shown.note));
}

QTEST_GUILESS_MAIN(TestDocumentXml)
#include "TestDocumentXml.moc"
