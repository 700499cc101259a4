// The list side of "Belge Görüntüle" as an accountant uses it: the line under the list sums the
// payable amounts of the rows shown per currency and follows the search; "LİSTEYİ DIŞA AKTAR…"
// writes the rows shown, in the order shown, as a CSV file or a workbook (the accountant's list of
// ledger/), read in the background, and says in Turkish what it wrote or why it could not.
#include "tests/common/FakeInteraction.h"
#include "tests/common/ReceivedFixtures.h"
#include "tests/common/TestFiles.h"
#include "ui/DocumentViewer.h"
#include "viewer/DocumentListModel.h"
#include "web/PreviewWebView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace brisolt;
using namespace brisolt::test;

namespace {

constexpr int kTimeout = 60000;

class NoDocumentDialogs : public DocumentDialogs
{
public:
    QStringList openDocuments() override { return {}; }
    QString openFolder() override { return {}; }
    QString chooseOutputFolder() override { return {}; }
};

// The "Belge no" column of a CSV file the list wrote, its totals rows left out.
QStringList csvNumbers(const QString& path)
{
    // Each failure returns a one-element marker list instead of numbers, so a `QCOMPARE` against
    // the expected numbers prints why the file could not be read.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("no file")};
    QByteArray bytes = file.readAll();
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return {QStringLiteral("no byte-order mark")};
    // The three bytes of the UTF-8 byte-order mark are cut off before decoding. Lines are split on
    // CRLF, and empty lines such as the final one are skipped.
    const QStringList lines =
        QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const QStringList header = lines.value(0).split(QLatin1Char(';'));
    // The column is looked up by its header name, so the test does not depend on the column order
    // of the export.
    const qsizetype column = header.indexOf(QStringLiteral("Belge no"));
    if (column < 0)
        return {QStringLiteral("no number column")};
    QStringList numbers;
    for (const QString& line : lines.mid(1)) {
        // Totals rows are skipped so that only document rows are compared.
        if (line.startsWith(QStringLiteral("Toplam")))
            continue;
        // `value()` gives an empty string for a row with fewer fields, rather than failing.
        numbers << line.split(QLatin1Char(';')).value(column);
    }
    return numbers;
}

} // namespace

class TestViewerList : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void totalsFollowTheRowsShown();
    void exportWritesTheRowsShownInOrder_data();
    void exportWritesTheRowsShownInOrder();
    void exportOnlyWithRowsShown();
    void exportSaysWhatItCouldNotWrite();

private:
    // Creates missing parent folders such as "gelen" first. It returns an empty string when the
    // write fails, which callers check with `isEmpty`.
    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString p = m_dir->filePath(name);
        QDir().mkpath(QFileInfo(p).absolutePath());
        return writeBytes(p, bytes) ? p : QString();
    }
    // Four invoices (one in USD) and a file that is no document, in folder "gelen".
    void writeInbox() const;
    bool openAndWait(const QStringList& paths)
    {
        // The spy exists before `openPaths` is called, so a listing that finishes at once is still
        // caught by `wait`.
        QSignalSpy finished(m_viewer.get(), &DocumentViewer::listingFinished);
        m_viewer->openPaths(paths);
        return finished.wait(kTimeout);
    }
    // Clicks "LİSTEYİ DIŞA AKTAR…", answers the save dialog with `answer` and waits for the end.
    bool exportTo(const QString& answer, bool* ok = nullptr)
    {
        // The scripted save dialog answers with `answer`. An empty string can stand for a
        // cancelled dialog.
        m_dialogs->saveFiles = {answer};
        QSignalSpy exported(m_viewer.get(), &DocumentViewer::listExported);
        // The button is clicked like a user would, so it only works while the button is enabled.
        QTest::mouseClick(find<QPushButton>("btnListeyiDisaAktar"), Qt::LeftButton);
        if (!exported.wait(kTimeout))
            return false;
        if (ok)
            *ok = exported.first().first().toBool();
        return true;
    }
    template <typename T> T* find(const char* name) const
    {
        // A missing control is reported by name and returned as null, so a renamed widget shows up
        // in the log rather than only as a crash.
        T* widget = m_viewer->findChild<T*>(QLatin1String(name));
        if (!widget)
            qWarning("no control named %s", name);
        return widget;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordingMessageBoxes> m_messages;
    std::unique_ptr<ScriptedFileDialogs> m_dialogs;
    std::unique_ptr<NoDocumentDialogs> m_documentDialogs;
    // The viewer keeps references to the dialogs and message boxes, so it is declared last and
    // destroyed first in `cleanup`.
    std::unique_ptr<DocumentViewer> m_viewer;
};

