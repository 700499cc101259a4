// One document's checks together: findings and verdicts, an envelope's findings given to the
// document they are in, XML that is not well-formed or of another kind, hostile inputs refused
// or bounded by the parser's and the signature's caps, and the same answers from several threads
// at once.
#include "documents/Envelope.h"
#include "documents/ReceivedDocument.h"
#include "engine/BuiltinResources.h"
#include "tests/common/HostileXml.h"
#include "tests/common/TestFiles.h"
#include "validation/DocumentValidation.h"
#include "xml/SafeXml.h"

#include <QFile>
#include <QTest>

#include <libxml/tree.h>

#include <thread>
#include <vector>

using namespace brisolt;
using namespace brisolt::validation;

namespace {

// Opens a fixture from the UBL-TR samples under the test data directory; a file that cannot be
// opened stops the whole run with qFatal, so no test ever compares against empty bytes.
QByteArray readSample(const QString& name)
{
    QFile file(QStringLiteral(BRISOLT_TEST_DATA_DIR "/ubl-tr-samples/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Builds an invoice variant from the built-in sample by replacing every occurrence of `from` with
// `to`. The run stops when the sample lacks `from`, so a changed sample cannot quietly turn a
// variant back into the unchanged invoice.
QByteArray invoiceWith(const QString& from, const QString& to)
{
    QString text = builtinSample(DocumentKind::Invoice);
    if (!text.contains(from))
        qFatal("the sample has no %s", qPrintable(from));
    text.replace(from, to);
    return text.toUtf8();
}

// A UBL-TR document of that root holding the given parties.
QByteArray ublDocument(const QString& root, const QString& parties)
{
    // %1 fills both the root element and its namespace, so the two always agree: root "Invoice"
    // gets the namespace ending in ":Invoice-2". %2 is inserted after cbc:ID, where the party
    // roles go.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<%1 xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:%1-2\" "
               "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:"
               "CommonAggregateComponents-2\" "
               "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">"
               "<cbc:UBLVersionID>2.1</cbc:UBLVersionID>"
               "<cbc:CustomizationID>TR1.2</cbc:CustomizationID><cbc:ID>BLG1</cbc:ID>%2</%1>\n")
        .arg(root, parties)
        .toUtf8();
}

// A party's identifications ("VKN=1288331521") and its name.
QString partyContent(const QStringList& identifications, const QString& name)
{
    // Each identification is split at its first '=': section(u'=', 0, 0) is the scheme and
    // section(u'=', 1) is everything after it. So "VKN=1288331521" becomes schemeID="VKN" holding
    // "1288331521".
    QString xml;
    for (const QString& id : identifications)
        xml += QStringLiteral("<cac:PartyIdentification><cbc:ID schemeID=\"%1\">%2</cbc:ID>"
                              "</cac:PartyIdentification>")
                   .arg(id.section(u'=', 0, 0), id.section(u'=', 1));
    // An empty name leaves out cac:PartyName altogether, which the unnamed-supplier rows rely on.
    if (!name.isEmpty())
        xml += QStringLiteral("<cac:PartyName><cbc:Name>%1</cbc:Name></cac:PartyName>").arg(name);
    return xml;
}

// A role holding a cac:Party ("AccountingSupplierParty").
QString role(const QString& name, const QStringList& identifications, const QString& partyName)
{
    // %1 is used for both the start and the end tag, so the role element is always closed under
    // the same name.
    return QStringLiteral("<cac:%1><cac:Party>%2</cac:Party></cac:%1>")
        .arg(name, partyContent(identifications, partyName));
}

QByteArray signedFixture(const QString& name)
{
    // Reads from the signature fixtures directory through readBytesOrFail rather than through
    // readSample's samples directory.
    return brisolt::test::readBytesOrFail(QStringLiteral(BRISOLT_SIGNATURE_FIXTURES "/") + name);
}

// Everything a result says, one line each, to compare results.
QStringList describe(const QList<DocumentValidation>& results)
{
    // The lines keep the order of the results, so two lists compare equal only when every result
    // and every detail line agree, one by one.
    QStringList lines;
    for (const DocumentValidation& r : results) {
        // The three-argument arg() fills %3, %4 and %5 with kind, id and verdict in a single pass.
        lines << QStringLiteral("%1 #%2 %3 %4 %5")
                     .arg(r.input)
                     .arg(r.position)
                     .arg(r.kind, r.id, r.verdict());
        lines << r.detailLines();
    }
    return lines;
}

} // namespace

// A QtTest object in which each private slot is one test; a slot whose name ends in _data supplies
// the rows for the slot of the same name without the suffix.
class TestDocumentValidation : public QObject
{
    Q_OBJECT

private slots:
    void unsignedValidInvoice();
    void findingsAreCounted();
    void amountsThatDoNotAddUpAreCounted();
    void arithmeticAppliesToDocumentsWithAmounts_data();
    void arithmeticAppliesToDocumentsWithAmounts();
    void signatureVerdicts_data();
    void signatureVerdicts();
    void envelopeFindingsGoToTheirDocument();
    void brokenXml();
    void hostileInputs_data();
    void hostileInputs();
    void otherXmlIsNotChecked_data();
    void otherXmlIsNotChecked();
    void listedSenderIsTheIssuerTheSignerIsMatchedWith_data();
    void listedSenderIsTheIssuerTheSignerIsMatchedWith();
    void signedDocumentsMatchTheirListedSender_data();
    void signedDocumentsMatchTheirListedSender();
    void sameAnswersFromSeveralThreads();
};

void TestDocumentValidation::unsignedValidInvoice()
{
    const QList<DocumentValidation> results = validateDocument(
        builtinSample(DocumentKind::Invoice).toUtf8(), QStringLiteral("efatura.xml"), {});
    QCOMPARE(results.size(), 1);
    const DocumentValidation& r = results.first();
    QCOMPARE(r.kind, QStringLiteral("Invoice"));
    QCOMPARE(r.id, QStringLiteral("GIB2009000000011"));
    // Position 0 means the input itself is the document, not an envelope around it.
    QCOMPARE(r.position, 0);
    QCOMPARE(r.ruleType, RuleType::EFatura);
    QVERIFY(r.schemaValid() && r.rulesValid());
    QVERIFY(r.arithmeticApplies);
    QVERIFY(r.arithmeticValid());
    QCOMPARE(r.signature.status, SignatureReport::Status::Absent);
    // A missing signature adds no finding: the count stays 0 even though the verdict is not a pass
    // and a detail line reports that there is no signature.
    QCOMPARE(r.findingCount(), 0);
    QVERIFY(!r.passes()); // nothing vouches for it
    QCOMPARE(r.verdict(), QStringLiteral("İmzasız"));
    QCOMPARE(r.detailLines(), QStringList{QStringLiteral("İmza yok")});
}

void TestDocumentValidation::findingsAreCounted()
{
    // The profile change moves the document to the e-archive rules, and the unknown cbc:Renk
    // element gives it one schema error.
    const QByteArray bytes =
        invoiceWith(QStringLiteral("<cbc:ProfileID>TICARIFATURA</cbc:ProfileID>"),
                    QStringLiteral("<cbc:ProfileID>EARSIVFATURA</cbc:ProfileID><cbc:Renk/>"));
    const QList<DocumentValidation> results = validateDocument(bytes, QStringLiteral("x.xml"), {});
    QCOMPARE(results.size(), 1);
    const DocumentValidation& r = results.first();
    QCOMPARE(r.ruleType, RuleType::EArchive); // by its profile
    QCOMPARE(r.schemaErrors.size(), 1);
    // Here the finding count equals schema errors plus rule failures; the arithmetic and the
    // absent signature add nothing to it.
    QCOMPARE(r.findingCount(), int(r.schemaErrors.size() + r.ruleFailures.size()));
    QCOMPARE(r.verdict(), QStringLiteral("✗ %1 bulgu").arg(r.findingCount()));
    // Schema findings come first in the detail lines and name their line.
    QVERIFY(r.detailLines().first().startsWith(QStringLiteral("Şema, satır ")));
}

void TestDocumentValidation::amountsThatDoNotAddUpAreCounted()
{
    // Raising the payable amount by 1000 keeps the schema and the rules satisfied, so arithmetic
    // is the only check that can catch it.
    const QByteArray bytes = invoiceWith(QStringLiteral(">29755.47</cbc:PayableAmount>"),
                                         QStringLiteral(">30755.47</cbc:PayableAmount>"));
    const QList<DocumentValidation> results = validateDocument(bytes, QStringLiteral("x.xml"), {});
    QCOMPARE(results.size(), 1);
    const DocumentValidation& r = results.first();
    QVERIFY(r.schemaValid() && r.rulesValid());
    QVERIFY(!r.arithmeticValid());
    QCOMPARE(r.findingCount(), 1);
    QCOMPARE(r.verdict(), QStringLiteral("✗ 1 bulgu"));
    // The expected line gives the element's path, the amount the totals require and the amount
    // written, in Turkish number format: 29755.47 is shown as 29.755,47. The unsigned line follows
    // it as a detail but not as a finding.
    QCOMPARE(r.detailLines(),
             (QStringList{QStringLiteral("Aritmetik, /Invoice/cac:LegalMonetaryTotal/"
                                         "cbc:PayableAmount: Ödenecek tutar (vergiler dahil tutar) "
                                         "29.755,47 TRY olmalı; belgede 30.755,47 TRY yazıyor."),
                          QStringLiteral("İmza yok")}));
}

void TestDocumentValidation::arithmeticAppliesToDocumentsWithAmounts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // One flag per document the input yields, in order: the envelope holding one invoice yields a
    // single document.
    QTest::addColumn<QList<bool>>("applies"); // per document
    QTest::newRow("the authority's envelope of an invoice")
        << readSample(QStringLiteral("1_TEMEL_FATURA_ZARF.xml")) << QList<bool>{true};
    QTest::newRow("despatch advice")
        << builtinSample(DocumentKind::Despatch).toUtf8() << QList<bool>{false};
    QTest::newRow("application response")
        << readSample(QStringLiteral("2_UYGULAMA_YANITI_KABUL.xml")) << QList<bool>{false};
    QTest::newRow("user-account message")
        << readSample(QStringLiteral("4_KULLANICI_ACMA.xml")) << QList<bool>{false};
}

void TestDocumentValidation::arithmeticAppliesToDocumentsWithAmounts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<bool>, applies);
    QList<bool> found;
    // Every row also requires that no arithmetic failure is reported, whether or not arithmetic
    // applies to that document.
    for (const DocumentValidation& r : validateDocument(bytes, QStringLiteral("x.xml"), {})) {
        found << r.arithmeticApplies;
        QCOMPARE(r.arithmeticFailures.size(), 0);
    }
    QCOMPARE(found, applies);
}

