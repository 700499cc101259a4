// The checks of a received document in the render worker: the same results as in the program's
// own process, a Turkish result instead of an abort when the worker's caps stop them, and the
// memory budget that the jobs of a run share.
#include "engine/BuiltinResources.h"
#include "tests/common/ReceivedFixtures.h"
#include "validation/ValidationInWorker.h"
#include "worker/ProcessCaps.h"
#include "worker/RenderService.h"

#include <QFile>
#include <QTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#ifndef Q_OS_WIN
#include <sys/types.h>
#include <unistd.h>
#endif

using namespace brisolt;
using namespace brisolt::validation;
using namespace Qt::StringLiterals;

namespace {

QByteArray readSample(const QString& name)
{
    QFile file(QStringLiteral(BRISOLT_TEST_DATA_DIR "/ubl-tr-samples/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

QByteArray signedFixture(const QString& name)
{
    QFile file(QStringLiteral(BRISOLT_SIGNATURE_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Every field of the results, one line each, to compare results.
QStringList describe(const QList<DocumentValidation>& results)
{
    QStringList lines;
    for (const DocumentValidation& r : results) {
        const SignatureReport& s = r.signature;
        lines << u"%1 #%2 %3 %4 type %5 stop '%6' rules-error '%7'"_s.arg(r.input)
                     .arg(r.position)
                     .arg(r.kind, r.id, ruleTypeName(r.ruleType), r.stopReason, r.rulesError);
        for (const DocumentValidation::SchemaFinding& e : r.schemaErrors)
            lines << u"schema %1: %2"_s.arg(e.line).arg(e.message);
        for (const DocumentValidation::RuleFinding& f : r.ruleFailures)
            lines << u"rule %1: %2"_s.arg(f.context, f.message);
        lines << u"arithmetic applies %1"_s.arg(r.arithmeticApplies);
        for (const DocumentValidation::RuleFinding& f : r.arithmeticFailures)
            lines << u"arithmetic %1: %2"_s.arg(f.context, f.message);
        lines << u"signature %1 '%2' '%3' '%4' %5 '%6' %7 %8 roots %9"_s
                     .arg(statusName(s.status), s.reason, s.signer, s.signerId)
                     .arg(s.matchesSupplier)
                     .arg(s.signingTime)
                     .arg(s.certificateValidAtSigning)
                     .arg(s.trusted)
                     .arg(s.rootsConfigured);
    }
    return lines;
}

// An unsigned invoice of `lines` invoice lines: parsing, the schema and the rules take time and
// memory in proportion.
QByteArray largeInvoice(int lines)
{
    return test::invoiceWithLines(u"GIB2024000000001"_s, lines).toUtf8();
}

#ifndef Q_OS_WIN
// The user and system CPU time of a process so far, in clock ticks (/proc/PID/stat).
qint64 cpuTicks(qint64 pid)
{
    QFile file(u"/proc/%1/stat"_s.arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = file.readAll();
    // The fields after the command's closing parenthesis: state is the first, utime the 12th.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : 0;
}
#endif

} // namespace

class TestValidationInWorker : public QObject
{
    Q_OBJECT

private slots:
    void sameResultsAsInProcess_data();
    void sameResultsAsInProcess();
    void otherXmlIsNotChecked();
    void stoppedByACap_data();
    void stoppedByACap();
    void stoppedResultIsOneFinding();
    void brokenReplyIsRefused();

    void budgetLetsOneJobAlwaysRun();
    void budgetHoldsJobsBackUntilMemoryIsGivenBack();
    void estimateFollowsTheDocumentWithinTheWorkerCap();
};

void TestValidationInWorker::sameResultsAsInProcess_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("roots");
    QTest::newRow("signed, trusted root") << signedFixture(u"invoice-signed.xml"_s)
                                          << QStringLiteral(BRISOLT_SIGNATURE_FIXTURES "/roots-ca");
    QTest::newRow("forged signer, roots that it does not reach")
        << signedFixture(u"invoice-signed-forged.xml"_s)
        << QStringLiteral(BRISOLT_SIGNATURE_FIXTURES "/roots-ca");
    QTest::newRow("changed after signing")
        << signedFixture(u"invoice-amount-changed.xml"_s) << QString();
    QTest::newRow("unsigned built-in sample")
        << builtinSample(DocumentKind::Invoice).toUtf8() << QString();
    QTest::newRow("amounts that do not add up")
        << builtinSample(DocumentKind::Invoice)
               .replace(u">29755.47</cbc:PayableAmount>"_s, u">30755.47</cbc:PayableAmount>"_s)
               .replace(u">9410.7</cbc:LineExtensionAmount>"_s,
                        u">9411.7</cbc:LineExtensionAmount>"_s)
               .toUtf8()
        << QString();
    QTest::newRow("the authority's envelope")
        << readSample(u"1_TEMEL_FATURA_ZARF.xml"_s) << QString();
    QTest::newRow("user-account message") << readSample(u"4_KULLANICI_ACMA.xml"_s) << QString();
    QTest::newRow("not well-formed") << QByteArray("<Invoice>\n<cbc:ID>1</Invoice>\n") << QString();
}

void TestValidationInWorker::sameResultsAsInProcess()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, roots);
    ValidationOptions options;
    options.trustedRootsDir = roots;
    RenderService service(WorkerProgram::Check);
    ValidationInput outcome = ValidationInput::NotUblTr;
    const QList<DocumentValidation> inWorker =
        validateInWorker(service, bytes, u"gelen/belge.xml"_s, options, &outcome);
    QCOMPARE(outcome, ValidationInput::Checked);
    QVERIFY(service.workerProcessId() > 0);
    const QList<DocumentValidation> here = validateDocument(bytes, u"gelen/belge.xml"_s, options);
    QVERIFY(!inWorker.isEmpty());
    QCOMPARE(describe(inWorker), describe(here));
}

void TestValidationInWorker::otherXmlIsNotChecked()
{
    RenderService service(WorkerProgram::Check);
    ValidationInput outcome = ValidationInput::Checked;
    const QList<DocumentValidation> results = validateInWorker(
        service, "<note>not an invoice</note>", u"note.xml"_s, ValidationOptions(), &outcome);
    QVERIFY(results.isEmpty());
    QCOMPARE(outcome, ValidationInput::NotUblTr);
}

void TestValidationInWorker::stoppedByACap_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("reason");
    // Parsing, the schema and the signature of 20,000 lines take seconds of CPU time, however
    // fast the rules are.
    QTest::newRow("CPU time") << u"cpu"_s << 20000
                              << u"Doğrulama 1 saniyelik işlemci süresi sınırını aştığı için "
                                 "durduruldu."_s;
    // The tree of 10,000 lines alone takes far more than 64 MiB.
    QTest::newRow("the XML libraries' memory")
        << u"xml-memory"_s << 10000
        << u"Doğrulama 64 MiB bellek sınırını aştığı için durduruldu."_s;
    QTest::newRow("a crash") << u"segv"_s << 20000 << u"Doğrulama işlemi çöktü"_s;
}

void TestValidationInWorker::stoppedByACap()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX signals");
#else
    QFETCH(QString, how);
    QFETCH(int, lines);
    QFETCH(QString, reason);
    if (ProcessCaps::kAddressSanitizer && how == u"segv"_s)
        QSKIP("AddressSanitizer turns a crash into exit code 1");
    WorkerCaps caps;
    if (how == u"cpu"_s)
        caps.cpuSeconds = 1;
    caps.wallSeconds = 300; // a busy machine must not end the job by the clock first
    if (how == u"xml-memory"_s)
        caps.xmlMemoryBytes = 64ll * 1024 * 1024;
    RenderService service(WorkerProgram::Check, caps);
    // The schemas and the rules compile first, outside the job that is stopped.
    QCOMPARE(prepareValidationInWorker(service), QString());
    const qint64 pid = service.workerProcessId();
    QVERIFY(pid > 0);

    const QByteArray document = largeInvoice(lines);
    std::atomic<bool> done{false};
    std::thread crash;
    if (how == u"segv"_s) {
        // Crashed once it is seen working on the document: its CPU time grows past what the
        // compilation took.
        const qint64 before = cpuTicks(pid);
        crash = std::thread([pid, before, &done] {
            while (!done && cpuTicks(pid) < before + 20)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (!done)
                ::kill(pid_t(pid), SIGSEGV);
        });
    }
    const QList<DocumentValidation> results =
        validateInWorker(service, document, u"buyuk.xml"_s, ValidationOptions());
    done = true;
    if (crash.joinable())
        crash.join();
    QCOMPARE(results.size(), 1);
    const DocumentValidation& r = results.first();
    QCOMPARE(r.input, u"buyuk.xml"_s);
    QVERIFY2(r.stopReason.startsWith(reason), qPrintable(r.stopReason));
    QCOMPARE(r.verdict(), u"Denetlenemedi"_s);

    // The next document gets a worker that checks it.
    const QList<DocumentValidation> next =
        validateInWorker(service, builtinSample(DocumentKind::Invoice).toUtf8(), u"next.xml"_s, {});
    QCOMPARE(next.size(), 1);
    QVERIFY2(!next.first().stopped(), qPrintable(next.first().stopReason));
    QCOMPARE(next.first().verdict(), u"İmzasız"_s);
    if (how != u"xml-memory"_s)
        QVERIFY(service.workerProcessId() != pid);
#endif
}

void TestValidationInWorker::stoppedResultIsOneFinding()
{
    const DocumentValidation r = stoppedValidation(
        u"a.xml"_s, u"Doğrulama 60 saniyelik işlemci süresi sınırını aştığı için durduruldu."_s);
    QVERIFY(r.stopped());
    QCOMPARE(r.findingCount(), 1);
    QVERIFY(!r.passes());
    QVERIFY(!r.schemaValid());
    QVERIFY(!r.rulesValid());
    QCOMPARE(r.verdict(), u"Denetlenemedi"_s);
    QCOMPARE(
        r.detailLines(),
        QStringList{u"Doğrulama 60 saniyelik işlemci süresi sınırını aştığı için durduruldu."_s});
}

void TestValidationInWorker::brokenReplyIsRefused()
{
    const QList<DocumentValidation> sent =
        validateDocument(readSample(u"1_TEMEL_FATURA_ZARF.xml"_s), u"zarf.xml"_s, {});
    const QByteArray bytes = encodeValidationResults(sent, ValidationInput::Checked, QString());
    QList<DocumentValidation> back;
    ValidationInput outcome = ValidationInput::NotUblTr;
    QString setupError;
    QVERIFY(decodeValidationResults(bytes, &back, &outcome, &setupError));
    QCOMPARE(describe(back), describe(sent));
    // Cut short, or with bytes after the results: refused, never half read.
    QVERIFY(!decodeValidationResults(bytes.left(bytes.size() - 3), &back, &outcome, &setupError));
    QVERIFY(!decodeValidationResults(bytes + "x", &back, &outcome, &setupError));
    QVERIFY(!decodeValidationResults("BRR1", &back, &outcome, &setupError));
}

void TestValidationInWorker::budgetLetsOneJobAlwaysRun()
{
    MemoryBudget budget(100);
    {
        const MemoryBudget::Reservation alone = budget.reserve(1000);
        QCOMPARE(alone.bytes(), 1000);
        QCOMPARE(budget.reserved(), 1000);
    }
    QCOMPARE(budget.reserved(), 0);
}

void TestValidationInWorker::budgetHoldsJobsBackUntilMemoryIsGivenBack()
{
    MemoryBudget budget(100);
    std::optional<MemoryBudget::Reservation> first;
    first.emplace(budget.reserve(60));
    const MemoryBudget::Reservation small = budget.reserve(40); // fits beside it
    QCOMPARE(budget.reserved(), 100);

    std::atomic<bool> granted{false};
    std::thread waiting([&] {
        const MemoryBudget::Reservation r = budget.reserve(50);
        granted = true;
    });
    // However long it waits, the reservation cannot be granted while 100 are held.
    QTest::qWait(100);
    QVERIFY(!granted);
    first.reset();
    waiting.join();
    QVERIFY(granted);
    QCOMPARE(budget.reserved(), 40);
}

void TestValidationInWorker::estimateFollowsTheDocumentWithinTheWorkerCap()
{
    const qint64 mib = 1024 * 1024;
    const qint64 small = MemoryBudget::estimate(100 * 1024);
    const qint64 large = MemoryBudget::estimate(20 * mib);
    QVERIFY(small > 0);
    QVERIFY(large > small + 20 * mib);
    QCOMPARE(MemoryBudget::estimate(256 * mib), WorkerCaps().addressSpaceBytes);
    // What `validate` allows at once holds more than one document of the largest kind.
    QVERIFY(MemoryBudget::kRunBudgetBytes > WorkerCaps().addressSpaceBytes);
}

QTEST_GUILESS_MAIN(TestValidationInWorker)
#include "TestValidationInWorker.moc"