void TestViewerList::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_messages = std::make_unique<RecordingMessageBoxes>();
    m_dialogs = std::make_unique<ScriptedFileDialogs>();
    m_documentDialogs = std::make_unique<NoDocumentDialogs>();
    // The dialogs and message boxes are passed by reference and must outlive the viewer.
    m_viewer =
        std::make_unique<DocumentViewer>(*m_dialogs, m_documentDialogs.get(), *m_messages, nullptr);
    m_viewer->resize(1300, 700);
    m_viewer->show();
    // Waits until the window is exposed before any test clicks or reads widget state.
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer.get()));
}

void TestViewerList::cleanup()
{
    // Resets run in reverse order of creation, so the viewer goes before the objects it refers to,
    // and the temporary folder goes last.
    m_viewer.reset();
    m_documentDialogs.reset();
    m_dialogs.reset();
    m_messages.reset();
    m_dir.reset();
}

void TestViewerList::writeInbox() const
{
    const auto invoice = [&](const QString& file, const QString& number, const QString& date,
                             const QString& sender, const QString& amount,
                             const QString& currency = QStringLiteral("TRY")) {
        QString xml = smallInvoice(number, date, sender, QStringLiteral("1111111111"), amount);
        // Only the currency attribute of the generated invoice changes. For the default TRY the
        // replace changes nothing.
        xml.replace(QStringLiteral("currencyID=\"TRY\""),
                    QStringLiteral("currencyID=\"%1\"").arg(currency));
        QVERIFY(!write(QStringLiteral("gelen/") + file, xml.toUtf8()).isEmpty());
    };
    invoice(QStringLiteral("1.xml"), QStringLiteral("A001"), QStringLiteral("2024-01-02"),
            QStringLiteral("İstanbul Gıda Ltd."), QStringLiteral("1250.50"));
    invoice(QStringLiteral("2.xml"), QStringLiteral("A002"), QStringLiteral("2024-01-03"),
            QStringLiteral("Demir Ltd."), QStringLiteral("900"));
    invoice(QStringLiteral("3.xml"), QStringLiteral("A003"), QStringLiteral("2024-01-04"),
            QStringLiteral("ISPARTA Gül A.Ş."), QStringLiteral("1200.00"), QStringLiteral("USD"));
    invoice(QStringLiteral("4.xml"), QStringLiteral("B004"), QStringLiteral("2023-12-30"),
            QStringLiteral("İzmir Gıda Ltd."), QStringLiteral("75.25"));
    // A well-formed XML file that is not an invoice gives a listed row with no amount and no
    // number.
    QVERIFY(!write(QStringLiteral("gelen/5.xml"), "<ayarlar/>").isEmpty());
}

void TestViewerList::totalsFollowTheRowsShown()
{
    writeInbox();
    QVERIFY(openAndWait({m_dir->filePath(QStringLiteral("gelen"))}));
    auto* count = find<QLabel>("lblBelgeSayisi");
    auto* totals = find<QLabel>("lblListeToplami");
    // The count label and the totals label are read together, because the totals text carries its
    // own " · " separators.
    const auto line = [&] { return count->text() + totals->text(); };
    // TRY total: 1250.50 + 900 + 75.25 = 2225.75, shown with Turkish separators as 2.225,75. The
    // USD invoice gets its own total, and the fifth file counts as a row but adds no amount.
    QCOMPARE(line(), QStringLiteral("5 belge · 2.225,75 TRY · 1.200,00 USD"));
    auto* search = find<QLineEdit>("edtBelgeAra");
    search->setText(QStringLiteral("gıda"));
    // "gıda" matches İstanbul Gıda and İzmir Gıda: 1250.50 + 75.25 = 1325.75 TRY.
    QCOMPARE(line(), QStringLiteral("2 / 5 belge gösteriliyor · 1.325,75 TRY"));
    search->setText(QStringLiteral("ispar"));
    QCOMPARE(line(), QStringLiteral("1 / 5 belge gösteriliyor · 1.200,00 USD"));
    search->setText(QStringLiteral("5.xml"));
    // Only the non-document row is shown, so the line has a count and no currency.
    QCOMPARE(line(), QStringLiteral("1 / 5 belge gösteriliyor"));
    search->clear();
    QCOMPARE(line(), QStringLiteral("5 belge · 2.225,75 TRY · 1.200,00 USD"));
    // A new listing starts from nothing.
    QVERIFY(openAndWait({m_dir->filePath(QStringLiteral("gelen/2.xml"))}));
    // With one file listed, the previous search no longer narrows the count.
    QCOMPARE(line(), QStringLiteral("1 belge · 900,00 TRY"));
}

