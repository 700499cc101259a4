/*
 * Checks verifySignature and its helpers against signed fixtures made at build time, the
 * authority's sample documents, and byte-level edits of a signed invoice. Each `_data` slot builds
 * rows holding an input, an optional roots folder and the report fields expected. The slot of the
 * same name fetches each row, verifies the input and compares status, reason, signer identity,
 * validity at signing, trust and whether roots count as configured. Helpers in the anonymous
 * namespace resolve fixture paths, format a report for failure messages, take a document out of an
 * envelope and ask signerIsIssuer about the issuing party. The first slot must run before any
 * other verification in the process, and the last compares concurrent results with results made on
 * one thread.
 */
#include "signature/SignatureVerification.h"

#include "documents/Envelope.h"
#include "tests/common/HostileXml.h"
#include "tests/common/TestFiles.h"
#include "validation/DocumentValidation.h"
#include "xml/SafeXml.h"

#include <QDir>
#include <QTest>

#include <libxml/parser.h>

#include <atomic>
#include <thread>
#include <vector>

using brisolt::validation::SignatureReport;
using brisolt::validation::signerIsIssuer;
using brisolt::validation::statusName;
using brisolt::validation::trustedRootCount;
using brisolt::validation::verifySignature;
using Status = SignatureReport::Status;

// Registers Status with Qt's meta-type system, so that addColumn<Status> and QFETCH can carry it
// through data rows.
Q_DECLARE_METATYPE(SignatureReport::Status)

namespace {

// A file made by make-signature-fixtures.sh at build time.
QString signedFixture(const QString& name)
{
    // BRISOLT_SIGNATURE_FIXTURES is a compile-time string naming the fixture folder; filePath only
    // joins the name onto it and does not check that the file exists.
    return QDir(QStringLiteral(BRISOLT_SIGNATURE_FIXTURES)).filePath(name);
}

// Every fixture is read through the shared test reader, so all slots get their bytes the same way.
QByteArray readSignedFixture(const QString& name)
{
    return brisolt::test::readBytesOrFail(signedFixture(name));
}

// A folder of trusted roots made with the fixtures ("roots-ca", "roots-ca-der", "roots-other",
// "roots-none" without a certificate), or none for an empty name.
QString rootsFolder(const QString& name)
{
    // An empty name gives a null QString, which the rows use to mean "no roots". Any other name
    // becomes a path under the fixture folder, even for a folder that does not exist, which lets
    // trustedRootCounts cover a missing folder.
    return name.isEmpty() ? QString() : signedFixture(name);
}

QString describe(const SignatureReport& r)
{
    // Used as the failure text of QVERIFY2: the status name with the report's reason in brackets
    // after it.
    return QStringLiteral("%1 (%2)").arg(statusName(r.status), r.reason);
}

// The first element of that local name, depth first.
xmlNode* findElement(xmlNode* node, const char* name)
{
    // Walks the siblings in order and searches each element's children before going on to the next
    // sibling, so the first match in document order wins. Only element nodes are compared, and
    // only by their local name, without any prefix.
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>(name)))
            return n;
        if (xmlNode* found = findElement(n->children, name))
            return found;
    }
    return nullptr;
}

// A document of an envelope taken out as a document of its own, the way envelopes are opened.
QByteArray takenOutOfEnvelope(const QByteArray& envelope, const char* rootName)
{
    // The parse error text is filled in but never read; a failed parse leaves tree empty, and the
    // function then returns an empty array.
    QString error;
    brisolt::XmlDoc tree =
        brisolt::parseXmlSafely(envelope, QString(), brisolt::SafeParseOptions{}, &error);
    // The search starts at the envelope's root element itself, so a root with the wanted name
    // would be returned as it is.
    xmlNode* element = tree ? findElement(xmlDocGetRootElement(tree.get()), rootName) : nullptr;
    // An empty array means either that the envelope did not parse or that no element has that
    // name; the caller rejects both with isEmpty.
    return element ? brisolt::standaloneXml(element) : QByteArray();
}

