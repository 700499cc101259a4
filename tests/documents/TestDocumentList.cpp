// The viewer's list as the core builds it: entries read in a worker thread and delivered in
// order (DocumentListing), shown as a table that sorts by value and filters by the search text
// (DocumentListModel, DocumentFilterModel), the Turkish lead of every problem, and the state file
// of recent paths and the splitter.
#include "engine/BuiltinResources.h"
#include "tests/common/DocumentWaits.h"
#include "tests/common/HostileXml.h"
#include "tests/common/ReceivedFixtures.h"
#include "tests/common/ResultChecks.h"
#include "tests/common/TestFiles.h"
#include "viewer/DocumentListModel.h"
#include "viewer/DocumentListing.h"
#include "viewer/ViewerState.h"
#include "xml/SafeXml.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace brisolt;
using namespace brisolt::test;

namespace {

// Builds the shared fixtures and runs the viewer-list checks. listed, fourInvoices and words make
// list entries and expected orders, and column reads one column of any model back as text. Most
// checks come in pairs: a _data slot fills named rows and the slot of the same name fetches each
// row and asserts on it. Model and proxy checks set the filter model's source before rows are
// appended, so rows added later must pass the proxy's sort and filter too. Listing checks wait on
// the worker's signals, and the state check writes and reads back a file in a temporary folder.
ListedDocument listed(const QString& number, const QString& date, const QString& sender,
                      const QString& taxNumber, const QString& amount)
{
    // Every entry is a finished invoice in TRY, so sort and filter results can differ only through
    // number, date, sender, tax number and amount.
    ListedDocument d;
    d.status = Status::Done;
    d.summary.kind = ReceivedKind::Invoice;
    d.summary.kindTitle = QStringLiteral("e-Fatura");
    d.summary.number = number;
    // The date is passed in ISO form (yyyy-mm-dd); showsDatesAndAmountsAsRead expects the model to
    // show it as day.month.year.
    d.summary.issueDate = date;
    d.summary.senderName = sender;
    d.summary.senderTaxNumber = taxNumber;
    // The amount is given as it would be written in XML, with a dot decimal and no grouping;
    // formatting is left to the model.
    d.summary.payableAmount = amount;
    d.summary.currency = QStringLiteral("TRY");
    return d;
}

// Four invoices whose dates and amounts sort differently by value than by text.
QList<ListedDocument> fourInvoices()
{
    // This is the order the rows are appended in. With no sort applied the proxy keeps it, which
    // is why the "empty" search row and the "kind" sort row both expect B002 A010 A002 C001.
    // A002's tax number has eleven digits and the others ten, so the VKN and TCKN search rows each
    // match one row.
    return {
        listed(QStringLiteral("B002"), QStringLiteral("2024-02-01"),
               QStringLiteral("Çelik Yapı A.Ş."), QStringLiteral("1111111111"),
               QStringLiteral("900.00")),
        listed(QStringLiteral("A010"), QStringLiteral("2023-12-31"),
               QStringLiteral("İstanbul Gıda Ltd."), QStringLiteral("2222222222"),
               QStringLiteral("1250.50")),
        listed(QStringLiteral("A002"), QStringLiteral("2024-01-15"),
               QStringLiteral("Yılmaz & Oğulları"), QStringLiteral("33333333333"),
               QStringLiteral("75.25")),
        listed(QStringLiteral("C001"), QStringLiteral("2024-01-02"), QStringLiteral("Demir Ltd."),
               QStringLiteral("4444444444"), QStringLiteral("10000")),
    };
}

// A list of words written with spaces between them.
QStringList words(const char* text)
{
    // SkipEmptyParts makes words("") an empty list, which the "nothing" search row relies on to
    // expect no rows.
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Reads the display text of one column row by row up to rowCount(). For a filter model this gives
// only the rows shown, in their sorted order.
QStringList column(const QAbstractItemModel& model, int column)
{
    QStringList cells;
    for (int row = 0; row < model.rowCount(); ++row)
        cells << model.index(row, column).data().toString();
    return cells;
}

} // namespace

// Each private slot is run by QTest as one test. Slots ending in _data supply the rows for the
// slot of the same name.
class TestDocumentList : public QObject
{
    Q_OBJECT
private slots:
    void showsDatesAndAmountsAsRead();
    void sortsByValue_data();
    void sortsByValue();
    void searchFilters_data();
    void searchFilters();
    void listingDeliversInOrder();
    void listingCancelled();
    void problemsLeadInTurkish_data();
    void problemsLeadInTurkish();
    void recentPathsAndSplitterKept();
};

void TestDocumentList::showsDatesAndAmountsAsRead()
{
    // The bare model, with no proxy, is used here so the cells are checked exactly as the model
    // formats them.
    DocumentListModel model;
    model.append(fourInvoices());
    // Each ISO date becomes dd.MM.yyyy, e.g. 2023-12-31 becomes 31.12.2023.
    QCOMPARE(column(model, DocumentListModel::Date),
             QStringList({QStringLiteral("01.02.2024"), QStringLiteral("31.12.2023"),
                          QStringLiteral("15.01.2024"), QStringLiteral("02.01.2024")}));
    // Amounts get dot grouping, a comma decimal, two places and the currency. For example "10000"
    // becomes "10.000,00 TRY" and "1250.50" becomes "1.250,50 TRY".
    QCOMPARE(column(model, DocumentListModel::Amount),
             QStringList({QStringLiteral("900,00 TRY"), QStringLiteral("1.250,50 TRY"),
                          QStringLiteral("75,25 TRY"), QStringLiteral("10.000,00 TRY")}));
    // Both the amount cells and the amount header are right-aligned, so the figures line up under
    // their title.
    QCOMPARE(model.index(0, DocumentListModel::Amount).data(Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignRight | Qt::AlignVCenter));
    QCOMPARE(
        model.headerData(DocumentListModel::Amount, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
        int(Qt::AlignRight | Qt::AlignVCenter));
    // The VKN/TCKN is a hover away on the sender.
    QVERIFY(model.index(0, DocumentListModel::Sender)
                .data(Qt::ToolTipRole)
                .toString()
                .contains(QStringLiteral("VKN/TCKN: 1111111111")));
}

// Each row gives a column, a sort order and the expected order of the Number column after sorting.
void TestDocumentList::sortsByValue_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("numbers");
    // Numbers sort as plain text: A002 < A010 < B002 < C001.
    QTest::newRow("number") << int(DocumentListModel::Number) << int(Qt::AscendingOrder)
                            << words("A002 A010 B002 C001");
    // By text, "01.02.2024" would come first.
    QTest::newRow("date") << int(DocumentListModel::Date) << int(Qt::AscendingOrder)
                          << words("A010 C001 A002 B002");
    // By value the dates ascend 2023-12-31, 2024-01-02, 2024-01-15, 2024-02-01, so the descending
    // row is exactly the ascending one reversed.
    QTest::newRow("date, descending")
        << int(DocumentListModel::Date) << int(Qt::DescendingOrder) << words("B002 A002 C001 A010");
    // By text, "10.000" would come before "75,25".
    QTest::newRow("amount") << int(DocumentListModel::Amount) << int(Qt::AscendingOrder)
                            << words("A002 B002 A010 C001");
    // Turkish order: Ç after C, İ after I, Y last.
    QTest::newRow("sender") << int(DocumentListModel::Sender) << int(Qt::AscendingOrder)
                            << words("B002 C001 A010 A002");
    // All four entries share the kind "e-Fatura", so this row expects a stable sort that keeps the
    // order the rows were appended in.
    QTest::newRow("kind keeps the order found")
        << int(DocumentListModel::Kind) << int(Qt::AscendingOrder) << words("B002 A010 A002 C001");
}

void TestDocumentList::sortsByValue()
{
    // The names given to QFETCH must match the names given to addColumn in sortsByValue_data.
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QStringList, numbers);
    DocumentListModel model;
    DocumentFilterModel shown;
    shown.setSourceModel(&model);
    // Rows are appended after the proxy is attached, so the sort is applied to rows the proxy
    // received from the source model's updates.
    model.append(fourInvoices());
    shown.sort(column, Qt::SortOrder(order));
    // The fetched int named column hides the helper function, so the helper is called with a
    // global scope qualifier.
    QCOMPARE(::column(shown, DocumentListModel::Number), numbers);
}