void TestDocumentValidation::signatureVerdicts_data()
{
    QTest::addColumn<bool>("matchesSupplier");
    QTest::addColumn<bool>("rootsConfigured");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("sentence"); // in the signature's line
    // These three phrases are the part of the signature's detail line that the rows tell apart.
    const QString noRoots =
        QStringLiteral("güvenilen kök sertifika tanımlanmadı; zincir denetlenmedi");
    const QString reaches = QStringLiteral("sertifika zinciri güvenilir bir köke ulaşıyor");
    const QString outside = QStringLiteral("imzacının sertifikası güvenilen bir köke bağlanmıyor");
    // Without roots nothing is said about the chain, and that alone is no finding.
    QTest::newRow("no roots") << true << false << false << QStringLiteral("✓ Geçerli") << noRoots;
    QTest::newRow("roots, chain reaches them")
        << true << true << true << QStringLiteral("✓ Geçerli") << reaches;
    // A chain outside the configured roots is one finding, even though the signature itself is
    // Valid.
    QTest::newRow("roots, chain outside them")
        << true << true << false << QStringLiteral("✗ 1 bulgu") << outside;
    // A wrong signer together with an untrusted chain still counts as one finding in the verdict,
    // not two.
    QTest::newRow("roots, chain outside them, another signer")
        << false << true << false << QStringLiteral("✗ 1 bulgu") << outside;
    // Without roots the chain says nothing, but a signer who is not the supplier is still a
    // finding on its own.
    QTest::newRow("no roots, another signer")
        << false << false << false << QStringLiteral("✗ 1 bulgu") << noRoots;
}

