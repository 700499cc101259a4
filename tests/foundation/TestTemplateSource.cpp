/*
 * Checks how loadCurrentTemplate fills a started DesignSession's buffer for a document kind. With
 * no template file in the design folders, the buffer gets the shipped stylesheet. When a file
 * exists, the buffer gets its lines and builtinCopy becomes the file's base64. That copy then
 * serves later loads after the file is removed, until a new session starts. A failed read leaves
 * both the buffer and the copy as they were. Invoice and despatch differ in how they treat U+FEFF
 * inside the file. Every test starts its own session in a fresh temporary folder.
 */
#include "engine/Base64Text.h"
#include "engine/BuiltinResources.h"
#include "engine/DesignSession.h"
#include "engine/TemplateSource.h"

#include "tests/common/ResultChecks.h"
#include "tests/common/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace brisolt;
using namespace brisolt::test;
using namespace Qt::StringLiterals;

// Registers DocumentKind so it can serve as a QTest data column.
Q_DECLARE_METATYPE(brisolt::DocumentKind)

namespace {

// A started session in its own temporary program folder.
struct StartedSession {
    // tmp is declared before session, so the session is destroyed before the temporary folder is
    // removed.
    QTemporaryDir tmp;
    std::unique_ptr<DesignSession> session;

    StartedSession()
    {
        // If the temporary folder could not be made, session stays null. Every test checks it with
        // QVERIFY before use.
        if (tmp.isValid())
            session = DesignSession::start(tmp.filePath(u"program"_s), tmp.filePath(u"backup"_s));
    }
    QString templateFile(DocumentKind kind) const
    {
        // Requires a started session: session is dereferenced without a check.
        return templateFilePath(session->designFolders(), kind);
    }
};

bool copyFixture(const char* fixture, const QString& to)
{
    // QFile::copy does not overwrite an existing file, so a template left by an earlier step is
    // removed first.
    QFile::remove(to);
    return QFile::copy(fixturePath(u"foundation"_s, QString::fromUtf8(fixture)), to);
}

void addKindColumn()
{
    QTest::addColumn<DocumentKind>("kind");
}

} // namespace

class TestTemplateSource : public QObject
{
    Q_OBJECT
private slots:
    void builtinCopyAsShipped_data();
    void builtinCopyAsShipped();
    void noTemplateFileGivesBuiltinStylesheet_data();
    void noTemplateFileGivesBuiltinStylesheet();
    void templateWithAndWithoutMarkGiveSameLines_data();
    void templateWithAndWithoutMarkGiveSameLines();
    void emptyTemplateFile_data();
    void emptyTemplateFile();
    void deletedTemplateFileStillUsed_data();
    void deletedTemplateFileStillUsed();
    void markInsideTheFile_data();
    void markInsideTheFile();
    void unreadableTemplateFile_data();
    void unreadableTemplateFile();
};

void TestTemplateSource::builtinCopyAsShipped_data()
{
    addKindColumn();
    QTest::newRow("invoice") << DocumentKind::Invoice;
    QTest::newRow("despatch") << DocumentKind::Despatch;
}

void TestTemplateSource::builtinCopyAsShipped()
{
    QFETCH(DocumentKind, kind);
    StartedSession s;
    QVERIFY(s.session);
    const QString copy = s.session->builtinCopy(kind);
    const QByteArray stylesheet = builtinStylesheet(kind);
    // Over 200 bytes makes at least three lines. 72 base64 characters carry 54 bytes and 76 carry
    // 57, 111 in all, so the rest needs a third line.
    QVERIFY(stylesheet.size() > 200);
    // First line 72 characters (the form of a file that begins with a byte-order mark), then 76,
    // CR LF between them; the last line holds the rest.
    const QStringList lines = copy.split(u"\r\n"_s);
    QVERIFY(lines.size() >= 3);
    QCOMPARE(lines.first().size(), 72);
    for (qsizetype i = 1; i + 1 < lines.size(); ++i)
        QCOMPARE(lines.at(i).size(), 76);
    QVERIFY(lines.last().size() < 76 || lines.last().isEmpty());
    // With its line breaks, the copy decodes to exactly the shipped stylesheet bytes.
    QCOMPARE(QByteArray::fromBase64(copy.toLatin1()), stylesheet);
}

void TestTemplateSource::noTemplateFileGivesBuiltinStylesheet_data()
{
    // These tests run over the same two rows, invoice and despatch.
    builtinCopyAsShipped_data();
}

void TestTemplateSource::noTemplateFileGivesBuiltinStylesheet()
{
    QFETCH(DocumentKind, kind);
    StartedSession s;
    QVERIFY(s.session);
    // Precondition: a new session has no template file for the kind.
    QVERIFY(!QFileInfo::exists(s.templateFile(kind)));
    QVERIFY_OK(loadCurrentTemplate(*s.session, kind));
    // The built-in stylesheets have CR LF line ends and end with one, so the text view gives
    // them back as they are.
    QCOMPARE(s.session->buffer(kind).text(), QString::fromUtf8(builtinStylesheet(kind)));
    // Decoding the built-in copy gives the same text as the stylesheet itself.
    QCOMPARE(s.session->buffer(kind).text(), base64ToText(s.session->builtinCopy(kind)));
    // The other kind's buffer is untouched.
    const DocumentKind other =
        kind == DocumentKind::Invoice ? DocumentKind::Despatch : DocumentKind::Invoice;
    QVERIFY(s.session->buffer(other).isEmpty());
}