// Whether the checks take the report's signer for the party that issues the document: the
// signature reports the signer's VKN/TCKN, and the document's issuing party is compared with it.
bool signerIsIssuerOf(const QByteArray& xml, const SignatureReport& report)
{
    QString error;
    // Parsed with receivedDocumentOptions, not the default options used for envelopes. A document
    // that fails to parse gives false, so it never counts as issued by the signer.
    const brisolt::XmlDoc tree =
        brisolt::parseXmlSafely(xml, QString(), brisolt::receivedDocumentOptions(), &error);
    return tree && signerIsIssuer(report, xmlDocGetRootElement(tree.get()));
}

// kInvoiceVkn and kDespatchVkn are the signer IDs the fixtures carry. The despatch ID also serves
// as the other party in the signed-by-other and certificate-replaced invoice rows.
constexpr char kInvoiceVkn[] = "1288331521";
constexpr char kDespatchVkn[] = "1234567801";
// The reason fragment expected whenever a document's content was edited after signing.
constexpr char kDocumentChanged[] = "belge imzalandıktan sonra değiştirilmiş";

} // namespace

// QTest runs private slots in the order they are declared, and it feeds each `_data` slot's rows
// to the slot of the same name, which is why the parser-settings check is declared first.
class TestSignatureVerification : public QObject
{
    Q_OBJECT

private slots:
    // First: it needs the process's first verification.
    void keepsTheParserSettingsOfTheProcess();
    void signedFixtures_data();
    void signedFixtures();
    void trustedRootCounts_data();
    void trustedRootCounts();
    void unsignedDocumentsAreAbsent_data();
    void unsignedDocumentsAreAbsent();
    void unreadableSignatures_data();
    void unreadableSignatures();
    void referencesUpToTheCapAreChecked_data();
    void referencesUpToTheCapAreChecked();
    void authoritySamples_data();
    void authoritySamples();
    void documentsTakenOutOfEnvelopes_data();
    void documentsTakenOutOfEnvelopes();
    void verifiesFromSeveralThreadsAtOnce();
};

void TestSignatureVerification::keepsTheParserSettingsOfTheProcess()
{
    // Setting up the XML libraries installs the hardened external entity loader, which is captured
    // before the process's first verification.
    brisolt::initialiseXmlLibraries();
    const xmlExternalEntityLoader hardened = xmlGetExternalEntityLoader();
    // This is the first verification in the process, and so the point where the signature library
    // starts up; with no roots folder the fixture still has to be Valid.
    const SignatureReport r =
        verifySignature(readSignedFixture(QStringLiteral("invoice-signed.xml")));
    QVERIFY2(r.status == Status::Valid, qPrintable(describe(r)));
    // libxmlsec1's start-up installs an entity loader of its own; the hardened parser's stays.
    QVERIFY(xmlGetExternalEntityLoader() == hardened);
}

