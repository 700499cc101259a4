/*
 * Lays out the ledger rows as one table for the list's writers. It has fixed text and amount
 * columns, one base/amount pair per VAT rate found in any row, other taxes, withholding, and a
 * verdict column only when some row carries a pass flag. tableOf makes two passes: the first
 * gathers the rates and the verdict flag so every row gets the same columns, and the second fills
 * the cells and the per-currency totals. Numbers pass through tidy before they reach a cell or a
 * total.
 */
#include "ledger/LedgerTable.h"

#include "documents/TurkishFormats.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace brisolt::ledger {

namespace {

// Amounts are written with at most a few decimals; sums of binary fractions gather dust far
// below them.
constexpr double kTidyScale = 1e6;

Cell textCell(const QString& text)
{
    return Cell{oneLineText(text), std::nullopt};
}

Cell numberCell(std::optional<double> value)
{
    return Cell{QString(), value};
}

} // namespace

// Rounds to the nearest millionth: 0.1 + 0.2 is 0.30000000000000004, times 1e6 it rounds to
// 300000, so 0.3 comes back. A tiny negative such as -1e-9 rounds to -0, which compares equal to 0
// and is returned as plain 0.
double tidy(double value)
{
    const double rounded = std::round(value * kTidyScale) / kTidyScale;
    return rounded == 0 ? 0 : rounded; // no "-0"
}

QString decimalCommaText(double value, int minDecimals)
{
    // FloatingPointShortest writes the fewest digits that read back as the same double, and a dot
    // is added when there is none. For 1234.5 with two decimals, "1234.5" has one decimal, gets
    // one zero and becomes "1234,50". For 20 with none, "20." is chopped back to "20".
    QString text = QString::number(tidy(value), 'f', QLocale::FloatingPointShortest);
    qsizetype point = text.indexOf(u'.');
    if (point < 0) {
        point = text.size();
        text += u'.';
    }
    while (text.size() - point - 1 < minDecimals)
        text += u'0';
    if (text.endsWith(u'.'))
        text.chop(1);
    text.replace(u'.', u',');
    return text;
}

QString percentText(double rate)
{
    return decimalCommaText(rate, 0);
}

QString oneLineText(const QString& text)
{
    QString line = text;
    // Replaced in place, so the length stays the same; the two separators are listed apart because
    // they are not in the control category.
    for (QChar& c : line) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return line;
}

QList<VatPart> vatByRate(const LedgerRow& row)
{
    QList<VatPart> parts;
    for (const TaxPart& tax : row.amounts.taxes) {
        // Only subtotals whose trimmed code is exactly 0015 count; a missing percent becomes -1 so
        // rate-less subtotals group together.
        if (tax.code.trimmed() != QLatin1String(kVatCode))
            continue;
        const double rate = tax.percent.value_or(-1);
        // Rates match by exact equality and stay in first-seen order: two subtotals at 20 with
        // bases 100 and 50 become one part of base 150, and a missing base or amount adds 0.
        auto found = std::find_if(parts.begin(), parts.end(),
                                  [rate](const VatPart& p) { return p.rate == rate; });
        if (found == parts.end()) {
            parts.append(VatPart{rate, 0, 0});
            found = parts.end() - 1;
        }
        found->base += tax.base.value_or(0);
        found->amount += tax.amount.value_or(0);
    }
    return parts;
}

