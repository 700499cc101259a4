// The checks behind the viewer's "Doğrulama" column: each listed document gets its verdict and
// its findings' lines, computed in a thread of their own and delivered in list order; an
// envelope is checked once for all its rows; a document over the worker's caps is "Denetlenemedi".

#include "documents/DocumentInputs.h"
#include "engine/BuiltinResources.h"
#include "tests/common/DocumentWaits.h"
#include "tests/common/ReceivedFixtures.h"
#include "tests/common/TestFiles.h"
#include "viewer/DocumentChecking.h"
#include "viewer/DocumentListModel.h"
#include "worker/RenderService.h"

#include <QDir>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace brisolt;
using namespace brisolt::test;

namespace {

// The signed fixtures made at build time with xmlsec1 and a throwaway CA.
QString signedFixture(const QString& name)
{
    // Joins the folder named by the BRISOLT_SIGNATURE_FIXTURES macro with the given name, so the
    // file compiles only where the build defines that macro as a string literal.
    return QStringLiteral(BRISOLT_SIGNATURE_FIXTURES "/") + name;
}

// Builds an input for a plain file on disk. The display name is the full path, and the stem is the
// file name without its last suffix: "/tmp/x/efatura.xml" gives "efatura", and "a.b.xml" would
// give "a.b".
InputDocument fileInput(const QString& path)
{
    InputDocument input;
    input.filePath = path;
    input.displayName = path;
    input.stem = QFileInfo(path).completeBaseName();
    return input;
}

} // namespace

// verdicts drives one document at a time through the synchronous check. The envelope test goes
// through checkAll with a counting validator. The last two slots use the DocumentChecking object,
// its own thread and its signals.
class TestDocumentChecking : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void verdicts_data();
    void verdicts();
    void envelopeDocumentCheckedWithItsEnvelope();
    void envelopeCheckedOnceForAllItsRows();
    void documentOverTheWorkerCapsIsNotChecked();
    void rowsFillInAsResultsArrive();
    void startingAgainDropsTheOldResults();

private:
    QString unsignedInvoice();
    // Holds every file these tests write, such as the unsigned sample and the envelope; it is
    // removed when the test object goes away.
    QTemporaryDir m_dir;
};

void TestDocumentChecking::initTestCase()
{
    // Fails before any slot runs if the temporary folder could not be made or the signed fixtures
    // are absent, so a missing fixture is not read as a wrong verdict.
    QVERIFY(m_dir.isValid());
    QVERIFY(QFile::exists(signedFixture(QStringLiteral("invoice-signed.xml"))));
}

// Writes the built-in invoice sample once and then returns the same path on every call.
// envelopeCheckedOnceForAllItsRows relies on this when it compares the names of checked inputs
// against a second call.
QString TestDocumentChecking::unsignedInvoice()
{
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("efatura.xml"));
    if (!QFile::exists(path))
        writeBytesOrFail(path, builtinSample(DocumentKind::Invoice).toUtf8());
    return path;
}

// Each row pairs a document with whether a trusted roots folder is given. It expects the verdict
// text, the sort key and one substring of the findings. Keys seen here are 0 for valid, 1 for
// unsigned, and 2 and 3 for one and two findings.
void TestDocumentChecking::verdicts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("withRoots");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<int>("sortKey");
    QTest::addColumn<QString>("detail");

    QTest::newRow("signed, trusted root")
        << signedFixture(QStringLiteral("invoice-signed.xml")) << true
        << QStringLiteral("✓ Geçerli") << 0 << QStringLiteral("güvenilir bir köke ulaşıyor");
    QTest::newRow("signed, no roots")
        << signedFixture(QStringLiteral("invoice-signed.xml")) << false
        << QStringLiteral("✓ Geçerli") << 0
        << QStringLiteral("güvenilen kök sertifika tanımlanmadı; zincir denetlenmedi");
    // The supplier's VKN under a root the window's folder does not hold.
    QTest::newRow("forged signer, roots")
        << signedFixture(QStringLiteral("invoice-signed-forged.xml")) << true
        << QStringLiteral("✗ 1 bulgu") << 2
        << QStringLiteral("imzacının sertifikası güvenilen bir köke bağlanmıyor");
    // With no roots folder, the forged signer still comes out valid, because the chain is not
    // checked and the lines say so.
    QTest::newRow("forged signer, no roots")
        << signedFixture(QStringLiteral("invoice-signed-forged.xml")) << false
        << QStringLiteral("✓ Geçerli") << 0
        << QStringLiteral("güvenilen kök sertifika tanımlanmadı; zincir denetlenmedi");
    // This uses the same fixture as the first row and checks only that the signer's tax number
    // line appears among the findings.
    QTest::newRow("signed, signer's VKN")
        << signedFixture(QStringLiteral("invoice-signed.xml")) << true
        << QStringLiteral("✓ Geçerli") << 0
        << QStringLiteral("VKN/TCKN 1288331521 (belgeyi düzenleyenle aynı)");
    // Its payable amount, changed, no longer adds up either.
    QTest::newRow("changed after signing")
        << signedFixture(QStringLiteral("invoice-amount-changed.xml")) << true
        << QStringLiteral("✗ 2 bulgu") << 3
        << QStringLiteral("belge imzalandıktan sonra değiştirilmiş");
    // An empty file name marks the unsigned row; verdicts() swaps in the sample written to the
    // temporary folder, so the data function itself touches no disk.
    QTest::newRow("unsigned") << QString() << true << QStringLiteral("İmzasız") << 1
                              << QStringLiteral("İmza yok");
}

