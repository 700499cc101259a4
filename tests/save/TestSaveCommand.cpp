/*
 * Tests saveDesign, which writes a design buffer's bytes to the ticked targets in a fixed order:
 * the user's file picked in a save dialog, then the preview stylesheet, then the sending
 * stylesheet in the e-fatura folder, and finally a closing message. Harness starts a DesignSession
 * in a temporary folder. Recording fakes put dialog and message calls into one event list,
 * together with each log line and the target files' states at that moment, so the order and timing
 * of writes can be checked. Other cases cover the well-formedness check run before any dialog,
 * failed writes that keep old files, and the written byte form.
 */
#include "engine/BuiltinResources.h"
#include "engine/DesignSession.h"
#include "engine/Interaction.h"
#include "save/SaveCommand.h"
#include "save/XmlWellFormedness.h"
#include "tests/common/HostileXml.h"
#include "tests/common/ResultChecks.h"
#include "tests/common/TestFiles.h"
#include "xml/SafeXml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

using namespace brisolt;
using namespace brisolt::test;

namespace {

// UTF-8 byte-order mark; saved files start with it, and newBytes and the golden file are compared
// with it in front.
const QByteArray kBom("\xEF\xBB\xBF");

// Reads a save fixture as UTF-8 text, for putting into a buffer.
QString fixtureText(const char* name)
{
    return QString::fromUtf8(
        readBytes(fixturePath(QStringLiteral("save"), QString::fromUtf8(name))));
}

// The file layer's text for a write that failed with an error number: Turkish first, the system's
// words after "Ayrıntı:".
QString systemReason(int errorNumber)
{
    // strerror gives the running system's wording, so the expectations match the platform the
    // tests run on.
    return QStringLiteral("dosya yazılamadı. Ayrıntı: ") +
           QString::fromLocal8Bit(std::strerror(errorNumber));
}

QString invoiceClosing()
{
    // The \r inside is part of the expected message and must match exactly.
    return QStringLiteral("e-FATURA TASARIMI KAYDETME\rİŞLEMİ BAŞARIYLA GERÇEKLEŞTİ");
}

QString despatchClosing()
{
    return QStringLiteral("KAYDETME İŞLEMİ BAŞARIYLA GERÇEKLEŞTİ");
}

// The dialog call as the fake records it: the initial name, then the fixed filter and default
// extension used for designs.
QString saveFileCall(const QString& initialName)
{
    return QStringLiteral("saveFile(%1, *.XSLT|*.XSLT, *.XSLT)").arg(initialName);
}

QString messageCall(const QString& text)
{
    return QStringLiteral("showMessage(%1)").arg(text);
}

// The refusal of a design that is not well-formed XML, around the line that names the problem.
QString refusal(const QString& problemLine)
{
    return QStringLiteral("Tasarım kaydedilmedi: tasarım metni geçerli bir XML belgesi "
                          "değil.\n") +
           problemLine +
           QStringLiteral("\nHiçbir dosya yazılmadı; önizleme ve gönderim tasarımı dosyaları "
                          "değiştirilmedi.");
}

// Every dialog and message-box call goes into one event list, so their order can be checked
// together with the log lines.
class FakeDialogs : public FileDialogs
{
public:
    explicit FakeDialogs(QStringList* events) : m_events(events) {}
    QStringList answers; // answers of the save dialog in call order; empty text = cancelled

    QString openPicture() override
    {
        m_events->append(QStringLiteral("openPicture()"));
        return QString();
    }
    QString openFile(const QString& filter, const QString& defaultExtension) override
    {
        m_events->append(QStringLiteral("openFile(%1, %2)").arg(filter, defaultExtension));
        return QString();
    }
    QString saveFile(const QString& initialName, const QString& filter,
                     const QString& defaultExtension) override
    {
        m_events->append(
            QStringLiteral("saveFile(%1, %2, %3)").arg(initialName, filter, defaultExtension));
        // Each call consumes the next answer; with none left, it returns an empty string, which
        // the save treats as a cancel.
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }

private:
    QStringList* m_events;
};

// Errors are recorded with a different prefix from messages, so a closing message cannot be
// confused with a failure report.
class FakeMessages : public MessageBoxes
{
public:
    explicit FakeMessages(QStringList* events) : m_events(events) {}
    void showMessage(const QString& text) override { m_events->append(messageCall(text)); }
    void showError(const QString& text) override
    {
        m_events->append(QStringLiteral("showError(%1)").arg(text));
    }

private:
    QStringList* m_events;
};

// A started session in a temporary program folder with recording fakes. Each log line is recorded
// with the state of the three target files at the moment it was appended, which shows whether a
// target was written before or after its line: "missing", "old" (the bytes put there by the test),
// "new" (the expected saved bytes), "other" or "folder".
class Harness
{
public:
    // The connection appends each InfoLog line to events together with the target states read at
    // the moment of the append, which is what shows whether a target was written before or after
    // its line.
    Harness()
        : session(DesignSession::start(dir.filePath(QStringLiteral("prog")),
                                       dir.filePath(QStringLiteral("backup"))))
    {
        QObject::connect(&session->mmInfo, &InfoLog::lineAppended, &session->mmInfo,
                         [this](const QString& line) {
                             events.append(QStringLiteral("log(%1) %2").arg(line, states()));
                         });
    }
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // The folder under the session's skin folder that holds the preview and sending stylesheets.
    QString eFaturaFolder() const
    {
        return session->tfAktifDizin().dir_Skin + QStringLiteral("e-fatura");
    }
    // Native separators, as the save command writes them in its error messages, which
    // unwritableHostFolder compares directly.
    QString previewPath(DocumentKind kind) const
    {
        return QDir::toNativeSeparators(session->tfAktifDizin().dir_Skin +
                                        (kind == DocumentKind::Invoice
                                             ? QStringLiteral("e-fatura/efatura-temp.XSLT")
                                             : QStringLiteral("e-fatura/eirsaliye-temp.XSLT")));
    }
    QString sendingPath(DocumentKind kind) const
    {
        return QDir::toNativeSeparators(session->tfAktifDizin().dir_Skin +
                                        (kind == DocumentKind::Invoice
                                             ? QStringLiteral("e-fatura/efatura-default.XSLT")
                                             : QStringLiteral("e-fatura/eirsaliye-default.XSLT")));
    }
    // A path for the user's own file, in a folder outside the program folder.
    QString userFile(const QString& name = QStringLiteral("my.XSLT"))
    {
        QDir(dir.path()).mkpath(QStringLiteral("out"));
        return QDir::toNativeSeparators(dir.filePath(QStringLiteral("out/") + name));
    }

