/*
 * Checks TemplateBuffer, which holds a stylesheet as a list of lines. setText splits text at CR
 * LF, a lone CR or a lone LF. text() gives every line back followed by CR LF. loadFromFile decodes
 * UTF-8 with replacement characters and drops one leading byte-order mark. saveToFile writes the
 * mark and the CR LF text through a temporary file, replacing the target whole. A failed load or
 * save returns a Result whose error starts with the native path and ": ", and leaves the buffer
 * and the files on disk as they were.
 */
#include "engine/TemplateBuffer.h"

#include "tests/common/ResultChecks.h"
#include "tests/common/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace brisolt;
using namespace brisolt::test;
using namespace Qt::StringLiterals;

namespace {

// The three-byte UTF-8 byte-order mark that every save writes first.
const QByteArray kBom("\xEF\xBB\xBF");

// The text view a buffer must give for `lines`: every line followed by CR LF.
QString crlfText(const QStringList& lines)
{
    // An empty list gives an empty string. Otherwise the text ends with CR LF after the last line,
    // never a bare last line.
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace

class TestTemplateBuffer : public QObject
{
    Q_OBJECT
private slots:
    void setTextSplitsLines_data();
    void setTextSplitsLines();
    void loadFromFile_data();
    void loadFromFile();
    void malformedUtf8DoesNotStopTheLoad();
    void loadWithAndWithoutByteOrderMarkGiveSameLines();
    void loadKeepsAByteOrderMarkBehindTheFirst();
    void failedLoadKeepsTheBuffer();
    void saveWritesByteOrderMarkAndCrLf();
    void saveOfEmptyBufferWritesOnlyTheByteOrderMark();
    void failedSaveKeepsWhatWasThere_data();
    void failedSaveKeepsWhatWasThere();
};

// CR LF counts as one line end, and a lone CR or LF as one each. So "a\n\rb" is "a", then an empty
// line, then "b". A final line end adds no empty line, and text after the last line end still
// forms a line.
void TestTemplateBuffer::setTextSplitsLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("crlf") << QStringLiteral("a\r\nb\r\n") << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("lone cr") << QStringLiteral("a\rb\r") << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("lone lf") << QStringLiteral("a\nb\n") << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("lf then cr is two line ends")
        << QStringLiteral("a\n\rb") << QStringList{u"a"_s, QString(), u"b"_s};
    QTest::newRow("text after last line end")
        << QStringLiteral("a\r\nb") << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("only a line end") << QStringLiteral("\r\n") << QStringList{QString()};
    QTest::newRow("empty lines kept")
        << QStringLiteral("\n\na") << QStringList{QString(), QString(), u"a"_s};
    QTest::newRow("mixed") << QStringLiteral("a\rb\nc\r\nd")
                           << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
}

void TestTemplateBuffer::setTextSplitsLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    TemplateBuffer buffer;
    // Earlier content is set first, so each row also checks that setText replaces the lines rather
    // than adding to them.
    buffer.setText(QStringLiteral("old\r\ncontent"));
    buffer.setText(text);
    QCOMPARE(buffer.lines(), lines);
    QCOMPARE(buffer.text(), crlfText(lines));
    // Read back and set again: the lines stay as they are.
    buffer.setText(buffer.text());
    QCOMPARE(buffer.lines(), lines);
}

void TestTemplateBuffer::loadFromFile_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("crlf") << fixturePath(u"foundation"_s, u"lines-crlf.txt"_s)
                          << QStringList{u"one"_s, u"two"_s};
    QTest::newRow("lone cr") << fixturePath(u"foundation"_s, u"lines-lone-cr.txt"_s)
                             << QStringList{u"one"_s, u"two"_s, u"three"_s};
    QTest::newRow("lone lf") << fixturePath(u"foundation"_s, u"lines-lone-lf.txt"_s)
                             << QStringList{u"one"_s, u"two"_s, QString(), u"four"_s};
    QTest::newRow("lf cr") << fixturePath(u"foundation"_s, u"lines-lf-cr.txt"_s)
                           << QStringList{u"one"_s, QString(), u"two"_s};
    // An empty file gives no lines at all, not one empty line.
    QTest::newRow("empty file") << fixturePath(u"foundation"_s, u"empty.txt"_s) << QStringList();
}