void TestDocumentList::searchFilters_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("numbers");
    // An empty search text filters nothing and leaves the order the rows were appended in.
    QTest::newRow("empty") << QString() << words("B002 A010 A002 C001");
    // Matching ignores case: "a0" finds A010 and A002 and none of the other cells. It also matches
    // A099, which is appended later.
    QTest::newRow("number") << QStringLiteral("a0") << words("A010 A002");
    // Under Turkish case rules "İSTANBUL" matches "İstanbul" in the sender name.
    QTest::newRow("sender, Turkish case") << QStringLiteral("İSTANBUL") << words("A010");
    // A plain i typed by the user must match the dotless ı in "Yılmaz".
    QTest::newRow("sender, dotless i typed as i") << QStringLiteral("yilmaz") << words("A002");
    QTest::newRow("sender with &") << QStringLiteral("& Oğ") << words("A002");
    QTest::newRow("VKN") << QStringLiteral("2222222222") << words("A010");
    QTest::newRow("TCKN") << QStringLiteral("33333333333") << words("A002");
    // The amount is matched in three forms: as shown ("1.250,50"), without grouping with the
    // trailing zero left off ("1250,5" is a prefix of "1250,50"), and as written in the XML with a
    // dot.
    QTest::newRow("amount as shown") << QStringLiteral("1.250,50") << words("A010");
    QTest::newRow("amount without grouping") << QStringLiteral("1250,5") << words("A010");
    QTest::newRow("amount as written") << QStringLiteral("1250.50") << words("A010");
    // words("") is empty, so this row expects no row to match.
    QTest::newRow("nothing") << QStringLiteral("yok böyle") << words("");
}

