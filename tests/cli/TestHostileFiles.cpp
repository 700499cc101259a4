// Runs `brisolt-cli validate`, `convert` and `list` on names that are no plain files: FIFOs,
// devices, links to them inside input folders, /proc files, a file over the size limit, and a
// folder of trusted roots holding such links. Each run must end with a Turkish reason; a run that
// blocks is caught by the process's deadline. On the output side, a link standing at an output name
// in
// --out-dir must never lead the write elsewhere.

#include "tests/common/ReceivedFixtures.h"
#include "tests/common/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace brisolt;
using namespace brisolt::test;

namespace {

struct Run {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// A generous deadline: these runs read nothing large and start no browser engine, so only a run
// that blocks (on a FIFO, reading a device) comes near it, even on a busy machine.
constexpr int kDeadlineMs = 120'000;

Run runCli(const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"QT_QPA_PLATFORM", "QTWEBENGINE_DISABLE_SANDBOX", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(BRISOLT_CLI_PATH), arguments);
    Run run;
    if (!process.waitForFinished(kDeadlineMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.finished = true;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

bool makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool isRegularFile(const QString& path)
{
    const QFileInfo info(path);
    return !info.isSymLink() && info.isFile();
}

} // namespace

class TestHostileFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hostileInputs_data();
    void hostileInputs();
    void hostileTrustedRoots();
    void linkAtAnOutputName_data();
    void linkAtAnOutputName();
    void singleOutputOverALink();

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString m_good; // a document every folder below holds beside its hostile member
};

void TestHostileFiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_good = path(QStringLiteral("iyi.xml"));
    QVERIFY(writeBytes(m_good, utf8Bytes(invoiceDocument(QStringLiteral("IYI1")), false)));
}

void TestHostileFiles::hostileInputs_data()
{
    QTest::addColumn<QString>("command");  // validate, convert or list
    QTest::addColumn<QString>("setup");    // what the input is (see hostileInputs)
    QTest::addColumn<QString>("expected"); // a part of the reason printed
    struct Case {
        const char* name;
        const char* setup;
        const char* expected;
    };
    const Case cases[] = {
        {"a FIFO given as a file", "fifo", "normal bir dosya değil (FIFO)"},
        {"a link to a FIFO in a folder", "folder-link-fifo", "normal bir dosya değil (FIFO)"},
        {"a link to a FIFO named .zip in a folder", "folder-link-fifo-zip",
         "normal bir dosya değil (FIFO)"},
        {"a FIFO in a folder", "folder-fifo", "normal bir dosya değil (FIFO)"},
        {"/dev/zero", "dev-zero", "normal bir dosya değil (karakter aygıtı)"},
        {"a link to /dev/zero in a folder", "folder-link-zero",
         "normal bir dosya değil (karakter aygıtı)"},
        {"a dangling link in a folder", "folder-dangling", "dosya okunamadı: dosya yok"},
        {"a file over 64 MiB", "huge", "dosya 64 MiB sınırından büyük; okunmadı"},
        {"a file over 64 MiB in a folder", "folder-huge", "dosya 64 MiB sınırından büyük"},
        // Reports size 0 but has content: read as what it is, a document that is no XML.
        {"/proc/self/status", "proc", "/proc/self/status"},
        {"a folder as the stylesheet", "stylesheet-folder", "normal bir dosya değil (klasör)"},
        {"a FIFO as the stylesheet", "stylesheet-fifo", "normal bir dosya değil (FIFO)"},
    };
    for (const char* command : {"validate", "convert", "list"}) {
        for (const Case& c : cases) {
            // validate and list take no stylesheet.
            if (QByteArray(command) != "convert" && QByteArray(c.setup).startsWith("stylesheet"))
                continue;
            QTest::addRow("%s: %s", command, c.name)
                << QString::fromLatin1(command) << QString::fromLatin1(c.setup)
                << QString::fromUtf8(c.expected);
        }
    }
}

void TestHostileFiles::hostileInputs()
{
    QFETCH(QString, command);
    QFETCH(QString, setup);
    QFETCH(QString, expected);
    const QString tag =
        QString::fromLatin1(QTest::currentDataTag())
            .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    const QString base = path(tag);
    QVERIFY(QDir().mkpath(base));
    const QString folder = base + QStringLiteral("/girdi");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(m_good, folder + QStringLiteral("/iyi.xml")));
    QStringList inputs{folder};
    QStringList options;
    bool goodListed = true; // the folder's good document is processed beside the hostile one
    if (setup == u"fifo") {
        const QString fifo = base + QStringLiteral("/boru.xml");
        QVERIFY(makeFifo(fifo));
        inputs = {fifo};
        goodListed = false;
    } else if (setup == u"folder-link-fifo" || setup == u"folder-link-fifo-zip") {
        const QString fifo = base + QStringLiteral("/boru");
        QVERIFY(makeFifo(fifo));
        QVERIFY(
            QFile::link(fifo, folder + (setup == u"folder-link-fifo" ? QStringLiteral("/a.xml")
                                                                     : QStringLiteral("/a.zip"))));
    } else if (setup == u"folder-fifo") {
        QVERIFY(makeFifo(folder + QStringLiteral("/a.xml")));
    } else if (setup == u"dev-zero") {
        inputs = {QStringLiteral("/dev/zero")};
        goodListed = false;
    } else if (setup == u"proc") {
        inputs = {QStringLiteral("/proc/self/status")};
        goodListed = false;
    } else if (setup == u"folder-link-zero") {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("/sifir.xml")));
    } else if (setup == u"folder-dangling") {
        QVERIFY(QFile::link(base + QStringLiteral("/yok.xml"), folder + QStringLiteral("/a.xml")));
    } else if (setup == u"huge" || setup == u"folder-huge") {
        // Sparse: 64 MiB and one byte that take no room on the disk.
        const QString huge = (setup == u"huge" ? base : folder) + QStringLiteral("/iri.xml");
        QFile file(huge);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(64LL * 1024 * 1024 + 1));
        file.close();
        if (setup == u"huge") {
            inputs = {huge};
            goodListed = false;
        }
    } else if (setup == u"stylesheet-folder") {
        options = {QStringLiteral("--stylesheet"), base};
        goodListed = false;
    } else if (setup == u"stylesheet-fifo") {
        const QString fifo = base + QStringLiteral("/tasarim.xslt");
        QVERIFY(makeFifo(fifo));
        options = {QStringLiteral("--stylesheet"), fifo};
        goodListed = false;
    } else {
        QFAIL("unknown setup");
    }

    const QString out = base + QStringLiteral("/cikti");
    QStringList arguments{command};
    if (command == u"convert")
        arguments << QStringLiteral("--out-dir") << out << QStringLiteral("--format")
                  << QStringLiteral("html") << QStringLiteral("--keep-going");
    const Run run = runCli(arguments + options + inputs);
    QVERIFY2(run.finished, "brisolt-cli did not finish: it blocked on the input");
    const QString printed = run.out + run.err;
    QVERIFY2(run.exitCode == 1 || run.exitCode == 2, qPrintable(printed));
    QVERIFY2(printed.contains(expected), qPrintable(printed));
    if (goodListed) {
        if (command == u"convert")
            QVERIFY2(QFileInfo::exists(out + QStringLiteral("/IYI1.html")), qPrintable(printed));
        else
            QVERIFY2(printed.contains(QStringLiteral("IYI1")), qPrintable(printed));
    }
}