void TestDocumentChecking::verdicts()
{
    QFETCH(QString, file);
    QFETCH(bool, withRoots);
    QFETCH(QString, verdict);
    QFETCH(int, sortKey);
    QFETCH(QString, detail);
    if (file.isEmpty())
        file = unsignedInvoice();
    // An empty roots path means that no trusted root is configured.
    const QString roots = withRoots ? signedFixture(QStringLiteral("roots-ca")) : QString();
    // Row 7 is arbitrary: it only shows that the check hands back the row it was given. The item's
    // third field is left empty for a plain file.
    const DocumentCheck check = DocumentChecking::check({7, fileInput(file), {}}, roots);
    QCOMPARE(check.row, 7);
    QCOMPARE(check.verdict, verdict);
    QCOMPARE(check.sortKey, sortKey);
    QVERIFY(!check.lines.isEmpty());
    // The first line must repeat the verdict after the fixed "Doğrulama sonucu: " prefix; the
    // detail may sit on any later line.
    QCOMPARE(check.lines.first(), QStringLiteral("Doğrulama sonucu: ") + verdict);
    const QString text = check.lines.join(u'\n');
    QVERIFY2(text.contains(detail), qPrintable(text));
}

void TestDocumentChecking::envelopeDocumentCheckedWithItsEnvelope()
{
    // The authority's envelope: its invoice was edited after signing.
    const QList<ListedDocument> listed = listedByListing(
        {fixturePath(QStringLiteral("ubl-tr-samples"), QStringLiteral("1_TEMEL_FATURA_ZARF.xml"))});
    // The envelope holds one invoice, so one row is listed, and it is marked as coming from the
    // envelope.
    QCOMPARE(listed.size(), 1);
    const ListedDocument& invoice = listed.first();
    QVERIFY(invoice.input.isFromEnvelope());
    QCOMPARE(invoice.summary.number, QStringLiteral("TST2013000000766"));
    // The listed number goes into the item's third field, and no roots folder is given.
    const DocumentCheck check =
        DocumentChecking::check({0, invoice.input, invoice.summary.number}, QString());
    // Only the leading mark is pinned, because the exact count of findings for this envelope is
    // not fixed here.
    QVERIFY2(check.verdict.startsWith(QStringLiteral("✗ ")), qPrintable(check.verdict));
    const QString text = check.lines.join(u'\n');
    QVERIFY2(text.contains(QStringLiteral("İmza geçersiz")) &&
                 text.contains(QStringLiteral("belge imzalandıktan sonra değiştirilmiş")),
             qPrintable(text));
}

