/*
 * Drives BatchExport end to end over a temporary folder of five inputs and checks the BatchSummary
 * carried by finished against the files left behind. Each test builds inputs with makeInputs,
 * configures a batch (output folder, formats, inputs or listed documents, policies), calls start
 * and then waits with QTRY, because start returns before any document is done. Every signal is
 * captured by record into a Record, so each check can compare the signals with the summary. m_dir
 * is recreated by init and dropped by cleanup, so every data row starts from an empty folder. main
 * registers the preview scheme and sets shared OpenGL contexts before the QApplication exists.
 */
#include "documents/DocumentInputs.h"
#include "documents/DocumentRendering.h"
#include "tests/common/DocumentWaits.h"
#include "tests/common/ReceivedFixtures.h"
#include "tests/common/TestFiles.h"
#include "web/BatchExport.h"
#include "web/PreviewWebView.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace brisolt;
using namespace brisolt::test;

namespace {

// Generous: the machine is shared, and a PDF takes the web engine's time.
constexpr int kTimeout = 240000;

// What one batch said, signal by signal.
struct Record {
    // A single written signal can carry several files, so this counts files, not signals. With PDF
    // as the only format, its size equals summary.written.
    QStringList written; // every file of every `written`
    QList<BatchProblem> skipped;
    QList<BatchProblem> failed;
    // Stays -1 until the first progress signal, which tells "never reported" apart from a reported
    // 0.
    int lastDone = -1;
    int lastTotal = -1;
    bool finished = false;
    // Catches a second finished emission that the bool alone would hide.
    int finishedCount = 0;
    // Copy of the last finished payload, which the tests read after the batch has stopped.
    BatchSummary summary;
};

// Connects each BatchExport signal to a lambda that appends to r or overwrites it. The batch is
// the context object, so the connections go away with the batch. r is captured by reference and
// must stay alive while the batch can still emit.
void record(BatchExport& batch, Record& r)
{
    QObject::connect(&batch, &BatchExport::written, &batch,
                     [&r](const QString&, const QStringList& files) { r.written << files; });
    QObject::connect(&batch, &BatchExport::skipped, &batch,
                     [&r](const BatchProblem& p) { r.skipped << p; });
    QObject::connect(&batch, &BatchExport::failed, &batch,
                     [&r](const BatchProblem& p) { r.failed << p; });
    QObject::connect(&batch, &BatchExport::progress, &batch, [&r](int done, int total) {
        r.lastDone = done;
        r.lastTotal = total;
    });
    QObject::connect(&batch, &BatchExport::finished, &batch, [&r](const BatchSummary& s) {
        r.finished = true;
        ++r.finishedCount;
        r.summary = s;
    });
}

// Sorted by name, with plain code-unit comparison. That is why TOP2024000000002-2.pdf comes before
// TOP2024000000002.pdf: '-' sorts before '.'. A folder that was never created gives an empty list,
// the same as an empty folder.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::System, QDir::Name);
}

} // namespace

class TestBatchExport : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and each data row, so every row gets a fresh QTemporaryDir.
    // Resetting it in cleanup removes everything the batch wrote.
    void init();
    void cleanup() { m_dir.reset(); }

    void existingOutputsByPolicy_data();
    void existingOutputsByPolicy();
    void stopsAtFailureButTellsKnownProblems();
    void cancelledBeforeAnyDocument_data();
    void cancelledBeforeAnyDocument();