void TestTemplateBuffer::loadFromFile()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, lines);
    TemplateBuffer buffer;
    // The earlier "previous" must be replaced by the file's lines, or by nothing for the empty
    // file.
    buffer.setText(QStringLiteral("previous"));
    QVERIFY_OK(buffer.loadFromFile(fixture));
    QCOMPARE(buffer.lines(), lines);
    QCOMPARE(buffer.text(), crlfText(lines));
}

void TestTemplateBuffer::malformedUtf8DoesNotStopTheLoad()
{
    // "a FF b", "C3 (", and a three-byte sequence cut off at the end of the file.
    TemplateBuffer buffer;
    QVERIFY_OK(buffer.loadFromFile(fixturePath(u"foundation"_s, u"malformed-utf8.txt"_s)));
    // Each bad sequence becomes U+FFFD and the load still succeeds. The cut-off sequence may
    // become one or more replacement characters, so the third line is only checked to be non-empty
    // and made of them.
    QCOMPARE(buffer.lines().size(), 3);
    QCOMPARE(buffer.lines().at(0), u"a\uFFFDb"_s);
    QCOMPARE(buffer.lines().at(1), u"\uFFFD("_s);
    QVERIFY(!buffer.lines().at(2).isEmpty());
    for (const QChar c : buffer.lines().at(2))
        QCOMPARE(c, QChar(QChar::ReplacementCharacter));
}

void TestTemplateBuffer::loadWithAndWithoutByteOrderMarkGiveSameLines()
{
    TemplateBuffer withMark;
    TemplateBuffer withoutMark;
    QVERIFY_OK(withMark.loadFromFile(fixturePath(u"foundation"_s, u"template-bom.xslt"_s)));
    QVERIFY_OK(withoutMark.loadFromFile(fixturePath(u"foundation"_s, u"template-nobom.xslt"_s)));
    QCOMPARE(withMark.lines().size(), 4);
    QVERIFY(withMark.lines().at(0).startsWith(u"<?xml"));
    QVERIFY(withMark.lines().at(2).contains(QStringLiteral("Şablon İ")));
    // Only the mark differs between the two fixtures, so dropping it gives identical lines.
    QCOMPARE(withMark.lines(), withoutMark.lines());
    // The fixture has CR LF line ends, so the text view gives its bytes back without the mark.
    QCOMPARE(withMark.text().toUtf8(),
             readBytes(fixturePath(u"foundation"_s, u"template-nobom.xslt"_s)));
}

void TestTemplateBuffer::loadKeepsAByteOrderMarkBehindTheFirst()
{
    // Only the first three bytes are a byte-order mark; the same bytes right behind them are a
    // U+FEFF character of the text.
    TemplateBuffer buffer;
    QVERIFY_OK(buffer.loadFromFile(fixturePath(u"foundation"_s, u"double-bom.xslt"_s)));
    // Exactly one mark is dropped: the second U+FEFF stays as the first character of the line.
    QCOMPARE(buffer.lines(), QStringList{QStringLiteral("\uFEFFx")});
}

void TestTemplateBuffer::failedLoadKeepsTheBuffer()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString missing = tmp.filePath(QStringLiteral("missing.xslt"));
    TemplateBuffer buffer;
    buffer.setText(QStringLiteral("kept\r\nlines"));
    // The file does not exist, so the load must fail.
    const Result<void> loaded = buffer.loadFromFile(missing);
    QVERIFY(!loaded.ok());
    const QString& error = loaded.error();
    // The error names the native path, then ": ", then at least one more character of reason.
    QVERIFY2(error.startsWith(QDir::toNativeSeparators(missing) + QStringLiteral(": ")),
             qPrintable(error));
    QVERIFY(error.size() > QDir::toNativeSeparators(missing).size() + 2);
    // The lines set before the failed load are still there.
    QCOMPARE(buffer.lines(), (QStringList{u"kept"_s, u"lines"_s}));
}

void TestTemplateBuffer::saveWritesByteOrderMarkAndCrLf()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("out.xslt"));
    // A longer file there before: it is replaced whole, nothing of it stays behind.
    QVERIFY(writeBytes(path, QByteArray(500, 'z')));
    TemplateBuffer buffer;
    buffer.setText(QStringLiteral("<a>\rİç\n\nson"));
    QVERIFY_OK(buffer.saveToFile(path));
    // "<a>\rİç\n\nson" splits into "<a>", "İç", an empty line and "son". Each is written with CR
    // LF after it, İç as its UTF-8 bytes, and the mark in front.
    QCOMPARE(readBytes(path), kBom + QByteArray("<a>\r\n\xC4\xB0\xC3\xA7\r\n\r\nson\r\n"));

    TemplateBuffer reloaded;
    QVERIFY_OK(reloaded.loadFromFile(path));
    // Reloading drops the mark and splits at CR LF, giving back the lines that were saved.
    QCOMPARE(reloaded.lines(), buffer.lines());
}