void TestHostileFiles::hostileTrustedRoots()
{
    // The real roots beside a link to a FIFO and a link to /dev/zero: the hostile members are
    // passed over at once, the real root still counts.
    const QString roots = path(QStringLiteral("kokler"));
    QVERIFY(QDir().mkpath(roots));
    const QDir fixtureRoots(QStringLiteral(BRISOLT_SIGNATURE_FIXTURES "/roots-ca"));
    const QStringList certificates = fixtureRoots.entryList(QDir::Files);
    QVERIFY(!certificates.isEmpty());
    for (const QString& name : certificates)
        QVERIFY(QFile::copy(fixtureRoots.filePath(name), roots + QLatin1Char('/') + name));
    const QString fifo = path(QStringLiteral("kok-borusu"));
    QVERIFY(makeFifo(fifo));
    QVERIFY(QFile::link(fifo, roots + QStringLiteral("/0-boru.pem")));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), roots + QStringLiteral("/0-sifir.pem")));
    QVERIFY(makeFifo(roots + QStringLiteral("/1-boru.crt")));

    const Run run = runCli({QStringLiteral("validate"), QStringLiteral("--format"),
                            QStringLiteral("json"), QStringLiteral("--trusted-roots"), roots,
                            QStringLiteral(BRISOLT_SIGNATURE_FIXTURES "/invoice-signed.xml")});
    QVERIFY2(run.finished, "brisolt-cli did not finish: it blocked on the roots folder");
    QCOMPARE(run.exitCode, 0);
    const QJsonArray results = QJsonDocument::fromJson(run.out.toUtf8()).array();
    QCOMPARE(results.size(), 1);
    const QJsonObject signature =
        results.first().toObject().value(QStringLiteral("signature")).toObject();
    QCOMPARE(signature.value(QStringLiteral("trusted")).toBool(), true);
}

