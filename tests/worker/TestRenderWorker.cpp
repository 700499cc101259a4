/*
 * Checks that RenderService runs render jobs in a separate worker process and returns what the
 * in-process functions renderDocumentFile, renderWithStylesheet and transformBytes return. It also
 * checks that one worker serves many jobs, carries its memory and CPU caps, and is replaced by a
 * new process after it is stopped, killed or crashes. Other tests cover where the worker program
 * is found, which libraries it loads, hostile stylesheet references and a 200 MB text node.
 * initTestCase writes the fixture files into m_dir, which every test then reads. Most tests build
 * their own RenderService; hostileInputs uses RenderService::shared().
 */
#include "render/Renderer.h"
#include "tests/common/TestFiles.h"
#include "worker/ProcessCaps.h"
#include "worker/RenderService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <csignal>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

using namespace brisolt;
using namespace brisolt::test;
using namespace Qt::StringLiterals;

namespace {

QString dataPath(const QString& name)
{
    return fixturePath(u"worker"_s, name);
}

// Builds a document whose xml-stylesheet instruction names href. The & is escaped before the quote
// so that the & of &quot; is not escaped a second time: a"b&c becomes a&quot;b&amp;c.
QByteArray documentNaming(const QString& href, const QByteArray& id = "42")
{
    QString escaped = href;
    escaped.replace(u'&', u"&amp;"_s).replace(u'"', u"&quot;"_s);
    return "<?xml version=\"1.0\"?>\n<?xml-stylesheet type=\"text/xsl\" href=\"" +
           escaped.toUtf8() + "\"?>\n<doc id=\"" + id + "\"/>\n";
}

// A document of `count` elements for the CPU-time rows.
QByteArray manyElements(int count)
{
    QByteArray xml = "<r>";
    for (int i = 0; i < count; ++i)
        xml += "<a v=\"" + QByteArray::number(i) + "\">" + QByteArray::number(i) + "</a>";
    return xml + "</r>";
}

// The limits in a worker, read back from the kernel: "Max address space", "Max cpu time".
QList<QByteArray> limitLine(qint64 pid, const QByteArray& name)
{
    // Each line of the limits file names a limit and then gives its soft value, hard value and
    // units.
    const QByteArray limits = readBytes(u"/proc/%1/limits"_s.arg(pid));
    for (const QByteArray& line : limits.split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).simplified().split(' ');
    }
    return {};
}

// Compares every field the tests check except peakMemoryBytes, which is measured only in the
// worker and so always differs from an in-process result.
bool sameResult(const RenderResult& a, const RenderResult& b)
{
    return a.ok == b.ok && a.kind == b.kind && a.html == b.html && a.mimeType == b.mimeType &&
           a.messages == b.messages && a.error == b.error && a.qrPicture == b.qrPicture;
}

} // namespace

class TestRenderWorker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void sameResultAsInProcess_data();
    void sameResultAsInProcess();
    void staysWarmBetweenRenders();
    void capsAreSetInTheWorker();
    void asyncRenderCallsBackOnce();
    void asyncRenderSkipsADestroyedContext();

    void workerEnds_data();
    void workerEnds();
    void idleWorkerKilledIsReplacedQuietly();
    void missingWorkerGivesAnErrorPage();
    void workerFoundBesideOrInThePrivateFolder_data();
    void workerFoundBesideOrInThePrivateFolder();
    void renderWorkerLoadsNoCrypto();

    void hostileInputs_data();
    void hostileInputs();
    void hugeTextNodeStaysUnderTheMemoryGoal();

private:
    // Holds the fixtures for every test in this class and is removed when the test object is
    // destroyed.
    QTemporaryDir m_dir;
};

void TestRenderWorker::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The failure message prints the path, so a missing build output is easy to see.
    QVERIFY2(QFileInfo(RenderService::workerProgram()).isExecutable(),
             qPrintable(RenderService::workerProgram()));
    QVERIFY(writeBytes(m_dir.filePath(u"marker.xslt"_s), readBytes(dataPath(u"marker.xslt"_s))));
    // The document names marker.xslt by a relative href, so both files must sit in the same
    // folder.
    QVERIFY(writeBytes(m_dir.filePath(u"doc.xml"_s), documentNaming(u"marker.xslt"_s)));
    // A page with a QR element and its text, as the designed stylesheets write them.
    QVERIFY(writeBytes(
        m_dir.filePath(u"qr.xslt"_s),
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:output method=\"html\"/><xsl:template match=\"/\"><html><body>"
        "<div id=\"qrcode\"></div><div id=\"qrvalue\">QR 42</div><script>var x;</script>"
        "</body></html></xsl:template></xsl:stylesheet>"));
    // plain.xml has no stylesheet instruction. malformed.xml closes doc while x is still open.
    QVERIFY(writeBytes(m_dir.filePath(u"plain.xml"_s), "<doc id=\"7\"><x>text</x></doc>"));
    QVERIFY(writeBytes(m_dir.filePath(u"malformed.xml"_s), "<doc><x></doc>"));
}