void TestViewerList::exportWritesTheRowsShownInOrder_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("report");

    // "ltd" shows A001 (1250.50), A002 (900) and B004 (75.25). Sorted ascending by amount, that
    // gives B004, A002, A001.
    QTest::newRow("searched, by amount")
        << QStringLiteral("ltd") << int(DocumentListModel::Amount) << Qt::AscendingOrder
        << QStringList{QStringLiteral("B004"), QStringLiteral("A002"), QStringLiteral("A001")}
        << QStringLiteral("3 belge %1 dosyasına yazıldı.");
    // Newest first by date: A003 (2024-01-04), A002, A001, B004 (2023-12-30). The non-document row
    // is shown but left out of the file and counted in the report.
    QTest::newRow("everything, newest first")
        << QString() << int(DocumentListModel::Date) << Qt::DescendingOrder
        << QStringList{QStringLiteral("A003"), QStringLiteral("A002"), QStringLiteral("A001"),
                       QStringLiteral("B004")}
        << QStringLiteral("4 belge %1 dosyasına yazıldı. 1 satır UBL-TR belgesi olmadığı için "
                          "yazılmadı.");
    QTest::newRow("by sender, backwards")
        << QStringLiteral("a") << int(DocumentListModel::Sender) << Qt::DescendingOrder
        << QStringList{QStringLiteral("B004"), QStringLiteral("A001"), QStringLiteral("A003"),
                       QStringLiteral("A002")}
        << QStringLiteral("4 belge %1 dosyasına yazıldı.");
}

void TestViewerList::exportWritesTheRowsShownInOrder()
{
    QFETCH(QString, search);
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QStringList, numbers);
    QFETCH(QString, report);
    writeInbox();
    QVERIFY(openAndWait({m_dir->filePath(QStringLiteral("gelen"))}));
    // Sorting comes before the search, and the export must follow both the order and the filter of
    // the view.
    find<QTreeView>("lstBelgeler")->sortByColumn(column, order);
    find<QLineEdit>("edtBelgeAra")->setText(search);

    const QString csv = m_dir->filePath(QStringLiteral("liste.csv"));
    bool ok = false;
    QVERIFY(exportTo(csv, &ok));
    // On failure, every message shown is printed to explain why.
    QVERIFY2(ok, qPrintable(m_messages->shown.join(QLatin1Char('\n'))));
    QCOMPARE(csvNumbers(csv), numbers);
    // The report names the file with the platform's native separators.
    QCOMPARE(m_messages->messages, QStringList{report.arg(QDir::toNativeSeparators(csv))});
    // The dialog offered both formats, the workbook first.
    QCOMPARE(m_dialogs->saveCalls.size(), 1);
    // Exactly one save dialog was opened. It proposed belge-listesi.xlsx, the workbook filter
    // first and the CSV filter second, with xlsx as the suffix.
    QCOMPARE(m_dialogs->saveCalls.first(),
             (QStringList{QStringLiteral("belge-listesi.xlsx"),
                          QStringLiteral("Excel çalışma kitabı|*.xlsx|CSV (noktalı virgülle "
                                         "ayrılmış)|*.csv"),
                          QStringLiteral("xlsx")}));
}