void TestDocumentValidation::signatureVerdicts()
{
    QFETCH(bool, matchesSupplier);
    QFETCH(bool, rootsConfigured);
    QFETCH(bool, trusted);
    QFETCH(QString, verdict);
    QFETCH(QString, sentence);
    // The result is built by hand with only its signature filled in, so the verdict here rests on
    // the signature fields alone.
    DocumentValidation r;
    r.signature.status = SignatureReport::Status::Valid;
    r.signature.signerId = QStringLiteral("1288331521");
    r.signature.matchesSupplier = matchesSupplier;
    r.signature.certificateValidAtSigning = true;
    r.signature.rootsConfigured = rootsConfigured;
    r.signature.trusted = trusted;
    QCOMPARE(r.verdict(), verdict);
    // A result passes exactly when its verdict is the valid one; any finding prevents a pass.
    QCOMPARE(r.passes(), verdict == u"✓ Geçerli");
    const QStringList lines = r.detailLines();
    // The status is Valid, so the only detail line opens with the valid-signature wording even
    // when the verdict carries a finding; the phrase checked below tells the cases apart.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(QStringLiteral("İmza geçerli: ")), qPrintable(lines.first()));
    QVERIFY2(lines.first().contains(sentence), qPrintable(lines.first()));
}

void TestDocumentValidation::envelopeFindingsGoToTheirDocument()
{
    // The authority's envelope with its invoice given twice, the second one changed: a fault in
    // the second stays with it; the header's findings go with both.
    QByteArray envelope = readSample(QStringLiteral("1_TEMEL_FATURA_ZARF.xml"));
    // The first invoice runs from its start tag, matched with a trailing space, to just past its
    // first closing tag.
    const qsizetype start = envelope.indexOf("<Invoice ");
    const qsizetype end = envelope.indexOf("</Invoice>") + qsizetype(qstrlen("</Invoice>"));
    QByteArray second = envelope.mid(start, end - start);
    // Only the copy gets the unknown element, so a schema error found in the first invoice would
    // mean findings are leaking between documents.
    second.replace("<cbc:ProfileID>", "<cbc:Renk/><cbc:ProfileID>");
    // Ids are unique across the envelope (xs:ID): the second copy's are renamed.
    second.replace(" Id=\"", " Id=\"b").replace("\"#", "\"#b");
    // Inserting at `end` places the copy right after the first invoice, inside the same envelope.
    envelope.insert(end, second);
    ValidationOptions options;
    // The rule type is set by the caller instead of being taken from each document.
    options.type = RuleType::EFatura;
    const QList<DocumentValidation> results =
        validateDocument(envelope, QStringLiteral("zarf.xml"), options);
    QCOMPARE(results.size(), 2);
    // Documents inside an envelope are counted from 1, in the order they appear.
    QCOMPARE(results.at(0).position, 1);
    QCOMPARE(results.at(1).position, 2);
    // The failure message lists every result, so a leaked finding can be seen at once.
    QVERIFY2(results.at(0).schemaValid(), qPrintable(describe(results).join(u'\n')));
    QCOMPARE(results.at(1).schemaErrors.size(), 1);
    QVERIFY(results.at(1).schemaErrors.first().message.contains(QStringLiteral("Renk")));
    const QString header = QStringLiteral(
        "/StandardBusinessDocument/sh:StandardBusinessDocumentHeader/sh:DocumentIdentification");
    // Both documents must carry the header's rule failure as well as a failure with context
    // "/Invoice", and both signatures are reported Invalid.
    for (const DocumentValidation& r : results) {
        QStringList contexts;
        for (const DocumentValidation::RuleFinding& f : r.ruleFailures)
            contexts << f.context;
        QVERIFY2(contexts.contains(header), qPrintable(contexts.join(u'\n')));
        QVERIFY(contexts.contains(QStringLiteral("/Invoice")));
        QCOMPARE(r.signature.status, SignatureReport::Status::Invalid);
    }
}

