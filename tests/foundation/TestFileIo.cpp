/*
 * Checks the file helpers: syncFolder on a folder, a missing path and a file; the atomic writers
 * replacing a file and leaving no temporary behind; the size-limited readFile, which the rows
 * expect to refuse anything but a regular file; and pathTaken. The Unix-only slots build each kind
 * of entry (file, FIFO, symbolic link, folder, device) in a fresh QTemporaryDir through makeEntry,
 * so every row starts from an empty folder. Failures are checked by their exact text, which is the
 * native path followed by a fixed suffix.
 */
#include "base/FileIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace brisolt;

class TestFileIo : public QObject
{
    Q_OBJECT
private slots:
    void syncFolder_data();
    void syncFolder();
    void atomicWriteReplacesTheFileAndLeavesNothingElse();
#ifdef Q_OS_UNIX
    // These slots need mkfifo, symbolic links, /dev and /proc, so they are compiled only on Unix.
    void boundedRead_data();
    void boundedRead();
    void pathTaken_data();
    void pathTaken();
    void writesReplaceLinksNeverTheirTargets_data();
    void writesReplaceLinksNeverTheirTargets();
#endif
};

void TestFileIo::syncFolder_data()
{
    QTest::addColumn<QString>("name"); // below a fresh temporary folder; empty: that folder
    QTest::addColumn<bool>("synced");
    QTest::newRow("existing folder") << QString() << true;
    QTest::newRow("missing folder") << QStringLiteral("missing") << false;
#ifdef Q_OS_UNIX
    // This row exists only on Unix, so on other platforms the result for a file is not checked.
    QTest::newRow("a file, not a folder") << QStringLiteral("file.txt") << false;
#endif
}

void TestFileIo::syncFolder()
{
    QFETCH(QString, name);
    QFETCH(bool, synced);
    // Each row gets its own temporary folder, which is removed when dir leaves scope.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // file.txt is made in every row so the "a file, not a folder" row has something to name; the
    // other rows ignore it.
    QFile file(dir.filePath(QStringLiteral("file.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // An empty name stands for the temporary folder itself.
    QCOMPARE(brisolt::syncFolder(name.isEmpty() ? dir.path() : dir.filePath(name)), synced);
}

void TestFileIo::atomicWriteReplacesTheFileAndLeavesNothingElse()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.xslt"));
    // The first write creates the file and the second replaces it. The limit of 100 in the read
    // below is well above the three bytes written.
    QVERIFY(writeFileAtomically(path, "old").ok());
    QVERIFY(writeFileAtomically(path, "new").ok());
    QCOMPARE(readFile(path, 100).value(), QByteArray("new"));
    // Hidden entries are listed too, so a dot-named temporary file would also show up. Exactly one
    // entry means nothing else survived.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("out.xslt")});
}

#ifdef Q_OS_UNIX
namespace {

// Makes what a row of the tables below names, in `dir`, and returns its path. Absolute names
// (/dev/zero, /proc/...) are taken as they are.
QString makeEntry(const QTemporaryDir& dir, const QString& what)
{
    // Paths such as /dev/zero or /proc/self/status are returned as given, and nothing is created.
    if (what.startsWith(QLatin1Char('/')))
        return what;
    // path is the entry under test. fifo is a second name, used only as a target for links.
    const QString path = dir.filePath(QStringLiteral("girdi"));
    const QString fifo = dir.filePath(QStringLiteral("boru"));
    // Exactly eight bytes are written, so a limit of 8 reads the file and a limit of 7 refuses it.
    if (what == u"file") {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("12345678");
    } else if (what == u"fifo") {
        ::mkfifo(QFile::encodeName(path).constData(), 0600);
    } else if (what == u"link to a fifo") {
        ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
        QFile::link(fifo, path);
    } else if (what == u"link to /dev/zero") {
        QFile::link(QStringLiteral("/dev/zero"), path);
    } else if (what == u"dangling link") {
        // The link points at a name that is never created.
        QFile::link(dir.filePath(QStringLiteral("yok")), path);
    } else if (what == u"folder") {
        QDir().mkpath(path);
    } else if (what == u"link to a folder") {
        QDir().mkpath(fifo);
        QFile::link(fifo, path);
    }
    // For "missing", and for any name not handled above, nothing is created, so the path does not
    // exist.
    return path;
}

} // namespace

void TestFileIo::boundedRead_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("refusal"); // the end of the failure text; empty: read
    // A limit equal to the file's eight bytes still reads.
    QTest::newRow("a file") << "file" << qint64(8) << QString();
    QTest::newRow("a file over the limit")
        << "file" << qint64(7) << QStringLiteral(": dosya 7 bayt sınırından büyük; okunmadı");
    // kMaxInputFileBytes as the limit ensures the kind of entry, not its size, causes the refusal.
    QTest::newRow("a FIFO") << "fifo" << kMaxInputFileBytes
                            << QStringLiteral(": dosya okunamadı: normal bir dosya değil (FIFO)");
    // Links are followed: the message names the kind of the target, as for the target itself.
    QTest::newRow("a link to a FIFO")
        << "link to a fifo" << kMaxInputFileBytes
        << QStringLiteral(": dosya okunamadı: normal bir dosya değil (FIFO)");
    QTest::newRow("/dev/zero")
        << "/dev/zero" << kMaxInputFileBytes
        << QStringLiteral(": dosya okunamadı: normal bir dosya değil (karakter aygıtı)");
    QTest::newRow("a link to /dev/zero")
        << "link to /dev/zero" << kMaxInputFileBytes
        << QStringLiteral(": dosya okunamadı: normal bir dosya değil (karakter aygıtı)");
    QTest::newRow("a folder") << "folder" << kMaxInputFileBytes
                              << QStringLiteral(": dosya okunamadı: normal bir dosya değil "
                                                "(klasör)");
    QTest::newRow("a link to a folder")
        << "link to a folder" << kMaxInputFileBytes
        << QStringLiteral(": dosya okunamadı: normal bir dosya değil (klasör)");
    QTest::newRow("missing") << "missing" << kMaxInputFileBytes
                             << QStringLiteral(": dosya okunamadı: dosya yok");
    // A dangling link is reported the same way as a missing file.
    QTest::newRow("a dangling link")
        << "dangling link" << kMaxInputFileBytes << QStringLiteral(": dosya okunamadı: dosya yok");
    // Reports size 0 and yet has content: the bytes that come count, not the size.
    QTest::newRow("/proc file within the limit")
        << "/proc/self/status" << qint64(1 << 20) << QString();
    QTest::newRow("/proc file over the limit")
        << "/proc/self/status" << qint64(16)
        << QStringLiteral(": dosya 16 bayt sınırından büyük; okunmadı");
}

void TestFileIo::boundedRead()
{
    QFETCH(QString, what);
    QFETCH(qint64, limit);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = makeEntry(dir, what);
    const Result<QByteArray> read = readFile(path, limit);
    // An empty refusal means the read must succeed. Since the content of /proc files varies, only
    // a non-empty result within the limit is checked.
    if (refusal.isEmpty()) {
        QVERIFY2(read.ok(), qPrintable(read.error()));
        QVERIFY(!read.value().isEmpty());
        QVERIFY(read.value().size() <= limit);
    } else {
        QVERIFY(!read.ok());
        // The message starts with the path in the platform's separators and ends with the row's
        // suffix.
        QCOMPARE(read.error(), nativePath(path) + refusal);
    }
}

void TestFileIo::pathTaken_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("taken");
    // Anything that occupies the name counts as taken, including a dangling link, whose own entry
    // exists even though its target does not.
    QTest::newRow("nothing") << "missing" << false;
    QTest::newRow("a file") << "file" << true;
    QTest::newRow("a folder") << "folder" << true;
    QTest::newRow("a FIFO") << "fifo" << true;
    QTest::newRow("a dangling link") << "dangling link" << true;
    QTest::newRow("a link to a FIFO") << "link to a fifo" << true;
}

