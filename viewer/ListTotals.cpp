/*
 * Sums the payable amounts of the shown rows per currency and builds the line under the viewer's
 * list. ListTotals::add() counts each row and adds its amount to its currency's CurrencySum. The
 * list of sums is kept sorted as it grows, and each sum's decimals follow the widest amount
 * written. shownTotals() walks the filter model's rows through to the source list.
 */
#include "viewer/ListTotals.h"

#include "documents/TurkishFormats.h"
#include "viewer/DocumentListModel.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace brisolt {

namespace {

// The most decimals a sum shows: beyond these a double no longer carries the digits of large
// sums.
constexpr int kMaxDecimals = 6;

int writtenDecimals(const QString& amount)
{
    const QString trimmed = amount.trimmed();
    const qsizetype point = trimmed.indexOf(QLatin1Char('.'));
    // "45210.50" gives 2, "1.2345" gives 4, and "100" gives 0.
    return point < 0 ? 0 : int(trimmed.size() - point - 1);
}

} // namespace

QString CurrencySum::text() const
{
    // Rounds to the shown decimals first: 0.1 + 0.2 with 2 decimals becomes 0.30.
    const double rounded = std::round(value * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
    // A sum that cancels out is "0,00", not "-0,00".
    const QString written = QString::number(rounded == 0 ? 0.0 : rounded, 'f', decimals);
    return turkishAmountText(written, currency);
}

void ListTotals::add(const DocumentSummary& summary)
{
    ++rows;
    const std::optional<double> amount = summary.amountValue();
    // The row is counted before this check, so a row without a finite amount still counts.
    if (!amount || !std::isfinite(*amount))
        return;
    const QString currency = summary.currency.trimmed();
    auto sum = std::find_if(sums.begin(), sums.end(),
                            [&](const CurrencySum& s) { return s.currency == currency; });
    if (sum == sums.end()) {
        // TRY first, then the others by code.
        const auto before = [&](const CurrencySum& s) {
            if (currency == QLatin1String("TRY"))
                return true;
            // Finds the first sum to insert before: adding EUR to [TRY, USD] lands before USD, and
            // TRY always lands first. An empty currency sorts right after TRY.
            return s.currency != QLatin1String("TRY") && currency < s.currency;
        };
        sum = sums.insert(std::find_if(sums.begin(), sums.end(), before), {currency});
    }
    sum->value += *amount;
    // The decimals never shrink and never pass 6: a sum at 2 that meets "1.2345" shows 4.
    sum->decimals = std::clamp(writtenDecimals(summary.payableAmount), sum->decimals, kMaxDecimals);
    ++sum->documents;
}

QString ListTotals::amountsText() const
{
    QStringList parts;
    for (const CurrencySum& sum : sums)
        parts << sum.text();
    return parts.join(QStringLiteral(" · "));
}

QString ListTotals::text() const
{
    const QString count = QStringLiteral("%1 belge").arg(rows);
    return sums.isEmpty() ? count : count + QStringLiteral(" · ") + amountsText();
}

ListTotals shownTotals(const DocumentFilterModel& shown)
{
    ListTotals totals;
    const auto* list = qobject_cast<const DocumentListModel*>(shown.sourceModel());
    // A source of another type gives zero rows.
    if (!list)
        return totals;
    for (int row = 0; row < shown.rowCount(); ++row) {
        const int source = shown.mapToSource(shown.index(row, 0)).row();
        const ListedDocument& d = list->document(source);
        // Rows not yet read, skipped or failed count, but add nothing.
        if (d.status == Status::Done)
            totals.add(d.summary);
        else
            ++totals.rows;
    }
    return totals;
}

} // namespace brisolt