void TestSignatureVerification::signedFixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("roots");
    QTest::addColumn<Status>("status");
    QTest::addColumn<QString>("reason"); // a part of the reason; empty: the reason is empty
    // signerId is the serialNumber the signer's certificate carries; matchesSupplier is what
    // signerIsIssuerOf must return; validAtSigning and trusted mirror the report fields of the
    // same names.
    QTest::addColumn<QString>("signerId");
    QTest::addColumn<bool>("matchesSupplier");
    QTest::addColumn<bool>("validAtSigning");
    QTest::addColumn<bool>("trusted");

    // A null string that stands both for "no roots folder" and for "the reason must be empty".
    const QString none;
    const QString vkn = QString::fromLatin1(kInvoiceVkn);
    const QString changed = QString::fromUtf8(kDocumentChanged);
    // With no roots the signature still verifies as Valid, but trusted stays false: trust needs a
    // configured root that the chain reaches.
    QTest::newRow("signed invoice, no roots")
        << "invoice-signed.xml" << none << Status::Valid << none << vkn << true << true << false;
    QTest::newRow("signed invoice, its CA as root (PEM)")
        << "invoice-signed.xml"
        << "roots-ca" << Status::Valid << none << vkn << true << true << true;
    QTest::newRow("signed invoice, its CA as root (DER)")
        << "invoice-signed.xml"
        << "roots-ca-der" << Status::Valid << none << vkn << true << true << true;
    // roots-other holds a root that the invoice's chain does not reach, so the status stays Valid
    // and trusted is false.
    QTest::newRow("signed invoice, another root")
        << "invoice-signed.xml"
        << "roots-other" << Status::Valid << none << vkn << true << true << false;
    // A folder without a certificate configures no roots.
    QTest::newRow("signed invoice, roots folder without a certificate")
        << "invoice-signed.xml"
        << "roots-none" << Status::Valid << none << vkn << true << true << false;
    // The supplier's name and VKN in a certificate under a root the user did not trust: only
    // the chain tells it from the supplier's own.
    QTest::newRow("forged signer, no roots") << "invoice-signed-forged.xml" << none << Status::Valid
                                             << none << vkn << true << true << false;
    // The forged certificate carries the supplier's VKN, so signerId and matchesSupplier agree
    // with the real invoice; only trusted tells the two apart, and it is false under the
    // supplier's CA.
    QTest::newRow("forged signer, the supplier's CA as root")
        << "invoice-signed-forged.xml"
        << "roots-ca" << Status::Valid << none << vkn << true << true << false;
    // Trusting the forger's own root makes the forged signature trusted, which shows that trust
    // follows the configured roots and not the names in the certificate.
    QTest::newRow("forged signer, its own root trusted")
        << "invoice-signed-forged.xml"
        << "roots-other" << Status::Valid << none << vkn << true << true << true;
    // An ECDSA signing key has to verify and chain exactly as the other key does.
    QTest::newRow("signed invoice, ECDSA key")
        << "invoice-signed-ecdsa.xml"
        << "roots-ca" << Status::Valid << none << vkn << true << true << true;
    QTest::newRow("signed despatch advice")
        << "despatch-signed.xml"
        << "roots-ca" << Status::Valid << none << QString::fromLatin1(kDespatchVkn) << true << true
        << true;
    // The issuer read as the document list reads it: its scheme in any case, a seller as the
    // issuer of a document without an accounting supplier.
    QTest::newRow("signed invoice, supplier's scheme in lower case")
        << "invoice-signed-lower-case-scheme.xml"
        << "roots-ca" << Status::Valid << none << vkn << true << true << true;
    QTest::newRow("signed invoice, supplier named as the seller")
        << "invoice-signed-as-seller.xml"
        << "roots-ca" << Status::Valid << none << vkn << true << true << true;
    // A valid signature chained to the trusted CA, but signerIsIssuerOf is false because the
    // signer's ID is not that of the invoice's issuing party.
    QTest::newRow("invoice signed by someone else")
        << "invoice-signed-by-other.xml"
        << "roots-ca" << Status::Valid << none << QString::fromLatin1(kDespatchVkn) << false << true
        << true;
    // Before the certificate existed: not valid at signing, and the chain does not verify at
    // that time either.
    QTest::newRow("signing time before the certificate")
        << "invoice-signed-before-certificate.xml"
        << "roots-ca" << Status::Valid << "geçerlilik süresi dışında" << vkn << true << false
        << false;
    // Every Invalid row expects trusted to be false, because the chain is not checked once the
    // signature fails to verify.
    QTest::newRow("invoice amount changed after signing")
        << "invoice-amount-changed.xml"
        << "roots-ca" << Status::Invalid << changed << vkn << true << true << false;
    QTest::newRow("despatch quantity changed after signing")
        << "despatch-quantity-changed.xml"
        << "roots-ca" << Status::Invalid << changed << QString::fromLatin1(kDespatchVkn) << true
        << true << false;
    // Editing the signing time breaks the digest over the signed properties; the reason fragment
    // names that part, and validAtSigning is false.
    QTest::newRow("signing time changed after signing")
        << "invoice-signing-time-changed.xml"
        << "roots-ca" << Status::Invalid << "SignedProperties) imzalandıktan sonra değiştirilmiş"
        << vkn << true << false << false;
    // The signer is still read from the certificate when the signature value does not verify, so
    // signerId is filled in on Invalid rows as well.
    QTest::newRow("signature value changed")
        << "invoice-signature-value-changed.xml"
        << "roots-ca" << Status::Invalid << "imza değeri" << vkn << true << true << false;
    // The certificate names another signer, whose key does not verify the signature.
    QTest::newRow("certificate replaced")
        << "invoice-certificate-replaced.xml"
        << "roots-ca" << Status::Invalid << "imza değeri" << QString::fromLatin1(kDespatchVkn)
        << false << true << false;
    // A certificate made later for the same key, naming the supplier: the key verifies, but the
    // signed properties name the certificate that was really used.
    QTest::newRow("certificate reissued for the same key")
        << "invoice-certificate-reissued.xml"
        << "roots-ca" << Status::Invalid << "(SigningCertificate) değil" << vkn << true << true
        << false;
    // The signed properties are left out of the references, so the row expects Invalid and
    // validAtSigning false.
    QTest::newRow("signed properties not covered")
        << "invoice-signed-without-properties.xml"
        << "roots-ca" << Status::Invalid << "SignedProperties) kapsamıyor" << vkn << true << false
        << false;
}