void TestFileIo::pathTaken()
{
    QFETCH(QString, what);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(brisolt::pathTaken(makeEntry(dir, what)), taken);
}

void TestFileIo::writesReplaceLinksNeverTheirTargets_data()
{
    QTest::addColumn<bool>("dangling"); // else the link leads to an existing file
    QTest::addColumn<bool>("together"); // writeFilesAtomically, else writeFileAtomically
    QTest::newRow("dangling link, one file") << true << false;
    QTest::newRow("link to a file, one file") << false << false;
    QTest::newRow("dangling link, files together") << true << true;
    QTest::newRow("link to a file, files together") << false << true;
}

void TestFileIo::writesReplaceLinksNeverTheirTargets()
{
    QFETCH(bool, dangling);
    QFETCH(bool, together);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Links and written files go into out/, so the count at the end sees only them and not the
    // target beside out/.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("out"))));
    const QString target = dir.filePath(QStringLiteral("elsewhere.pdf"));
    // With an existing target holding known content, the test can prove the target was not written
    // through.
    if (!dangling)
        QVERIFY(writeFileAtomically(target, "outside").ok());
    const QString name = dir.filePath(QStringLiteral("out/a.pdf"));
    // out/a.pdf becomes a symbolic link to target, which in the dangling rows does not exist.
    QVERIFY(QFile::link(target, name));
    const Result<void> written =
        together ? writeFilesAtomically(
                       {{name, "new"}, {dir.filePath(QStringLiteral("out/a.html")), "page"}})
                 : writeFileAtomically(name, "new");
    QVERIFY2(written.ok(), qPrintable(written.error()));
    // After the write, name must be a regular file: the link itself is replaced.
    QVERIFY(!QFileInfo(name).isSymLink());
    QCOMPARE(readFile(name, 100).value(), QByteArray("new"));
    // A dangling target must still be absent, and an existing one must still read "outside".
    if (dangling)
        QVERIFY(!QFileInfo::exists(target));
    else
        QCOMPARE(readFile(target, 100).value(), QByteArray("outside"));
    // No temporary file is left behind.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("out")))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                 .size(),
             together ? 2 : 1);
}
#endif

QTEST_GUILESS_MAIN(TestFileIo)
#include "TestFileIo.moc"
