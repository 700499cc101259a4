// The line under the viewer's list: the rows shown counted and their payable amounts summed per
// currency, in the Turkish amount format, for the rows the search lets through.
#include "viewer/DocumentListModel.h"
#include "viewer/ListTotals.h"

#include <QTest>

using namespace brisolt;

namespace {

// A row from "CUR amount [sender]": an invoice; "-" for a despatch advice without an amount;
// "!" for a file that is no UBL-TR document.
ListedDocument row(const QString& spec, int index)
{
    // Builds a listed row from a spec. For "!" only a Skipped status and a display name
    // ayarlar-<index>.xml are set. Other rows are Done and numbered from the index padded to three
    // digits, so index 7 gives B007.
    ListedDocument d;
    const QStringList parts = spec.split(QLatin1Char(' '));
    if (spec == QLatin1String("!")) {
        d.status = Status::Skipped;
        d.input.displayName = QStringLiteral("ayarlar-%1.xml").arg(index);
        return d;
    }
    d.status = Status::Done;
    d.summary.number = QStringLiteral("B%1").arg(index, 3, 10, QLatin1Char('0'));
    // A despatch advice gets a sender but no currency or amount.
    if (spec == QLatin1String("-")) {
        d.summary.kind = ReceivedKind::DespatchAdvice;
        d.summary.senderName = QStringLiteral("Nakliye A.Ş.");
        return d;
    }
    d.summary.kind = ReceivedKind::Invoice;
    // value() gives an empty string for a missing part, and everything after the amount, spaces
    // included, becomes the sender name.
    d.summary.currency = parts.value(0);
    d.summary.payableAmount = parts.value(1);
    d.summary.senderName = parts.mid(2).join(QLatin1Char(' '));
    return d;
}

// Each row's index is its position, so numbers run B000, B001 and on.
QList<ListedDocument> rows(const QStringList& specs)
{
    QList<ListedDocument> list;
    for (const QString& spec : specs)
        list << row(spec, int(list.size()));
    return list;
}

} // namespace

class TestListTotals : public QObject
{
    Q_OBJECT
private slots:
    void sumsPerCurrency_data();
    void sumsPerCurrency();
    void followsTheSearch_data();
    void followsTheSearch();
};

// Expected texts use dot thousands and comma decimals, e.g. 1250.50 + 900.00 = 2.150,50 TRY; TRY
// comes first, then the other codes alphabetically.
void TestListTotals::sumsPerCurrency_data()
{
    QTest::addColumn<QStringList>("specs");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty list") << QStringList() << QStringLiteral("0 belge");
    QTest::newRow("two currencies")
        << QStringList{QStringLiteral("TRY 1250.50"), QStringLiteral("USD 1200"),
                       QStringLiteral("TRY 900.00")}
        << QStringLiteral("3 belge · 2.150,50 TRY · 1.200,00 USD");
    QTest::newRow("TRY first, then by code")
        << QStringList{QStringLiteral("USD 1"), QStringLiteral("EUR 2.5"), QStringLiteral("TRY 3")}
        << QStringLiteral("3 belge · 3,00 TRY · 2,50 EUR · 1,00 USD");
    // Ten times 0.10 must give exactly 1,00, and 0.125 + 0.1 keeps its third decimal as 0,225; the
    // expected texts show at least two decimals.
    QTest::newRow("tenths add up to cents")
        << QStringList(10, QStringLiteral("TRY 0.10")) << QStringLiteral("10 belge · 1,00 TRY");
    QTest::newRow("more decimals kept")
        << QStringList{QStringLiteral("TRY 0.125"), QStringLiteral("TRY 0.1")}
        << QStringLiteral("2 belge · 0,225 TRY");
    // Despatch advices and skipped files count as rows and add no currency.
    QTest::newRow("rows without an amount count and add nothing")
        << QStringList{QStringLiteral("TRY 100"), QStringLiteral("-"), QStringLiteral("!")}
        << QStringLiteral("3 belge · 100,00 TRY");
    QTest::newRow("only rows without an amount")
        << QStringList{QStringLiteral("-"), QStringLiteral("!")} << QStringLiteral("2 belge");
    // A sum of zero still lists its currency.
    QTest::newRow("a credit cancels out")
        << QStringList{QStringLiteral("TRY 100.10"), QStringLiteral("TRY -100.10")}
        << QStringLiteral("2 belge · 0,00 TRY");
    // 525 × 45210.50 = 23.735.512,50.
    QTest::newRow("a folder of 525") << QStringList(525, QStringLiteral("TRY 45210.50"))
                                     << QStringLiteral("525 belge · 23.735.512,50 TRY");
    // "12,50" is no number in the form read here, so that row counts but adds nothing.
    QTest::newRow("an amount that is no number adds nothing")
        << QStringList{QStringLiteral("TRY 12,50"), QStringLiteral("TRY 7")}
        << QStringLiteral("2 belge · 7,00 TRY");
}

// Sums twice: directly, adding the summaries of Done rows and only counting the others, and
// through the list model and its filter as the window does; both must give the same text.
void TestListTotals::sumsPerCurrency()
{
    QFETCH(QStringList, specs);
    QFETCH(QString, expected);
    ListTotals totals;
    for (const ListedDocument& d : rows(specs)) {
        if (d.status == Status::Done)
            totals.add(d.summary);
        else
            ++totals.rows;
    }
    QCOMPARE(totals.text(), expected);

    // The same through the list as the window shows it, without a search.
    DocumentListModel model;
    model.append(rows(specs));
    DocumentFilterModel shown;
    shown.setSourceModel(&model);
    QCOMPARE(shownTotals(shown).text(), expected);
}

// The search matches the sender with Turkish case rules, "istanbul" finding both İSTANBUL and
// İstanbul, and the amount as written, so "900.00" finds one row; nothing found gives just "0
// belge".
void TestListTotals::followsTheSearch_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no search") << QString()
                               << QStringLiteral("5 belge · 2.150,50 TRY · 1.200,00 USD");
    QTest::newRow("one sender, Turkish case")
        << QStringLiteral("istanbul") << QStringLiteral("2 belge · 1.250,50 TRY · 1.200,00 USD");
    QTest::newRow("by amount as written")
        << QStringLiteral("900.00") << QStringLiteral("1 belge · 900,00 TRY");
    QTest::newRow("nothing matches") << QStringLiteral("yok böyle") << QStringLiteral("0 belge");
}

// Five rows: two TRY invoices, one USD invoice, a despatch advice and a skipped file; with no
// search all five count.
void TestListTotals::followsTheSearch()
{
    QFETCH(QString, search);
    QFETCH(QString, expected);
    DocumentListModel model;
    model.append(
        rows({QStringLiteral("TRY 1250.50 İSTANBUL Gıda"), QStringLiteral("USD 1200 İstanbul Gıda"),
              QStringLiteral("TRY 900.00 Demir"), QStringLiteral("-"), QStringLiteral("!")}));
    DocumentFilterModel shown;
    shown.setSourceModel(&model);
    // Sorted by amount, descending: the order does not change the sums.
    shown.sort(DocumentListModel::Amount, Qt::DescendingOrder);
    shown.setSearchText(search);
    QCOMPARE(shownTotals(shown).text(), expected);
}

QTEST_GUILESS_MAIN(TestListTotals)
#include "TestListTotals.moc"
