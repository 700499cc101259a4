/*
 * Checks the built-in despatch stylesheet and sample document as text, then renders the sample
 * through the stylesheet and compares texts picked by XPath from the page. The stylesheet helper
 * places a probe that shows the QR text into one QR marker, and it can also insert the customer
 * fragment at the left customer marker. Data rows carry a fixture name, an Edit applied to the
 * source XML through XmlEditor, a customer-block flag, a path and the expected texts; verifyPage
 * consumes them all. samplePage renders the unchanged sample, variants edits it or loads an
 * invoice fixture, and the last test moves the QR probe between the two QR markers.
 */
#include "XmlEditor.h"

#include "engine/BlockReplace.h"
#include "engine/BuiltinResources.h"
#include "render/Renderer.h"
#include "tests/common/MarkupDocument.h"
#include "tests/common/TestFiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <QSet>

#include <algorithm>
#include <functional>

using namespace brisolt;
using namespace brisolt::test;
using namespace Qt::StringLiterals;

// Builds a variant from the sample; false when one of its paths no longer matches the sample.
using Edit = std::function<bool(XmlEditor&)>;
// Registering the std::function type lets QTest::addColumn and QFETCH carry edits as row data; a
// default-constructed Edit means the XML is rendered unchanged.
Q_DECLARE_METATYPE(Edit)