void TestTemplateSource::templateWithAndWithoutMarkGiveSameLines_data()
{
    builtinCopyAsShipped_data();
}

void TestTemplateSource::templateWithAndWithoutMarkGiveSameLines()
{
    QFETCH(DocumentKind, kind);
    StartedSession s;
    QVERIFY(s.session);
    const QString file = s.templateFile(kind);

    // First load the file with a mark, and keep its lines and the copy it produced for the
    // comparisons below.
    QVERIFY(copyFixture("template-bom.xslt", file));
    QVERIFY_OK(loadCurrentTemplate(*s.session, kind));
    const QStringList withMark = s.session->buffer(kind).lines();
    const QString copyWithMark = s.session->builtinCopy(kind);

    QVERIFY(copyFixture("template-nobom.xslt", file));
    QVERIFY_OK(loadCurrentTemplate(*s.session, kind));
    QCOMPARE(s.session->buffer(kind).lines(), withMark);
    // The text view of the unmarked load equals the unmarked fixture's bytes, since the fixture
    // uses CR LF.
    QCOMPARE(s.session->buffer(kind).text().toUtf8(),
             readBytes(fixturePath(u"foundation"_s, u"template-nobom.xslt"_s)));

    // The built-in copy became the base64 form of the file; the mark's four characters are gone.
    const Result<QString> fileBase64 = fileToBase64(file);
    QVERIFY_OK(fileBase64);
    QCOMPARE(s.session->builtinCopy(kind), fileBase64.value());
    // The copy taken from the marked file still has the 72-character first line.
    QCOMPARE(copyWithMark.split(u"\r\n"_s).first().size(), 72);
    // Both copies decode to the same text, so the mark does not reach the text.
    QCOMPARE(base64ToText(copyWithMark), base64ToText(fileBase64.value()));
}

void TestTemplateSource::emptyTemplateFile_data()
{
    builtinCopyAsShipped_data();
}

void TestTemplateSource::emptyTemplateFile()
{
    QFETCH(DocumentKind, kind);
    StartedSession s;
    QVERIFY(s.session);
    // Earlier text is set so the check below shows the empty file cleared it.
    s.session->buffer(kind).setText(u"earlier design"_s);
    QVERIFY(copyFixture("empty.txt", s.templateFile(kind)));
    QVERIFY_OK(loadCurrentTemplate(*s.session, kind));
    QVERIFY(s.session->buffer(kind).isEmpty());
    // An empty file becomes an empty built-in copy, not the shipped stylesheet.
    QCOMPARE(s.session->builtinCopy(kind), QString());
    // The temporary stylesheet written from it holds only the byte-order mark.
    QCOMPARE(s.session->buffer(kind).fileBytes(), QByteArray("\xEF\xBB\xBF"));

    // With the file gone the empty built-in copy stays for the rest of the run.
    QVERIFY(QFile::remove(s.templateFile(kind)));
    // The buffer is refilled before the next load so that an empty result can only come from the
    // empty copy.
    s.session->buffer(kind).setText(u"earlier design"_s);
    QVERIFY_OK(loadCurrentTemplate(*s.session, kind));
    QVERIFY(s.session->buffer(kind).isEmpty());
}

void TestTemplateSource::deletedTemplateFileStillUsed_data()
{
    builtinCopyAsShipped_data();
}

void TestTemplateSource::deletedTemplateFileStillUsed()
{
    QFETCH(DocumentKind, kind);
    StartedSession s;
    QVERIFY(s.session);
    const QString file = s.templateFile(kind);
    QVERIFY(copyFixture("template-bom.xslt", file));
    QVERIFY_OK(loadCurrentTemplate(*s.session, kind));
    const QStringList fromFile = s.session->buffer(kind).lines();
    QVERIFY(fromFile.at(2).contains(u"Şablon İ"_s));

    QVERIFY(QFile::remove(file));
    // A design application in between rewrites the buffer; the next one starts afresh.
    s.session->buffer(kind).setText(u"rewritten"_s);
    QVERIFY_OK(loadCurrentTemplate(*s.session, kind));
    // The lines come back from the copy taken of the removed file.
    QCOMPARE(s.session->buffer(kind).lines(), fromFile);

    // Only a new start brings the shipped stylesheet back.
    StartedSession fresh;
    QVERIFY(fresh.session);
    QVERIFY_OK(loadCurrentTemplate(*fresh.session, kind));
    // A new session has no copy taken from a file, so it loads the shipped stylesheet.
    QCOMPARE(fresh.session->buffer(kind).text(), QString::fromUtf8(builtinStylesheet(kind)));
}