    // Sets the buffer and the user's file whose state is recorded; the targets keep their ticks.
    void prepare(DocumentKind kind, const QString& text, const QString& userPath)
    {
        m_kind = kind;
        m_userPath = userPath;
        // Records what state() will call new: the BOM plus the buffer's text as UTF-8, read back
        // from the buffer after setText.
        session->buffer(kind).setText(text);
        newBytes = kBom + session->buffer(kind).text().toUtf8();
    }
    // Also sets the three ticks, in the order user's file, preview, sending.
    void prepare(DocumentKind kind, const QString& text, bool file, bool preview, bool program,
                 const QString& userPath)
    {
        prepare(kind, text, userPath);
        session->saveTargets(kind) = SaveTargets{file, preview, program};
    }

    Result<void> save() { return saveDesign(*session, m_kind, dialogs, messages); }

    // Checks in order: no path, a folder, absent, then equality with newBytes before oldBytes, so
    // a file the save wrote compares as new.
    QString state(const QString& path) const
    {
        if (path.isEmpty())
            return QStringLiteral("none");
        const QFileInfo info(path);
        if (info.isDir())
            return QStringLiteral("folder");
        if (!info.exists())
            return QStringLiteral("missing");
        const QByteArray bytes = readBytes(path);
        if (bytes == newBytes)
            return QStringLiteral("new");
        if (bytes == oldBytes)
            return QStringLiteral("old");
        return QStringLiteral("other");
    }
    QString states() const
    {
        // For example: file=missing preview=new sending=missing, the form used in the expected
        // events.
        return QStringLiteral("file=%1 preview=%2 sending=%3")
            .arg(state(m_userPath), state(previewPath(m_kind)), state(sendingPath(m_kind)));
    }
    // Builds an expected log event in the connection's format; an empty fileStates gives the
    // prefix that remains once the states are cut off.
    QString logCall(const QString& line, const QString& fileStates) const
    {
        return QStringLiteral("log(%1) %2").arg(line, fileStates);
    }

    // Declared before session because session's initializer takes its paths; members are destroyed
    // in reverse order, so the folder is removed after the session.
    QTemporaryDir dir;
    std::unique_ptr<DesignSession> session;
    QStringList events;
    // Built after events, whose address they keep and write into.
    FakeDialogs dialogs{&events};
    FakeMessages messages{&events};
    // What the tests put into targets beforehand; a target still holding these bytes was not
    // replaced.
    QByteArray oldBytes = QByteArrayLiteral("old stylesheet\r\n");
    QByteArray newBytes;

private:
    DocumentKind m_kind = DocumentKind::Invoice;
    QString m_userPath;
};

#ifdef Q_OS_UNIX
// Limits the size of files this process may write, so that a write fails part-way. Writes past the
// limit fail with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit
{
public:
    // Only the soft limit is lowered, with the hard limit kept, so the destructor can raise it
    // back to the saved value.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        // active() is false when setrlimit refuses; the test then fails instead of running without
        // a limit.
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Puts back the saved limits and the previous SIGXFSZ handler, so files are written normally
    // once the object goes out of scope.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool active() const { return m_active; }

private:
    rlimit m_saved{};
#endif
    // The SIGXFSZ disposition that was in force before the constructor ran.
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};

// Sorted by name and including hidden entries, so a temporary file left beside a target would
// change the list.
QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

} // namespace