namespace {

// No-break spaces as the page writes them; nbsp(6) is the text of an empty line row, whose six
// cells each hold one.
QString nbsp(int n = 1)
{
    return QString(n, QChar(0xA0));
}

QStringList repeated(const QString& text, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out.append(text);
    return out;
}

// The line the despatch QR block writes to hand the QR text to its script; placed into a QR
// marker it shows $qrCodeData in the page.
const QString kQrValueProbe =
    u"<div id=\"qrvalue\" style=\"display: none\"><xsl:value-of select=\"$qrCodeData\"/></div>"_s;

// Empty leaves the customer markers as shipped; CustomerBlock fills pnlAliciInfo_sol so that the
// customer table appears in the page.
enum class Markers { Empty, CustomerBlock };

// The built-in despatch stylesheet, with the QR text made visible at `qrMarker` (when given) and
// with the customer block inserted at the left customer place when asked.
QByteArray stylesheet(Markers markers, const QString& qrMarker = u"pnlKareKod_sag"_s)
{
    // replaceMarkedBlock is given the marker's opening tag, its closing tag and the new content;
    // an empty qrMarker leaves both QR markers empty.
    QString text = QString::fromUtf8(builtinStylesheet(DocumentKind::Despatch));
    if (!qrMarker.isEmpty())
        text = replaceMarkedBlock(text, u"<%1>"_s.arg(qrMarker), u"</%1>"_s.arg(qrMarker),
                                  kQrValueProbe);
    if (markers == Markers::CustomerBlock)
        text = replaceMarkedBlock(text, u"<pnlAliciInfo_sol>"_s, u"</pnlAliciInfo_sol>"_s,
                                  customerFragment(DocumentKind::Despatch));
    return text.toUtf8();
}

QByteArray sampleBytes()
{
    return builtinSample(DocumentKind::Despatch).toUtf8();
}

// Paths into the rendered page (the HTML parser lower-cases element names).
const QString kSupplierRows = u"/html/body/table[1]/tr/td[1]/table[1]/tr"_s;
// Unlike kSupplierRows, this path reaches the rows through explicit tbody levels on both the outer
// and the inner table.
const QString kCustomerRows = u"//table[@id='customerPartyTable']/tbody/tr/td/table/tbody/tr"_s;
const QString kDespatchLabels = u"//table[@id='despatchTable']/tr/td[1]"_s;
const QString kDespatchValues = u"//table[@id='despatchTable']/tr/td[2]"_s;
// The parenthesised [1] takes the first lineTable in the page, and position() > 1 skips its header
// row; for the sample this gives 10 rows, 4 lines plus 6 padding rows.
const QString kLineRows = u"(//table[@id='lineTable'])[1]/tbody/tr[position() > 1]"_s;
const QString kLineNumbers = kLineRows + u"/td[1]"_s;
const QString kFirstLine = u"(//table[@id='lineTable'])[1]/tbody/tr[2]/td"_s;
// Without parentheses the path applies to every lineTable, so the related-documents table adds its
// own first cell; a result of only "Sıra No" means that table is absent.
const QString kTableHeads = u"//table[@id='lineTable']/tbody/tr[1]/td[1]"_s;
const QString kTotal = u"//table[@id='budgetContainerTable']/tr/td"_s;
const QString kNotesHead = u"//table[@id='notesTable']/tbody/tr[1]/td"_s;
const QString kNotesLeft = u"//table[@id='notesTable']/tbody/tr[2]/td[1]"_s;
const QString kNotesRight = u"//table[@id='notesTable']/tbody/tr[2]/td[2]"_s;
// This div exists only when the page was rendered with a stylesheet from stylesheet() that had a
// QR marker given.
const QString kQrValue = u"//div[@id='qrvalue']"_s;

// The eight labels the despatch table shows for any document, even one of another kind; the order
// labels follow only when the source has an order reference.
const QStringList kAlwaysLabels = {
    u"Özelleştirme No:"_s, u"Senaryo:"_s,         u"İrsaliye Tipi:"_s, u"İrsaliye No:"_s,
    u"İrsaliye Tarihi:"_s, u"İrsaliye Zamanı:"_s, u"Sevk Tarihi:"_s,   u"Sevk Zamanı:"_s,
};

// Pairs the fixed keys with values by index, so the keys always come out in this order.
// values.value(i) gives an empty string past the end of the list, so repeated(QString(), 10)
// produces every key with an empty value. The first member reads "vkntckn":"<values[0]>", and the
// members are joined with ", " inside "{ " and " }".
QString qrText(const QStringList& values)
{
    static const QStringList keys = {
        u"vkntckn"_s, u"avkntckn"_s, u"senaryo"_s,    u"tip"_s,        u"tarih"_s,
        u"no"_s,      u"ettn"_s,     u"sevktarihi"_s, u"sevkzamani"_s, u"tasiyicivkn"_s};
    QStringList members;
    for (int i = 0; i < keys.size(); ++i)
        members.append(u"\"%1\":\"%2\""_s.arg(keys[i], values.value(i)));
    return u"{ "_s + members.join(u", "_s) + u" }"_s;
}

// The QR values of the unedited sample, in key order. Variants copy this list and change single
// entries: index 1 is the customer number and index 9 the carrier number.
const QStringList kSampleQr = {
    u"1234567801"_s,
    u"9876543210"_s,
    u"TEMELIRSALIYE"_s,
    u"SEVK"_s,
    u"2016-08-14"_s,
    u"GIB2016000000011"_s,
    u"F47AC10B-58CC-4372-A567-0E02B2C3D479"_s,
    u"2016-08-14"_s,
    u"09:00:00"_s,
    u"5556667770"_s,
};

// Expected Sıra No cells: each number is preceded by a no-break space, then padding cells of one
// no-break space bring the table to ten rows. lineNumbers(4) gives 1 to 4 plus six padding cells;
// for 15 or 25, qMax turns 10 - lines into 0, so no padding is added.
QStringList lineNumbers(int lines)
{
    QStringList out;
    for (int i = 1; i <= lines; ++i)
        out.append(nbsp() + QString::number(i));
    return out + repeated(nbsp(), qMax(0, 10 - lines));
}

// The sample has four lines. The edit removes the last three and requires exactly 3 to be removed,
// asks for lines - 1 copies of the remaining line, and renumbers each ID from 1. The edit returns
// false if any ID path does not hit exactly one node.
Edit withLines(int lines)
{
    return [lines](XmlEditor& doc) {
        if (doc.remove(u"/n1:DespatchAdvice/cac:DespatchLine[position() > 1]"_s) != 3)
            return false;
        doc.duplicate(u"/n1:DespatchAdvice/cac:DespatchLine"_s, lines - 1);
        for (int i = 1; i <= lines; ++i) {
            if (doc.setText(u"/n1:DespatchAdvice/cac:DespatchLine[%1]/cbc:ID"_s.arg(i),
                            QString::number(i)) != 1)
                return false;
        }
        return true;
    };
}

const QString kLine1 = u"/n1:DespatchAdvice/cac:DespatchLine[1]"_s;
// The invoice line nested in a despatch line carries the price and the line amount that the table
// shows.
const QString kLine1Invoice = kLine1 + u"/cac:Shipment/cac:GoodsItem/cac:InvoiceLine"_s;

// A buyer party of type TAXFREE with a person and an identity document. The tax-free buyer row
// inserts it before Shipment and expects the customer block to be built from this party.
const QByteArray kTaxFreeBuyer = R"(<cac:BuyerCustomerParty>
  <cac:Party>
    <cac:PartyIdentification><cbc:ID schemeID="PARTYTYPE">TAXFREE</cbc:ID></cac:PartyIdentification>
    <cac:PostalAddress>
      <cbc:StreetName>Hauptstraße</cbc:StreetName>
      <cbc:BuildingNumber>5</cbc:BuildingNumber>
      <cbc:CitySubdivisionName>Mitte</cbc:CitySubdivisionName>
      <cbc:CityName>Berlin</cbc:CityName>
      <cbc:PostalZone>10115</cbc:PostalZone>
      <cac:Country><cbc:Name>Almanya</cbc:Name></cac:Country>
    </cac:PostalAddress>
    <cac:PartyTaxScheme><cac:TaxScheme><cbc:Name>Yabancı</cbc:Name></cac:TaxScheme></cac:PartyTaxScheme>
    <cac:Contact><cbc:Telephone>+49 30 1234567</cbc:Telephone></cac:Contact>
    <cac:Person>
      <cbc:FirstName>Anna</cbc:FirstName>
      <cbc:FamilyName>Schmidt</cbc:FamilyName>
      <cbc:NationalityID>DE</cbc:NationalityID>
      <cac:IdentityDocumentReference><cbc:ID>C01X00T47</cbc:ID></cac:IdentityDocumentReference>
    </cac:Person>
  </cac:Party>
</cac:BuyerCustomerParty>)";

} // namespace

// QTest runs each _data slot to fill the rows for the slot of the same name. samplePage and
// variants share their columns through addPageColumns and their checking through verifyPage.
class TestDespatchStylesheet : public QObject
{
    Q_OBJECT
private slots:
    void stylesheetText();
    void customerFragmentText();
    void sampleDocument();
    void markersStandEmptyAtTheirPlaces();
    void samplePage_data();
    void samplePage();
    void variants_data();
    void variants();
    void qrTextInScopeAtBothQrPlaces_data();
    void qrTextInScopeAtBothQrPlaces();

private:
    static void addPageColumns();
    static void verifyPage();
};