void TestDocumentList::searchFilters()
{
    QFETCH(QString, search);
    QFETCH(QStringList, numbers);
    DocumentListModel model;
    DocumentFilterModel shown;
    shown.setSourceModel(&model);
    model.append(fourInvoices());
    shown.setSearchText(search);
    QCOMPARE(column(shown, DocumentListModel::Number), numbers);
    // Rows arriving later are filtered as well.
    model.append(
        {listed(QStringLiteral("A099"), QStringLiteral("2024-05-05"), QStringLiteral("Başka"),
                QStringLiteral("5555555555"), QStringLiteral("1"))});
    // Of the search texts, only the empty one and "a0" match the added A099 row (sender "Başka",
    // tax number 5555555555, amount 1). So exactly those two rows expect one row more after the
    // append.
    QCOMPARE(shown.rowCount(),
             int(numbers.size()) + (search.isEmpty() || search == QStringLiteral("a0") ? 1 : 0));
}

void TestDocumentList::listingDeliversInOrder()
{
    QTemporaryDir dir;
    // A subfolder inside the temporary folder is listed. The whole tree is removed when dir goes
    // out of scope.
    const QString folder = dir.filePath(QStringLiteral("gelen"));
    QVERIFY(QDir().mkpath(folder));
    // More than one batch, and a broken file among them.
    for (int i = 0; i < 120; ++i)
        writeBytesOrFail(QStringLiteral("%1/%2.xml").arg(folder).arg(i, 3, 10, QLatin1Char('0')),
                         smallInvoice(QStringLiteral("F%1").arg(i, 3, 10, QLatin1Char('0')),
                                      QStringLiteral("2024-01-01"), QStringLiteral("A"),
                                      QStringLiteral("1"), QStringLiteral("1"))
                             .toUtf8());
    // This overwrites the 050.xml written in the loop with an unclosed root, so entry 50 keeps its
    // place but fails to read.
    writeBytesOrFail(folder + QStringLiteral("/050.xml"), "<Invoice>");
    DocumentListing listing;
    // Each documentsFound emission carries one batch as its first argument. finished carries a
    // bool, which is false here and true in the cancelled test.
    QSignalSpy found(&listing, &DocumentListing::documentsFound);
    QSignalSpy finished(&listing, &DocumentListing::finished);
    listing.start({folder});
    // start returns while the worker is still running. The wait below runs the event loop, which
    // lets the queued signals reach the spies.
    QVERIFY(listing.isRunning());
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(found.size() >= 2);
    QList<ListedDocument> all;
    // Batches are joined in the order they were emitted, so the order across batches is checked as
    // well as the order within one batch.
    for (const QList<QVariant>& batch : std::as_const(found))
        all += batch.first().value<QList<ListedDocument>>();
    // The broken file still produces an entry, so the count is 120 and not 119.
    QCOMPARE(all.size(), 120);
    for (int i = 0; i < 120; ++i) {
        if (i == 50) {
            QCOMPARE(all.at(i).status, Status::Failed);
            continue;
        }
        QCOMPARE(all.at(i).summary.number, QStringLiteral("F%1").arg(i, 3, 10, QLatin1Char('0')));
    }
}