void TestRenderWorker::sameResultAsInProcess_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("stylesheet");
    QTest::newRow("own instruction") << int(RenderJob::Kind::DocumentFile) << u"doc.xml"_s << u""_s;
    QTest::newRow("no instruction: tree")
        << int(RenderJob::Kind::DocumentFile) << u"plain.xml"_s << u""_s;
    QTest::newRow("malformed") << int(RenderJob::Kind::DocumentFile) << u"malformed.xml"_s << u""_s;
    QTest::newRow("given stylesheet")
        << int(RenderJob::Kind::WithStylesheet) << u"plain.xml"_s << u"marker.xslt"_s;
    QTest::newRow("bytes") << int(RenderJob::Kind::Bytes) << u"plain.xml"_s << u"marker.xslt"_s;
    QTest::newRow("bytes, QR picture asked for")
        << int(RenderJob::Kind::Bytes) << u"plain.xml"_s << u"qr.xslt"_s;
}

void TestRenderWorker::sameResultAsInProcess()
{
    QFETCH(int, kind);
    QFETCH(QString, xml);
    QFETCH(QString, stylesheet);
    const QString xmlPath = m_dir.filePath(xml);
    // An empty stylesheet column gives a null path, which the DocumentFile rows never read.
    const QString stylePath = stylesheet.isEmpty() ? QString() : m_dir.filePath(stylesheet);
    RenderJob job;
    RenderResult expected;
    switch (RenderJob::Kind(kind)) {
    case RenderJob::Kind::DocumentFile:
        job = RenderJob::documentFile(xmlPath);
        expected = renderDocumentFile(xmlPath);
        break;
    case RenderJob::Kind::WithStylesheet:
        job = RenderJob::withStylesheet(xmlPath, stylePath);
        expected = renderWithStylesheet(xmlPath, stylePath);
        break;
    case RenderJob::Kind::Bytes:
        job = RenderJob::bytes(readBytes(xmlPath), readBytes(stylePath), stylePath);
        if (stylesheet == u"qr.xslt"_s)
            job.qrPicture = {.size = 120, .level = QrLevel::Q};
        expected = transformBytes(readBytes(xmlPath), readBytes(stylePath), stylePath,
                                  RenderLimits(), job.qrPicture);
        // The request reaches the worker: the page comes back with its picture.
        QCOMPARE(expected.qrPicture, job.qrPicture.wanted());
        break;
    // Validate jobs are tested in another suite. Reaching this case means a data row is wrong.
    case RenderJob::Kind::Validate: // tests/validation/TestValidationInWorker.cpp
        QFAIL("not a transformation");
    }
    RenderService service;
    const RenderResult got = service.render(job);
    QVERIFY2(sameResult(got, expected), qPrintable(got.error + u" / "_s + expected.error));
    // The worker fills in its peak memory, while the in-process result leaves it at 0. This is why
    // sameResult skips the field.
    QVERIFY(got.peakMemoryBytes > 0); // measured in the worker, not here
    QCOMPARE(expected.peakMemoryBytes, 0);
}

void TestRenderWorker::staysWarmBetweenRenders()
{
    RenderService service;
    QSignalSpy started(&service, &RenderService::workerStarted);
    const RenderResult first =
        service.render(RenderJob::documentFile(m_dir.filePath(u"doc.xml"_s)));
    QVERIFY2(first.ok, qPrintable(first.error));
    QVERIFY(first.html.contains("RENDERED 42"));
    const qint64 pid = service.workerProcessId();
    QVERIFY(pid > 0);
    // A worker pid equal to the test's own pid would mean the job ran in-process.
    QVERIFY(pid != QCoreApplication::applicationPid());
    for (int i = 0; i < 3; ++i)
        QVERIFY(service.render(RenderJob::documentFile(m_dir.filePath(u"doc.xml"_s))).ok);
    QCOMPARE(service.workerProcessId(), pid);
    // One workerStarted signal across four renders shows that the same process served each of
    // them.
    QCOMPARE(started.count(), 1);
}

