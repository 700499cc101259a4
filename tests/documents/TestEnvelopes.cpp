// Envelopes ("zarf"): the authority's own envelopes and ones made here are opened, each business
// document taken out as a document of its own, envelopes without one skipped with the reason, in
// files and in ZIP archives alike.
#include "documents/DocumentInputs.h"
#include "documents/DocumentRendering.h"
#include "documents/Envelope.h"
#include "documents/ReceivedDocument.h"
#include "tests/common/DocumentWaits.h"
#include "tests/common/ReceivedFixtures.h"
#include "tests/common/ResultChecks.h"
#include "tests/common/TestFiles.h"
#include "validation/DocumentValidation.h"
#include "xml/SafeXml.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <libxml/c14n.h>

#include <algorithm>

using namespace brisolt;
using namespace brisolt::test;

namespace {

// Checks that loadInput splits an envelope into LoadedDocuments, each of which loadInputDocument
// can read again alone from its InputDocument. The viewer's list (listedByListing) and
// validateDocument must agree on which documents an envelope carries. canonical compares two
// documents after C14N, so layout does not matter. numberOf reads a document's number, or a "not
// read" text with the reason. fileInput takes the first input collectInputs finds for a path.
// kArea names the fixture area the authority's sample files are read from. All slots share one
// temporary folder, m_dir, so rows whose files are written there name them after their data tag.
const QString kArea = QStringLiteral("documents");

// Canonical XML (C14N 1.0, comments dropped) of a document parsed with the safe parser; empty
// when it does not parse.
QByteArray canonical(const QByteArray& bytes)
{
    QString error;
    // The default options and an empty base name are passed. On failure the parser's message goes
    // into error, which is not used further.
    const XmlDoc doc = parseXmlSafely(bytes, QString(), SafeParseOptions(), &error);
    if (!doc)
        return QByteArray();
    xmlChar* out = nullptr;
    // A null node set dumps the whole document, and the trailing 0 leaves comments out. The call
    // returns the byte count, or a negative value on failure, and libxml2 allocates out.
    const int size = xmlC14NDocDumpMemory(doc.get(), nullptr, XML_C14N_1_0, nullptr, 0, &out);
    QByteArray result =
        size >= 0 ? QByteArray(reinterpret_cast<const char*>(out), size) : QByteArray();
    // out was allocated by libxml2, so it is released with xmlFree rather than delete.
    xmlFree(out);
    return result;
}

QString numberOf(const QByteArray& bytes)
{
    // The starting value is overwritten by read, which reports the outcome through the pointer.
    ReceivedDocument::Outcome outcome = ReceivedDocument::Outcome::Broken;
    QString reason;
    const auto document = ReceivedDocument::read(bytes, QString(), &outcome, &reason);
    // If reading fails, the returned text carries the reason, so a failed QCOMPARE shows why
    // instead of an empty number.
    return document ? document->summary().number : QStringLiteral("not read: ") + reason;
}

InputDocument fileInput(const QString& path)
{
    // Only the first input found is used. value(0) gives a default InputDocument when nothing was
    // found.
    const InputCollection found = collectInputs({path});
    return found.documents.value(0);
}

} // namespace

class TestEnvelopes : public QObject
{
    Q_OBJECT

private slots:
    void authorityEnvelopes_data();
    void authorityEnvelopes();
    void envelopedInvoiceIsTheSampleItself();
    void twoInvoicesInOneEnvelope();
    void envelopesInAnArchive();
    void notEnvelopes_data();
    void notEnvelopes();
    void packagesAreWalkedAlikeByListAndChecks_data();
    void packagesAreWalkedAlikeByListAndChecks();

private:
    // m_dir lives as long as the test object, so every slot and row writes into the same folder.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
};