void TestHostileFiles::linkAtAnOutputName_data()
{
    QTest::addColumn<bool>("dangling"); // the link leads nowhere yet; else to an existing file
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("dangling link") << true << false;
    QTest::newRow("link to a file outside") << false << false;
    QTest::newRow("dangling link, --overwrite") << true << true;
    QTest::newRow("link to a file outside, --overwrite") << false << true;
}

void TestHostileFiles::linkAtAnOutputName()
{
    QFETCH(bool, dangling);
    QFETCH(bool, overwrite);
    const QString base = path(QStringLiteral("link-%1-%2").arg(dangling).arg(overwrite));
    const QString out = base + QStringLiteral("/cikti");
    const QString outside = base + QStringLiteral("/disarida/hedef.html");
    QVERIFY(QDir().mkpath(out));
    QVERIFY(QDir().mkpath(QFileInfo(outside).path()));
    const QByteArray before = "dışarıdaki dosya";
    if (!dangling)
        QVERIFY(writeBytes(outside, before));
    const QString link = out + QStringLiteral("/IYI1.html");
    QVERIFY(QFile::link(outside, link));

    QStringList arguments{QStringLiteral("convert"),   m_good,
                          QStringLiteral("--out-dir"), out,
                          QStringLiteral("--format"),  QStringLiteral("html")};
    if (overwrite)
        arguments << QStringLiteral("--overwrite");
    const Run run = runCli(arguments);
    QVERIFY2(run.finished, "brisolt-cli did not finish");
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));

    // Nothing outside the output folder was written or made.
    if (dangling)
        QVERIFY(!QFileInfo::exists(outside));
    else
        QCOMPARE(readBytes(outside), before);
    if (overwrite) {
        // The link itself was replaced by the page.
        QVERIFY(isRegularFile(link));
        QVERIFY(readBytes(link).contains("IYI1"));
        QVERIFY(!QFileInfo::exists(out + QStringLiteral("/IYI1-2.html")));
    } else {
        // The link counts as a file there: the page took the next name, the link stays as it was.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), outside);
        const QString moved = out + QStringLiteral("/IYI1-2.html");
        QVERIFY2(isRegularFile(moved), qPrintable(run.out + run.err));
        QVERIFY(readBytes(moved).contains("IYI1"));
    }
}

void TestHostileFiles::singleOutputOverALink()
{
    // A single named output (builtin, design, render) replaces a link at its name with the new
    // file; the link's target is neither created nor written.
    const QString base = path(QStringLiteral("single"));
    QVERIFY(QDir().mkpath(base));
    const QString outside = base + QStringLiteral("/hedef.xml");
    const QString existing = base + QStringLiteral("/var-olan.xml");
    const QByteArray before = "önceki";
    QVERIFY(writeBytes(existing, before));
    const QString danglingLink = base + QStringLiteral("/ornek.xml");
    const QString fileLink = base + QStringLiteral("/tasarim.xslt");
    QVERIFY(QFile::link(outside, danglingLink));
    QVERIFY(QFile::link(existing, fileLink));
    const Run run = runCli({QStringLiteral("builtin"), QStringLiteral("--kind"),
                            QStringLiteral("invoice"), QStringLiteral("--sample"), danglingLink,
                            QStringLiteral("--stylesheet"), fileLink});
    QVERIFY2(run.finished, "brisolt-cli did not finish");
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QVERIFY(!QFileInfo::exists(outside));
    QCOMPARE(readBytes(existing), before);
    QVERIFY(isRegularFile(danglingLink));
    QVERIFY(isRegularFile(fileLink));
    QVERIFY(readBytes(danglingLink).contains("Invoice"));
    QVERIFY(readBytes(fileLink).contains("xsl:stylesheet"));
}

QTEST_GUILESS_MAIN(TestHostileFiles)
#include "TestHostileFiles.moc"