void TestDocumentValidation::brokenXml()
{
    // The outcome starts out as NotUblTr, so the check below proves that validateDocument writes
    // Checked even for XML it cannot parse.
    ValidationInput outcome = ValidationInput::NotUblTr;
    const QList<DocumentValidation> results =
        validateDocument("<Invoice>\n\n<a></b>\n", QStringLiteral("bozuk.xml"), {}, &outcome);
    QCOMPARE(outcome, ValidationInput::Checked);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first().schemaErrors.size(), 1);
    QCOMPARE(results.first().schemaErrors.first().line, 3);
    QCOMPARE(results.first().signature.status, SignatureReport::Status::Unverifiable);
    QVERIFY(results.first().findingCount() >= 2);
}

void TestDocumentValidation::hostileInputs_data()
{
    using namespace brisolt::test;
    QTest::addColumn<QByteArray>("xml");
    // A part of the parser's Turkish refusal; empty: the parser reads the document.
    QTest::addColumn<QString>("refusal");
    // The line the refusal names; 0: none.
    QTest::addColumn<int>("line");
    // A part of one of the findings; empty: none says the document could not be read.
    QTest::addColumn<QString>("finding");

    const QByteArray invoice = builtinSample(DocumentKind::Invoice).toUtf8();
    const int noteLine = int(invoice.left(invoice.indexOf("<cbc:Note")).count('\n')) + 1;
    const int cap = kMaxXmlAttributesPerElement;
    const QString crowded =
        QStringLiteral("nitelik (attribute) sayısı %1 sınırını aşıyor").arg(cap);
    const QString none;
    // Refused rows expect the same text twice: once in the parser's refusal and once among the
    // validation findings.
    auto refused = [&](const char* name, const QByteArray& xml, const QString& text, int line) {
        QTest::newRow(name) << xml << text << line << text;
    };

    // One attribute over kMaxXmlAttributesPerElement is refused on the note's line.
    refused("one attribute over the cap",
            withInStartTag(invoice, "cbc:Note", manyAttributes(cap + 1)), crowded, noteLine);
    // The measured case: 100 000 attributes, 1.4 MB, minutes in the library's duplicate check.
    refused("100 000 attributes", withInStartTag(invoice, "cbc:Note", manyAttributes(100'000)),
            crowded, noteLine);
    // Exactly the cap is accepted, which pins the limit as "more than cap" rather than "cap or
    // more".
    QTest::newRow("attributes up to the cap")
        << withInStartTag(invoice, "cbc:Note", manyAttributes(cap)) << none << 0 << none;
    // Namespace declarations count toward the same attribute cap.
    refused("namespace declarations",
            withInStartTag(invoice, "cbc:Note", manyAttributes(cap + 1, "xmlns:n", "urn:n")),
            crowded, noteLine);
    const QByteArray declared = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n";
    const QByteArray crowdedNote = withInStartTag(invoice, "cbc:Note", manyAttributes(cap + 1));
    // With a byte-order mark and no XML declaration the note keeps its line; lines are counted in
    // characters, not in UTF-16 bytes.
    refused("UTF-16 with a byte-order mark", utf16(crowdedNote, false, true), crowded, noteLine);
    // Without a byte-order mark the declaration is what names the encoding, and its extra line
    // moves the refusal to noteLine + 1.
    refused("UTF-16 big-endian without a byte-order mark",
            utf16(declared + crowdedNote, true, false), crowded, noteLine + 1);
    QTest::newRow("UTF-16 within the cap")
        << utf16(declared + withInStartTag(invoice, "cbc:Note", manyAttributes(10)), false, true)
        << none << 0 << none;
    // A single-byte declared encoding is measured by the same cap, again one line lower because of
    // the declaration.
    refused("ISO-8859-9 declared",
            "<?xml version=\"1.0\" encoding=\"ISO-8859-9\"?>\n" + crowdedNote, crowded,
            noteLine + 1);
    // Text shaped like a start tag with five times the cap of attributes; it is only an attack
    // when it is actually parsed as an element.
    const QByteArray hidden = "<x" + manyAttributes(5 * cap) + "/>";
    // Inside a comment, a CDATA section or a processing instruction this text is not markup, so
    // none of these three rows is refused.
    QTest::newRow("attributes in a comment")
        << withContent(invoice, "cbc:Note", "<!-- " + hidden + " -->") << none << 0 << none;
    QTest::newRow("attributes in a CDATA section")
        << withContent(invoice, "cbc:Note", "<![CDATA[" + hidden + "]]>") << none << 0 << none;
    QTest::newRow("attributes in a processing instruction")
        << withContent(invoice, "cbc:Note", "<?note " + hidden + "?>") << none << 0 << none;
    // One attribute whose value is five times the cap of '=' characters: the count goes by
    // attributes, not by '=' signs.
    QTest::newRow("'=' in an attribute's value")
        << withInStartTag(invoice, "cbc:Note", " x=\"" + QByteArray(5 * cap, '=') + "\"") << none
        << 0 << none;
    // An entity's value is parsed as content where it is used, with the same duplicate check.
    const QByteArray inEntity =
        withContent(withInternalSubset(invoice, "<!ENTITY e '" + hidden + "'>"), "cbc:Note", "&e;");
    refused("attributes in an entity's value", inEntity,
            QStringLiteral("varlık (entity) değerindeki nitelik (attribute) sayısı"), 1);
    QByteArray escaped = hidden;
    // Written as character references, the '=' signs are still counted once the entity's value is
    // parsed.
    escaped.replace("=", "&#61;");
    refused("attributes in an entity's value, '=' as character references",
            withContent(withInternalSubset(invoice, "<!ENTITY e '" + escaped + "'>"), "cbc:Note",
                        "&e;"),
            QStringLiteral("varlık (entity) değerindeki nitelik (attribute) sayısı"), 1);
    QByteArray declarations;
    // The loop runs from 0 through cap, so there is one ATTLIST more than the cap, each for its
    // own element name.
    for (int i = 0; i <= cap; ++i)
        declarations += "<!ATTLIST x" + QByteArray::number(i) + " a CDATA \"1\">";
    refused("attribute declarations", withInternalSubset(invoice, declarations),
            QStringLiteral("belge türü bildirimi (DOCTYPE)"), 1);
    // The measured case: one 1 MB entity used 2000 times, 2 GB of text from a 1 MB file.
    refused("entity expansion", withEntityBomb(invoice, 1'000'000, 2'000),
            QStringLiteral("Belge okunamadı: varlık (entity) genişletmesi 16777216 karakter "
                           "sınırını aşıyor"),
            0);

    // Each whole-document reference is a pass over the whole document.
    const QByteArray signedInvoice =
        readBytesOrFail(QStringLiteral(BRISOLT_SIGNATURE_FIXTURES "/invoice-signed.xml"));
    // At eight references the signature is still checked, and the finding concerns the signature
    // value instead of the number of references.
    QTest::newRow("signature with references up to the cap")
        << withReferenceCount(signedInvoice, 8) << none << 0 << QStringLiteral("imza değeri");
    // Nine references are over the cap: the finding names the limit of 8, and the parser itself
    // raises no refusal.
    QTest::newRow("signature with more references")
        << withReferenceCount(signedInvoice, 9) << none << 0
        << QStringLiteral("imzada 8 başvurudan (ds:Reference) çoğu var");
}

// Each input goes through the parser every reader of untrusted XML uses, and through the checks
// the viewer's column and `validate` run: a refusal is a Turkish finding on the line it names,
// never an exhausted process.
void TestDocumentValidation::hostileInputs()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, refusal);
    QFETCH(int, line);
    QFETCH(QString, finding);

    QString error;
    int errorLine = -1;
    // `refused` starts out true and errorLine starts at -1, so the checks prove the parser sets
    // both whether or not it accepts the input.
    bool refused = true;
    const XmlDoc doc = parseXmlSafely(xml, QStringLiteral("belge.xml"), receivedDocumentOptions(),
                                      &error, &errorLine, &refused);
    // A null document comes back exactly when the row expects a refusal.
    QCOMPARE(!doc, !refusal.isEmpty());
    QCOMPARE(refused, !refusal.isEmpty());
    if (!refusal.isEmpty()) {
        QVERIFY2(error.contains(QStringLiteral("Belge okunamadı: ")), qPrintable(error));
        QVERIFY2(error.contains(refusal), qPrintable(error));
        QCOMPARE(errorLine, line);
    }

    // The outcome starts out as NotUblTr so that Checked is proved to be written; refused input
    // still counts as checked UBL-TR.
    ValidationInput outcome = ValidationInput::NotUblTr;
    const QList<DocumentValidation> results =
        validateDocument(xml, QStringLiteral("belge.xml"), {}, &outcome);
    QCOMPARE(outcome, ValidationInput::Checked);
    QCOMPARE(results.size(), 1);
    const DocumentValidation& r = results.first();
    const QString details = r.detailLines().join(u'\n');
    // Rows without an expected finding only have to show that no detail line calls the document
    // unreadable.
    if (finding.isEmpty()) {
        QVERIFY2(!details.contains(QStringLiteral("okunamadı")), qPrintable(details));
        return;
    }
    QVERIFY2(details.contains(finding), qPrintable(details));
    QVERIFY(r.findingCount() > 0);
    // A refusal becomes the single schema error, on the same line the parser named, and leaves the
    // signature unverifiable.
    if (!refusal.isEmpty()) {
        QCOMPARE(r.schemaErrors.size(), 1);
        QCOMPARE(r.schemaErrors.first().line, line);
        QVERIFY2(r.schemaErrors.first().message.startsWith(QStringLiteral("Belge okunamadı: ")),
                 qPrintable(r.schemaErrors.first().message));
        QCOMPARE(r.signature.status, SignatureReport::Status::Unverifiable);
        // A refusal without a line is named as such, never as "line 0".
        QVERIFY2(details.startsWith(line > 0 ? QStringLiteral("Şema, satır %1: ").arg(line)
                                             : QStringLiteral("Şema: Belge okunamadı: ")),
                 qPrintable(details));
    }
}

void TestDocumentValidation::otherXmlIsNotChecked_data()
{
    QTest::addColumn<QByteArray>("xml");
    // XHTML is well-formed but no UBL document at all.
    QTest::newRow("XHTML") << QByteArray("<html xmlns=\"http://www.w3.org/1999/xhtml\"/>");
    // A UBL component, not a document: the list does not read it as UBL-TR either.
    QTest::newRow("UBL component as the root")
        << QByteArray("<cbc:ID xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:"
                      "CommonBasicComponents-2\">1</cbc:ID>");
    // The root is a UBL document name, but its namespace is DespatchAdvice's; the name and the
    // namespace have to agree.
    QTest::newRow("UBL document root in another document's namespace")
        << QByteArray("<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:"
                      "DespatchAdvice-2\"/>");
}

void TestDocumentValidation::otherXmlIsNotChecked()
{
    QFETCH(QByteArray, xml);
    // The outcome starts out as Checked so that NotUblTr is proved to be written.
    ValidationInput outcome = ValidationInput::Checked;
    const QList<DocumentValidation> results =
        validateDocument(xml, QStringLiteral("sayfa.xml"), {}, &outcome);
    QCOMPARE(outcome, ValidationInput::NotUblTr);
    QVERIFY(results.isEmpty());
    // The reader behind the list must turn the same input away with NotUblTr, so the list and the
    // validator agree.
    ReceivedDocument::Outcome listed = ReceivedDocument::Outcome::Read;
    QString reason;
    QVERIFY(!ReceivedDocument::read(xml, QString(), &listed, &reason));
    QCOMPARE(listed, ReceivedDocument::Outcome::NotUblTr);
}

void TestDocumentValidation::listedSenderIsTheIssuerTheSignerIsMatchedWith_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("sender");    // the list's sender name
    QTest::addColumn<QString>("taxNumber"); // the list's VKN/TCKN
    QTest::addColumn<QString>("signerId");  // the signer certificate's VKN/TCKN
    QTest::addColumn<bool>("matches");      // the signer is the issuer

    // VKNs here have 10 digits and the TCKN has 11.
    const QString aaa = QStringLiteral("AAA Anonim Şirketi");
    const QString bbb = QStringLiteral("BBB Limited Şirketi");
    const QString ccc = QStringLiteral("CCC Gıda Ltd.");
    const QString vknA = QStringLiteral("1288331521");
    const QString vknB = QStringLiteral("1234567801");
    const QString vknC = QStringLiteral("5556667770");
    const QString tckn = QStringLiteral("12345678901");
    const auto invoice = [](const QString& parties) {
        return ublDocument(QStringLiteral("Invoice"), parties);
    };
    const QString supplierA = QStringLiteral("AccountingSupplierParty");

    // The scheme name is matched without regard to case.
    QTest::newRow("scheme in lower case")
        << invoice(role(supplierA, {QStringLiteral("vkn=") + vknA}, aaa)) << aaa << vknA << vknA
        << true;
    QTest::newRow("scheme in mixed case, a TCKN")
        << invoice(role(supplierA, {QStringLiteral("Tckn=") + tckn}, ccc)) << ccc << tckn << tckn
        << true;
    // A MERSISNO is no VKN/TCKN: the list shows no tax number, and a signer with the same digits
    // is not the issuer.
    QTest::newRow("scheme of another kind only")
        << invoice(role(supplierA, {QStringLiteral("MERSISNO=") + vknA}, aaa)) << aaa << QString()
        << vknA << false;
    // Every VKN/TCKN of the party is its own; the list shows the first.
    QTest::newRow("second identification of the supplier")
        << invoice(role(supplierA, {QStringLiteral("VKN=") + vknA, QStringLiteral("TCKN=") + tckn},
                        aaa))
        << aaa << vknA << tckn << true;
    QTest::newRow("signed by someone else")
        << invoice(role(supplierA, {QStringLiteral("VKN=") + vknA}, aaa)) << aaa << vknA << vknB
        << false;
    // An order response is issued by the seller; its buyer is the receiver.
    const QByteArray orderResponse = ublDocument(
        QStringLiteral("OrderResponse"),
        role(QStringLiteral("SellerSupplierParty"), {QStringLiteral("VKN=") + vknA}, aaa) +
            role(QStringLiteral("BuyerCustomerParty"), {QStringLiteral("VKN=") + vknB}, bbb));
    QTest::newRow("issued by the seller") << orderResponse << aaa << vknA << vknA << true;
    QTest::newRow("issued by the seller, signed by the buyer")
        << orderResponse << aaa << vknA << vknB << false;
    // The accounting supplier is the issuer even without a name; the seller next to it is not.
    const QByteArray unnamedSupplier =
        invoice(role(supplierA, {QStringLiteral("VKN=") + vknA}, QString()) +
                role(QStringLiteral("SellerSupplierParty"), {QStringLiteral("VKN=") + vknC}, ccc));
    // The unnamed supplier gives an empty sender name, while its VKN still comes from the
    // accounting supplier and not from the seller beside it.
    QTest::newRow("unnamed supplier beside a named seller")
        << unnamedSupplier << QString() << vknA << vknA << true;
    QTest::newRow("unnamed supplier beside a named seller, signed by the seller")
        << unnamedSupplier << QString() << vknA << vknC << false;
    // In a receipt advice the issuer is the delivery customer, not the despatch supplier.
    QTest::newRow("receipt advice: the delivery customer")
        << ublDocument(
               QStringLiteral("ReceiptAdvice"),
               role(QStringLiteral("DeliveryCustomerParty"), {QStringLiteral("VKN=") + vknB}, bbb) +
                   role(QStringLiteral("DespatchSupplierParty"), {QStringLiteral("VKN=") + vknA},
                        aaa))
        << bbb << vknB << vknB << true;
    QTest::newRow("receipt advice, signed by the despatch supplier")
        << ublDocument(
               QStringLiteral("ReceiptAdvice"),
               role(QStringLiteral("DeliveryCustomerParty"), {QStringLiteral("VKN=") + vknB}, bbb) +
                   role(QStringLiteral("DespatchSupplierParty"), {QStringLiteral("VKN=") + vknA},
                        aaa))
        << bbb << vknB << vknA << false;
    // The sender party is a party itself.
    QTest::newRow("application response: the sender party")
        << ublDocument(QStringLiteral("ApplicationResponse"),
                       QStringLiteral("<cac:SenderParty>%1</cac:SenderParty>"
                                      "<cac:ReceiverParty>%2</cac:ReceiverParty>")
                           .arg(partyContent({QStringLiteral("vkn=") + vknB}, bbb),
                                partyContent({QStringLiteral("VKN=") + vknA}, aaa)))
        << bbb << vknB << vknB << true;
}