void TestDespatchStylesheet::stylesheetText()
{
    const QByteArray bytes = builtinStylesheet(DocumentKind::Despatch);
    // The stylesheet must begin with the XML declaration followed by CR LF.
    QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    // Every line ends with CR LF, and there is no lone CR.
    QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));
    // Together with the comparison above, equal counts of CR, LF and CR LF mean every line break
    // is CR LF.
    QCOMPARE(bytes.count("\r\n"), bytes.count('\r'));
    QVERIFY(bytes.endsWith("\r\n"));
    const QString text = QString::fromUtf8(bytes);

    // Each of the eight markers occurs once, with its opening and closing tags adjacent and
    // nothing between them; pnlLogo_orta must not occur at all.
    for (const char* marker : {"pnlLogo_sol", "pnlAliciInfo_sol", "pnlImza", "pnlKareKod_orta",
                               "pnlKareKod_sag", "pnlLogo_sag", "pnlAliciInfo_sag", "pnlBanka"}) {
        const QString name = QString::fromLatin1(marker);
        QCOMPARE(text.count(u"<%1>"_s.arg(name)), 1);
        QCOMPARE(text.count(u"</%1>"_s.arg(name)), 1);
        QVERIFY2(text.contains(u"<%1></%1>"_s.arg(name)), marker);
    }
    QVERIFY(!text.contains(u"pnlLogo_orta"_s));

    // root runs from the xsl:stylesheet tag name up to the first '>' after it, so only that start
    // tag's attributes are searched.
    const qsizetype rootStart = text.indexOf(u"<xsl:stylesheet "_s);
    const QString root = text.mid(rootStart, text.indexOf(u'>', rootStart) - rootStart);
    QVERIFY(root.contains(u" version=\"2.0\""_s));
    QStringList prefixes;
    // The declared prefixes must be xsl followed by the excluded prefixes in exactly this order,
    // and exclude-result-prefixes must list those same prefixes separated by single spaces.
    QRegularExpression declaration(u"xmlns:([A-Za-z0-9]+)=\"([^\"]*)\""_s);
    for (const auto& match : declaration.globalMatch(root))
        prefixes.append(match.captured(1));
    const QString excluded = u"cac cbc ccts clm54217 clm5639 clm66411 clmIANAMIMEMediaType fn link "
                             u"n1 qdt udt xbrldi xbrli xdt xlink xs xsd xsi"_s;
    QCOMPARE(prefixes, QStringList{u"xsl"_s} + excluded.split(u' '));
    QVERIFY(root.contains(u"exclude-result-prefixes=\"%1\""_s.arg(excluded)));
    QVERIFY(root.contains(
        u"xmlns:n1=\"urn:oasis:names:specification:ubl:schema:xsd:DespatchAdvice-2\""_s));

    // 32 control characters mapped to nothing, and the number format the amounts use.
    QCOMPARE(text.count(u"<xsl:output-character character=\"&#"_s), 32);
    // Codes 128 to 159 are the 32 characters, each mapped to an empty string.
    for (int code = 128; code < 160; ++code)
        QVERIFY(text.contains(u"character=\"&#%1;\" string=\"\""_s.arg(code)));
    QVERIFY(text.contains(u"<xsl:decimal-format name=\"european\" decimal-separator=\",\" "
                          u"grouping-separator=\".\" NaN=\"\"/>"_s));

    // The reader comments at their places.
    const auto at = [&text](const QString& piece) { return text.indexOf(piece); };
    // indexOf gives -1 for a missing piece, so this check makes sure the script comment is present
    // before its position is compared with others.
    QVERIFY(at(u"<!--|QRCod Script|-->"_s) >= 0);
    QVERIFY(at(u"<!--|QRCod Script|-->"_s) < at(u"<script type=\"text/javascript\"><![CDATA["_s));
    QVERIFY(at(u"</script>"_s) < at(u"<!--|QrKodHead|-->"_s));
    QVERIFY(at(u"e-İRSALİYE"_s) < at(u"<!--KAREKOD BURAYA GELECEK-->"_s));
    QVERIFY(at(u"<!--KAREKOD BURAYA GELECEK-->"_s) < at(u"<pnlImza>"_s));
    QVERIFY(at(u"<!--\tLOGO BURAYA GELECEK-->"_s) < at(u"<pnlKareKod_sag>"_s));
    // The note comment must occur exactly twice.
    QCOMPARE(text.count(u"<!--|Not|-->"_s), 2);
    QVERIFY(at(u"<!--|BANKA BİLGİSİ|-->"_s) < at(u"<pnlBanka>"_s));
    QVERIFY(at(u"</pnlBanka>"_s) < at(u"<!--|*BANKA BİLGİSİ SON*|-->"_s));
}

void TestDespatchStylesheet::customerFragmentText()
{
    const QString fragment = customerFragment(DocumentKind::Despatch);
    // The fragment uses CR LF throughout and has no trailing line break, so 66 breaks make 67
    // lines.
    QVERIFY(!fragment.endsWith(u'\n'));
    QCOMPARE(fragment.count(u"\r\n"_s), fragment.count(u'\n'));
    QCOMPARE(fragment.count(u"\r\n"_s) + 1, 67);
    for (const char* name : {"Party_Title", "Party_Adress", "Party_Other"})
        QVERIFY(fragment.contains(u"<xsl:call-template name=\"%1\">"_s.arg(QLatin1String(name))));
}