Table tableOf(const QList<LedgerRow>& rows)
{
    Table table;
    QList<double> rates;
    bool anyVerdict = false;
    // First pass: the union of rates over all rows, so each row gets a pair for every rate, and
    // whether any row has a pass flag; a verdict text alone adds no column.
    for (const LedgerRow& row : rows) {
        for (const VatPart& part : vatByRate(row)) {
            if (!rates.contains(part.rate))
                rates.append(part.rate);
        }
        anyVerdict = anyVerdict || row.passes.has_value();
    }
    std::sort(rates.begin(), rates.end());
    table.vatRates = rates;

    auto add = [&](const QString& title, CellKind kind) { table.columns.append({title, kind}); };
    add(QStringLiteral("Girdi"), CellKind::Text);
    add(QStringLiteral("Tür"), CellKind::Text);
    add(QStringLiteral("Profil"), CellKind::Text);
    add(QStringLiteral("Tip"), CellKind::Text);
    add(QStringLiteral("Belge no"), CellKind::Text);
    add(QStringLiteral("ETTN"), CellKind::Text);
    add(QStringLiteral("Tarih"), CellKind::Date);
    add(QStringLiteral("Gönderen"), CellKind::Text);
    add(QStringLiteral("Gönderen VKN/TCKN"), CellKind::Text);
    add(QStringLiteral("Alıcı"), CellKind::Text);
    add(QStringLiteral("Alıcı VKN/TCKN"), CellKind::Text);
    // Taken before the column is added, so it is index 11, the twelfth column.
    table.currencyColumn = int(table.columns.size());
    add(QStringLiteral("Para birimi"), CellKind::Text);
    add(QStringLiteral("Kur"), CellKind::Rate);
    add(QStringLiteral("Mal/hizmet toplamı"), CellKind::Amount);
    add(QStringLiteral("Vergiler hariç"), CellKind::Amount);
    add(QStringLiteral("Vergiler dahil"), CellKind::Amount);
    add(QStringLiteral("İskonto"), CellKind::Amount);
    add(QStringLiteral("Artırım"), CellKind::Amount);
    add(QStringLiteral("Ödenecek"), CellKind::Amount);
    for (double rate : rates) {
        // QString::arg replaces %1 and keeps the percent sign before it, so rate 20 gives "KDV %20
        // matrah" and rate 0.5 gives "KDV %0,5 matrah".
        const QString name = rate < 0 ? QStringLiteral("KDV (oransız)")
                                      : QStringLiteral("KDV %%1").arg(percentText(rate));
        add(name + QStringLiteral(" matrah"), CellKind::Amount);
        add(name + QStringLiteral(" tutar"), CellKind::Amount);
    }
    add(QStringLiteral("Diğer vergiler"), CellKind::Amount);
    add(QStringLiteral("Tevkifat"), CellKind::Amount);
    if (anyVerdict)
        add(QStringLiteral("Doğrulama"), CellKind::Text);

    for (const LedgerRow& row : rows) {
        const DocumentAmounts& a = row.amounts;
        // These cells must follow the column order above one to one; a new column needs its cell
        // at the same position here, since the totals and the writers pair cells and columns by
        // index.
        QList<Cell> cells = {textCell(row.input),        textCell(row.kind),
                             textCell(row.profile),      textCell(row.typeCode),
                             textCell(row.id),           textCell(row.uuid),
                             textCell(row.issueDate),    textCell(row.sender.name),
                             textCell(row.sender.id),    textCell(row.receiver.name),
                             textCell(row.receiver.id),  textCell(a.currency),
                             numberCell(a.exchangeRate), numberCell(a.lineExtension),
                             numberCell(a.taxExclusive), numberCell(a.taxInclusive),
                             numberCell(a.allowance),    numberCell(a.charge),
                             numberCell(a.payable)};
        const QList<VatPart> vat = vatByRate(row);
        for (double rate : rates) {
            auto found = std::find_if(vat.begin(), vat.end(),
                                      [rate](const VatPart& p) { return p.rate == rate; });
            if (found == vat.end()) {
                cells << numberCell(std::nullopt) << numberCell(std::nullopt);
            } else {
                cells << numberCell(tidy(found->base)) << numberCell(tidy(found->amount));
            }
        }
        // Left empty rather than 0 when no non-VAT tax has an amount; withholding below works the
        // same way.
        std::optional<double> other;
        for (const TaxPart& tax : a.taxes) {
            if (tax.code.trimmed() != QLatin1String(kVatCode) && tax.amount)
                other = other.value_or(0) + *tax.amount;
        }
        std::optional<double> withheld;
        for (const TaxPart& tax : a.withholding) {
            if (tax.amount)
                withheld = withheld.value_or(0) + *tax.amount;
        }
        cells << numberCell(other ? std::optional<double>(tidy(*other)) : std::nullopt)
              << numberCell(withheld ? std::optional<double>(tidy(*withheld)) : std::nullopt);
        if (anyVerdict)
            cells << textCell(row.verdict);
        table.cells.append(cells);

        // Totals are keyed by the trimmed currency while the cell keeps it as written, so " TRY"
        // and "TRY" share one totals line.
        const QString currency = a.currency.trimmed();
        auto total = std::find_if(table.totals.begin(), table.totals.end(),
                                  [&](const CurrencyTotal& t) { return t.currency == currency; });
        if (total == table.totals.end()) {
            CurrencyTotal fresh;
            fresh.currency = currency;
            fresh.sums.resize(table.columns.size());
            table.totals.append(fresh);
            total = table.totals.end() - 1;
        }
        ++total->rows;
        // Only Amount columns are summed, so the exchange rate in the Rate column is never added
        // up.
        for (qsizetype c = 0; c < table.columns.size(); ++c) {
            if (table.columns.at(c).kind == CellKind::Amount) {
                if (const std::optional<double> value = cells.at(c).number)
                    total->sums[c] = total->sums.at(c).value_or(0) + *value;
            }
        }
    }
    // The cells were tidied already, but their sums gather new dust, so each sum is tidied once at
    // the end.
    for (CurrencyTotal& total : table.totals) {
        for (std::optional<double>& sum : total.sums) {
            if (sum)
                sum = tidy(*sum);
        }
    }
    // Rows without any amount (despatch advices, application responses) get no totals line.
    table.totals.removeIf([](const CurrencyTotal& total) {
        return std::none_of(total.sums.begin(), total.sums.end(),
                            [](const std::optional<double>& sum) { return sum.has_value(); });
    });
    return table;
}

} // namespace brisolt::ledger