void TestRenderWorker::capsAreSetInTheWorker()
{
#ifndef Q_OS_LINUX
    QSKIP("reads the limits from /proc");
#else
    RenderService service;
    QVERIFY(service.render(RenderJob::documentFile(m_dir.filePath(u"doc.xml"_s))).ok);
    const qint64 pid = service.workerProcessId();
    const QList<QByteArray> memory = limitLine(pid, "Max address space");
    QVERIFY2(memory.size() >= 2, qPrintable(QString::number(pid)));
    // When kMemoryCapHolds is false, as in sanitizer builds, the worker runs without a memory cap,
    // so only the CPU cap is checked.
    if (ProcessCaps::kMemoryCapHolds) {
        // 2048 MiB is 2147483648 bytes, and both the soft and the hard value must equal it.
        QCOMPARE(memory.at(0), QByteArray::number(2048ll * 1024 * 1024));
        QCOMPARE(memory.at(1), QByteArray::number(2048ll * 1024 * 1024));
    }
    // The CPU cap moves with every job: the time used so far plus 60 seconds.
    const QList<QByteArray> cpu = limitLine(pid, "Max cpu time");
    QVERIFY(cpu.size() >= 2);
    bool ok = false;
    const int soft = cpu.at(0).toInt(&ok);
    // A short job uses well under 10 seconds, so the soft cap falls between 60 and 70.
    QVERIFY2(ok && soft >= 60 && soft <= 70, cpu.at(0).constData());
    // The test itself runs without those caps.
    if (ProcessCaps::kMemoryCapHolds)
        QVERIFY(limitLine(QCoreApplication::applicationPid(), "Max address space").value(0) !=
                memory.at(0));
#endif
}

void TestRenderWorker::asyncRenderCallsBackOnce()
{
    RenderService service;
    QObject context;
    QList<RenderResult> results;
    service.renderAsync(RenderJob::documentFile(m_dir.filePath(u"doc.xml"_s)), &context,
                        [&](const RenderResult& r) { results << r; });
    service.renderAsync(RenderJob::documentFile(m_dir.filePath(u"plain.xml"_s)), &context,
                        [&](const RenderResult& r) { results << r; });
    // Right after both calls nothing has arrived, because the callbacks are delivered later
    // through the event loop.
    QVERIFY(results.isEmpty()); // nothing is rendered on the caller's stack
    QTRY_COMPARE(results.size(), 2);
    QVERIFY(results.at(0).html.contains("RENDERED 42"));
    QCOMPARE(results.at(1).kind, RenderKind::XmlTree);
    // Waiting 100 ms after both results arrive, with the count still at 2, shows that each
    // callback ran once.
    QTest::qWait(100);
    QCOMPARE(results.size(), 2);
}

void TestRenderWorker::asyncRenderSkipsADestroyedContext()
{
    RenderService service;
    bool called = false;
    bool laterCalled = false;
    {
        QObject context;
        // context is destroyed when this block ends, before the result can come back, so the
        // callback must not run.
        service.renderAsync(RenderJob::documentFile(m_dir.filePath(u"doc.xml"_s)), &context,
                            [&](const RenderResult&) { called = true; });
    }
    QObject other;
    service.renderAsync(RenderJob::documentFile(m_dir.filePath(u"doc.xml"_s)), &other,
                        [&](const RenderResult&) { laterCalled = true; });
    // Waiting for the second callback gives the first job's result time to arrive and be dropped.
    QTRY_VERIFY(laterCalled);
    QVERIFY(!called);
}

void TestRenderWorker::workerEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("wallSeconds");
    QTest::addColumn<QString>("reason"); // part of the Turkish reason on the error page
    QTest::newRow("over its CPU time")
        << u"cpu"_s << 120 << u"1 saniyelik işlemci süresi sınırını"_s;
    QTest::newRow("stopped (SIGSTOP), past the wall clock")
        << u"sigstop"_s << 2 << u"2 saniye içinde bitmediği için durduruldu"_s;
    QTest::newRow("killed during a job") << u"kill"_s << 120 << u"Dönüştürme işlemi durduruldu."_s;
    QTest::newRow("crashed during a job") << u"segv"_s << 120 << u"çöktü"_s;
}