void TestDespatchStylesheet::sampleDocument()
{
    const QByteArray bytes = sampleBytes();
    // The sample starts directly with the root element, with no XML declaration, and its root
    // attributes must appear in exactly this order.
    QVERIFY(bytes.startsWith("<DespatchAdvice "));
    const QByteArray rootTag = bytes.left(bytes.indexOf('>'));
    QStringList attributes;
    QRegularExpression attribute(u"([A-Za-z0-9:]+)=\""_s);
    for (const auto& match : attribute.globalMatch(QString::fromUtf8(rootTag)))
        attributes.append(match.captured(1));
    QCOMPARE(attributes,
             (QStringList{u"xmlns:xsi"_s, u"xsi:schemaLocation"_s, u"xmlns"_s, u"xmlns:ext"_s,
                          u"xmlns:cac"_s, u"xmlns:cbc"_s, u"xmlns:n4"_s}));

    XmlEditor doc(bytes);
    QVERIFY(doc.isValid());
    // Local names of the root's children in document order, ending with two
    // AdditionalDocumentReference elements before the parties and four DespatchLine elements.
    QCOMPARE(doc.names(u"/n1:DespatchAdvice/*"_s),
             (QStringList{u"UBLExtensions"_s, u"UBLVersionID"_s, u"CustomizationID"_s,
                          u"ProfileID"_s, u"ID"_s, u"CopyIndicator"_s, u"UUID"_s, u"IssueDate"_s,
                          u"IssueTime"_s, u"DespatchAdviceTypeCode"_s, u"Note"_s,
                          u"OrderReference"_s, u"AdditionalDocumentReference"_s,
                          u"AdditionalDocumentReference"_s, u"Signature"_s,
                          u"DespatchSupplierParty"_s, u"DeliveryCustomerParty"_s, u"Shipment"_s}) +
                 repeated(u"DespatchLine"_s, 4));
    QCOMPARE(doc.names(u"/n1:DespatchAdvice/cac:Shipment/*"_s),
             (QStringList{u"ID"_s, u"GoodsItem"_s, u"ShipmentStage"_s, u"Delivery"_s,
                          u"TransportHandlingUnit"_s}));

    // Each line amount is quantity times price, and they add up to the shipment's value.
    const QString line = u"/n1:DespatchAdvice/cac:DespatchLine[%1]"_s;
    const QString invoiceLine = u"/cac:Shipment/cac:GoodsItem/cac:InvoiceLine"_s;
    // Values are parsed with toLongLong, so only whole numbers pass; a decimal text parses as 0
    // and fails the quantity and price check.
    long long sum = 0;
    for (int i = 1; i <= 4; ++i) {
        const long long quantity =
            doc.texts(line.arg(i) + u"/cbc:DeliveredQuantity"_s).value(0).toLongLong();
        const long long price =
            doc.texts(line.arg(i) + invoiceLine + u"/cac:Price/cbc:PriceAmount"_s)
                .value(0)
                .toLongLong();
        const long long amount =
            doc.texts(line.arg(i) + invoiceLine + u"/cbc:LineExtensionAmount"_s)
                .value(0)
                .toLongLong();
        QVERIFY(quantity > 0 && price > 0);
        QCOMPARE(amount, quantity * price);
        sum += amount;
    }
    // The shipment's ValueAmount must read as the plain decimal sum; the sample total appears in
    // the page as 35.200,00 TL.
    QCOMPARE(doc.texts(u"//cac:Shipment/cac:GoodsItem/cbc:ValueAmount"_s),
             QStringList{QString::number(sum)});

    // Fictitious values of the stated forms.
    const auto allMatch = [](const QStringList& values, const QString& pattern) {
        const QRegularExpression form(QRegularExpression::anchoredPattern(pattern));
        return !values.isEmpty() &&
               std::all_of(values.begin(), values.end(),
                           [&form](const QString& v) { return form.match(v).hasMatch(); });
    };
    const QStringList taxNumbers =
        doc.texts(u"//cac:PartyIdentification/cbc:ID[@schemeID='VKN']"_s);
    QVERIFY(allMatch(taxNumbers, u"[0-9]{10}"_s));
    // The supplier's number stands twice (party and signatory); customer and carrier differ.
    QCOMPARE(taxNumbers.size(), 4);
    QCOMPARE(QSet<QString>(taxNumbers.begin(), taxNumbers.end()).size(), 3);
    QVERIFY(allMatch(doc.texts(u"//cac:DriverPerson/cbc:NationalityID"_s), u"[0-9]{11}"_s));
    // The union selects both the vehicle plate and the trailer plates.
    QVERIFY(allMatch(doc.texts(u"//cbc:LicensePlateID | //cbc:ID[@schemeID='DORSEPLAKA']"_s),
                     u"[0-9]{2}[A-Z]{2}[0-9]{4}"_s));
    QVERIFY(allMatch(doc.texts(u"/n1:DespatchAdvice/cbc:UUID"_s),
                     u"[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"_s));
    QVERIFY(allMatch(doc.texts(u"//cac:DeliveryCustomerParty//cbc:ID[@schemeID='MUSTERINO']"_s),
                     u"[0-9]{9}"_s));
}