void TestDocumentValidation::listedSenderIsTheIssuerTheSignerIsMatchedWith()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, sender);
    QFETCH(QString, taxNumber);
    QFETCH(QString, signerId);
    QFETCH(bool, matches);

    // The outcome starts out as Broken; the row rests on read() returning a document, with the
    // reason shown when it does not.
    ReceivedDocument::Outcome outcome = ReceivedDocument::Outcome::Broken;
    QString reason;
    const auto document = ReceivedDocument::read(xml, QString(), &outcome, &reason);
    QVERIFY2(document, qPrintable(reason));
    QCOMPARE(document->summary().senderName, sender);
    QCOMPARE(document->summary().senderTaxNumber, taxNumber);

    // The signer is matched against the same parsed tree that the list's summary came from.
    const xmlNode* root = xmlDocGetRootElement(document->tree());
    SignatureReport signature;
    signature.signerId = signerId;
    QCOMPARE(signerIsIssuer(signature, root), matches);
    // A signer whose VKN/TCKN is the one the list shows is the issuer the list names.
    if (!taxNumber.isEmpty()) {
        signature.signerId = taxNumber;
        QVERIFY(signerIsIssuer(signature, root));
    }
    // An empty signer id is never the issuer, even where the party has no VKN/TCKN to compare
    // with.
    signature.signerId.clear();
    QVERIFY(!signerIsIssuer(signature, root));
}

