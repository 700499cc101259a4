// Envelopes ("zarf"): the authority's own envelopes and ones made here are opened, each business
// document taken out as a document of its own, envelopes without one skipped with the reason, in
// files and in ZIP archives alike.
#include "documents/DocumentInputs.h"
#include "documents/DocumentRendering.h"
#include "documents/Envelope.h"
#include "documents/ReceivedDocument.h"
#include "tests/common/DocumentWaits.h"
#include "tests/common/ReceivedFixtures.h"
#include "tests/common/TestFiles.h"
#include "xml/SafeXml.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <libxml/c14n.h>

#include <algorithm>

using namespace brisolt;
using namespace brisolt::test;

namespace {

const QString kArea = QStringLiteral("documents");

// Canonical XML (C14N 1.0, comments dropped) of a document parsed with the safe parser; empty
// when it does not parse.
QByteArray canonical(const QByteArray& bytes)
{
    QString error;
    const XmlDoc doc = parseXmlSafely(bytes, QString(), SafeParseOptions(), &error);
    if (!doc)
        return QByteArray();
    xmlChar* out = nullptr;
    const int size = xmlC14NDocDumpMemory(doc.get(), nullptr, XML_C14N_1_0, nullptr, 0, &out);
    QByteArray result =
        size >= 0 ? QByteArray(reinterpret_cast<const char*>(out), size) : QByteArray();
    xmlFree(out);
    return result;
}

QString numberOf(const QByteArray& bytes)
{
    ReceivedDocument::Outcome outcome = ReceivedDocument::Outcome::Broken;
    QString reason;
    const auto document = ReceivedDocument::read(bytes, QString(), &outcome, &reason);
    return document ? document->summary().number : QStringLiteral("not read: ") + reason;
}

InputDocument fileInput(const QString& path)
{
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

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
};

void TestEnvelopes::authorityEnvelopes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("roots");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("reason");
    QTest::newRow("invoice") << "1_TEMEL_FATURA_ZARF.xml" << int(LoadedInput::Status::Loaded)
                             << QStringList{QStringLiteral("Invoice")}
                             << QStringList{QStringLiteral("TST2013000000766")} << QString();
    QTest::newRow("application response")
        << "2_UYGULAMA_YANITI_KABUL_ZARF.xml" << int(LoadedInput::Status::Loaded)
        << QStringList{QStringLiteral("ApplicationResponse")}
        << QStringList{QStringLiteral("c3173268-2a56-48e7-a7c5-e8344cf283df")} << QString();
    QTest::newRow("system response")
        << "1_SISTEM_YANITI_MERKEZ.xml" << int(LoadedInput::Status::Skipped) << QStringList()
        << QStringList() << QStringLiteral("Sistem yanıtı zarfı");
    QTest::newRow("user account") << "4_KULLANICI_ACMA_ZARF.xml"
                                  << int(LoadedInput::Status::Skipped) << QStringList()
                                  << QStringList()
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
    QCOMPARE(input.displayName, QDir::toNativeSeparators(fixture));

    const LoadedInput loaded = loadInput(input);
    QCOMPARE(int(loaded.status), status);
    QVERIFY(loaded.isEnvelope);
    QCOMPARE(loaded.bytes, readFixture(kArea, file));
    QVERIFY2(loaded.reason.startsWith(reason), qPrintable(loaded.reason));
    QStringList gotRoots, gotIds;
    for (const LoadedDocument& d : loaded.documents) {
        gotRoots << d.rootName;
        gotIds << d.id;
        QVERIFY(d.input.isFromEnvelope());
        QCOMPARE(d.input.envelopeName, input.displayName);
        QCOMPARE(d.input.displayName, input.displayName + QStringLiteral(" › zarftaki ") + d.id);
        QCOMPARE(numberOf(d.bytes), d.id);
        // The listed document is read again, alone, from its entry.
        QByteArray again;
        QString error;
        QVERIFY2(loadInputDocument(d.input, &again, &error), qPrintable(error));
        QCOMPARE(again, d.bytes);
    }
    QCOMPARE(gotRoots, roots);
    QCOMPARE(gotIds, ids);