void TestSignatureVerification::signedFixtures()
{
    QFETCH(QString, file);
    QFETCH(QString, roots);
    QFETCH(Status, status);
    QFETCH(QString, reason);
    QFETCH(QString, signerId);
    QFETCH(bool, matchesSupplier);
    QFETCH(bool, validAtSigning);
    QFETCH(bool, trusted);

    const QByteArray xml = readSignedFixture(file);
    const SignatureReport r = verifySignature(xml, rootsFolder(roots));
    QVERIFY2(r.status == status, qPrintable(describe(r)));
    // An empty reason column requires the report's reason to be empty; otherwise the column only
    // has to be a substring, so a row can name just the distinctive part of a longer message.
    if (reason.isEmpty())
        QVERIFY2(r.reason.isEmpty(), qPrintable(r.reason));
    else
        QVERIFY2(r.reason.contains(reason), qPrintable(r.reason));
    QCOMPARE(r.signerId, signerId);
    // The signer is a distinguished name that starts with CN= and carries serialNumber= followed
    // by the signer ID, for example serialNumber=1288331521 on the invoice rows.
    QVERIFY2(r.signer.startsWith(QLatin1String("CN=")), qPrintable(r.signer));
    QVERIFY2(r.signer.contains(QLatin1String("serialNumber=") + signerId), qPrintable(r.signer));
    QCOMPARE(signerIsIssuerOf(xml, r), matchesSupplier);
    QCOMPARE(r.certificateValidAtSigning, validAtSigning);
    QCOMPARE(r.trusted, trusted);
    // Roots count as configured when the folder holds a certificate; a signature that did not
    // verify is not checked against them.
    const bool configured =
        status == Status::Valid && !roots.isEmpty() && roots != QLatin1String("roots-none");
    QCOMPARE(r.rootsConfigured, configured);
}

void TestSignatureVerification::trustedRootCounts_data()
{
    QTest::addColumn<QString>("roots");
    QTest::addColumn<int>("count");
    QTest::newRow("none named") << QString() << 0;
    // The PEM and DER folders each hold one certificate, and both encodings are counted.
    QTest::newRow("PEM") << "roots-ca" << 1;
    QTest::newRow("DER") << "roots-ca-der" << 1;
    QTest::newRow("no certificate in it") << "roots-none" << 0;
    // A folder that does not exist counts zero roots rather than failing.
    QTest::newRow("missing folder") << "no-such-folder" << 0;
}

void TestSignatureVerification::trustedRootCounts()
{
    QFETCH(QString, roots);
    QFETCH(int, count);
    QCOMPARE(trustedRootCount(rootsFolder(roots)), count);
}