void TestDocumentList::listingCancelled()
{
    QTemporaryDir dir;
    // 400 files with four-digit names, many more than one batch, so a cancel made on the first
    // batch has files left to skip.
    for (int i = 0; i < 400; ++i)
        writeBytesOrFail(dir.filePath(QStringLiteral("%1.xml").arg(i, 4, 10, QLatin1Char('0'))),
                         invoiceDocument(QStringLiteral("F%1").arg(i)).toUtf8());
    DocumentListing listing;
    int delivered = 0;
    // Cancelling from inside the first batch's handler must stop the worker early. The test
    // expects finished to report true and fewer than 400 entries to arrive.
    connect(&listing, &DocumentListing::documentsFound, &listing,
            [&](const QList<ListedDocument>& documents) {
                delivered += int(documents.size());
                listing.cancel();
            });
    QSignalSpy finished(&listing, &DocumentListing::finished);
    listing.start({dir.path()});
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.first().first().toBool(), true);
    // On failure the message shows how many entries arrived before the listing stopped.
    QVERIFY2(delivered < 400, qPrintable(QString::number(delivered)));
    // Once finished has been emitted the listing no longer reports itself as running.
    QVERIFY(!listing.isRunning());
}

void TestDocumentList::problemsLeadInTurkish_data()
{
    // Each row gives the file bytes, the expected status, the exact lead, and text the detail
    // shown after the lead must contain.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("lead");
    QTest::addColumn<QString>("detail");
    QTest::newRow("broken on line 3")
        << QByteArrayLiteral("<a>\n<b>\n</a>\n") << int(Status::Failed)
        << QStringLiteral("XML yapısı bozuk: satır 3")
        << QStringLiteral("Opening and ending tag mismatch");
    // A document refused for one of the parser's caps is not called broken: the lead says why.
    QTest::newRow("crowded start tag")
        << "<a>\n<b" + manyAttributes(kMaxXmlAttributesPerElement + 1) + "/></a>"
        << int(Status::Failed)
        << QStringLiteral("Belge okunamadı: bir öğenin nitelik (attribute) sayısı 1000 sınırını "
                          "aşıyor")
        << QStringLiteral("belge.xml:2: Belge okunamadı");
    // Entity references that would expand past the parser's limit get a lead naming that limit,
    // not the lead for a broken structure.
    QTest::newRow("entity expansion")
        << withEntityBomb(builtinSample(DocumentKind::Invoice).toUtf8(), 100'000, 200)
        << int(Status::Failed)
        << QStringLiteral("Belge okunamadı: varlık (entity) genişletmesi 16777216 karakter "
                          "sınırını aşıyor")
        << QStringLiteral("belge.xml: Belge okunamadı");
    // A well-formed document with another root element is Skipped, not Failed, and its lead names
    // that root.
    QTest::newRow("another root") << QByteArrayLiteral("<Siparis><No>1</No></Siparis>")
                                  << int(Status::Skipped)
                                  << QStringLiteral("UBL-TR belgesi değil (kök öğe: Siparis)")
                                  << QStringLiteral("not a UBL document (root element Siparis)");
}

void TestDocumentList::problemsLeadInTurkish()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    QFETCH(QString, lead);
    QFETCH(QString, detail);
    QTemporaryDir dir;
    InputDocument input;
    // The file must be named belge.xml, because the expected detail texts in the data rows include
    // that name.
    input.filePath = dir.filePath(QStringLiteral("belge.xml"));
    input.displayName = input.filePath;
    writeBytesOrFail(input.filePath, bytes);
    // One file yields exactly one list entry, whatever its outcome.
    const QList<ListedDocument> listed = listedByListing({input.filePath});
    QCOMPARE(listed.size(), 1);
    const ListedDocument& entry = listed.first();
    QCOMPARE(int(entry.status), status);
    QCOMPARE(entry.lead, lead);
    // The text shown to the user is the lead, then a line starting "Ayrıntı: ", then the detail
    // from the entry's reason.
    const QString shown = problemText(entry.lead, entry.reason);
    QVERIFY2(shown.startsWith(lead + QStringLiteral("\nAyrıntı: ")), qPrintable(shown));
    QVERIFY2(shown.contains(detail), qPrintable(shown));
    // The same words when the document is to be shown.
    const PreparedDocument prepared = preparedAsync(input, StylesheetRequest());
    QCOMPARE(prepared.lead, lead);
}