void TestEnvelopes::authorityEnvelopes_data()
{
    // Each row gives the fixture, the expected status, the root names and ids of the documents
    // taken out, and the start of the reason. An empty reason matches anything, because every text
    // starts with "".
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("roots");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("reason");
    QTest::newRow("invoice") << "1_TEMEL_FATURA_ZARF.xml" << int(Status::Done)
                             << QStringList{QStringLiteral("Invoice")}
                             << QStringList{QStringLiteral("TST2013000000766")} << QString();
    QTest::newRow("application response")
        << "2_UYGULAMA_YANITI_KABUL_ZARF.xml" << int(Status::Done)
        << QStringList{QStringLiteral("ApplicationResponse")}
        << QStringList{QStringLiteral("c3173268-2a56-48e7-a7c5-e8344cf283df")} << QString();
    // A system response envelope is Skipped and gives no documents, only a reason.
    QTest::newRow("system response")
        << "1_SISTEM_YANITI_MERKEZ.xml" << int(Status::Skipped) << QStringList() << QStringList()
        << QStringLiteral("Sistem yanıtı zarfı");
    QTest::newRow("user account") << "4_KULLANICI_ACMA_ZARF.xml" << int(Status::Skipped)
                                  << QStringList() << QStringList()
                                  << QStringLiteral("Kullanıcı hesabı zarfı (ProcessUserAccount)");
}

void TestEnvelopes::authorityEnvelopes()
{
    QFETCH(QString, file);
    QFETCH(int, status);
    QFETCH(QStringList, roots);
    QFETCH(QStringList, ids);
    QFETCH(QString, reason);
    const QString fixture = fixturePath(kArea, file);
    const InputDocument input = fileInput(fixture);
    // The display name is the fixture path with the platform's native separators.
    QCOMPARE(input.displayName, QDir::toNativeSeparators(fixture));

    const LoadedInput loaded = loadInput(input);
    QCOMPARE(int(loaded.status), status);
    QVERIFY(loaded.isEnvelope);
    // loaded.bytes keeps the whole envelope file unchanged, apart from the documents taken out of
    // it.
    QCOMPARE(loaded.bytes, readFixture(kArea, file));
    QVERIFY2(loaded.reason.startsWith(reason), qPrintable(loaded.reason));
    QStringList gotRoots, gotIds;
    for (const LoadedDocument& d : loaded.documents) {
        gotRoots << d.rootName;
        gotIds << d.id;
        QVERIFY(d.input.isFromEnvelope());
        QCOMPARE(d.input.envelopeName, input.displayName);
        // A document's display name is the envelope's name, then " › zarftaki ", then the
        // document's id.
        QCOMPARE(d.input.displayName, input.displayName + QStringLiteral(" › zarftaki ") + d.id);
        // The id recorded for the document must be the number the document reader finds in its
        // bytes.
        QCOMPARE(numberOf(d.bytes), d.id);
        // The listed document is read again, alone, from its entry.
        const Result<QByteArray> readAgain = loadInputDocument(d.input);
        QVERIFY_OK(readAgain);
        const QByteArray& again = readAgain.value();
        QCOMPARE(again, d.bytes);
    }
    QCOMPARE(gotRoots, roots);
    QCOMPARE(gotIds, ids);

    // The viewer's list says the same.
    const QList<ListedDocument> listed = listedByListing({fixture});
    // A Skipped envelope shows in the list as one entry carrying loadInput's reason. A Done
    // envelope shows one entry per document.
    if (status == int(Status::Skipped)) {
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().status, Status::Skipped);
        QCOMPARE(listed.first().reason, loaded.reason);
    } else {
        QCOMPARE(listed.size(), ids.size());
        QCOMPARE(listed.first().status, Status::Done);
        QCOMPARE(listed.first().summary.number, ids.first());
    }
}