void TestViewerList::exportOnlyWithRowsShown()
{
    auto* button = find<QPushButton>("btnListeyiDisaAktar");
    QCOMPARE(button->text(), QStringLiteral(" LİSTEYİ DIŞA AKTAR… "));
    // With nothing listed the button is disabled, and the search alone can disable it again.
    QVERIFY(!button->isEnabled());
    writeInbox();
    QVERIFY(openAndWait({m_dir->filePath(QStringLiteral("gelen"))}));
    QVERIFY(button->isEnabled());
    auto* search = find<QLineEdit>("edtBelgeAra");
    search->setText(QStringLiteral("böyle bir şey yok"));
    QVERIFY(!button->isEnabled());
    search->clear();
    QVERIFY(button->isEnabled());
    // A dialog answered with nothing writes nothing.
    m_dialogs->saveFiles.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    // An empty answer from the dialog shows no message and leaves the button usable.
    QVERIFY(m_messages->shown.isEmpty());
    QVERIFY(button->isEnabled());
    // Only the file that is no document shown: nothing to write, said so.
    search->setText(QStringLiteral("5.xml"));
    // A row is shown, so the button stays enabled even though that row is not a document. The
    // refusal only comes after the click.
    QVERIFY(button->isEnabled());
    m_dialogs->saveFiles = {m_dir->filePath(QStringLiteral("bos.csv"))};
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(m_messages->errors,
             QStringList{QStringLiteral("Gösterilen satırlarda dışa aktarılacak belge yok: "
                                        "hiçbiri UBL-TR belgesi değil.")});
    // The refusal happens before any file is created.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("bos.csv"))));
}

void TestViewerList::exportSaysWhatItCouldNotWrite()
{
    writeInbox();
    QVERIFY(openAndWait({m_dir->filePath(QStringLiteral("gelen"))}));
    // A name without an extension: a workbook, named so.
    bool ok = false;
    // No extension was given, so the workbook format is chosen and ".xlsx" is appended to the
    // name.
    QVERIFY(exportTo(m_dir->filePath(QStringLiteral("liste")), &ok));
    QVERIFY(ok);
    QFile workbook(m_dir->filePath(QStringLiteral("liste.xlsx")));
    QVERIFY(workbook.open(QIODevice::ReadOnly));
    // An xlsx workbook is a zip archive, so its first four bytes must be the zip local-header
    // signature.
    QVERIFY(workbook.read(4) == QByteArray("PK\x03\x04", 4));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("liste"))));

    // A document gone since it was listed is left out and named.
    QVERIFY(QFile::remove(m_dir->filePath(QStringLiteral("gelen/2.xml"))));
    // Earlier reports are cleared so that only this export's report is counted.
    m_messages->messages.clear();
    const QString csv = m_dir->filePath(QStringLiteral("eksik.csv"));
    QVERIFY(exportTo(csv, &ok));
    QVERIFY(ok);
    QCOMPARE(csvNumbers(csv),
             (QStringList{QStringLiteral("A001"), QStringLiteral("A003"), QStringLiteral("B004")}));
    QCOMPARE(m_messages->messages.size(), 1);
    const QString report = m_messages->messages.first();
    QVERIFY2(report.startsWith(QStringLiteral("3 belge %1 dosyasına yazıldı. 1 satır UBL-TR "
                                              "belgesi olmadığı için yazılmadı. 1 belge yeniden "
                                              "okunamadığı için yazılmadı.\n")
                                   .arg(QDir::toNativeSeparators(csv))),
             qPrintable(report));
    // The report lists the file that could not be re-read after its first line.
    QVERIFY2(report.contains(QStringLiteral("2.xml")), qPrintable(report));

    // A folder that is not there: nothing written, the reason in Turkish.
    const QString nowhere = m_dir->filePath(QStringLiteral("yok/liste.csv"));
    // `exportTo` still returns true because `listExported` was emitted. The failure shows in `ok`
    // and in one error message.
    QVERIFY(exportTo(nowhere, &ok));
    QVERIFY(!ok);
    QCOMPARE(m_messages->errors.size(), 1);
    QVERIFY2(m_messages->errors.first().startsWith(QStringLiteral("Liste dışa aktarılamadı: ")),
             qPrintable(m_messages->errors.first()));
    QVERIFY(!QFile::exists(nowhere));
    // After a failed export the button is enabled again for another try.
    QVERIFY(find<QPushButton>("btnListeyiDisaAktar")->isEnabled());
}

int main(int argc, char* argv[])
{
    PreviewWebView::registerScheme();
    // This attribute only takes effect if it is set before the `QApplication` is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestViewerList test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestViewerList.moc"