void TestSignatureVerification::unsignedDocumentsAreAbsent_data()
{
    QTest::addColumn<QByteArray>("xml");
    // BRISOLT_SOURCE_DIR points at the source tree, whose built-in sample documents carry no
    // signature.
    const QString samples = QStringLiteral(BRISOLT_SOURCE_DIR "/resources/samples/");
    QTest::newRow("built-in invoice")
        << brisolt::test::readBytesOrFail(samples + QStringLiteral("efatura.xml"));
    QTest::newRow("built-in despatch advice")
        << brisolt::test::readBytesOrFail(samples + QStringLiteral("eirsaliye.xml"));
    // A signature elsewhere than in the extension content does not sign the document.
    QByteArray moved = readSignedFixture(QStringLiteral("invoice-signed.xml"));
    // Cuts out the ds:Signature block, from its start tag through its end tag, and pastes it
    // before each closing cbc:Note tag. start > 0 and end > start confirm that both tags were
    // found, in that order.
    const qsizetype start = moved.indexOf("<ds:Signature ");
    const qsizetype end = moved.indexOf("</ds:Signature>") + qsizetype(strlen("</ds:Signature>"));
    QVERIFY(start > 0 && end > start);
    const QByteArray signature = moved.mid(start, end - start);
    moved.remove(start, end - start);
    moved.replace("</cbc:Note>", signature + "</cbc:Note>");
    // Confirms that a Note existed, so the signature was really moved and not simply dropped.
    QVERIFY(moved.contains(signature));
    QTest::newRow("signature outside the extensions") << moved;
    // An envelope is Absent at its own level; the documents inside it are verified after they are
    // taken out, as documentsTakenOutOfEnvelopes does.
    QTest::newRow("envelope (its documents are checked one by one)") << brisolt::test::readFixture(
        QStringLiteral("ubl-tr-samples"), QStringLiteral("1_TEMEL_FATURA_ZARF.xml"));
}

void TestSignatureVerification::unsignedDocumentsAreAbsent()
{
    QFETCH(QByteArray, xml);
    // Verified with roots-ca configured, so trusted being false shows that an absent signature
    // never reports trust, even when roots exist.
    const SignatureReport r = verifySignature(xml, rootsFolder(QStringLiteral("roots-ca")));
    QVERIFY2(r.status == Status::Absent, qPrintable(describe(r)));
    QVERIFY(r.signer.isEmpty());
    QVERIFY(r.signerId.isEmpty());
    QVERIFY(!signerIsIssuerOf(xml, r));
    QVERIFY(!r.trusted);
}