void TestEnvelopes::envelopedInvoiceIsTheSampleItself()
{
    // The authority's envelope holds its sample invoice as it is: the document taken out is the
    // same XML, namespaces and signature included, so its signature can be checked on its own.
    const LoadedInput loaded =
        loadInput(fileInput(fixturePath(kArea, QStringLiteral("1_TEMEL_FATURA_ZARF.xml"))));
    QCOMPARE(loaded.documents.size(), 1);
    // C14N drops comments and normalises layout, so only a real difference in content, namespaces
    // or signature makes the two differ.
    const QByteArray sample = canonical(readFixture(kArea, QStringLiteral("1_TEMEL_FATURA.xml")));
    QVERIFY(sample.contains("<ds:SignatureValue"));
    QCOMPARE(canonical(loaded.documents.first().bytes), sample);
    // The document taken out starts with its own UTF-8 declaration.
    QVERIFY(
        loaded.documents.first().bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

void TestEnvelopes::twoInvoicesInOneEnvelope()
{
    // The second invoice leaves the cac and cbc declarations to the envelope's root.
    QString second = invoiceDocument(QStringLiteral("ZRF2024000000002"));
    // Removing both declarations leaves the second invoice using the cac and cbc prefixes declared
    // only on the envelope's root.
    second.remove(QStringLiteral(
        " xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\""));
    second.remove(QStringLiteral(
        " xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\""));
    // Checks that the removal happened, so the test really covers inherited prefixes.
    QVERIFY(!second.contains(QStringLiteral("xmlns:cbc")));
    const QString file = path(QStringLiteral("iki-fatura-zarf.xml"));
    QVERIFY(writeBytes(
        file,
        utf8Bytes(envelopeDocument({invoiceDocument(QStringLiteral("ZRF2024000000001")), second}),
                  false)));

    const QList<ListedDocument> listed = listedByListing({file});
    QCOMPARE(listed.size(), 2);
    const QString native = QDir::toNativeSeparators(file);
    for (int i = 0; i < 2; ++i) {
        const ListedDocument& d = listed.at(i);
        const QString number = QStringLiteral("ZRF202400000000%1").arg(i + 1);
        QCOMPARE(d.status, Status::Done);
        QCOMPARE(d.summary.number, number);
        QCOMPARE(d.summary.senderName, QStringLiteral("AAA Anonim Şirketi"));
        // The display name is built from the native file path, and the document's number serves as
        // both the id and the stem.
        QCOMPARE(d.input.displayName, native + QStringLiteral(" › zarftaki ") + number);
        QCOMPARE(d.input.stem, number);
        // envelopeIndex is the document's zero-based position in the envelope.
        QCOMPARE(d.input.envelopeIndex, i);
        const Result<QByteArray> loaded = loadInputDocument(d.input);
        QVERIFY_OK(loaded);
        const QByteArray& bytes = loaded.value();
        // Alone, the document declares the prefixes it took from the envelope.
        QVERIFY(bytes.contains("xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:"
                               "CommonBasicComponents-2\""));
        // Nothing of the envelope ends up in the document taken out.
        QVERIFY(!bytes.contains("StandardBusinessDocument"));
        QCOMPARE(numberOf(bytes), number);
    }
}

void TestEnvelopes::envelopesInAnArchive()
{
    const QString archive = path(QStringLiteral("zarflar.zip"));
    QVERIFY(writeBytes(
        archive, zipArchive({{QStringLiteral("gelen/1_TEMEL_FATURA_ZARF.xml"),
                              readFixture(kArea, QStringLiteral("1_TEMEL_FATURA_ZARF.xml"))},
                             {QStringLiteral("gelen/1_SISTEM_YANITI_MERKEZ.xml"),
                              readFixture(kArea, QStringLiteral("1_SISTEM_YANITI_MERKEZ.xml"))}})));
    // Members are named by the archive's native path, then a forward slash and the member's path
    // inside the archive.
    const QString base = QDir::toNativeSeparators(archive) + QStringLiteral("/gelen/");

    const QList<ListedDocument> listed = listedByListing({archive});
    QCOMPARE(listed.size(), 2);
    // The invoice envelope gives its one invoice, and the system response envelope gives one
    // Skipped entry.
    QCOMPARE(listed.at(0).status, Status::Done);
    QCOMPARE(listed.at(0).input.displayName,
             base + QStringLiteral("1_TEMEL_FATURA_ZARF.xml › zarftaki TST2013000000766"));
    QCOMPARE(listed.at(0).summary.number, QStringLiteral("TST2013000000766"));
    const Result<QByteArray> loaded = loadInputDocument(listed.at(0).input);
    QVERIFY_OK(loaded);
    const QByteArray& bytes = loaded.value();
    QCOMPARE(numberOf(bytes), QStringLiteral("TST2013000000766"));
    QCOMPARE(listed.at(1).status, Status::Skipped);
    QCOMPARE(listed.at(1).input.displayName, base + QStringLiteral("1_SISTEM_YANITI_MERKEZ.xml"));
    QVERIFY(listed.at(1).reason.startsWith(QStringLiteral("Sistem yanıtı zarfı")));

    // An envelope in an archive is held to the limits of a member.
    InputLimits limits;
    // The envelope member is expected to exceed 64 KiB. It is then refused whole, before it is
    // split, and listed under its member name without the " › zarftaki " part.
    limits.maxDocumentSize = 64 * 1024;
    const QList<ListedDocument> small = listedByListing({archive}, limits);
    QCOMPARE(small.size(), 2);
    // The entry is found by name, so this check does not depend on the order of the two entries.
    const auto refused = std::find_if(small.cbegin(), small.cend(), [&](const ListedDocument& d) {
        return d.input.displayName == base + QStringLiteral("1_TEMEL_FATURA_ZARF.xml");
    });
    QVERIFY(refused != small.cend());
    QCOMPARE(refused->status, Status::Failed);
    QVERIFY2(refused->reason.contains(QStringLiteral("izin verilen")), qPrintable(refused->reason));
}

void TestEnvelopes::notEnvelopes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("outcome");
    // Text in a note that names the envelope's root element must not make the document an
    // envelope.
    QTest::newRow("invoice naming an envelope in a note")
        << utf8Bytes(invoiceDocument(QStringLiteral("NOT1"))
                         .replace(QStringLiteral("<cbc:CopyIndicator>"),
                                  QStringLiteral("<cbc:Note>StandardBusinessDocument</cbc:Note>"
                                                 "<cbc:CopyIndicator>")),
                     false)
        << int(ReceivedDocument::Outcome::Read);
    // The envelope root without its namespace is no envelope, and the reader treats it as a
    // document that is not UBL-TR.
    QTest::newRow("envelope root without its namespace")
        << QByteArrayLiteral("<StandardBusinessDocument><a/></StandardBusinessDocument>")
        << int(ReceivedDocument::Outcome::NotUblTr);
    const QByteArray envelope =
        utf8Bytes(envelopeDocument({invoiceDocument(QStringLiteral("KIRIK1"))}), false);
    // Half an envelope is not well-formed, so the reader reports it as broken.
    QTest::newRow("cut-off envelope")
        << envelope.left(envelope.size() / 2) << int(ReceivedDocument::Outcome::Broken);
}

void TestEnvelopes::notEnvelopes()
{
    // Anything that is no well-formed envelope is read as the document it is.
    QFETCH(QByteArray, bytes);
    QFETCH(int, outcome);
    const QString file =
        path(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".xml"));
    QVERIFY(writeBytes(file, bytes));
    const LoadedInput loaded = loadInput(fileInput(file));
    // loadInput passes any non-envelope file through as one Done document with its bytes
    // unchanged. Whether it reads is decided afterwards by ReceivedDocument::read.
    QCOMPARE(loaded.status, Status::Done);
    QVERIFY(!loaded.isEnvelope);
    QCOMPARE(loaded.documents.size(), 1);
    QVERIFY(!loaded.documents.first().input.isFromEnvelope());
    QCOMPARE(loaded.documents.first().bytes, bytes);
    ReceivedDocument::Outcome got = ReceivedDocument::Outcome::Read;
    QString reason;
    ReceivedDocument::read(bytes, file, &got, &reason);
    QCOMPARE(int(got), outcome);
}