    // The viewer's list says the same.
    const QList<ListedDocument> listed = listedByListing({fixture});
    if (status == int(LoadedInput::Status::Skipped)) {
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().status, PreparedDocument::Status::Skipped);
        QCOMPARE(listed.first().reason, loaded.reason);
    } else {
        QCOMPARE(listed.size(), ids.size());
        QCOMPARE(listed.first().status, PreparedDocument::Status::Ready);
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
    const QByteArray sample = canonical(readFixture(kArea, QStringLiteral("1_TEMEL_FATURA.xml")));
    QVERIFY(sample.contains("<ds:SignatureValue"));
    QCOMPARE(canonical(loaded.documents.first().bytes), sample);
    QVERIFY(
        loaded.documents.first().bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

void TestEnvelopes::twoInvoicesInOneEnvelope()
{
    // The second invoice leaves the cac and cbc declarations to the envelope's root.
    QString second = invoiceDocument(QStringLiteral("ZRF2024000000002"));
    second.remove(QStringLiteral(
        " xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\""));
    second.remove(QStringLiteral(
        " xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\""));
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
        QCOMPARE(d.status, PreparedDocument::Status::Ready);
        QCOMPARE(d.summary.number, number);
        QCOMPARE(d.summary.senderName, QStringLiteral("AAA Anonim Şirketi"));
        QCOMPARE(d.input.displayName, native + QStringLiteral(" › zarftaki ") + number);
        QCOMPARE(d.input.stem, number);
        QCOMPARE(d.input.envelopeIndex, i);
        QByteArray bytes;
        QString error;
        QVERIFY2(loadInputDocument(d.input, &bytes, &error), qPrintable(error));
        // Alone, the document declares the prefixes it took from the envelope.
        QVERIFY(bytes.contains("xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:"
                               "CommonBasicComponents-2\""));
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
    const QString base = QDir::toNativeSeparators(archive) + QStringLiteral("/gelen/");

    const QList<ListedDocument> listed = listedByListing({archive});
    QCOMPARE(listed.size(), 2);
    QCOMPARE(listed.at(0).status, PreparedDocument::Status::Ready);
    QCOMPARE(listed.at(0).input.displayName,
             base + QStringLiteral("1_TEMEL_FATURA_ZARF.xml › zarftaki TST2013000000766"));
    QCOMPARE(listed.at(0).summary.number, QStringLiteral("TST2013000000766"));
    QByteArray bytes;
    QString error;
    QVERIFY2(loadInputDocument(listed.at(0).input, &bytes, &error), qPrintable(error));
    QCOMPARE(numberOf(bytes), QStringLiteral("TST2013000000766"));
    QCOMPARE(listed.at(1).status, PreparedDocument::Status::Skipped);
    QCOMPARE(listed.at(1).input.displayName, base + QStringLiteral("1_SISTEM_YANITI_MERKEZ.xml"));
    QVERIFY(listed.at(1).reason.startsWith(QStringLiteral("Sistem yanıtı zarfı")));

    // An envelope in an archive is held to the limits of a member.
    InputLimits limits;
    limits.maxDocumentSize = 64 * 1024;
    const QList<ListedDocument> small = listedByListing({archive}, limits);
    QCOMPARE(small.size(), 2);
    const auto refused = std::find_if(small.cbegin(), small.cend(), [&](const ListedDocument& d) {
        return d.input.displayName == base + QStringLiteral("1_TEMEL_FATURA_ZARF.xml");
    });
    QVERIFY(refused != small.cend());
    QCOMPARE(refused->status, PreparedDocument::Status::Failed);
    QVERIFY2(refused->reason.contains(QStringLiteral("izin verilen")), qPrintable(refused->reason));
}

void TestEnvelopes::notEnvelopes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("outcome");
    QTest::newRow("invoice naming an envelope in a note")
        << utf8Bytes(invoiceDocument(QStringLiteral("NOT1"))
                         .replace(QStringLiteral("<cbc:CopyIndicator>"),
                                  QStringLiteral("<cbc:Note>StandardBusinessDocument</cbc:Note>"
                                                 "<cbc:CopyIndicator>")),
                     false)
        << int(ReceivedDocument::Outcome::Read);
    QTest::newRow("envelope root without its namespace")
        << QByteArrayLiteral("<StandardBusinessDocument><a/></StandardBusinessDocument>")
        << int(ReceivedDocument::Outcome::NotUblTr);
    const QByteArray envelope =
        utf8Bytes(envelopeDocument({invoiceDocument(QStringLiteral("KIRIK1"))}), false);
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
    QCOMPARE(loaded.status, LoadedInput::Status::Loaded);
    QVERIFY(!loaded.isEnvelope);
    QCOMPARE(loaded.documents.size(), 1);
    QVERIFY(!loaded.documents.first().input.isFromEnvelope());
    QCOMPARE(loaded.documents.first().bytes, bytes);
    ReceivedDocument::Outcome got = ReceivedDocument::Outcome::Read;
    QString reason;
    ReceivedDocument::read(bytes, file, &got, &reason);
    QCOMPARE(int(got), outcome);
}

QTEST_GUILESS_MAIN(TestEnvelopes)
#include "TestEnvelopes.moc"