// Lets DocumentKind be used as a QTest data column.
Q_DECLARE_METATYPE(brisolt::DocumentKind)

class TestSaveCommand : public QObject
{
    Q_OBJECT
private slots:
    // Gives each kind its default file name, which is the dialog's initial name, and its closing
    // message; several tests use it as their own data.
    void kinds_data();

    void noTargetTicked_data() { kinds_data(); }
    void noTargetTicked();
    void defaultTargets_data() { kinds_data(); }
    void defaultTargets();
    void allTargetsReplaceOldFilesTwice_data() { kinds_data(); }
    void allTargetsReplaceOldFilesTwice();
    void cancelledDialogSkipsOnlyTheFile_data() { kinds_data(); }
    void cancelledDialogSkipsOnlyTheFile();
    void initialNameSetOnEverySave();
    void writtenBytes_data();
    void writtenBytes();

    void unwritableHostFolder_data();
    void unwritableHostFolder();
    void unwritableUserFile();
    void interruptedWriteKeepsOldFile_data();
    void interruptedWriteKeepsOldFile();

    void malformedDesignRefused_data();
    void malformedDesignRefused();
    void malformedDesignWithOnlyTheFileTarget();
    void wellFormedness_data();
    void wellFormedness();
    void builtinStylesheetsPassTheCheck();
};

void TestSaveCommand::kinds_data()
{
    QTest::addColumn<DocumentKind>("kind");
    QTest::addColumn<QString>("initialName");
    QTest::addColumn<QString>("closing");
    QTest::newRow("invoice") << DocumentKind::Invoice << QStringLiteral("efatura-default.XSLT")
                             << invoiceClosing();
    QTest::newRow("despatch") << DocumentKind::Despatch << QStringLiteral("eirsaliye-default.XSLT")
                              << despatchClosing();
}

// With every tick off, the save only shows the closing message: no dialog, no log line, and the
// e-fatura folder keeps only the tasarim entry that was there after the session started.
void TestSaveCommand::noTargetTicked()
{
    QFETCH(DocumentKind, kind);
    QFETCH(QString, closing);
    Harness h;
    QVERIFY(h.session);
    h.prepare(kind, fixtureText("design.xslt"), false, false, false, QString());
    const QStringList before = folderEntries(h.eFaturaFolder());

    QVERIFY_OK(h.save());
    QCOMPARE(h.events, QStringList{messageCall(closing)});
    QVERIFY(h.session->mmInfo.lines().isEmpty());
    QCOMPARE(folderEntries(h.eFaturaFolder()), before);
    QCOMPARE(folderEntries(h.eFaturaFolder()), QStringList{QStringLiteral("tasarim")});
}

// The short prepare keeps the session's own ticks, and the event states show what they are. The
// file's line is logged before anything is written, the preview's line after both files hold the
// new bytes, and the sending stylesheet stays missing.
void TestSaveCommand::defaultTargets()
{
    QFETCH(DocumentKind, kind);
    QFETCH(QString, initialName);
    QFETCH(QString, closing);
    Harness h;
    const QString userPath = h.userFile();
    h.prepare(kind, fixtureText("design.xslt"), userPath); // the fresh-start ticks
    h.dialogs.answers = {userPath};

    QVERIFY_OK(h.save());
    QCOMPARE(h.events,
             (QStringList{saveFileCall(initialName),
                          h.logCall(QStringLiteral("KAYDETİLDİ :") + userPath,
                                    QStringLiteral("file=missing preview=missing sending=missing")),
                          h.logCall(QStringLiteral("Önizleme Tasarımı Kaydedildi "),
                                    QStringLiteral("file=new preview=new sending=missing")),
                          messageCall(closing)}));
    QCOMPARE(h.session->mmInfo.lines(),
             (QStringList{QStringLiteral("KAYDETİLDİ :") + userPath,
                          QStringLiteral("Önizleme Tasarımı Kaydedildi ")}));
    // design.saved.XSLT is the byte-exact expected output, leading BOM included.
    const QByteArray golden =
        readBytes(fixturePath(QStringLiteral("save"), QStringLiteral("design.saved.XSLT")));
    QVERIFY(golden.startsWith(kBom));
    QCOMPARE(readBytes(userPath), golden);
    QCOMPARE(readBytes(h.previewPath(kind)), golden);
    QVERIFY(!QFileInfo::exists(h.sendingPath(kind)));
}