void TestTemplateSource::markInsideTheFile_data()
{
    addKindColumn();
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("lines");
    // U+FEFF at byte 6 (a three-byte boundary) and at byte 13 (not one).
    QTest::newRow("invoice keeps") << DocumentKind::Invoice << u"feff-inside.xslt"_s
                                   << QStringList{u"x"_s, u"\uFEFFy"_s, u"z\uFEFF"_s};
    QTest::newRow("despatch drops at boundary") << DocumentKind::Despatch << u"feff-inside.xslt"_s
                                                << QStringList{u"x"_s, u"y"_s, u"z\uFEFF"_s};
    // U+FEFF directly behind the leading byte-order mark.
    QTest::newRow("invoice keeps behind the mark")
        << DocumentKind::Invoice << u"double-bom.xslt"_s << QStringList{u"\uFEFFx"_s};
    QTest::newRow("despatch drops behind the mark")
        << DocumentKind::Despatch << u"double-bom.xslt"_s << QStringList{u"x"_s};
    // No leading mark; U+FEFF at byte 3.
    QTest::newRow("invoice keeps without leading mark")
        << DocumentKind::Invoice << u"feff-no-leading-bom.xslt"_s
        << QStringList{u"x"_s, u"\uFEFFy"_s};
    QTest::newRow("despatch drops without leading mark")
        << DocumentKind::Despatch << u"feff-no-leading-bom.xslt"_s << QStringList{u"x"_s, u"y"_s};
}

void TestTemplateSource::markInsideTheFile()
{
    QFETCH(DocumentKind, kind);
    QFETCH(QString, fixture);
    QFETCH(QStringList, lines);
    StartedSession s;
    QVERIFY(s.session);
    // The fixture name goes through UTF-8 because copyFixture takes a C string.
    QVERIFY(copyFixture(fixture.toUtf8().constData(), s.templateFile(kind)));
    QVERIFY_OK(loadCurrentTemplate(*s.session, kind));
    QCOMPARE(s.session->buffer(kind).lines(), lines);
}

void TestTemplateSource::unreadableTemplateFile_data()
{
    builtinCopyAsShipped_data();
}

void TestTemplateSource::unreadableTemplateFile()
{
    QFETCH(DocumentKind, kind);
    StartedSession s;
    QVERIFY(s.session);
    const QString file = s.templateFile(kind);
    QVERIFY(copyFixture("template-bom.xslt", file));
    QVERIFY_OK(loadCurrentTemplate(*s.session, kind));
    // The buffer text and the copy are set and recorded here so the failed load can be shown to
    // change neither.
    s.session->buffer(kind).setText(u"previous\r\ndesign"_s);
    const QString copyBefore = s.session->builtinCopy(kind);

    // Stays empty where the platform gives no fixed reason. Then only the error's prefix and
    // length are checked.
    QString reason;
    // QFile::link does not replace an existing entry, so the file is removed before linking.
    QVERIFY(QFile::remove(file));
#ifdef Q_OS_LINUX
    // A file that opens but whose every read fails, for root as well: this process's own memory
    // read at offset 0, which is never mapped.
    QVERIFY(QFile::link(u"/proc/self/mem"_s, file));
    // Turkish first, the system's words after "Ayrıntı:".
    reason = u"dosya okunamadı. Ayrıntı: "_s + qt_error_string(EIO);
#else
    QVERIFY(copyFixture("template-nobom.xslt", file));
    // All permission bits are cleared. If the file still opens for reading, permissions are not
    // enforced for this user and the test is skipped.
    QVERIFY(QFile::setPermissions(file, QFileDevice::Permissions()));
    QFile probe(file);
    if (probe.open(QIODevice::ReadOnly))
        QSKIP("permissions do not stop this user from reading");
#endif
    // The path still resolves to a regular file, so the failure can only come from reading it, not
    // from its absence.
    QVERIFY(QFileInfo(file).isFile());

    const Result<void> loaded = loadCurrentTemplate(*s.session, kind);
    QVERIFY(!loaded.ok());
    const QString& error = loaded.error();
    QVERIFY2(error.startsWith(QDir::toNativeSeparators(file) + u": "_s), qPrintable(error));
    // With a known reason, everything after "path: " must equal it. Otherwise at least one
    // character must follow.
    if (!reason.isEmpty())
        QCOMPARE(error.mid(QDir::toNativeSeparators(file).size() + 2), reason);
    else
        QVERIFY(error.size() > QDir::toNativeSeparators(file).size() + 2);
    // The buffer keeps the lines set before the failed load.
    QCOMPARE(s.session->buffer(kind).lines(), (QStringList{u"previous"_s, u"design"_s}));
    QCOMPARE(s.session->builtinCopy(kind), copyBefore);
}

QTEST_GUILESS_MAIN(TestTemplateSource)
#include "TestTemplateSource.moc"