private:
    // Valid only between init and cleanup, because m_dir is null otherwise.
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Three documents, one that is broken XML and one that is no UBL-TR document.
    QString makeInputs() const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestBatchExport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestBatchExport::makeInputs() const
{
    // Later file names are read in this order: inputs.documents.at(3) is expected to be the fourth
    // file written here.
    const QString in = path(QStringLiteral("gelen"));
    writeBytesOrFail(in + QStringLiteral("/1.xml"),
                     utf8Bytes(invoiceDocument(QStringLiteral("TOP2024000000001")), false));
    writeBytesOrFail(in + QStringLiteral("/2.xml"),
                     utf8Bytes(invoiceDocument(QStringLiteral("TOP2024000000002")), false));
    writeBytesOrFail(in + QStringLiteral("/3.xml"),
                     utf8Bytes(despatchDocument(QStringLiteral("TOP2024000000003")), false));
    // The end tag does not match, so reading fails. This input lands in failed with
    // Step::Document, not in skipped.
    writeBytesOrFail(in + QStringLiteral("/4-bozuk.xml"), "<Invoice><a></b></Invoice>");
    // Well-formed XML but not a recognised document, so it is skipped rather than failed.
    writeBytesOrFail(in + QStringLiteral("/5-ayarlar.xml"), "<ayarlar/>");
    return in;
}

// Six rows: each policy once with inputs read by the batch and once with documents listed
// beforehand, expecting the same outcome either way. Overwrite gives 3 written + 1 failed + 1
// skipped = 5 and replaces the old PDF. Skip gives 2 + 1 + 2 = 5 and keeps it. NextFreeName gives
// 3 written, one of them as the -2 name, with movedAside 1.
void TestBatchExport::existingOutputsByPolicy_data()
{
    // Stored as int and cast back in the test, so the column needs no metatype declaration for
    // ExistingOutputs.
    QTest::addColumn<int>("policy");
    // The documents read by the batch (as `convert` gives them), or listed before (as the
    // viewer's "Tümünü PDF olarak kaydet" does).
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("oldKept");
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("movedAside");
    QTest::addColumn<int>("skipped");

    const QStringList three = {QStringLiteral("TOP2024000000001.pdf"),
                               QStringLiteral("TOP2024000000002.pdf"),
                               QStringLiteral("TOP2024000000003.pdf")};
    const QStringList four = {
        QStringLiteral("TOP2024000000001.pdf"), QStringLiteral("TOP2024000000002-2.pdf"),
        QStringLiteral("TOP2024000000002.pdf"), QStringLiteral("TOP2024000000003.pdf")};
    for (const bool listed : {false, true}) {
        const char* how = listed ? "listed" : "read";
        QTest::addRow("overwrite, %s", how)
            << int(ExistingOutputs::Overwrite) << listed << three << false << 3 << 0 << 1;
        QTest::addRow("skip, %s", how)
            << int(ExistingOutputs::Skip) << listed << three << true << 2 << 0 << 2;
        QTest::addRow("next free name, %s", how)
            << int(ExistingOutputs::NextFreeName) << listed << four << true << 3 << 1 << 1;
    }
}