// Every target first holds oldBytes. Two saves in a row must make the same calls in the same
// order; the states of the first save show each stylesheet written before its own line, with the
// sending target written last.
void TestSaveCommand::allTargetsReplaceOldFilesTwice()
{
    QFETCH(DocumentKind, kind);
    QFETCH(QString, initialName);
    QFETCH(QString, closing);
    Harness h;
    const QString userPath = h.userFile();
    h.prepare(kind, fixtureText("design.xslt"), true, true, true, userPath);
    for (const QString& path : {userPath, h.previewPath(kind), h.sendingPath(kind)})
        QVERIFY(writeBytes(path, h.oldBytes));
    h.dialogs.answers = {userPath, userPath};

    QVERIFY_OK(h.save());
    const QByteArray first = readBytes(h.sendingPath(kind));
    QVERIFY_OK(h.save());

    const QStringList oneSave{saveFileCall(initialName),
                              h.logCall(QStringLiteral("KAYDETİLDİ :") + userPath, QString()),
                              h.logCall(QStringLiteral("Önizleme Tasarımı Kaydedildi "), QString()),
                              h.logCall(QStringLiteral("Gönderim Tasarımı Kaydedildi "), QString()),
                              messageCall(closing)};
    QCOMPARE(h.events.at(1), h.logCall(QStringLiteral("KAYDETİLDİ :") + userPath,
                                       QStringLiteral("file=old preview=old sending=old")));
    QCOMPARE(h.events.at(2), h.logCall(QStringLiteral("Önizleme Tasarımı Kaydedildi "),
                                       QStringLiteral("file=new preview=new sending=old")));
    QCOMPARE(h.events.at(3), h.logCall(QStringLiteral("Gönderim Tasarımı Kaydedildi "),
                                       QStringLiteral("file=new preview=new sending=new")));
    // Without the file states, both saves made the same calls in the same order.
    QStringList withoutStates;
    // Cuts each log event right after its closing parenthesis and the following space, so log(X)
    // file=old ... becomes log(X) followed by a space, which equals logCall(X, QString()).
    for (const QString& event : h.events)
        withoutStates.append(event.startsWith(QLatin1String("log("))
                                 ? event.left(event.lastIndexOf(QLatin1String(") file=")) + 2)
                                 : event);
    QCOMPARE(withoutStates, oneSave + oneSave);
    // Three lines per save, two saves.
    QCOMPARE(h.session->mmInfo.lines().size(), 6);

    QCOMPARE(first, h.newBytes);
    for (const QString& path : {userPath, h.previewPath(kind), h.sendingPath(kind)})
        QCOMPARE(readBytes(path), first);
}

// An empty answer cancels only the user's file. That target's line is left out and its state is
// none, while the preview and sending targets are still written, in order.
void TestSaveCommand::cancelledDialogSkipsOnlyTheFile()
{
    QFETCH(DocumentKind, kind);
    QFETCH(QString, initialName);
    QFETCH(QString, closing);
    Harness h;
    h.prepare(kind, fixtureText("design.xslt"), true, true, true, QString());
    h.dialogs.answers = {QString()};

    QVERIFY_OK(h.save());
    QCOMPARE(h.events,
             (QStringList{saveFileCall(initialName),
                          h.logCall(QStringLiteral("Önizleme Tasarımı Kaydedildi "),
                                    QStringLiteral("file=none preview=new sending=missing")),
                          h.logCall(QStringLiteral("Gönderim Tasarımı Kaydedildi "),
                                    QStringLiteral("file=none preview=new sending=new")),
                          messageCall(closing)}));
    // No file was written into out/; listing a folder that does not exist also gives an empty
    // list.
    QCOMPARE(folderEntries(h.dir.filePath(QStringLiteral("out"))), QStringList());
}

// Alternates kinds to check that each dialog starts from the kind's own default name rather than
// the path chosen last. An unticked file target asks no dialog, so five saves give four dialog
// calls, while every save still ends with its kind's closing message: three for the invoice, two
// for the despatch.
void TestSaveCommand::initialNameSetOnEverySave()
{
    Harness h;
    const QString userPath = h.userFile();
    h.session->buffer(DocumentKind::Invoice).setText(fixtureText("design.xslt"));
    h.session->buffer(DocumentKind::Despatch).setText(fixtureText("design.xslt"));
    struct Step {
        DocumentKind kind;
        bool fileTicked;
    };
    // The invoice's file target is unticked in the middle: the next despatch save still starts
    // from its own name, and so does the invoice save after it.
    const Step steps[] = {{DocumentKind::Despatch, true},
                          {DocumentKind::Invoice, true},
                          {DocumentKind::Invoice, false},
                          {DocumentKind::Despatch, true},
                          {DocumentKind::Invoice, true}};
    for (const Step& step : steps) {
        SaveTargets& targets = h.session->saveTargets(step.kind);
        // Only the file target is ticked, so each save writes at most the user's file.
        targets = SaveTargets{step.fileTicked, false, false};
        h.dialogs.answers = {userPath};
        QVERIFY_OK(saveDesign(*h.session, step.kind, h.dialogs, h.messages));
    }
    QStringList dialogCalls;
    for (const QString& event : h.events)
        if (event.startsWith(QLatin1String("saveFile(")))
            dialogCalls.append(event);
    QCOMPARE(dialogCalls, (QStringList{saveFileCall(QStringLiteral("eirsaliye-default.XSLT")),
                                       saveFileCall(QStringLiteral("efatura-default.XSLT")),
                                       saveFileCall(QStringLiteral("eirsaliye-default.XSLT")),
                                       saveFileCall(QStringLiteral("efatura-default.XSLT"))}));
    QCOMPARE(h.events.count(messageCall(invoiceClosing())), 3);
    QCOMPARE(h.events.count(messageCall(despatchClosing())), 2);
}