void TestEnvelopes::packagesAreWalkedAlikeByListAndChecks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("listed");  // the list's documents: their numbers
    QTest::addColumn<QString>("reason");      // why none is listed: the start of the text
    QTest::addColumn<QStringList>("checked"); // the checks' results: position, kind and id

    // The first invoice keeps its XML declaration, because envelopeDocument embeds it.
    const QString first = invoiceDocument(QStringLiteral("PKT1"));
    QString second = invoiceDocument(QStringLiteral("PKT2"));
    // The second invoice is spliced into the envelope's text directly, so its XML declaration is
    // cut off; a declaration in the middle of a document would not be well-formed.
    if (second.startsWith(QLatin1String("<?xml")))
        second = second.mid(second.indexOf(QStringLiteral("?>")) + 2).trimmed();
    const QString one = envelopeDocument({first});
    const auto bytes = [](const QString& text) { return utf8Bytes(text, false); };
    const QStringList both = {QStringLiteral("PKT1"), QStringLiteral("PKT2")};
    // Each check result is written as "position kind id".
    const QStringList bothChecked = {QStringLiteral("1 Invoice PKT1"),
                                     QStringLiteral("2 Invoice PKT2")};

    QTest::newRow("one package, one list")
        << bytes(one) << QStringList{QStringLiteral("PKT1")} << QString()
        << QStringList{QStringLiteral("1 Invoice PKT1")};
    // A second Elements block is added after the first, holding the second invoice.
    QTest::newRow("two Elements")
        << bytes(QString(one).replace(
               QStringLiteral("</Elements>"),
               QStringLiteral("</Elements><Elements><ElementType>INVOICE</ElementType>"
                              "<ElementCount>1</ElementCount><ElementList>%1</ElementList>"
                              "</Elements>")
                   .arg(second)))
        << both << QString() << bothChecked;
    // A second ElementList is added inside the same Elements block.
    QTest::newRow("two ElementLists in one Elements")
        << bytes(QString(one).replace(
               QStringLiteral("</ElementList>"),
               QStringLiteral("</ElementList><ElementList>%1</ElementList>").arg(second)))
        << both << QString() << bothChecked;
    // Elements and ElementList are unqualified in the authority's schema; writers that qualify
    // them are read too.
    QTest::newRow("Elements and ElementList qualified")
        << bytes(QString(one)
                     .replace(QStringLiteral("Elements>"), QStringLiteral("ef:Elements>"))
                     .replace(QStringLiteral("ElementList>"), QStringLiteral("ef:ElementList>")))
        << QStringList{QStringLiteral("PKT1")} << QString()
        << QStringList{QStringLiteral("1 Invoice PKT1")};
    // The package is the package namespace's: a Package of no namespace is no package, and the
    // envelope is checked as itself.
    QTest::newRow("package outside its namespace")
        << bytes(QString(one)
                     .replace(QStringLiteral("<ef:Package>"), QStringLiteral("<Package>"))
                     .replace(QStringLiteral("</ef:Package>"), QStringLiteral("</Package>")))
        << QStringList() << QStringLiteral("Zarfın içi boş")
        << QStringList{QStringLiteral("0 StandardBusinessDocument ")};
    // A UBL component is no business document: the list passes over it; the checks check every
    // element the envelope carries.
    QTest::newRow("UBL component beside an invoice")
        << bytes(QString(one).replace(QStringLiteral("<ElementList>"),
                                      QStringLiteral("<ElementList><cac:Party><cbc:ID>P1</cbc:ID>"
                                                     "</cac:Party>")))
        << QStringList{QStringLiteral("PKT1")} << QString()
        << QStringList{QStringLiteral("1 Party "), QStringLiteral("2 Invoice PKT1")};
    // An envelope whose only content is a UBL component is Skipped, with a reason naming the
    // element. The checks still report that element at position 1 with an empty id.
    QTest::newRow("UBL component alone")
        << bytes(envelopeDocument({QStringLiteral("<cac:Party><cbc:ID>P1</cbc:ID></cac:Party>")}))
        << QStringList() << QStringLiteral("Zarf iş belgesi taşımıyor (Party)")
        << QStringList{QStringLiteral("1 Party ")};
    // A system response envelope carries the authority's answers: none is listed, each is
    // checked.
    QTest::newRow("system response envelope")
        << bytes(envelopeDocument({first}, QStringLiteral("SYSTEMENVELOPE"))) << QStringList()
        << QStringLiteral("Sistem yanıtı zarfı") << QStringList{QStringLiteral("1 Invoice PKT1")};
}