void TestRenderWorker::workerEnds()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX signals");
#else
    QFETCH(QString, how);
    QFETCH(int, wallSeconds);
    QFETCH(QString, reason);
    // Under AddressSanitizer a SIGSEGV ends as exit code 1, not as a crash, so the crash row
    // cannot match.
    if (ProcessCaps::kAddressSanitizer && how == u"segv"_s)
        QSKIP("AddressSanitizer turns a crash into exit code 1");
    WorkerCaps caps;
    caps.cpuSeconds = 1;
    caps.wallSeconds = wallSeconds;
    RenderService service(caps);
    QSignalSpy ended(&service, &RenderService::workerEnded);
    // Starts the worker before the job, so there is a pid to signal.
    service.warmUp();
    const qint64 pid = service.workerProcessId();
    QVERIFY(pid > 0);

    RenderLimits unbounded;
    // The render limits are lifted so that the worker's caps, the wall clock or the signal end the
    // job, never the renderer's own counters.
    unbounded.maxInstructions = ULONG_MAX;
    unbounded.maxXPathOperations = ULONG_MAX;
    // 20000 elements give the cpu-burn stylesheet enough input to run longer than the 1-second CPU
    // cap.
    const RenderJob burn = RenderJob::bytes(
        manyElements(20000), readBytes(dataPath(u"cpu-burn.xslt"_s)), QString(), unbounded);
    std::optional<RenderResult> result;
    QObject context;
    service.renderAsync(burn, &context, [&](const RenderResult& r) { result = r; });
    if (how == u"sigstop"_s)
        ::kill(pid_t(pid), SIGSTOP);
    else if (how == u"kill"_s || how == u"segv"_s) {
        // The short wait lets the job start, so that SIGKILL and SIGSEGV arrive during a job.
        // SIGSTOP is sent at once, and the 2-second wall clock ends the frozen worker.
        QTest::qWait(200);
        ::kill(pid_t(pid), how == u"kill"_s ? SIGKILL : SIGSEGV);
    }
    // 120000 ms matches the 120-second wall clock of the rows that do not rely on it.
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 120000);
    QVERIFY(!result->ok);
    QCOMPARE(result->kind, RenderKind::Error);
    QVERIFY2(result->error.contains(reason), qPrintable(result->error));
    // The reason appears HTML-escaped in the page as well as raw in the error string.
    QVERIFY(result->html.contains(reason.toHtmlEscaped().toUtf8()));
    QVERIFY(result->html.contains("Önizleme oluşturulamadı"));
    // One workerEnded signal: the death is reported once, even though the job's result also
    // reports it.
    QCOMPARE(ended.count(), 1);

    // The next job gets a fresh worker.
    const RenderResult next = service.render(RenderJob::documentFile(m_dir.filePath(u"doc.xml"_s)));
    QVERIFY2(next.ok, qPrintable(next.error));
    QVERIFY(service.workerProcessId() != pid);
#endif
}

void TestRenderWorker::idleWorkerKilledIsReplacedQuietly()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX signals");
#else
    RenderService service;
    QVERIFY(service.render(RenderJob::documentFile(m_dir.filePath(u"doc.xml"_s))).ok);
    const qint64 pid = service.workerProcessId();
    ::kill(pid_t(pid), SIGKILL);
    // The worker is dead but the service has not yet noticed. The next render must replace it
    // without returning an error.
    QTest::qWait(100); // dead, but nobody has looked yet
    const RenderResult next = service.render(RenderJob::documentFile(m_dir.filePath(u"doc.xml"_s)));
    QVERIFY2(next.ok, qPrintable(next.error));
    QVERIFY(service.workerProcessId() != pid);
#endif
}

void TestRenderWorker::missingWorkerGivesAnErrorPage()
{
    // setWorkerProgram is static and affects every later service, so it is reset at once below.
    RenderService::setWorkerProgram(m_dir.filePath(u"no-such-worker"_s));
    RenderService service;
    const RenderResult r = service.render(RenderJob::documentFile(m_dir.filePath(u"doc.xml"_s)));
    // The reset comes before any check that could return early and leave the bad path set for
    // later tests.
    RenderService::setWorkerProgram(QString());
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains(u"başlatılamadı"_s), qPrintable(r.error));
    QVERIFY(r.html.contains("no-such-worker"));
    // The same service renders once the program path is back, so a failed start does not stick to
    // it.
    QVERIFY(service.render(RenderJob::documentFile(m_dir.filePath(u"doc.xml"_s))).ok);
}