// The rows trace the conversion: LF and a lone CR both become CR LF, a missing final line end is
// added, text is encoded as UTF-8 and the BOM comes first. An empty buffer gives the BOM alone,
// with no line end added.
void TestSaveCommand::writtenBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("LF lines, no final line end")
        << QStringLiteral("<a>\n<b/>\n</a>") << QByteArray("\xEF\xBB\xBF<a>\r\n<b/>\r\n</a>\r\n");
    QTest::newRow("CR LF lines") << QStringLiteral("<a>\r\n</a>\r\n")
                                 << QByteArray("\xEF\xBB\xBF<a>\r\n</a>\r\n");
    QTest::newRow("lone CR from a generated block")
        << QStringLiteral("<a><div>\rx\r</div></a>")
        << QByteArray("\xEF\xBB\xBF<a><div>\r\nx\r\n</div></a>\r\n");
    QTest::newRow("Turkish letters as UTF-8")
        << QStringLiteral("<a>ğüşıöç İĞÜŞÖÇ</a>")
        << QByteArray("\xEF\xBB\xBF<a>\xC4\x9F\xC3\xBC\xC5\x9F\xC4\xB1\xC3\xB6\xC3\xA7 "
                      "\xC4\xB0\xC4\x9E\xC3\x9C\xC5\x9E\xC3\x96\xC3\x87</a>\r\n");
    QTest::newRow("empty buffer") << QString() << QByteArray("\xEF\xBB\xBF");
}

void TestSaveCommand::writtenBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    Harness h;
    const QString userPath = h.userFile();
    h.prepare(DocumentKind::Invoice, text, true, false, false, userPath);
    h.dialogs.answers = {userPath};
    // These texts are no stylesheets, which the design check refuses; the writing half of the
    // save shows how the buffer's text goes to the file.
    QVERIFY_OK(writeCheckedDesign(*h.session, DocumentKind::Invoice,
                                  h.session->buffer(DocumentKind::Invoice).fileBytes(), h.dialogs,
                                  h.messages));
    // Written to the dialog's answer, since the file target is the only one ticked.
    const QByteArray written = readBytes(userPath);
    QVERIFY(written.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(written, bytes);
}

void TestSaveCommand::unwritableHostFolder_data()
{
    QTest::addColumn<QString>("blocked");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("sendingAfter");
    // Tests may run as root, for whom a read-only folder is no obstacle: a regular file where the
    // "e-fatura" folder should be makes creating any file in it fail for every user.
    QTest::newRow("e-fatura is a file")
        << QStringLiteral("folder") << systemReason(ENOTDIR) << QStringLiteral("missing");
    // A folder at the preview path makes its write fail with EISDIR; the sending stylesheet, which
    // comes after it, keeps its old bytes.
    QTest::newRow("preview target is a folder")
        << QStringLiteral("target") << systemReason(EISDIR) << QStringLiteral("old");
}

// Only preview and sending are ticked, so the first write tried is the preview's. The error is
// that path, a colon and the system's reason, and no event is recorded.
void TestSaveCommand::unwritableHostFolder()
{
    QFETCH(QString, blocked);
    QFETCH(QString, reason);
    QFETCH(QString, sendingAfter);
    const DocumentKind kind = DocumentKind::Invoice;
    Harness h;
    h.prepare(kind, fixtureText("design.xslt"), false, true, true, QString());
    if (blocked == QLatin1String("folder")) {
        QVERIFY(QDir(h.eFaturaFolder()).removeRecursively());
        QVERIFY(writeBytes(h.eFaturaFolder(), h.oldBytes));
    } else {
        QVERIFY(QDir().mkpath(h.previewPath(kind)));
        QVERIFY(writeBytes(h.sendingPath(kind), h.oldBytes));
    }

    const Result<void> saved = h.save();

    QVERIFY(!saved.ok());

    const QString& error = saved.error();
    QCOMPARE(error, h.previewPath(kind) + QStringLiteral(": ") + reason);
    // No log line, no closing message: the command ended at the preview target.
    QCOMPARE(h.events, QStringList());
    QVERIFY(h.session->mmInfo.lines().isEmpty());
    QCOMPARE(h.state(h.sendingPath(kind)), sendingAfter);
    // In the folder row, the regular file blocking the folder must not be overwritten.
    if (blocked == QLatin1String("folder"))
        QCOMPARE(readBytes(h.eFaturaFolder()), h.oldBytes);
}