void TestSignatureVerification::unreadableSignatures_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("reason");

    // Each malformed row starts from the valid signed invoice and changes one thing, so the reason
    // expected comes from that edit alone.
    const QByteArray signedInvoice = readSignedFixture(QStringLiteral("invoice-signed.xml"));
    // Unclosed markup fails to parse, and the row expects the parse-failure reason.
    QTest::newRow("not XML") << QByteArray("<Invoice><unclosed>") << "okunamadı";

    QByteArray noCertificate = signedInvoice;
    const qsizetype keyInfo = noCertificate.indexOf("<ds:KeyInfo>");
    const QByteArray keyInfoEnd("</ds:KeyInfo>");
    // The length removed is the end tag's index plus its 13 bytes minus the start. With KeyInfo at
    // 100 and its end tag at 900, that removes 813 bytes, from index 100 through 912.
    noCertificate.remove(keyInfo, noCertificate.indexOf(keyInfoEnd) + keyInfoEnd.size() - keyInfo);
    // No certificate may remain anywhere else in the document, or the row would not test a missing
    // certificate.
    QVERIFY(!noCertificate.contains("X509Certificate"));
    QTest::newRow("no certificate") << noCertificate << "sertifikası yok";

    // A reference that would read a local file is refused, never followed.
    QByteArray fileReference = signedInvoice;
    // Retargets the SignedProperties reference to a local file URI; the row expects the URI type
    // to be refused.
    fileReference.replace("URI=\"#SignedProperties\"", "URI=\"file:///etc/hostname\"");
    QVERIFY(fileReference.contains("file:///etc/hostname"));
    QTest::newRow("reference to a file") << fileReference << "invalid URI type";

    // Transforms that run programs from the document are not applied.
    const QByteArray enveloped =
        "<ds:Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>";
    // Confirms that the anchor exists; otherwise replace would change nothing, and both transform
    // rows would test the unedited invoice.
    QVERIFY(signedInvoice.contains(enveloped));
    QByteArray xpath = signedInvoice;
    // The XPath transform is added right after the enveloped-signature transform, inside the same
    // reference.
    xpath.replace(enveloped, enveloped +
                                 "<ds:Transform "
                                 "Algorithm=\"http://www.w3.org/TR/1999/REC-xpath-19991116\">"
                                 "<ds:XPath>not(ancestor-or-self::ds:Signature)</ds:XPath>"
                                 "</ds:Transform>");
    QTest::newRow("XPath transform") << xpath << "transform is disabled";
    QByteArray xslt = signedInvoice;
    // The stylesheet would read a local file through document(); the row expects it to be refused
    // as a disabled transform.
    xslt.replace(enveloped,
                 enveloped + "<ds:Transform "
                             "Algorithm=\"http://www.w3.org/TR/1999/REC-xslt-19991116\">"
                             "<xsl:stylesheet xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
                             "version=\"1.0\"><xsl:template match=\"/\">"
                             "<xsl:copy-of select=\"document('file:///etc/hostname')\"/>"
                             "</xsl:template></xsl:stylesheet></ds:Transform>");
    QTest::newRow("XSLT transform") << xslt << "transform is disabled";

    // Every reference is digested over what it names, the whole document at most: their number,
    // and the transforms of each, are bounded before anything is digested.
    QTest::newRow("more references than the cap")
        << brisolt::test::withReferenceCount(signedInvoice, 9)
        << "imzada 8 başvurudan (ds:Reference) çoğu var";
    const QByteArray c14n =
        "<ds:Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>";
    QByteArray transforms = signedInvoice;
    // Four extra canonicalisation transforms after the enveloped one give that reference at least
    // five transforms, more than the 4 named in the reason.
    transforms.replace(enveloped, enveloped + c14n + c14n + c14n + c14n);
    QTest::newRow("more transforms than the cap") << transforms << "4 dönüşümden";
    // An XPointer expression is a program run over the whole document.
    QByteArray xpointer = signedInvoice;
    // &gt; is the escaped greater-than sign inside the attribute value, so the edited document
    // still parses.
    xpointer.replace("URI=\"#SignedProperties\"", "URI=\"#xpointer(//*[count(//*) &gt; 0])\"");
    QVERIFY(xpointer.contains("#xpointer("));
    QTest::newRow("XPointer expression") << xpointer << "XPointer ifadesi";

    // Two elements of the signature with one Id: a reference could mean either.
    QByteArray duplicateId = signedInvoice;
    // KeyInfo gets the Id that the SignedProperties reference points at, so two elements now
    // answer to one fragment.
    duplicateId.replace("<ds:KeyInfo>", "<ds:KeyInfo Id=\"SignedProperties\">");
    QTest::newRow("duplicate Id") << duplicateId << "Id";
}

void TestSignatureVerification::unreadableSignatures()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, reason);
    // Verified without roots; every row must come back Unverifiable, not Invalid.
    const SignatureReport r = verifySignature(xml);
    QVERIFY2(r.status == Status::Unverifiable, qPrintable(describe(r)));
    QVERIFY2(r.reason.contains(reason), qPrintable(r.reason));
}

void TestSignatureVerification::referencesUpToTheCapAreChecked_data()
{
    QTest::addColumn<int>("references");
    QTest::addColumn<Status>("status");
    QTest::addColumn<QString>("reason");
    // The invoice as signed has 2 references. Adding references changes SignedInfo, so at 3
    // through 8 the digests match but the signature value does not, and at 9 the cap refuses the
    // document before anything is digested.
    QTest::newRow("as signed (2)") << 2 << Status::Valid << QString();
    // SignedInfo changed: the digests still match, the signature value no longer does.
    QTest::newRow("3") << 3 << Status::Invalid << "imza değeri";
    QTest::newRow("8, the cap") << 8 << Status::Invalid << "imza değeri";
    QTest::newRow("9") << 9 << Status::Unverifiable << "başvurudan (ds:Reference) çoğu var";
}