void TestDocumentValidation::signedDocumentsMatchTheirListedSender_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("position"); // of the document in the input; 0 for the input itself
    QTest::addColumn<bool>("matches");
    QTest::newRow("signed by the supplier")
        << signedFixture(QStringLiteral("invoice-signed.xml")) << 0 << true;
    QTest::newRow("signed by another")
        << signedFixture(QStringLiteral("invoice-signed-by-other.xml")) << 0 << false;
    QTest::newRow("supplier's scheme in lower case")
        << signedFixture(QStringLiteral("invoice-signed-lower-case-scheme.xml")) << 0 << true;
    QTest::newRow("supplier named as the seller")
        << signedFixture(QStringLiteral("invoice-signed-as-seller.xml")) << 0 << true;
    // Everything before "<Invoice", such as the XML declaration, is cut off so the invoice can be
    // embedded inside the envelope below.
    QByteArray invoice = signedFixture(QStringLiteral("invoice-signed-lower-case-scheme.xml"));
    invoice.remove(0, invoice.indexOf("<Invoice"));
    QTest::newRow("supplier's scheme in lower case, in an envelope")
        << QByteArray("<sh:StandardBusinessDocument "
                      "xmlns:sh=\"http://www.unece.org/cefact/namespaces/"
                      "StandardBusinessDocumentHeader\" "
                      "xmlns:ef=\"http://www.efatura.gov.tr/package-namespace\">"
                      "<ef:Package><Elements><ElementList>" +
                      invoice +
                      "</ElementList></Elements></ef:Package></sh:StandardBusinessDocument>")
        << 1 << true;
}