void TestDocumentChecking::envelopeCheckedOnceForAllItsRows()
{
    // Three invoices in one envelope, the second with an element the schema does not know, and
    // a file after them.
    const QString envelope = QDir(m_dir.path()).filePath(QStringLiteral("zarf.xml"));
    // Inserts an unknown cbc element before ProfileID in the second invoice only, so a finding
    // that names "Renk" should appear on row 1 and on no other row.
    QString odd = invoiceDocument(QStringLiteral("GIB2024000000002"));
    odd.replace(QStringLiteral("<cbc:ProfileID>"),
                QStringLiteral("<cbc:Renk>mavi</cbc:Renk><cbc:ProfileID>"));
    writeBytesOrFail(envelope,
                     envelopeDocument({invoiceDocument(QStringLiteral("GIB2024000000001")), odd,
                                       invoiceDocument(QStringLiteral("GIB2024000000003"))})
                         .toUtf8());
    // The envelope yields three rows and the unsigned file a fourth, in that order.
    const QList<ListedDocument> listed = listedByListing({envelope, unsignedInvoice()});
    QCOMPARE(listed.size(), 4);
    QList<DocumentChecking::Item> items;
    for (int row = 0; row < listed.size(); ++row)
        items.append({row, listed.at(row).input, listed.at(row).summary.number});
    QVERIFY(items.at(1).input.isFromEnvelope());

    // A real check worker, so validation runs in the worker process with its caps.
    RenderService service(WorkerProgram::Check);
    const DocumentChecking::Validator inWorker =
        DocumentChecking::workerValidator(service, QString());
    QStringList checkedInputs;
    // Wraps the worker validator to record the name of each input handed to it, so the test counts
    // validations rather than rows.
    const DocumentChecking::Validator counting = [&](const QByteArray& bytes, const QString& name) {
        checkedInputs << name;
        return inWorker(bytes, name);
    };
    QList<DocumentCheck> checks;
    // Returning true from the callback lets checkAll go on to the next row.
    DocumentChecking::checkAll(items, counting, [&checks](const DocumentCheck& check) {
        checks << check;
        return true;
    });
    // The envelope once, the file once.
    QCOMPARE(checkedInputs, (QStringList{envelope, unsignedInvoice()}));
    QCOMPARE(checks.size(), 4);
    // Results arrive in row order, and the unknown element is reported only for its own invoice,
    // not for its siblings in the same envelope.
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(checks.at(row).row, row);
        QVERIFY2(checks.at(row).lines.join(u'\n').contains(QStringLiteral("Renk")) == (row == 1),
                 qPrintable(checks.at(row).lines.join(u'\n')));
    }
    QCOMPARE(checks.at(3).verdict, QStringLiteral("İmzasız"));

    // Stopping after the first row leaves the rest unchecked.
    checkedInputs.clear();
    checks.clear();
    // Returning false stops checkAll after the first delivered result: the envelope has been
    // validated once for row 0, and the trailing file is never handed to the validator.
    DocumentChecking::checkAll(items, counting, [&checks](const DocumentCheck& check) {
        checks << check;
        return false;
    });
    QCOMPARE(checks.size(), 1);
    QCOMPARE(checkedInputs, QStringList{envelope});
}

void TestDocumentChecking::documentOverTheWorkerCapsIsNotChecked()
{
    // The XML libraries may hold 64 MiB in this worker: the tree of 10,000 lines alone takes
    // more. The row says so in Turkish; the program goes on.
    const QString large = QDir(m_dir.path()).filePath(QStringLiteral("buyuk.xml"));
    writeBytesOrFail(large, invoiceWithLines(QStringLiteral("GIB2024000000009"), 10000).toUtf8());
    WorkerCaps caps;
    // The cap is 64 MiB, which matches the figure in the expected message below.
    caps.xmlMemoryBytes = 64ll * 1024 * 1024;
    RenderService service(WorkerProgram::Check, caps);
    // This overload takes the service directly; no roots folder is given.
    const DocumentCheck check = DocumentChecking::check({3, fileInput(large), {}}, {}, service);
    QCOMPARE(check.row, 3);
    QCOMPARE(check.verdict, QStringLiteral("Denetlenemedi"));
    // The key 1 << 30 is far above the keys 0 to 3 that the verdicts in this test produce.
    QCOMPARE(check.sortKey, 1 << 30);
    // The result is a single line carrying the reason, without the "Doğrulama sonucu" line that
    // checked documents start with.
    QCOMPARE(check.lines, QStringList{QStringLiteral(
                              "Belge doğrulanamadı: Doğrulama 64 MiB bellek sınırını aştığı için "
                              "durduruldu.")});
    // The same service checks the next document.
    const DocumentCheck next =
        DocumentChecking::check({4, fileInput(unsignedInvoice()), {}}, {}, service);
    QCOMPARE(next.verdict, QStringLiteral("İmzasız"));
}