void TestDespatchStylesheet::markersStandEmptyAtTheirPlaces()
{
    // Rendered with the unmodified built-in stylesheet, so every marker stays empty and no QR
    // probe is present.
    const RenderResult result =
        transformBytes(sampleBytes(), builtinStylesheet(DocumentKind::Despatch));
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(
        result.html.startsWith("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                               "\"http://www.w3.org/TR/html4/loose.dtd\">"));
    const MarkupDocument page(result.html);
    QVERIFY(page.isValid());
    // No namespace declaration of the stylesheet reaches an element of the page.
    QCOMPARE(page.count(u"//@*[starts-with(name(), 'xmlns')]"_s), 0);

    QCOMPARE(page.text(u"/html/head/title"_s), u"e-İrsaliye"_s);
    QCOMPARE(page.count(u"/html/head/script[@type='text/javascript']"_s), 1);
    QCOMPARE(page.count(u"/html/head/style[@type='text/css']"_s), 1);

    // The child elements of the three cells of the first body table, in order, with the lower-case
    // names the page parser reports.
    const QString cell = u"/html/body/table[1]/tr/td[%1]/*"_s;
    QCOMPARE(page.names(cell.arg(1)), (QStringList{u"pnllogo_sol"_s, u"br"_s, u"hr"_s, u"table"_s,
                                                   u"pnlaliciinfo_sol"_s, u"table"_s, u"hr"_s}));
    QCOMPARE(page.names(cell.arg(2)), (QStringList{u"br"_s, u"br"_s, u"img"_s, u"h1"_s,
                                                   u"pnlimza"_s, u"pnlkarekod_orta"_s}));
    QCOMPARE(page.names(cell.arg(3)), (QStringList{u"pnlkarekod_sag"_s, u"pnllogo_sag"_s,
                                                   u"pnlaliciinfo_sag"_s, u"br"_s, u"table"_s}));
    QCOMPARE(page.names(u"//table[@id='notesTable']/tfoot/tr[1]/td/table/tr[2]/td/*"_s),
             (QStringList{u"hr"_s, u"pnlbanka"_s}));

    // Empty markers show nothing: no logo, signature, QR code, customer block or notes.
    const QStringList markers = {u"pnllogo_sol"_s,      u"pnlaliciinfo_sol"_s, u"pnlimza"_s,
                                 u"pnlkarekod_orta"_s,  u"pnlkarekod_sag"_s,   u"pnllogo_sag"_s,
                                 u"pnlaliciinfo_sag"_s, u"pnlbanka"_s};
    // Each marker must occur exactly once and have no child nodes, not even text.
    for (const QString& marker : markers) {
        QCOMPARE(page.count(u"//"_s + marker), 1);
        QCOMPARE(page.count(u"//%1/node()"_s.arg(marker)), 0);
    }
    // With pnlAliciInfo_sol empty, the customer table is absent; it appears only when the customer
    // fragment has been inserted.
    QCOMPARE(page.count(u"//table[@id='customerPartyTable']"_s), 0);
    QCOMPARE(page.names(u"//img"_s), QStringList{u"img"_s});
    QVERIFY(page.text(u"//img/@src"_s).startsWith(u"data:image/jpeg;base64,"_s));
    QCOMPARE(page.text(u"//h1"_s), u"e-İRSALİYE"_s);
}

void TestDespatchStylesheet::addPageColumns()
{
    // An empty fixture selects the built-in sample, and an empty edit leaves the XML exactly as
    // read.
    QTest::addColumn<QString>("fixture"); // empty: the built-in sample
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("customerBlock");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("expected");
}

// Loads the source, applies the row's edit, renders with the stylesheet variant and compares the
// texts at the row's path. An edit that returns false fails the row with its own message, so a
// changed sample is reported as a broken edit rather than as a wrong page.
void TestDespatchStylesheet::verifyPage()
{
    QFETCH(QString, fixture);
    QFETCH(Edit, edit);
    QFETCH(bool, customerBlock);
    QFETCH(QString, path);
    QFETCH(QStringList, expected);

    QByteArray xml =
        fixture.isEmpty() ? sampleBytes() : readBytes(fixturePath(u"despatch"_s, fixture));
    QVERIFY(!xml.isEmpty());
    // An empty std::function converts to false, so rows without an edit skip XmlEditor and render
    // the bytes as read.
    if (edit) {
        XmlEditor doc(xml);
        QVERIFY(doc.isValid());
        QVERIFY2(edit(doc), "the variant's edit no longer matches the sample");
        xml = doc.bytes();
    }
    const RenderResult result =
        transformBytes(xml, stylesheet(customerBlock ? Markers::CustomerBlock : Markers::Empty));
    QVERIFY2(result.ok, qPrintable(result.error));
    const MarkupDocument page(result.html);
    QVERIFY(page.isValid());
    QCOMPARE(page.texts(path), expected);
}