void TestSignatureVerification::referencesUpToTheCapAreChecked()
{
    QFETCH(int, references);
    QFETCH(Status, status);
    QFETCH(QString, reason);
    const QByteArray xml = brisolt::test::withReferenceCount(
        readSignedFixture(QStringLiteral("invoice-signed.xml")), references);
    // Confirms that withReferenceCount produced exactly the number asked for.
    QCOMPARE(int(xml.count("<ds:Reference ")), references);
    const SignatureReport r = verifySignature(xml);
    QVERIFY2(r.status == status, qPrintable(describe(r)));
    if (reason.isEmpty())
        QVERIFY2(r.reason.isEmpty(), qPrintable(r.reason));
    else
        QVERIFY2(r.reason.contains(reason), qPrintable(r.reason));
    // The signer is known whatever the verdict.
    QCOMPARE(r.signerId, QString::fromLatin1(kInvoiceVkn));
}

void TestSignatureVerification::authoritySamples_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Status>("status");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("signingTime");

    // The authority's invoices and responses were edited after signing; its user-account
    // messages were not.
    QTest::newRow("basic invoice")
        << "1_TEMEL_FATURA.xml" << Status::Invalid << QString::fromUtf8(kDocumentChanged)
        << "2013-06-19T14:47:55.311+03:00";
    QTest::newRow("application response")
        << "2_UYGULAMA_YANITI_KABUL.xml" << Status::Invalid << QString::fromUtf8(kDocumentChanged)
        << "2013-06-27T09:56:09.861+03:00";
    QTest::newRow("user-account message")
        << "4_KULLANICI_ACMA.xml" << Status::Valid << QString() << "2013-06-19T11:03:48.830+03:00";
}

void TestSignatureVerification::authoritySamples()
{
    QFETCH(QString, file);
    QFETCH(Status, status);
    QFETCH(QString, reason);
    QFETCH(QString, signingTime);

    const QByteArray xml = brisolt::test::readFixture(QStringLiteral("ubl-tr-samples"), file);
    const SignatureReport r = verifySignature(xml);
    QVERIFY2(r.status == status, qPrintable(describe(r)));
    // The whole reason is compared here, not a substring: empty for the Valid sample and exactly
    // kDocumentChanged for the others.
    QCOMPARE(r.reason, reason);
    // The authority's test certificate: serialNumber 9999999999, the sender's VKN in each sample.
    QCOMPARE(r.signerId, QStringLiteral("9999999999"));
    // In each sample the signer's ID matches the issuing party.
    QVERIFY(signerIsIssuerOf(xml, r));
    QCOMPARE(r.signer, QStringLiteral("CN=e-Fatura Deneme A.Ş.,serialNumber=9999999999,"
                                      "OU=e-Fatura Deneme A.Ş."));
    // The signing time is compared as exact text, fractional seconds and offset included.
    QCOMPARE(r.signingTime, signingTime);
    // Valid from 2010-02-04 to 2015-02-03.
    QVERIFY(r.certificateValidAtSigning);
    // No roots are configured, so a sample that verifies is still not trusted.
    QVERIFY(!r.trusted);
}

void TestSignatureVerification::documentsTakenOutOfEnvelopes_data()
{
    QTest::addColumn<QByteArray>("envelope");
    QTest::addColumn<QByteArray>("rootName");
    QTest::addColumn<Status>("status");
    QTest::addColumn<QString>("reason");

    QTest::newRow("authority's user-account envelope")
        << brisolt::test::readFixture(QStringLiteral("ubl-tr-samples"),
                                      QStringLiteral("4_KULLANICI_ACMA_ZARF.xml"))
        << QByteArray("ProcessUserAccount") << Status::Valid << QString();
    // The invoice inside this envelope fails with the same reason as the standalone sample of the
    // basic invoice.
    QTest::newRow("authority's invoice envelope")
        << brisolt::test::readFixture(QStringLiteral("ubl-tr-samples"),
                                      QStringLiteral("1_TEMEL_FATURA_ZARF.xml"))
        << QByteArray("Invoice") << Status::Invalid << QString::fromUtf8(kDocumentChanged);

    // The signed invoice in an envelope whose root declares namespaces of its own, one of them
    // a default namespace the invoice does not use.
    QByteArray invoice = readSignedFixture(QStringLiteral("invoice-signed.xml"));
    // Drops everything before the Invoice start tag, the XML declaration included, so the invoice
    // can sit inside the envelope's body.
    invoice.remove(0, invoice.indexOf("<Invoice"));
    const QByteArray envelope =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<sh:StandardBusinessDocument "
        "xmlns:sh=\"http://www.unece.org/cefact/namespaces/StandardBusinessDocumentHeader\" "
        "xmlns:ef=\"http://www.efatura.gov.tr/package-namespace\" "
        "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">"
        "<ef:Package><Elements xmlns=\"urn:example:elements\"><ElementList>" +
        invoice + "</ElementList></Elements></ef:Package></sh:StandardBusinessDocument>";
    QTest::newRow("signed invoice in an envelope")
        << envelope << QByteArray("Invoice") << Status::Valid << QString();
}