void TestDocumentChecking::rowsFillInAsResultsArrive()
{
    DocumentListModel model;
    const QList<ListedDocument> listed = listedByListing(
        {signedFixture(QStringLiteral("invoice-signed.xml")),
         signedFixture(QStringLiteral("invoice-amount-changed.xml")), unsignedInvoice()});
    QCOMPARE(listed.size(), 3);
    model.append(listed);
    // The model's Validation column carries the "Doğrulama" header.
    QCOMPARE(model.headerData(DocumentListModel::Validation, Qt::Horizontal).toString(),
             QStringLiteral("Doğrulama"));

    // The semaphore starts at zero, so the task's acquire blocks until the release below.
    QSemaphore hold;
    DocumentChecking checking;
    // Releases the semaphore if a QVERIFY leaves the function early, so the blocking task on the
    // checks' thread does not stay stuck.
    const auto releaseHold = qScopeGuard([&hold] { hold.release(); });
    checking.setTrustedRootsFolder(signedFixture(QStringLiteral("roots-ca")));
    // The model fills its Validation column from each checked signal.
    QObject::connect(&checking, &DocumentChecking::checked, &model, &DocumentListModel::setCheck);
    QSignalSpy checked(&checking, &DocumentChecking::checked);
    QSignalSpy finished(&checking, &DocumentChecking::finished);

    // Hold the checks' only thread: nothing is checked, and the list stays as it was.
    checking.thread().start([&hold] { hold.acquire(); });
    checking.start(
        {{0, listed.at(0).input, {}}, {1, listed.at(1).input, {}}, {2, listed.at(2).input, {}}});
    // The checking counts as running as soon as start returns, even though the held thread has
    // done no work yet.
    QVERIFY(checking.isRunning());
    // qWait(0) processes pending events once, so any checked signal already queued would have
    // reached the spy and the model here.
    QTest::qWait(0);
    QCOMPARE(checked.count(), 0);
    QCOMPARE(model.index(0, DocumentListModel::Validation).data().toString(), QString());
    // Until a result arrives, a row has no sort key either.
    QVERIFY(
        !model.index(0, DocumentListModel::Validation).data(DocumentListModel::SortRole).isValid());
    hold.release();

    // The 60 second bound leaves room for three real validations once the hold is released.
    QVERIFY(finished.wait(60000));
    QCOMPARE(checked.count(), 3);
    QList<int> order;
    // Each spy entry is the argument list of one signal; its first argument is the DocumentCheck.
    for (const QList<QVariant>& signal : std::as_const(checked))
        order << signal.first().value<DocumentCheck>().row;
    QCOMPARE(order, (QList<int>{0, 1, 2}));
    QCOMPARE(model.index(0, DocumentListModel::Validation).data().toString(),
             QStringLiteral("✓ Geçerli"));
    QCOMPARE(model.index(1, DocumentListModel::Validation).data().toString(),
             QStringLiteral("✗ 2 bulgu"));
    QCOMPARE(model.index(2, DocumentListModel::Validation).data().toString(),
             QStringLiteral("İmzasız"));

    // The column sorts: valid, unsigned, then by the number of findings.
    DocumentFilterModel shown;
    shown.setSourceModel(&model);
    // With keys 0, 1 and 3 from the three verdicts, an ascending sort puts the unsigned row
    // between the valid one and the one with two findings.
    shown.sort(DocumentListModel::Validation, Qt::AscendingOrder);
    QStringList sorted;
    for (int row = 0; row < shown.rowCount(); ++row)
        sorted << shown.index(row, DocumentListModel::Validation).data().toString();
    QCOMPARE(sorted, (QStringList{QStringLiteral("✓ Geçerli"), QStringLiteral("İmzasız"),
                                  QStringLiteral("✗ 2 bulgu")}));

    // Clearing the model drops its stored checks, so check(0) returns null once no row exists.
    model.clear();
    QVERIFY(model.check(0) == nullptr);
}

void TestDocumentChecking::startingAgainDropsTheOldResults()
{
    QSemaphore hold;
    DocumentChecking checking;
    const auto releaseHold = qScopeGuard([&hold] { hold.release(); });
    QSignalSpy checked(&checking, &DocumentChecking::checked);
    QSignalSpy finished(&checking, &DocumentChecking::finished);
    // Holds the thread so that both start calls happen before any check runs.
    checking.thread().start([&hold] { hold.acquire(); });
    checking.start({{0, fileInput(signedFixture(QStringLiteral("invoice-signed.xml"))), {}}});
    // The second start, made before anything ran, replaces the first list: only row 5 is reported.
    checking.start({{5, fileInput(unsignedInvoice()), {}}});
    hold.release();
    QVERIFY(finished.wait(60000));
    // finished fires once in all, not once per start.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(checked.count(), 1);
    QCOMPARE(checked.first().first().value<DocumentCheck>().row, 5);
}

QTEST_GUILESS_MAIN(TestDocumentChecking)
#include "TestDocumentChecking.moc"
