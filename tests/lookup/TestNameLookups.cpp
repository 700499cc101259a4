// The preview's engine looks up no host name that a page builds from the document's data. Every
// process runs with the lookup trace library preloaded (LookupTrace.c), which writes down each
// call of the C library's resolver functions and each message sent to port 53, so a DNS client
// built into the engine is seen too. Two controls show that the trace sees what it has to: each
// lookup function and socket way of a small probe, and the same page in an engine without the
// preview's locks.

#include "tests/common/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace brisolt::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The invoice number the page puts into its host names, as the names carry it.
const QString kNumber = u"GIB2024000000042"_s;

// An environment with the trace library preloaded, writing to trace. The resolver gives up fast
// on a machine whose name server does not answer.
QProcessEnvironment tracedEnvironment(const QString& trace)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"LD_PRELOAD"_s, QStringLiteral(BRISOLT_LOOKUP_TRACE_PATH));
    env.insert(u"BRISOLT_LOOKUP_TRACE"_s, trace);
    env.insert(u"RES_OPTIONS"_s, u"timeout:1 attempts:1"_s);
    return env;
}

QStringList traceLines(const QString& trace)
{
    return QString::fromUtf8(readBytes(trace)).split(u'\n', Qt::SkipEmptyParts);
}

// The lines that are a name lookup or a message to a name server. A datagram socket connected to
// port 53 that is never written to sends nothing (the engine's WebRTC code connects one to a
// public address only to learn which local address routes there); what it sends would be a
// "dns send" line of its own.
QStringList lookups(const QStringList& lines)
{
    QStringList found;
    for (const QString& line : lines)
        if (line.startsWith(u"lookup "_s) || line.startsWith(u"dns send "_s) ||
            (line.startsWith(u"dns connect "_s) && !line.contains(u":53 udp "_s)))
            found << line;
    return found;
}

struct Finished {
    bool ok = false;
    int exitCode = -1;
    QByteArray err;
};