void TestEnvelopes::packagesAreWalkedAlikeByListAndChecks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, listed);
    QFETCH(QString, reason);
    QFETCH(QStringList, checked);

    // The file is named after the data tag, with spaces turned into dashes, so rows do not
    // overwrite each other in the shared folder.
    const QString file = path(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') +
                              QStringLiteral(".xml"));
    QVERIFY(writeBytes(file, bytes));
    const LoadedInput loaded = loadInput(fileInput(file));
    // Every row is an envelope, even those from which nothing is listed.
    QVERIFY(loaded.isEnvelope);
    QStringList got;
    for (const LoadedDocument& d : loaded.documents) {
        got << d.id;
        QCOMPARE(numberOf(d.bytes), d.id);
    }
    QCOMPARE(got, listed);
    // The status is Skipped exactly when no document is listed.
    QCOMPARE(int(loaded.status), int(listed.isEmpty() ? Status::Skipped : Status::Done));
    QVERIFY2(loaded.reason.startsWith(reason), qPrintable(loaded.reason));

    validation::ValidationOptions options;
    options.type = validation::RuleType::EFatura;
    QStringList results;
    for (const validation::DocumentValidation& r :
         validation::validateDocument(bytes, file, options))
        results << QStringLiteral("%1 %2 %3").arg(r.position).arg(r.kind, r.id);
    QCOMPARE(results, checked);
}

QTEST_GUILESS_MAIN(TestEnvelopes)
#include "TestEnvelopes.moc"