void TestRenderWorker::workerFoundBesideOrInThePrivateFolder_data()
{
    QTest::addColumn<bool>("beside");
    QTest::addColumn<bool>("inPrivateFolder");
    QTest::addColumn<QString>("found");
    QTest::newRow("portable copy") << true << false << u"bin/brisolt-render-worker"_s;
    QTest::newRow("package") << false << true << u"lib/brisolt/brisolt-render-worker"_s;
    QTest::newRow("both: the program's own folder first")
        << true << true << u"bin/brisolt-render-worker"_s;
    // Nothing found: the path beside the program, which the failure then names.
    QTest::newRow("none") << false << false << u"bin/brisolt-render-worker"_s;
}

void TestRenderWorker::workerFoundBesideOrInThePrivateFolder()
{
#ifdef Q_OS_WIN
    QSKIP("The package's folder layout is that of Linux.");
#else
    QFETCH(bool, beside);
    QFETCH(bool, inPrivateFolder);
    QFETCH(QString, found);
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    QVERIFY(QDir(prefix.path()).mkpath(u"bin"_s));
    QVERIFY(QDir(prefix.path()).mkpath(u"lib/brisolt"_s));
    const auto place = [&](const QString& relative) {
        // Places a shell script that only its owner can read, write and run.
        const QString file = prefix.filePath(relative);
        return writeBytes(file, "#!/bin/sh\n") &&
               QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    if (beside)
        QVERIFY(place(u"bin/brisolt-render-worker"_s));
    if (inPrivateFolder)
        QVERIFY(place(u"lib/brisolt/brisolt-render-worker"_s));
    // A file that is there but cannot be run does not count.
    if (!inPrivateFolder)
        QVERIFY(writeBytes(prefix.filePath(u"lib/brisolt/brisolt-render-worker"_s), "x"));
    // The lookup is given the prefix's bin folder. cleanPath folds the ".." a relative lib path
    // may produce.
    QCOMPARE(RenderService::workerProgramFor(prefix.filePath(u"bin"_s)),
             QDir::cleanPath(prefix.filePath(found)));
#endif
}

void TestRenderWorker::renderWorkerLoadsNoCrypto()
{
#ifndef Q_OS_LINUX
    QSKIP("ldd lists the libraries of Linux programs");
#else
    // Untrusted stylesheets run in the render worker: it loads the XML libraries and no crypto.
    // The check worker, which verifies signatures, is the one that loads them.
    const auto libraries = [](const QString& program) {
        QProcess ldd;
        ldd.start(u"ldd"_s, {program});
        // On a timeout or a failing ldd the lambda returns an empty string, so the contains checks
        // below fail and print it.
        if (!ldd.waitForFinished(30000) || ldd.exitCode() != 0)
            return QString();
        return QString::fromLocal8Bit(ldd.readAllStandardOutput());
    };
    const QString render = libraries(RenderService::workerProgram());
    QVERIFY2(render.contains(u"libxslt"_s), qPrintable(render));
    for (const QString& crypto : {u"libxmlsec1"_s, u"libssl"_s, u"libcrypto"_s})
        QVERIFY2(!render.contains(crypto), qPrintable(crypto));
    const QString check = libraries(RenderService::workerProgram(WorkerProgram::Check));
    QVERIFY2(check.contains(u"libxmlsec1"_s), qPrintable(check));
    // The check worker's name is formed beside the given folder, even though /opt/brisolt/bin need
    // not exist.
    QCOMPARE(RenderService::workerProgramFor(u"/opt/brisolt/bin"_s, WorkerProgram::Check),
             u"/opt/brisolt/bin/brisolt-check-worker"_s);
#endif
}

void TestRenderWorker::hostileInputs_data()
{
    QTest::addColumn<QString>("href");     // of the document's xml-stylesheet instruction
    QTest::addColumn<QString>("expected"); // part of the error
    QTest::newRow("FIFO") << u"@DIR@/fifo.xslt"_s << u"normal bir dosya değil"_s;
    QTest::newRow("/dev/zero") << u"/dev/zero"_s << u"normal bir dosya değil"_s;
    QTest::newRow("/dev/urandom") << u"/dev/urandom"_s << u"normal bir dosya değil"_s;
    QTest::newRow("link to /dev/zero") << u"zero-link.xslt"_s << u"normal bir dosya değil"_s;
    QTest::newRow("folder") << u"."_s << u"normal bir dosya değil"_s;
    QTest::newRow("over 16 MiB") << u"huge.xslt"_s << u"16 MiB sınırından büyük"_s;
    QTest::newRow("//host/share") << u"//host/share/x.xsl"_s << u"network share"_s;
    QTest::newRow("\\\\host\\share") << u"\\\\host\\share\\x.xsl"_s << u"network share"_s;
    QTest::newRow("file://host/") << u"file://host/share/x.xsl"_s << u"network share"_s;
    QTest::newRow("file:////host/") << u"file:////host/share/x.xsl"_s << u"network share"_s;
    QTest::newRow("string doubled 27 times")
        << u"@DATA@/string-doubling.xslt"_s << u"1024 MiB bellek sınırını aştığı"_s;
    // libxslt's own explanation is part of the error, not only "failed".
    QTest::newRow("transformation error: its message")
        << u"@DIR@/bad-call.xslt"_s << u"no-such-template"_s;
}

void TestRenderWorker::hostileInputs()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX files");
#else
    QFETCH(QString, href);
    QFETCH(QString, expected);
    const QString fifo = m_dir.filePath(u"fifo.xslt"_s);
    if (!QFileInfo::exists(fifo))
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The result is not checked, so the link left by an earlier row does not fail later rows.
    QFile::link(u"/dev/zero"_s, m_dir.filePath(u"zero-link.xslt"_s));
    const QString huge = m_dir.filePath(u"huge.xslt"_s);
    if (!QFileInfo::exists(huge)) {
        QFile file(huge);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 16 MiB plus one byte is 16777217 bytes, one over the limit the row names.
        QVERIFY(file.resize(16 * 1024 * 1024 + 1)); // sparse: costs no disk
    }
    QVERIFY(writeBytes(m_dir.filePath(u"bad-call.xslt"_s),
                       "<xsl:stylesheet version=\"1.0\" "
                       "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                       "<xsl:template match=\"/\"><xsl:call-template name=\"no-such-template\"/>"
                       "</xsl:template></xsl:stylesheet>"));
    // Placeholders become absolute paths. chopped(1) drops the last character of the fixture
    // folder's path, so the "/" after @DATA@ is the only separator.
    href.replace(u"@DIR@"_s, m_dir.path()).replace(u"@DATA@"_s, dataPath(QString()).chopped(1));
    const QString document = m_dir.filePath(u"hostile.xml"_s);
    QVERIFY(writeBytes(document, documentNaming(href)));

    // The shared service is used here, so hostile documents are also tried against the service
    // instance that other callers get.
    const RenderResult r = RenderService::shared().render(RenderJob::documentFile(document));
    QVERIFY(!r.ok);
    QCOMPARE(r.kind, RenderKind::Error);
    QVERIFY2(r.error.contains(expected), qPrintable(r.error));
    QVERIFY(r.html.contains("Önizleme oluşturulamadı"));
#endif
}

