#include "base/FileIo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace brisolt;

class TestFileIo : public QObject
{
    Q_OBJECT
private slots:
    void syncFolder_data();
    void syncFolder();
    void atomicWriteReplacesTheFileAndLeavesNothingElse();
};

void TestFileIo::syncFolder_data()
{
    QTest::addColumn<QString>("name"); // below a fresh temporary folder; empty: that folder
    QTest::addColumn<bool>("synced");
    QTest::newRow("existing folder") << QString() << true;
    QTest::newRow("missing folder") << QStringLiteral("missing") << false;
#ifdef Q_OS_UNIX
    QTest::newRow("a file, not a folder") << QStringLiteral("file.txt") << false;
#endif
}

void TestFileIo::syncFolder()
{
    QFETCH(QString, name);
    QFETCH(bool, synced);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("file.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(brisolt::syncFolder(name.isEmpty() ? dir.path() : dir.filePath(name)), synced);
}

void TestFileIo::atomicWriteReplacesTheFileAndLeavesNothingElse()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.xslt"));
    QVERIFY(writeFileAtomically(path, "old").ok());
    QVERIFY(writeFileAtomically(path, "new").ok());
    QCOMPARE(readFile(path).value(), QByteArray("new"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("out.xslt")});
}

QTEST_GUILESS_MAIN(TestFileIo)
#include "TestFileIo.moc"
