#include "engine/Base64Text.h"

#include "tests/common/ResultChecks.h"
#include "tests/common/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace brisolt;
using namespace brisolt::test;

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

// `count` bytes of plain ASCII letters; their base64 holds no "77u/" in either case.
QByteArray letters(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(char('a' + i % 26));
    return bytes;
}

QList<int> lineLengths(const QString& text)
{
    QList<int> lengths;
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        lengths.append(int(line.size()));
    return lengths;
}

} // namespace

class TestBase64Text : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void layout_data();
    void layout();
    void byteOrderMarkShortensTheFirstLine();
    void encodedMarksAreRemoved_data();
    void encodedMarksAreRemoved();
    void unreadableFileFails();
    void base64ToText_data();
    void base64ToText();

private:
    QString writeTemp(const QByteArray& bytes);
    QTemporaryDir m_tmp;
    int m_fileCount = 0;
};

void TestBase64Text::initTestCase()
{
    QVERIFY(m_tmp.isValid());
}

QString TestBase64Text::writeTemp(const QByteArray& bytes)
{
    QString path = m_tmp.filePath(QString::number(++m_fileCount) + QStringLiteral(".bin"));
    if (!writeBytes(path, bytes))
        return QString();
    return path;
}

void TestBase64Text::layout_data()
{
    QTest::addColumn<int>("byteCount");
    QTest::addColumn<QList<int>>("lengths"); // line lengths when split at CR LF
    QTest::newRow("empty file") << 0 << QList<int>{0};
    QTest::newRow("one partial group") << 1 << QList<int>{4};
    QTest::newRow("56 bytes: last group partial, no break") << 56 << QList<int>{76};
    QTest::newRow("57 bytes: 76 characters and CR LF") << 57 << QList<int>{76, 0};
    QTest::newRow("58 bytes: CR LF then a padded group") << 58 << QList<int>{76, 4};
    QTest::newRow("114 bytes") << 114 << QList<int>{76, 76, 0};
    QTest::newRow("115 bytes") << 115 << QList<int>{76, 76, 4};
}

void TestBase64Text::layout()
{
    QFETCH(int, byteCount);
    QFETCH(QList<int>, lengths);
    const QByteArray bytes = letters(byteCount);
    const QString path = writeTemp(bytes);
    QVERIFY(!path.isEmpty());
    const Result<QString> encoded = fileToBase64(path);
    QVERIFY_OK(encoded);
    const QString& base64 = encoded.value();
    QCOMPARE(lineLengths(base64), lengths);
    QCOMPARE(QString(base64).remove(QStringLiteral("\r\n")), QString::fromLatin1(bytes.toBase64()));
    QCOMPARE(encodeBase64Lines(bytes), base64);
    if (byteCount == 58)
        QVERIFY(base64.endsWith(u"=="));
}

void TestBase64Text::byteOrderMarkShortensTheFirstLine()
{
    const QByteArray body = letters(100);
    const Result<QString> encodedWithMark = fileToBase64(writeTemp(kBom + body));
    const Result<QString> encodedWithoutMark = fileToBase64(writeTemp(body));
    QVERIFY_OK(encodedWithMark);
    QVERIFY_OK(encodedWithoutMark);
    const QString& withMark = encodedWithMark.value();
    const QString& withoutMark = encodedWithoutMark.value();
    // 103 bytes with the mark: 76 characters, CR LF, 64 characters; the mark's four go.
    QCOMPARE(lineLengths(withMark), (QList<int>{72, 64}));
    QCOMPARE(lineLengths(withoutMark), (QList<int>{76, 60}));
    QCOMPARE(QByteArray::fromBase64(withMark.toLatin1()), body);
    QCOMPARE(QByteArray::fromBase64(withoutMark.toLatin1()), body);
    QCOMPARE(brisolt::base64ToText(withMark), brisolt::base64ToText(withoutMark));

    // The built-in copies are laid out the same way.
    QCOMPARE(builtinCopyFromBytes(body), withMark);
}

void TestBase64Text::encodedMarksAreRemoved_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<QByteArray>("after");
    // The mark stands at a three-byte boundary, so its base64 form is a group of its own.
    QTest::newRow("byte-order mark (77u/)") << QByteArray("abc") << kBom << QByteArray("xyz");
    QTest::newRow("leading byte-order mark") << QByteArray() << kBom << QByteArray("xyz");
    // EF B5 3F encodes as "77U/": compared without letter case, it goes as well.
    QTest::newRow("capital U (77U/)")
        << QByteArray("abc") << QByteArray("\xEF\xB5\x3F") << QByteArray("xyz");
}

void TestBase64Text::encodedMarksAreRemoved()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, mark);
    QFETCH(QByteArray, after);
    const Result<QString> encoded = fileToBase64(writeTemp(before + mark + after));
    QVERIFY_OK(encoded);
    const QString& base64 = encoded.value();
    QCOMPARE(base64, QString::fromLatin1(before.toBase64() + after.toBase64()));
    QCOMPARE(QByteArray::fromBase64(base64.toLatin1()), before + after);
}

void TestBase64Text::unreadableFileFails()
{
    const QString missing = m_tmp.filePath(QStringLiteral("missing.xslt"));
    const Result<QString> encoded = fileToBase64(missing);
    QVERIFY(!encoded.ok());
    const QString& error = encoded.error();
    QVERIFY2(error.startsWith(QDir::toNativeSeparators(missing) + QStringLiteral(": ")),
             qPrintable(error));
}

void TestBase64Text::base64ToText_data()
{
    QTest::addColumn<QString>("base64");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("line layout does not matter")
        << QStringLiteral("xLBh\r\nxZ5h\rYm -xv\n\tbg==\r\n") << QStringLiteral("İaŞablon");
    // No byte-order mark is looked for: a leading EF BB BF is a U+FEFF of the text.
    QTest::newRow("leading mark kept") << QStringLiteral("77u/eA==") << QStringLiteral("\uFEFFx");
    QTest::newRow("malformed utf-8 does not fail")
        << QString::fromLatin1(QByteArray("a\xFF").toBase64()) << QStringLiteral("a\uFFFD");
}

void TestBase64Text::base64ToText()
{
    QFETCH(QString, base64);
    QFETCH(QString, text);
    QCOMPARE(brisolt::base64ToText(base64), text);
}

QTEST_GUILESS_MAIN(TestBase64Text)
#include "TestBase64Text.moc"