void TestBatchExport::existingOutputsByPolicy()
{
    QFETCH(int, policy);
    QFETCH(bool, listed);
    QFETCH(QStringList, files);
    QFETCH(bool, oldKept);
    QFETCH(int, written);
    QFETCH(int, movedAside);
    QFETCH(int, skipped);

    const QString in = makeInputs();
    const QString out = path(QStringLiteral("pdf"));
    // Document 2's output name is taken in advance by a file holding "eski". Its bytes show
    // afterwards whether the policy overwrote it.
    const QString taken = out + QStringLiteral("/TOP2024000000002.pdf");
    writeBytesOrFail(taken, "eski");

    StylesheetRequest request;
    request.mode = StylesheetMode::Builtin;
    const InputCollection inputs = collectInputs({in});
    // All five files count as documents here, including the two that will not convert. Their
    // problems appear only when they are read.
    QCOMPARE(inputs.documents.size(), 5);
    BatchExport batch;
    batch.setOutputFolder(out);
    batch.setFormats({.pdf = true});
    if (listed) {
        QList<BatchItem> items;
        // Reads the folder up front and pairs each listed document with the same stylesheet
        // request.
        for (const ListedDocument& d : listedByListing({in}))
            items.append({d.input, request, d});
        batch.setDocuments(items);
        // Listed documents are named before the batch starts: the taken name is known.
        QCOMPARE(batch.existingOutputs(), QStringList{QStringLiteral("TOP2024000000002.pdf")});
    } else {
        batch.setInputs(inputs, request);
        // Documents still to be read have no name yet.
        QCOMPARE(batch.existingOutputs(), QStringList());
    }
    batch.setExistingOutputs(ExistingOutputs(policy));
    Record r;
    record(batch, r);
    // start returns false when it refuses, with the reason in error(), which is printed on
    // failure.
    QVERIFY2(batch.start(), qPrintable(batch.error()));
    QVERIFY(batch.isRunning());
    // Never finished inside start().
    QVERIFY(!r.finished);
    // QTRY keeps processing events while it polls r.finished, for at most kTimeout ms.
    QTRY_VERIFY_WITH_TIMEOUT(r.finished, kTimeout);
    QCOMPARE(r.finishedCount, 1);
    QVERIFY(!batch.isRunning());

    const BatchSummary& s = r.summary;
    QCOMPARE(s.total, 5);
    QCOMPARE(s.written, written);
    QCOMPARE(s.movedAside, movedAside);
    QCOMPARE(s.cancelled, false);
    QCOMPARE(s.notStarted(), 0);
    // Progress must end at 5 of 5 even when some documents failed or were skipped.
    QCOMPARE(r.lastDone, 5);
    QCOMPARE(r.lastTotal, 5);

    // The broken document failed with the Turkish line its reading gives, the library's words
    // after it.
    QCOMPARE(s.failed.size(), 1);
    QCOMPARE(r.failed.size(), 1);
    const BatchProblem& broken = s.failed.first();
    QVERIFY2(broken.displayName.endsWith(QStringLiteral("4-bozuk.xml")),
             qPrintable(broken.displayName));
    QCOMPARE(int(broken.step), int(BatchProblem::Step::Document));
    // Reads the broken file again on its own. The batch's reason must equal problemText of that
    // read's lead and reason, rather than a fixed string.
    const QList<ListedDocument> reads = listedByListing({inputs.documents.at(3).filePath});
    QCOMPARE(reads.size(), 1);
    const ListedDocument& read = reads.first();
    QVERIFY(!read.lead.isEmpty());
    QCOMPARE(broken.reason, problemText(read.lead, read.reason));
    QVERIFY2(broken.reason.contains(QStringLiteral("\nAyrıntı: ")), qPrintable(broken.reason));

    // The settings file is skipped as no UBL-TR document; under Skip the document whose PDF is
    // there is skipped too, naming the file kept.
    QCOMPARE(s.skipped.size(), skipped);
    QCOMPARE(r.skipped.size(), s.skipped.size());
    // With one entry, first and last are the same. With two, the Existing skip for 2.xml comes
    // first, as checked below.
    QVERIFY(s.skipped.first().displayName.endsWith(QStringLiteral("5-ayarlar.xml")) ||
            s.skipped.last().displayName.endsWith(QStringLiteral("5-ayarlar.xml")));
    if (s.skipped.size() == 2) {
        const BatchProblem& kept = s.skipped.first();
        QVERIFY(kept.displayName.endsWith(QStringLiteral("2.xml")));
        QCOMPARE(int(kept.step), int(BatchProblem::Step::Existing));
        // An Existing skip names the kept output file as its reason.
        QCOMPARE(kept.reason, QStringLiteral("TOP2024000000002.pdf"));
    }

    // The folder listing and the old file's bytes together show what the policy did with the taken
    // name.
    QCOMPARE(filesIn(out), files);
    QCOMPARE(readBytes(taken) == "eski", oldKept);
    QCOMPARE(r.written.size(), written);
    // Each written path must carry one of the expected names and start with the PDF header.
    for (const QString& file : std::as_const(r.written)) {
        QVERIFY2(files.contains(QFileInfo(file).fileName()), qPrintable(file));
        QVERIFY2(readBytes(file).startsWith("%PDF-"), qPrintable(file));
    }
}