// The user's path lies under a regular file, so its write fails with ENOTDIR. The preview is
// ticked but never reached, so it keeps oldBytes.
void TestSaveCommand::unwritableUserFile()
{
    const DocumentKind kind = DocumentKind::Despatch;
    Harness h;
    const QString blocker = QDir::toNativeSeparators(h.dir.filePath(QStringLiteral("blocker")));
    QVERIFY(writeBytes(blocker, h.oldBytes));
    const QString userPath = blocker + QDir::separator() + QStringLiteral("my.XSLT");
    h.prepare(kind, fixtureText("design.xslt"), true, true, false, userPath);
    QVERIFY(writeBytes(h.previewPath(kind), h.oldBytes));
    h.dialogs.answers = {userPath};

    const Result<void> saved = h.save();

    QVERIFY(!saved.ok());

    const QString& error = saved.error();
    QCOMPARE(error, userPath + QStringLiteral(": ") + systemReason(ENOTDIR));
    // The file target's line comes before its write and stays; nothing after it happened.
    QCOMPARE(h.events,
             (QStringList{saveFileCall(QStringLiteral("eirsaliye-default.XSLT")),
                          h.logCall(QStringLiteral("KAYDETİLDİ :") + userPath,
                                    QStringLiteral("file=missing preview=old sending=missing"))}));
    QCOMPARE(h.session->mmInfo.lines(), QStringList{QStringLiteral("KAYDETİLDİ :") + userPath});
    QCOMPARE(readBytes(h.previewPath(kind)), h.oldBytes);
}

void TestSaveCommand::interruptedWriteKeepsOldFile_data()
{
    QTest::addColumn<bool>("fileTarget");
    QTest::newRow("user's file") << true;
    QTest::newRow("preview stylesheet") << false;
}

void TestSaveCommand::interruptedWriteKeepsOldFile()
{
#ifndef Q_OS_UNIX
    QSKIP("A part-way write failure is made with a POSIX file size limit.");
#else
    QFETCH(bool, fileTarget);
    const DocumentKind kind = DocumentKind::Invoice;
    Harness h;
    const QString userPath = h.userFile();
    h.prepare(kind, fixtureText("design.xslt"), fileTarget, true, false,
              fileTarget ? userPath : QString());
    // The write cut short is the user's file in one row and the preview in the other; in the first
    // row, the preview also holds oldBytes, to show it was never tried.
    const QString target = fileTarget ? userPath : h.previewPath(kind);
    if (fileTarget)
        QVERIFY(writeBytes(h.previewPath(kind), h.oldBytes));
    QVERIFY(writeBytes(target, h.oldBytes));
    h.dialogs.answers = {userPath};
    const QString folder = QFileInfo(target).absolutePath();
    const QStringList before = folderEntries(folder);
    // The design must be longer than the 64-byte limit, or the write would succeed.
    QVERIFY(h.newBytes.size() > 64);

    Result<void> saved;
    {
        // The temporary file is created, then its data runs into the limit: the write fails
        // before the rename that would replace the old file.
        FileSizeLimit limit(64);
        QVERIFY(limit.active());
        saved = h.save();
    }
    // The limit and the signal handler were restored at the closing brace, before the files are
    // read back.
    QVERIFY(!saved.ok());
    const QString& error = saved.error();
    QCOMPARE(error, target + QStringLiteral(": ") + systemReason(EFBIG));
    QCOMPARE(readBytes(target), h.oldBytes);
    QCOMPARE(folderEntries(folder), before); // no temporary file left behind
    QVERIFY(!h.events.contains(messageCall(invoiceClosing())));
    if (fileTarget) {
        QCOMPARE(h.session->mmInfo.lines(), QStringList{QStringLiteral("KAYDETİLDİ :") + userPath});
        QCOMPARE(readBytes(h.previewPath(kind)), h.oldBytes); // never tried
    } else {
        QVERIFY(h.session->mmInfo.lines().isEmpty());
    }
#endif
}