Finished runTraced(const QString& program, const QStringList& arguments, const QString& trace)
{
    QProcess process;
    process.setProcessEnvironment(tracedEnvironment(trace));
    process.start(program, arguments);
    Finished result;
    if (!process.waitForFinished(180000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.ok = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace

class TestNameLookups : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // A document whose number the page's script builds host names of, with its stylesheet.
    QString writeDocument()
    {
        QString path = m_dir.filePath(u"leak.xml"_s);
        writeBytesOrFail(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<?xml-stylesheet type=\"text/xsl\" href=\"leak.xslt\"?>\n"
                               "<Invoice><ID>" +
                                   kNumber.toUtf8() + "</ID></Invoice>\n");
        writeBytesOrFail(m_dir.filePath(u"leak.xslt"_s), readFixture(u"lookup"_s, u"leak.xslt"_s));
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void traceSeesEachWay_data();
    void traceSeesEachWay();
    void traceSeesAnEngineWithoutLocks();
    void hostilePageLooksNothingUp();
};

void TestNameLookups::traceSeesEachWay_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("line"); // the start of the line the trace must hold; NAME: the name

    for (const char* function :
         {"getaddrinfo", "getaddrinfo_a", "gethostbyname", "gethostbyname2", "gethostbyname_r",
          "gethostbyname2_r", "res_query", "res_search", "res_nquery", "res_nsearch"})
        QTest::newRow(function) << QString::fromLatin1(function)
                                << u"lookup %1 NAME "_s.arg(QLatin1String(function));
    QTest::newRow("UDP sendto") << u"udp-sendto"_s
                                << u"dns send 127.0.0.1:53 udp query NAME by sendto "_s;
    QTest::newRow("UDP connect and write")
        << u"udp-connect-write"_s << u"dns send 127.0.0.1:53 udp query NAME by write "_s;
    QTest::newRow("UDP connect and send")
        << u"udp-connect-send"_s << u"dns send 127.0.0.1:53 udp query NAME by send "_s;
    QTest::newRow("UDP sendmsg") << u"udp-sendmsg"_s
                                 << u"dns send 127.0.0.1:53 udp query NAME by sendmsg "_s;
    QTest::newRow("UDP sendmmsg") << u"udp-sendmmsg"_s
                                  << u"dns send 127.0.0.1:53 udp query NAME by sendmmsg "_s;
    QTest::newRow("TCP connect") << u"tcp-connect"_s << u"dns connect 127.0.0.1:53 tcp "_s;
}

void TestNameLookups::traceSeesEachWay()
{
    QFETCH(QString, way);
    QFETCH(QString, line);
    const QString name = u"control-%1.brisolt.invalid"_s.arg(way);
    const QString trace = m_dir.filePath(u"probe-%1.trace"_s.arg(way));
    const Finished run = runTraced(QStringLiteral(BRISOLT_LOOKUP_PROBE_PATH), {way, name}, trace);
    QVERIFY2(run.ok && run.exitCode == 0, run.err.constData());
    const QStringList lines = traceLines(trace);
    const QString expected = line.replace(u"NAME"_s, name);
    bool seen = false;
    for (const QString& l : lines)
        seen = seen || l.startsWith(expected);
    QVERIFY2(seen, qPrintable(u"no \"%1\" in:\n"_s.arg(expected) + lines.join(u'\n')));
    // The probe's own "lookup" or "dns send" line is what the hostile page's check looks for.
    QVERIFY(!lookups(lines).isEmpty());
}

void TestNameLookups::traceSeesAnEngineWithoutLocks()
{
    // The page as the transformation writes it, shown by an engine without the preview's locks.
    const QString page = m_dir.filePath(u"bare.html"_s);
    QProcess cli;
    cli.start(QStringLiteral(BRISOLT_CLI_PATH),
              {u"render"_s, u"--xml"_s, writeDocument(), u"--html"_s, page});
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 0);
    // The saved page carries the preview's Content-Security-Policy, which alone keeps a browser
    // from fetching; taken out, the page is what the transformation made.
    QFile saved(page);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QByteArray html = saved.readAll();
    saved.close();
    const qsizetype policyAt = html.indexOf("<meta http-equiv=\"Content-Security-Policy\"");
    QVERIFY(policyAt >= 0);
    html.remove(policyAt, html.indexOf('>', policyAt) + 1 - policyAt);
    QVERIFY(saved.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(saved.write(html), html.size());
    saved.close();

    const QString trace = m_dir.filePath(u"bare.trace"_s);
    QProcess engine;
    engine.setProcessEnvironment(tracedEnvironment(trace));
    engine.start(QStringLiteral(BRISOLT_BARE_ENGINE_PATH), {page});
    QVERIFY(engine.waitForStarted());
    // The engine looks up the names the page built from the number for its picture, fetch(),
    // WebSocket, style and STUN server (a page from a file makes no dns-prefetch or preconnect).
    const QString number = kNumber.toLower();
    const auto missing = [&] {
        const QString found = lookups(traceLines(trace)).join(u'\n');
        QStringList ways;
        for (const QString& way : {u"img"_s, u"fetch"_s, u"websocket"_s, u"style"_s, u"stun"_s})
            if (!found.contains(u"lookup getaddrinfo %1-%2.leak.example"_s.arg(way, number)))
                ways << way;
        return ways;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(missing().isEmpty(),
                              qPrintable(u"not looked up: "_s + missing().join(u' ') + u"\n"_s +
                                         traceLines(trace).join(u'\n')),
                              60000);
    qInfo().noquote() << u"without the locks:\n"_s + lookups(traceLines(trace)).join(u'\n');
    engine.kill();
    engine.waitForFinished();
}

void TestNameLookups::hostilePageLooksNothingUp()
{
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext (poppler-utils) is needed; scripts/setup installs it");
    const QString trace = m_dir.filePath(u"cli.trace"_s);
    const QString pdf = m_dir.filePath(u"leak.pdf"_s);
    const Finished run =
        runTraced(QStringLiteral(BRISOLT_CLI_PATH),
                  {u"render"_s, u"--xml"_s, writeDocument(), u"--pdf"_s, pdf}, trace);
    // The export waits for the page's "QR code", which the page draws only when every attempt
    // has ended, and the page says which ones did.
    QVERIFY2(run.ok && run.exitCode == 0, run.err.constData());
    QProcess text;
    text.start(u"pdftotext"_s, {pdf, u"-"_s});
    QVERIFY(text.waitForFinished(60000));
    QVERIFY2(text.readAllStandardOutput().contains("attempts ended: dns-prefetch preconnect img "
                                                   "fetch websocket style stun"),
             "the page's script did not run to its end");

    const QStringList lines = traceLines(trace);
    // Every process of the run was traced: the tool, the render worker and the engine's helpers.
    for (const QString& program :
         {u"/brisolt-cli"_s, u"/brisolt-render-worker"_s, u"/QtWebEngineProcess"_s})
        QVERIFY2(lines.filter(QRegularExpression(u"^process \\d+ .*"_s +
                                                 QRegularExpression::escape(program) + u"$"_s))
                         .size() >= 1,
                 qPrintable(program + u" not traced:\n"_s + lines.join(u'\n')));
    QVERIFY2(lookups(lines).isEmpty(), qPrintable(lookups(lines).join(u'\n')));
    // Nor does the number show up anywhere else in the trace.
    QVERIFY2(lines.filter(kNumber, Qt::CaseInsensitive).isEmpty(), qPrintable(lines.join(u'\n')));
}

QTEST_GUILESS_MAIN(TestNameLookups)
#include "TestNameLookups.moc"