// Runs the same four inputs twice, first with stop-at-failure and then without it. In the first
// run, the two paths already known to be missing still count as failures, the remaining two never
// start, and nothing is written. In the second run, both real documents become HTML pages.
void TestBatchExport::stopsAtFailureButTellsKnownProblems()
{
    const QString in = makeInputs();
    const QString out = path(QStringLiteral("html"));
    // Two inputs that are not there: known as failures before anything is read.
    const InputCollection inputs =
        collectInputs({path(QStringLiteral("yok-1.xml")), path(QStringLiteral("yok-2.xml")),
                       in + QStringLiteral("/1.xml"), in + QStringLiteral("/2.xml")});
    // collectInputs puts paths that do not exist into failures instead of documents.
    QCOMPARE(inputs.failures.size(), 2);
    BatchExport batch;
    batch.setOutputFolder(out);
    batch.setFormats({.html = true});
    batch.setStopAtFailure(true);
    batch.setInputs(inputs, StylesheetRequest());
    Record r;
    record(batch, r);
    QVERIFY(batch.start());
    QTRY_VERIFY_WITH_TIMEOUT(r.finished, kTimeout);
    // Both missing inputs are told; no document starts after the first failure.
    QCOMPARE(r.summary.total, 4);
    QCOMPARE(r.summary.failed.size(), 2);
    QVERIFY(r.summary.failed.at(0).displayName.endsWith(QStringLiteral("yok-1.xml")));
    QVERIFY(r.summary.failed.at(1).displayName.endsWith(QStringLiteral("yok-2.xml")));
    QCOMPARE(int(r.summary.failed.at(0).step), int(BatchProblem::Step::Input));
    QCOMPARE(r.summary.written, 0);
    QCOMPARE(r.summary.notStarted(), 2);
    QCOMPARE(filesIn(out), QStringList());

    // Without the stop, the same inputs give their pages, each with its policy in front.
    BatchExport again;
    again.setOutputFolder(out);
    again.setFormats({.html = true});
    again.setInputs(inputs, StylesheetRequest());
    Record r2;
    record(again, r2);
    QVERIFY(again.start());
    QTRY_VERIFY_WITH_TIMEOUT(r2.finished, kTimeout);
    QCOMPARE(r2.summary.written, 2);
    QCOMPARE(r2.summary.failed.size(), 2);
    QCOMPARE(filesIn(out), QStringList({QStringLiteral("TOP2024000000001.html"),
                                        QStringLiteral("TOP2024000000002.html")}));
    const QByteArray page = readBytes(out + QStringLiteral("/TOP2024000000001.html"));
    QVERIFY(page.contains("http-equiv=\"Content-Security-Policy\""));
    // The page must keep content once withoutSavedPolicy has processed it.
    QVERIFY(!withoutSavedPolicy(page).isEmpty());
}

void TestBatchExport::cancelledBeforeAnyDocument_data()
{
    // Cancelled through cancel(), or by the answer to the question asked before each document.
    QTest::addColumn<bool>("asked");
    // Only the way of cancelling changes; both rows expect the same empty result.
    QTest::newRow("cancel()") << false;
    QTest::newRow("question") << true;
}

void TestBatchExport::cancelledBeforeAnyDocument()
{
    QFETCH(bool, asked);
    const QString in = makeInputs();
    const QString out = path(QStringLiteral("iptal"));
    BatchExport batch;
    batch.setOutputFolder(out);
    batch.setFormats({.html = true});
    batch.setInputs(collectInputs({in}), StylesheetRequest());
    Record r;
    record(batch, r);
    QVERIFY(batch.start());
    // A second start while it runs is refused.
    QVERIFY(!batch.start());
    QVERIFY(!batch.error().isEmpty());
    if (asked)
        batch.setCancelQuestion([] { return true; });
    else
        batch.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(r.finished, kTimeout);
    QCOMPARE(r.summary.cancelled, true);
    QCOMPARE(r.summary.written, 0);
    // All five inputs count as not started, and no output file appears.
    QCOMPARE(r.summary.notStarted(), 5);
    QCOMPARE(filesIn(out), QStringList());
}

int main(int argc, char* argv[])
{
    // Custom URL schemes must be registered before the QApplication is created, and
    // AA_ShareOpenGLContexts must also be set before it, as Qt WebEngine requires.
    PreviewWebView::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestBatchExport test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestBatchExport.moc"