void TestRenderWorker::hugeTextNodeStaysUnderTheMemoryGoal()
{
    // 200 MB of text in one element, rendered through a stylesheet that copies it.
    const QString document = m_dir.filePath(u"huge-text.xml"_s);
    {
        QFile file(document);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The self-closing doc element is opened instead, so that the text written next becomes
        // its content.
        file.write(
            documentNaming(u"marker-text.xslt"_s).replace("<doc id=\"42\"/>", "<doc id=\"42\">"));
        // 200 blocks of 1 MiB give 209715200 bytes of x inside doc.
        const QByteArray block(qsizetype{1024} * 1024, 'x');
        for (int i = 0; i < 200; ++i)
            file.write(block);
        file.write("</doc>\n");
    }
    // The document names marker-text.xslt, which gets the same contents as marker.xslt. It only
    // has to exist before the render below.
    QVERIFY(
        writeBytes(m_dir.filePath(u"marker-text.xslt"_s), readBytes(dataPath(u"marker.xslt"_s))));
    RenderService service;
    const RenderResult r = service.render(RenderJob::documentFile(document));
    // The 200 MB file is removed before any check can return early and leave it behind.
    QFile::remove(document);
    // Answered either way, well under 1.5 GiB in the worker.
    QVERIFY(r.ok || !r.error.isEmpty());
    // A sanitizer build keeps freed memory in quarantine and runs without the cap.
    if (ProcessCaps::kMemoryCapHolds)
        QVERIFY2(r.peakMemoryBytes < 1536ll * 1024 * 1024,
                 qPrintable(QString::number(r.peakMemoryBytes)));
    // Reports the outcome and the worker's peak memory in whole MiB.
    qInfo("200 MB text node: %s, worker peak %lld MiB", r.ok ? "rendered" : "refused",
          r.peakMemoryBytes / (qint64{1024} * 1024));
}

// Starts the test with a QCoreApplication, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestRenderWorker)

#include "TestRenderWorker.moc"