void TestDocumentValidation::signedDocumentsMatchTheirListedSender()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, position);
    QFETCH(bool, matches);

    // Each fixture must yield one document with a Valid signature and a signer id, so
    // matchesSupplier is decided by the signer alone.
    const QList<DocumentValidation> results = validateDocument(xml, QStringLiteral("x.xml"), {});
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first().position, position);
    const SignatureReport& signature = results.first().signature;
    QVERIFY2(signature.status == SignatureReport::Status::Valid,
             qPrintable(results.first().detailLines().join(u'\n')));
    QVERIFY(!signature.signerId.isEmpty());
    QCOMPARE(signature.matchesSupplier, matches);

    // The list reads the same document (taken out of its envelope, when in one).
    QByteArray listed = xml;
    if (position > 0) {
        QString error;
        // The envelope is parsed with the options the list uses. value() turns the 1-based
        // position into an index, and for a missing index it returns an empty entry whose xml the
        // read below rejects.
        const XmlDoc tree = parseXmlSafely(xml, QString(), receivedDocumentOptions(), &error);
        QVERIFY2(tree, qPrintable(error));
        listed = openEnvelope(tree.get()).documents.value(position - 1).xml;
    }
    ReceivedDocument::Outcome outcome = ReceivedDocument::Outcome::Broken;
    QString reason;
    const auto document = ReceivedDocument::read(listed, QString(), &outcome, &reason);
    QVERIFY2(document, qPrintable(reason));
    // Every fixture lists the same sender name, whoever signed it.
    QCOMPARE(document->summary().senderName, QStringLiteral("AAA Anonim Şirketi"));
    // The list's tax number equals the signer id exactly when the validator says the signer
    // matches.
    QCOMPARE(document->summary().senderTaxNumber == signature.signerId, matches);
    // The detail line says the same.
    QVERIFY(results.first().detailLines().join(u'\n').contains(
        matches ? QStringLiteral("belgeyi düzenleyenle aynı")
                : QStringLiteral("belgeyi düzenleyen değil")));
}