void TestDespatchStylesheet::samplePage_data()
{
    // All rows here render the unedited sample; only the customer block row inserts the customer
    // fragment, since without it no customer table exists.
    addPageColumns();
    const QString sample;
    const Edit none;

    // Address parts in the page text are separated by no-break spaces.
    QTest::newRow("supplier block")
        << sample << none << false << kSupplierRows
        << QStringList{
               u"AAA Anonim Şirketi"_s,
               u"Atatürk Bulvarı Çiğdem Sokak\u00a0 No:12\u00a006420\u00a0Çankaya/ Ankara\u00a0"_s,
               u"Tel: (312)5550101 Fax: (312)5550102\u00a0"_s,
               u"Web Sitesi: http://aaa.com.tr/"_s,
               u"E-Posta: bilgi@aaa.com.tr"_s,
               u"Vergi Dairesi: Büyük Mükellefler\u00a0 "_s,
               u"VKN: 1234567801"_s};
    QTest::newRow("ETTN line") << sample << none << false << u"//table[@id='ettnTable']"_s
                               << QStringList{u"ETTN:\u00a0F47AC10B-58CC-4372-A567-0E02B2C3D479"_s};
    QTest::newRow("despatch data labels")
        << sample << none << false << kDespatchLabels
        << kAlwaysLabels + QStringList{u"Sipariş No:"_s, u"Sipariş Tarihi:"_s};
    // Ten values for the ten labels, in label order. The page shows dates day first, while the QR
    // text keeps them in source order.
    QTest::newRow("despatch data values")
        << sample << none << false << kDespatchValues
        << QStringList{u"TR1.2.1"_s,          u"TEMELIRSALIYE"_s, u"SEVK"_s,
                       u"GIB2016000000011"_s, u"14-08-2016"_s,    u"09:00:00"_s,
                       u"14-08-2016"_s,       u"09:00:00"_s,      u"GIB2016000000033"_s,
                       u"14-08-2016"_s};
    QTest::newRow("line table header")
        << sample << none << false << u"(//table[@id='lineTable'])[1]/tbody/tr[1]/td"_s
        << QStringList{u"Sıra No"_s,
                       u"Mal"_s,
                       u"Miktar"_s,
                       u"Birim Fiyat"_s,
                       u"Sonra Gönderilecek Miktar"_s,
                       u"Tutar"_s};
    // The sample has 4 lines, so the expected cells are numbers 1 to 4 followed by six padding
    // cells.
    QTest::newRow("four lines, six empty rows")
        << sample << none << false << kLineNumbers << lineNumbers(4);
    // The second predicate applies to the already filtered body rows, keeping rows 5 to 10: six
    // rows whose six cells each hold one no-break space.
    QTest::newRow("empty rows hold a no-break space per cell")
        << sample << none << false << kLineRows + u"[position() > 4]"_s << repeated(nbsp(6), 6);
    // Every cell starts with a no-break space, and the empty outstanding-quantity cell holds only
    // that space. Amounts group thousands with '.', so 20 times 1.000 gives 20.000 TL.
    QTest::newRow("line 1") << sample << none << false << kFirstLine
                            << QStringList{nbsp() + u"1"_s,
                                           nbsp() + u"Masa Üstü Bilgisayar"_s,
                                           nbsp() + u"20 Adet"_s,
                                           nbsp() + u"1.000 TL"_s,
                                           nbsp(),
                                           nbsp() + u"20.000 TL"_s};
    QTest::newRow("line 3") << sample << none << false
                            << u"(//table[@id='lineTable'])[1]/tbody/tr[4]/td"_s
                            << QStringList{nbsp() + u"3"_s,
                                           nbsp() + u"Notebook Çantası"_s,
                                           nbsp() + u"12 Adet"_s,
                                           nbsp() + u"100 TL"_s,
                                           nbsp(),
                                           nbsp() + u"1.200 TL"_s};
    // The first cell is empty; the total shows two decimals, unlike the line amounts.
    QTest::newRow("total") << sample << none << false << kTotal
                           << QStringList{QString(), u"Toplam Tutar"_s, u"35.200,00 TL"_s};
    // The second lineTable lists the related documents. Its first row holds the heading followed
    // by three cells with no text, then comes the column-title row, then one row per
    // AdditionalDocumentReference; every cell is prefixed by five no-break spaces.
    QTest::newRow("related documents")
        << sample << none << false << u"(//table[@id='lineTable'])[2]/tbody/tr/td"_s
        << QStringList{nbsp(5) + u"İlgili Dokümanlar"_s,
                       nbsp(5),
                       nbsp(5),
                       nbsp(5),
                       nbsp(5) + u"Doküman No"_s,
                       nbsp(5) + u"Tarih"_s,
                       nbsp(5) + u"Doküman Tipi"_s,
                       nbsp(5) + u"Açıklama"_s,
                       nbsp(5) + u"GIB2016000000011"_s,
                       nbsp(5) + u"10-08-2016"_s,
                       nbsp(5) + u"Katalog"_s,
                       nbsp(5) + u"Katalog belgesi"_s,
                       nbsp(5) + u"GIB2016000000078"_s,
                       nbsp(5) + u"11-08-2016"_s,
                       nbsp(5) + u"Kontrat"_s,
                       nbsp(5) + u"Kontrat belgesi"_s};
    QTest::newRow("notes head") << sample << none << false << kNotesHead
                                << QStringList{nbsp(5) + u"Açıklamalar"_s,
                                               nbsp(5) + u"Taşıyıcı Bilgileri"_s};
    // Only the Not entry appears in the left notes cell.
    QTest::newRow("notes: only the note")
        << sample << none << false << kNotesLeft
        << QStringList{nbsp(6) + u"Not: Mallar teslim edildi.."_s};
    // The right notes cell is a single node, so its entries join into one string, each entry
    // introduced by six no-break spaces.
    QTest::newRow("carrier, vehicle and drivers")
        << sample << none << false << kNotesRight
        << QStringList{
               nbsp(6) + u" Taşıyıcı Firma: VKN: 5556667770, CCC Lojistik Anonim Şirketi"_s +
               nbsp(6) + u" Araç plaka numarası: 06AB1234"_s + nbsp(6) +
               u" Dorse plaka numarası: 06CD5678"_s + nbsp(6) +
               u" Dorse plaka numarası: 06EF9012"_s + nbsp(6) +
               u" Şoför: Şoför\u00a0Mehmet\u00a0\u00a0Yılmaz\u00a0, TCKN: 10000000146"_s + nbsp(6) +
               u" Şoför: Şoför\u00a0Ayşe\u00a0\u00a0Yılmaz\u00a0, TCKN: 10000000278"_s};
    QTest::newRow("footer") << sample << none << false << u"//table[@id='notesTable']/tfoot/tr"_s
                            << QStringList{QString(), u"Bu İrsaliye Velkora Yazılım tarafından "
                                                      u"tasarlanmıştır...."_s};
    // The probe at the default pnlKareKod_sag marker shows the QR text built from the sample's
    // values.
    QTest::newRow("QR text") << sample << none << false << kQrValue
                             << QStringList{qrText(kSampleQr)};
    // This is the only row here that sets customerBlock, so the customer table exists in its page.
    QTest::newRow("customer block")
        << sample << none << true << kCustomerRows
        << QStringList{
               u"SAYIN"_s,
               u"BBB Limited Şirketi"_s,
               u"Cumhuriyet Caddesi Lale Sokak\u00a0 No:7/A\u00a035250\u00a0Konak/ İzmir\u00a0"_s,
               u"Web Sitesi: http://bbb.com.tr/"_s,
               u"E-Posta: bilgi@bbb.com.tr"_s,
               u"Tel: (232)5550201 Fax: (232)5550202\u00a0"_s,
               u"Vergi Dairesi: Konak"_s,
               u"VKN: 9876543210"_s,
               u"MUSTERINO: 100000123"_s};
}