void TestSignatureVerification::documentsTakenOutOfEnvelopes()
{
    QFETCH(QByteArray, envelope);
    QFETCH(QByteArray, rootName);
    QFETCH(Status, status);
    QFETCH(QString, reason);

    // The envelope itself is no signed document.
    QVERIFY(verifySignature(envelope).status == Status::Absent);
    // The document is taken out with the safe parser and standaloneXml, as envelopes are opened,
    // before it is verified on its own.
    const QByteArray document = takenOutOfEnvelope(envelope, rootName.constData());
    QVERIFY(!document.isEmpty());
    const SignatureReport r = verifySignature(document);
    QVERIFY2(r.status == status, qPrintable(describe(r)));
    QCOMPARE(r.reason, reason);
    QVERIFY(signerIsIssuerOf(document, r));
}

void TestSignatureVerification::verifiesFromSeveralThreadsAtOnce()
{
    // Six fixtures that mix Valid and Invalid outcomes, so a report leaking between threads would
    // show up as a mismatch.
    const QStringList files = {
        QStringLiteral("invoice-signed.xml"),
        QStringLiteral("invoice-amount-changed.xml"),
        QStringLiteral("despatch-signed.xml"),
        QStringLiteral("invoice-signature-value-changed.xml"),
        QStringLiteral("invoice-signing-time-changed.xml"),
        QStringLiteral("invoice-certificate-replaced.xml"),
    };
    std::vector<QByteArray> inputs;
    std::vector<SignatureReport> expected;
    const QString roots = rootsFolder(QStringLiteral("roots-ca"));
    for (const QString& f : files) {
        inputs.push_back(readSignedFixture(f));
        // The reference reports are made one at a time on this thread, before any worker starts.
        expected.push_back(verifySignature(inputs.back(), roots));
    }
    QVERIFY(expected[0].status == Status::Valid && expected[0].trusted);
    QVERIFY(expected[1].status == Status::Invalid);

    // With 6 threads, 8 rounds and 6 inputs, thread t in round r verifies input (t + r) % 6, so in
    // each round the threads verify six different inputs at once. For example, t = 5 and r = 3
    // give 8 % 6 = 2, the despatch advice.
    constexpr int kThreads = 6;
    constexpr int kRounds = 8;
    // Both counters are atomic because every thread writes them.
    std::atomic<int> mismatches{0};
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        // Captures the locals by reference and t by value, so each thread keeps its own index
        // while sharing the inputs and expected reports, which no thread modifies.
        threads.emplace_back([&, t] {
            // Start together, so the verifications overlap.
            ++ready;
            // A spin barrier: no thread starts verifying until all six have arrived.
            while (ready.load() < kThreads)
                std::this_thread::yield();
            for (int round = 0; round < kRounds; ++round) {
                const size_t i = size_t(t + round) % inputs.size();
                const SignatureReport r = verifySignature(inputs[i], roots);
                const SignatureReport& e = expected[i];
                // signer and certificateValidAtSigning are not among the fields compared.
                if (r.status != e.status || r.reason != e.reason || r.signerId != e.signerId ||
                    r.trusted != e.trusted || r.signingTime != e.signingTime)
                    ++mismatches;
            }
        });
    }
    // Every thread is joined before mismatches is read and before the locals the lambdas refer to
    // go out of scope.
    for (std::thread& thread : threads)
        thread.join();
    QCOMPARE(mismatches.load(), 0);
}

QTEST_GUILESS_MAIN(TestSignatureVerification)
#include "TestSignatureVerification.moc"