void TestTemplateBuffer::saveOfEmptyBufferWritesOnlyTheByteOrderMark()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("empty.xslt"));
    TemplateBuffer buffer;
    QVERIFY_OK(buffer.saveToFile(path));
    // An empty buffer has empty text, so the file holds the three mark bytes and nothing else.
    QCOMPARE(readBytes(path), kBom);
}

void TestTemplateBuffer::failedSaveKeepsWhatWasThere_data()
{
    // Each row names a way the save must fail. For every row, the row's setup gives the path to
    // save to and the file that must survive unchanged.
    QTest::addColumn<QString>("kind");
    QTest::newRow("parent is a regular file") << QStringLiteral("parent-file");
    QTest::newRow("folder in place of the file") << QStringLiteral("folder");
    // The save goes through a temporary file whose name is longer than the target's; a target
    // name at the file system's limit leaves no room for it. This fails for root as well.
    QTest::newRow("no room for the temporary file") << QStringLiteral("long-name");
    QTest::newRow("read-only folder") << QStringLiteral("read-only");
}

void TestTemplateBuffer::failedSaveKeepsWhatWasThere()
{
    QFETCH(QString, kind);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QByteArray oldBytes("old stylesheet\r\n");
    QString path;
    QString kept; // the file or folder that must come through unchanged
    // The parent of the target is a regular file, so nothing can be created under it. The file
    // itself must keep its bytes.
    if (kind == u"parent-file") {
        kept = tmp.filePath(QStringLiteral("plain"));
        QVERIFY(writeBytes(kept, oldBytes));
        path = kept + QStringLiteral("/out.xslt");
    } else if (kind == u"folder") {
        // The target path is an existing folder. The save must not replace it, and the file inside
        // it must keep its bytes.
        path = tmp.filePath(QStringLiteral("out.xslt"));
        QVERIFY(QDir().mkpath(path));
        kept = path + QStringLiteral("/inside.txt");
        QVERIFY(writeBytes(kept, oldBytes));
    } else if (kind == u"long-name") {
        // A 255-character name fills the limit, so the longer temporary name cannot be created.
        // The old file at the target must stay.
        path = tmp.filePath(QString(255, u'n'));
        QVERIFY(writeBytes(path, oldBytes));
        kept = path;
    } else {
        const QString folder = tmp.filePath(QStringLiteral("ro"));
        QVERIFY(QDir().mkpath(folder));
        path = folder + QStringLiteral("/out.xslt");
        QVERIFY(writeBytes(path, oldBytes));
        kept = path;
        // The folder loses its write bit after the target file is written. If a probe can still be
        // created, permissions are not enforced for this user: the probe is removed and write
        // access restored before skipping, so cleanup still works.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        QFile probe(folder + QStringLiteral("/probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.close();
            probe.remove();
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("the folder stays writable for this user (root ignores permissions)");
        }
    }

    TemplateBuffer buffer;
    buffer.setText(QStringLiteral("new stylesheet"));
    const Result<void> saved = buffer.saveToFile(path);
    // Write access is restored right after the save and before any check. A failing check returns
    // at once, and QTemporaryDir must still be able to remove the folder.
    if (kind == u"read-only")
        QFile::setPermissions(QFileInfo(path).path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!saved.ok());
    const QString& error = saved.error();
    QVERIFY2(error.startsWith(QDir::toNativeSeparators(path) + QStringLiteral(": ")),
             qPrintable(error));
    QVERIFY2(error.size() > QDir::toNativeSeparators(path).size() + 2, qPrintable(error));
    // The surviving file or folder content holds exactly its old bytes.
    QCOMPARE(readBytes(kept), oldBytes);
    // Nothing else was left in the folder (no stray temporary file).
    QCOMPARE(QDir(QFileInfo(kept).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(),
             1);
}

QTEST_GUILESS_MAIN(TestTemplateBuffer)
#include "TestTemplateBuffer.moc"