void TestDespatchStylesheet::samplePage()
{
    verifyPage();
}

void TestDespatchStylesheet::variants_data()
{
    // Rows either edit one part of the sample, each edit checking that its path hit the expected
    // number of nodes, or render the invoice fixture unchanged.
    addPageColumns();
    const QString sample;

    // 4 matches the sample, 10 fills the table exactly, and 15 and 25 run past ten rows, so none
    // of these pages has padding cells beyond what lineNumbers expects.
    for (int lines : {4, 10, 15, 25})
        QTest::addRow("%d lines", lines)
            << sample << withLines(lines) << false << kLineNumbers << lineNumbers(lines);

    const auto firstLineCell = [](int column) { return kFirstLine + u"[%1]"_s.arg(column); };
    // An unknown unit code keeps the number and its trailing space but shows no unit label.
    QTest::newRow("unit code outside the table") << sample << Edit([](XmlEditor& d) {
        return d.setAttribute(kLine1 + u"/cbc:DeliveredQuantity"_s, u"unitCode"_s, u"XYZ"_s) == 1;
    }) << false << firstLineCell(3) << QStringList{nbsp() + u"20 "_s};
    QTest::newRow("unit label with its own space") << sample << Edit([](XmlEditor& d) {
        return d.setAttribute(kLine1 + u"/cbc:DeliveredQuantity"_s, u"unitCode"_s, u"DAY"_s) == 1;
    }) << false << firstLineCell(3) << QStringList{nbsp() + u"20  Gün"_s};
    QTest::newRow("unit without a quantity") << sample << Edit([](XmlEditor& d) {
        return d.setText(kLine1 + u"/cbc:DeliveredQuantity"_s, QString()) == 1;
    }) << false << firstLineCell(3) << QStringList{nbsp() + u" Adet"_s};
    // 0.5 is shown as ,5 because quantities force no integer digit, whereas prices keep one, so
    // 0.125 shows as 0,125.
    QTest::newRow("quantity below one: no integer digit forced")
        << sample << Edit([](XmlEditor& d) {
               return d.setText(kLine1 + u"/cbc:DeliveredQuantity"_s, u"0.5"_s) == 1;
           })
        << false << firstLineCell(3) << QStringList{nbsp() + u",5 Adet"_s};
    QTest::newRow("price below one: one integer digit") << sample << Edit([](XmlEditor& d) {
        return d.setText(kLine1Invoice + u"/cac:Price/cbc:PriceAmount"_s, u"0.125"_s) == 1;
    }) << false << firstLineCell(4) << QStringList{nbsp() + u"0,125 TL"_s};
    // Without a Price element the price cell keeps only its leading no-break space.
    QTest::newRow("missing price") << sample << Edit([](XmlEditor& d) {
        return d.remove(kLine1Invoice + u"/cac:Price"_s) == 1;
    }) << false << firstLineCell(4) << QStringList{nbsp()};
    // A TRL price is shown with the TL label.
    QTest::newRow("price in TRL") << sample << Edit([](XmlEditor& d) {
        return d.setAttribute(kLine1Invoice + u"/cac:Price/cbc:PriceAmount"_s, u"currencyID"_s,
                              u"TRL"_s) == 1;
    }) << false << firstLineCell(4)
                                  << QStringList{nbsp() + u"1.000 TL"_s};
    QTest::newRow("amount in EUR with decimals") << sample << Edit([](XmlEditor& d) {
        const QString amount = kLine1Invoice + u"/cbc:LineExtensionAmount"_s;
        return d.setText(amount, u"1200.5"_s) == 1 &&
               d.setAttribute(amount, u"currencyID"_s, u"EUR"_s) == 1;
    }) << false << firstLineCell(6) << QStringList{nbsp() + u"1.200,5 EUR"_s};
    // The inserted outstanding quantity has unit KGM, shown as kg, and its value uses the european
    // format, so 1500.25 becomes 1.500,25.
    QTest::newRow("outstanding quantity") << sample << Edit([](XmlEditor& d) {
        return d.insertBefore(
                   kLine1 + u"/cac:OrderLineReference"_s,
                   R"(<cbc:OutstandingQuantity unitCode="KGM">1500.25</cbc:OutstandingQuantity>)") ==
               1;
    }) << false << firstLineCell(5) << QStringList{nbsp() + u"1.500,25 kg"_s};
    QTest::newRow("total in another currency") << sample << Edit([](XmlEditor& d) {
        return d.setAttribute(u"//cac:Shipment/cac:GoodsItem/cbc:ValueAmount"_s, u"currencyID"_s,
                              u"USD"_s) == 1;
    }) << false << kTotal << QStringList{QString(), u"Toplam Tutar"_s, u"35.200,00 USD"_s};

    // Without OrderReference both order labels disappear; removing only its IssueDate drops just
    // the date label.
    QTest::newRow("no order reference")
        << sample << Edit([](XmlEditor& d) { return d.remove(u"//cac:OrderReference"_s) == 1; })
        << false << kDespatchLabels << kAlwaysLabels;
    QTest::newRow("order reference without a date") << sample << Edit([](XmlEditor& d) {
        return d.remove(u"//cac:OrderReference/cbc:IssueDate"_s) == 1;
    }) << false << kDespatchLabels << kAlwaysLabels + QStringList{u"Sipariş No:"_s};
    // Removing both references drops the related-documents table, leaving one heading cell.
    QTest::newRow("no related documents") << sample << Edit([](XmlEditor& d) {
        return d.remove(u"//cac:AdditionalDocumentReference"_s) == 2;
    }) << false << kTableHeads << QStringList{u"Sıra No"_s};

    // Shared by two rows: the QR text loses the carrier number at index 9, and the notes lose only
    // the carrier entry.
    const Edit noCarrier = [](XmlEditor& d) { return d.remove(u"//cac:CarrierParty"_s) == 1; };
    QStringList qrWithoutCarrier = kSampleQr;
    qrWithoutCarrier[9].clear();
    QTest::newRow("no carrier: QR text")
        << sample << noCarrier << false << kQrValue << QStringList{qrText(qrWithoutCarrier)};
    QTest::newRow("no carrier: no carrier entry")
        << sample << noCarrier << false << kNotesRight + u"/b"_s
        << QStringList{u"Araç plaka numarası: "_s, u"Dorse plaka numarası: "_s,
                       u"Dorse plaka numarası: "_s, u"Şoför: "_s, u"Şoför: "_s};

    // Gives the customer an 11-digit number under scheme TCKN; the QR customer value at index 1
    // follows, and the customer block labels it TCKN.
    const Edit tcknCustomer = [](XmlEditor& d) {
        const QString id =
            u"//cac:DeliveryCustomerParty/cac:Party/cac:PartyIdentification/cbc:ID[@schemeID='VKN']"_s;
        return d.setText(id, u"10000000146"_s) == 1 &&
               d.setAttribute(id, u"schemeID"_s, u"TCKN"_s) == 1;
    };
    QStringList qrTckn = kSampleQr;
    qrTckn[1] = u"10000000146"_s;
    QTest::newRow("TCKN customer: QR text")
        << sample << tcknCustomer << false << kQrValue << QStringList{qrText(qrTckn)};
    // position() > last() - 2 keeps the last two customer rows.
    QTest::newRow("TCKN customer: identification rows")
        << sample << tcknCustomer << true << kCustomerRows + u"[position() > last() - 2]"_s
        << QStringList{u"TCKN: 10000000146"_s, u"MUSTERINO: 100000123"_s};

    QTest::newRow("tax-free buyer")
        << sample << Edit([](XmlEditor& d) {
               // With the TAXFREE buyer inserted before Shipment, the customer block is expected
               // to show that buyer's person, document, address and phone instead of the delivery
               // customer.
               return d.insertBefore(u"/n1:DespatchAdvice/cac:Shipment"_s, kTaxFreeBuyer) > 0;
           })
        << true << kCustomerRows
        << QStringList{u"SAYIN"_s,
                       u"\u00a0Anna\u00a0\u00a0 Schmidt\u00a0Pasaport No: C01X00T47Ülkesi: DE"_s,
                       u"Hauptstraße\u00a0 No:5\u00a010115\u00a0Mitte/ Berlin\u00a0Almanya"_s,
                       u"Tel: +49 30 1234567\u00a0"_s};

    // A document of another kind keeps the page frame with its fixed labels and nothing else.
    const QString invoice = u"invoice.xml"_s;
    const Edit none;
    QTest::newRow("invoice: despatch data labels")
        << invoice << none << false << kDespatchLabels << kAlwaysLabels;
    // The eight fixed labels stand with empty values.
    QTest::newRow("invoice: despatch data values")
        << invoice << none << false << kDespatchValues << repeated(QString(), 8);
    QTest::newRow("invoice: no supplier rows")
        << invoice << none << false << kSupplierRows << QStringList();
    // The invoice yields no despatch lines, so all ten rows are padding.
    QTest::newRow("invoice: ten empty line rows")
        << invoice << none << false << kLineRows << repeated(nbsp(6), 10);
    QTest::newRow("invoice: total without value")
        << invoice << none << false << kTotal
        << QStringList{QString(), u"Toplam Tutar"_s, QString()};
    QTest::newRow("invoice: no related documents")
        << invoice << none << false << kTableHeads << QStringList{u"Sıra No"_s};
    QTest::newRow("invoice: notes head")
        << invoice << none << false << kNotesHead
        << QStringList{nbsp(5) + u"Açıklamalar"_s, nbsp(5) + u"Taşıyıcı Bilgileri"_s};
    // tr[2] skips the first footer row, which has no text.
    QTest::newRow("invoice: footer")
        << invoice << none << false << u"//table[@id='notesTable']/tfoot/tr[2]"_s
        << QStringList{u"Bu İrsaliye Velkora Yazılım tarafından tasarlanmıştır...."_s};
    // Every QR key is present, each with an empty value.
    QTest::newRow("invoice: QR keys without values")
        << invoice << none << false << kQrValue << QStringList{qrText(repeated(QString(), 10))};
}

void TestDespatchStylesheet::variants()
{
    verifyPage();
}

void TestDespatchStylesheet::qrTextInScopeAtBothQrPlaces_data()
{
    QTest::addColumn<QString>("marker");
    QTest::newRow("right") << u"pnlKareKod_sag"_s;
    QTest::newRow("middle") << u"pnlKareKod_orta"_s;
}

// The probe is placed at each QR marker in turn, and the same QR text must appear inside it, so
// $qrCodeData is in scope at both places. The page reports element names in lower case, hence
// toLower.
void TestDespatchStylesheet::qrTextInScopeAtBothQrPlaces()
{
    QFETCH(QString, marker);
    const RenderResult result = transformBytes(sampleBytes(), stylesheet(Markers::Empty, marker));
    QVERIFY2(result.ok, qPrintable(result.error));
    const MarkupDocument page(result.html);
    QCOMPARE(page.texts(u"//%1/div[@id='qrvalue']"_s.arg(marker.toLower())),
             QStringList{qrText(kSampleQr)});
}

// Runs the tests without a GUI application; the moc include supplies the Q_OBJECT code for the
// class declared in this file.
QTEST_GUILESS_MAIN(TestDespatchStylesheet)
#include "TestDespatchStylesheet.moc"