void TestDocumentList::recentPathsAndSplitterKept()
{
    QTemporaryDir dir;
    const QString file = viewerStateFile(dir.path());
    // A fresh folder has no state file, and loading a missing file gives an empty list of recent
    // paths.
    QVERIFY(loadViewerState(file).recentPaths.isEmpty());
    ViewerState state;
    // Twelve paths are added in order, so /gelen/11 is the newest. Adding /gelen/5 again moves it
    // to the front without a second copy, and the oldest paths fall off past the cap.
    for (int i = 0; i < 12; ++i)
        state.addRecentPath(QStringLiteral("/gelen/%1").arg(i));
    state.addRecentPath(QStringLiteral("/gelen/5"));
    state.splitterSizes = {600, 766};
    // QVERIFY_OK comes from ResultChecks.h and checks that the save reports success.
    QVERIFY_OK(saveViewerState(file, state));
    const ViewerState read = loadViewerState(file);
    QCOMPARE(read.recentPaths.size(), ViewerState::kMaxRecentPaths);
    QCOMPARE(read.recentPaths.first(), QStringLiteral("/gelen/5"));
    QCOMPARE(read.recentPaths.at(1), QStringLiteral("/gelen/11"));
    QVERIFY(!read.recentPaths.contains(QStringLiteral("/gelen/1")));
    QCOMPARE(read.recentPaths.count(QStringLiteral("/gelen/5")), 1);
    QCOMPARE(read.splitterSizes, QList<int>({600, 766}));
    // A damaged file is an empty state, not a failure.
    writeBytesOrFail(file, "{ bozuk");
    // After the file is overwritten with text that cannot be parsed, loading gives an empty state
    // rather than an error.
    QVERIFY(loadViewerState(file).recentPaths.isEmpty());
}

QTEST_GUILESS_MAIN(TestDocumentList)
#include "TestDocumentList.moc"