void TestDocumentValidation::sameAnswersFromSeveralThreads()
{
    // An envelope, a user-account message, a commercial invoice and an invoice with a changed
    // profile, so several paths run side by side.
    const QList<QByteArray> inputs = {
        readSample(QStringLiteral("1_TEMEL_FATURA_ZARF.xml")),
        readSample(QStringLiteral("4_KULLANICI_ACMA.xml")),
        readSample(QStringLiteral("7_TICARI_FATURA.xml")),
        invoiceWith(QStringLiteral("TICARIFATURA"), QStringLiteral("SATISFATURASI")),
    };
    // The expected answers are computed once on this thread before any worker starts.
    QStringList expected;
    for (const QByteArray& bytes : inputs)
        expected << describe(validateDocument(bytes, QStringLiteral("x"), {}));
    constexpr int kThreads = 4;
    // Each thread writes only its own slot, so the vector needs no lock; only each thread's last
    // round is kept and compared.
    std::vector<QStringList> answers(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&inputs, &answers, t] {
            for (int round = 0; round < 3; ++round) {
                QStringList lines;
                for (const QByteArray& bytes : inputs)
                    lines << describe(validateDocument(bytes, QStringLiteral("x"), {}));
                answers[size_t(t)] = lines;
            }
        });
    }
    // Every thread is joined before the answers are read, and the comparisons run here because
    // QTest checks are made on the test's own thread.
    for (std::thread& thread : threads)
        thread.join();
    for (const QStringList& answer : answers)
        QCOMPARE(answer, expected);
}

// Runs the tests with a QCoreApplication and no GUI; the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestDocumentValidation)
#include "TestDocumentValidation.moc"