// Each row's text is refused with a line number and a hint; the lines are those of the buffer as
// given, counting CR LF as one line end.
void TestSaveCommand::malformedDesignRefused_data()
{
    QTest::addColumn<DocumentKind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::newRow("lone & in the bottom notes")
        << DocumentKind::Invoice << fixtureText("notes-ampersand.xslt")
        << QStringLiteral(
               "Tasarım kaydedilmedi: tasarım metni geçerli bir XML belgesi "
               "değil.\nSatır 7: tek başına kullanılmış bir \"&\" işareti var; metinlerde "
               "(örneğin alt açıklamalarda) \"&\" yerine \"&amp;\" yazın.\nHiçbir dosya "
               "yazılmadı; önizleme ve gönderim tasarımı dosyaları değiştirilmedi.");
    QTest::newRow("& glued to a word")
        << DocumentKind::Despatch << QStringLiteral("<a>\r\n<div>\r\nA&B Ltd.\r\n</div>\r\n</a>")
        << refusal(QStringLiteral("Satır 3: tek başına kullanılmış bir \"&\" işareti var; "
                                  "metinlerde (örneğin alt açıklamalarda) \"&\" yerine \"&amp;\" "
                                  "yazın."));
    QTest::newRow("HTML entity name")
        << DocumentKind::Invoice << QStringLiteral("<a>\n<div>\nA&nbsp;B\n</div>\n</a>")
        << refusal(QStringLiteral("Satır 3: tanımsız karakter başvurusu \"&nbsp;\"; bunun yerine "
                                  "karakterin kendisini ya da \"&#160;\" gibi sayısal başvurusunu "
                                  "yazın."));
    QTest::newRow("less-than sign")
        << DocumentKind::Invoice << QStringLiteral("<a>\n<div>\n1 < 2\n</div>\n</a>")
        << refusal(QStringLiteral("Satır 3: \"<\" işaretinden sonra geçerli bir etiket adı "
                                  "gelmiyor; metin içinde \"<\" yerine \"&lt;\" yazın."));
    QTest::newRow("markup closed by another tag")
        << DocumentKind::Invoice << QStringLiteral("<a>\n<div>\n<b>kalın</i>\n</div>\n</a>")
        << refusal(QStringLiteral("Satır 3: \"<b>\" etiketi \"</i>\" ile kapatılmış; açılan ve "
                                  "kapanan etiketlerin adı aynı olmalı."));
    QTest::newRow("unclosed markup")
        << DocumentKind::Invoice << QStringLiteral("<a>\n<div>\n<b>kalın\n</div>\n</a>")
        << refusal(QStringLiteral("Satır 4: \"<b>\" etiketi \"</div>\" ile kapatılmış; açılan ve "
                                  "kapanan etiketlerin adı aynı olmalı."));
    QTest::newRow("undeclared prefix")
        << DocumentKind::Invoice << QStringLiteral("<a>\n<div>\n<o:p>x</o:p>\n</div>\n</a>")
        << refusal(QStringLiteral("Satır 3: \"o\" ad alanı öneki tanımlanmamış."));
    QTest::newRow("empty buffer")
        << DocumentKind::Invoice << QString()
        << refusal(QStringLiteral("Satır 1: tasarım metni boş ya da bir etiketle başlamıyor."));
}

// Every target is ticked and the dialog has an answer, yet the check runs first: no dialog opens,
// no log line appears, and the old preview and sending bytes stay.
void TestSaveCommand::malformedDesignRefused()
{
    QFETCH(DocumentKind, kind);
    QFETCH(QString, text);
    QFETCH(QString, error);
    Harness h;
    const QString userPath = h.userFile();
    h.prepare(kind, text, true, true, true, userPath);
    QVERIFY(writeBytes(h.previewPath(kind), h.oldBytes));
    QVERIFY(writeBytes(h.sendingPath(kind), h.oldBytes));
    h.dialogs.answers = {userPath};

    const Result<void> saved = h.save();
    QVERIFY(!saved.ok());
    QCOMPARE(saved.error(), error);
    // No target is written, the user's own file included: no dialog, no log line, no success.
    QVERIFY(h.events.isEmpty());
    QVERIFY(h.session->mmInfo.lines().isEmpty());
    QCOMPARE(h.state(userPath), QStringLiteral("missing"));
    QCOMPARE(readBytes(h.previewPath(kind)), h.oldBytes);
    QCOMPARE(readBytes(h.sendingPath(kind)), h.oldBytes);
}

// Even with only the user's file ticked, the check runs before the dialog, so the existing file
// keeps oldBytes.
void TestSaveCommand::malformedDesignWithOnlyTheFileTarget()
{
    Harness h;
    const QString userPath = h.userFile();
    QVERIFY(writeBytes(userPath, h.oldBytes));
    h.prepare(DocumentKind::Invoice, fixtureText("notes-ampersand.xslt"), true, false, false,
              userPath);
    h.dialogs.answers = {userPath};
    const Result<void> saved = h.save();
    QVERIFY(!saved.ok());
    const QString& error = saved.error();
    QVERIFY(error.startsWith(QStringLiteral("Tasarım kaydedilmedi: ")));
    // The file the user would have replaced keeps its old bytes, and nothing says it was saved.
    QCOMPARE(h.state(userPath), QStringLiteral("old"));
    QVERIFY(h.events.isEmpty());
    QVERIFY(h.session->mmInfo.lines().isEmpty());
}

// line and description are what checkXmlWellFormed reports; a well-formed row expects 0 and an
// empty description.
void TestSaveCommand::wellFormedness_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("wellFormed");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("description");
    const QByteArray entity = QStringLiteral(BRISOLT_TEST_DATA_DIR "/save/broken.ent").toUtf8();
    const QByteArray dtd = QStringLiteral(BRISOLT_TEST_DATA_DIR "/save/broken.dtd").toUtf8();
    // Each external file below is malformed: reading it would make the document fail.
    QTest::newRow("external entity is not read")
        << "<!DOCTYPE a [<!ENTITY ext SYSTEM \"file://" + entity + "\">]>\n<a>&ext;</a>" << true
        << 0 << QString();
    QTest::newRow("external parameter entity is not read")
        << "<!DOCTYPE a [<!ENTITY % p SYSTEM \"file://" + dtd + "\">\n%p;]>\n<a/>" << true << 0
        << QString();
    QTest::newRow("external subset is not read")
        << "<!DOCTYPE a SYSTEM \"file://" + dtd + "\">\n<a/>" << true << 0 << QString();
    QTest::newRow("escaped text") << QByteArray("<a>A &amp; B &lt; C&#160;&#x131;</a>") << true << 0
                                  << QString();
    QTest::newRow("byte-order mark and CR LF")
        << QByteArray("\xEF\xBB\xBF<a>\r\n<b>\r\nA &\r\n</b></a>\r\n") << false << 3
        << QStringLiteral("tek başına kullanılmış bir \"&\" işareti var; metinlerde (örneğin alt "
                          "açıklamalarda) \"&\" yerine \"&amp;\" yazın.");
    QTest::newRow("entity amplification")
        << QByteArray("<!DOCTYPE a [\n<!ENTITY a0 \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\">\n"
                      "<!ENTITY a1 \"&a0;&a0;&a0;&a0;&a0;&a0;&a0;&a0;&a0;&a0;\">\n"
                      "<!ENTITY a2 \"&a1;&a1;&a1;&a1;&a1;&a1;&a1;&a1;&a1;&a1;\">\n"
                      "<!ENTITY a3 \"&a2;&a2;&a2;&a2;&a2;&a2;&a2;&a2;&a2;&a2;\">\n"
                      "<!ENTITY a4 \"&a3;&a3;&a3;&a3;&a3;&a3;&a3;&a3;&a3;&a3;\">\n"
                      "<!ENTITY a5 \"&a4;&a4;&a4;&a4;&a4;&a4;&a4;&a4;&a4;&a4;\">\n"
                      "<!ENTITY a6 \"&a5;&a5;&a5;&a5;&a5;&a5;&a5;&a5;&a5;&a5;\">\n"
                      "<!ENTITY a7 \"&a6;&a6;&a6;&a6;&a6;&a6;&a6;&a6;&a6;&a6;\">\n"
                      "<!ENTITY a8 \"&a7;&a7;&a7;&a7;&a7;&a7;&a7;&a7;&a7;&a7;\">\n"
                      "<!ENTITY a9 \"&a8;&a8;&a8;&a8;&a8;&a8;&a8;&a8;&a8;&a8;\">\n"
                      "]>\n<a>&a9;</a>")
        << false << 13
        << QStringLiteral("varlık tanımları kendilerine dönüyor ya da aşırı büyüyor.");
    QTest::newRow("entity with unbalanced markup, line of its use")
        << QByteArray("<!DOCTYPE a [<!ENTITY e \"<b>\">]>\n<a>\n&e;</a>") << false << 3
        << QStringLiteral("\"<b>\" etiketi kapatılmadan metin bitiyor.");
    QTest::newRow("control character")
        << QByteArray("<a>\n\x01</a>") << false << 2
        << QStringLiteral("XML'de kullanılamayan bir karakter var (örneğin bir denetim "
                          "karakteri).");
    QTest::newRow("two root elements")
        << QByteArray("<a/>\n<b/>") << false << 2
        << QStringLiteral("kök öğe kapandıktan sonra fazladan içerik var.");
    QTest::newRow("attribute twice")
        << QByteArray("<a x=\"1\" x=\"2\"/>") << false << 1
        << QStringLiteral("\"x\" özniteliği aynı etikette iki kez yazılmış.");
    // The cap every reader of untrusted XML keeps to, before libxml2's check of repeated
    // attributes spends the square of their number.
    QTest::newRow("attributes up to the cap")
        << "<a>\n<b" + manyAttributes(kMaxXmlAttributesPerElement) + "/></a>" << true << 0
        << QString();
    QTest::newRow("attributes past the cap")
        << "<a>\n<b" + manyAttributes(kMaxXmlAttributesPerElement + 1) + "/></a>" << false << 2
        << QStringLiteral("bir öğenin nitelik (attribute) sayısı 1000 sınırını aşıyor.");
    // Problems with no Turkish wording of their own carry libxml2's message inside the generic
    // text.
    QTest::newRow("other problem in libxml2's words")
        << QByteArray("<a><!-- x -- y --></a>") << false << 1
        << QStringLiteral("XML yapısı bozuk (Double hyphen within comment: <!-- x).");
}

void TestSaveCommand::wellFormedness()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, wellFormed);
    QFETCH(int, line);
    QFETCH(QString, description);
    XmlProblem problem;
    QCOMPARE(checkXmlWellFormed(xml, &problem), wellFormed);
    QCOMPARE(problem.line, line);
    QCOMPARE(problem.description, description);
}

// Each built-in stylesheet, with the BOM a save puts in front, must pass the same check the save
// applies, so saving one unchanged is not refused.
void TestSaveCommand::builtinStylesheetsPassTheCheck()
{
    for (DocumentKind kind : kAllKinds) {
        const QByteArray stylesheet = builtinStylesheet(kind);
        QVERIFY(!stylesheet.isEmpty());
        XmlProblem problem;
        QVERIFY2(checkXmlWellFormed(kBom + stylesheet, &problem), qPrintable(problem.description));
    }
}

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestSaveCommand)
#include "TestSaveCommand.moc"
