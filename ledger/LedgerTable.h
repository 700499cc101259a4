#pragma once

#include "ledger/LedgerRow.h"

#include <QList>
#include <QString>

#include <optional>

namespace brisolt::ledger {

// The columns the list's files share (CSV and the workbook's "Belgeler" sheet), the values of
// each row in them, and the totals per currency. Used by the writers only.

inline constexpr char kVatCode[] = "0015"; // KDV among cac:TaxScheme/cbc:TaxTypeCode

enum class CellKind {
    Text,
    Date,   // the issue date: a real date where it is one
    Amount, // a sum of money: totalled per currency
    Rate,   // the exchange rate: a number, never totalled
};

struct Column {
    QString title;
    CellKind kind = CellKind::Text;
};

// A cell: text for Text and Date columns (a Date's text as the document writes it), else a
// number when the document has one.
struct Cell {
    QString text;
    std::optional<double> number;
};

// One total line: the sums of one currency's rows.
struct CurrencyTotal {
    QString currency; // as the rows write it; empty for rows without one
    int rows = 0;
    // Per column: for an Amount column the sum of the rows that have a value there.
    QList<std::optional<double>> sums;
};

struct Table {
    QList<Column> columns;
    QList<QList<Cell>> cells;    // one list per row, one cell per column
    QList<CurrencyTotal> totals; // in the order their currencies first appear
    int currencyColumn = -1;     // the column holding the currency
    QList<double> vatRates;      // the VAT rates found, ascending (-1: a subtotal without rate)
};

// The table of the rows: fixed columns, one pair (base, tax) per VAT rate found, other taxes,
// withholding, and the verdict when any row has one.
Table tableOf(const QList<LedgerRow>& rows);

// The VAT of a row per rate: base and amount summed over its subtotals of code 0015.
struct VatPart {
    double rate = -1; // -1: the subtotal writes no percent
    double base = 0;
    double amount = 0;
};
QList<VatPart> vatByRate(const LedgerRow& row);

// A percent as a Turkish reader writes it ("20", "0,5").
QString percentText(double rate);

// A sum with the dust of binary fractions removed (0.1 + 0.2 is 0.3).
double tidy(double value);

// A number with a decimal comma, no grouping, at least `minDecimals` decimals and no digit of
// the value lost ("1234,50", "0,125").
QString decimalCommaText(double value, int minDecimals = 2);

// A text as one line for a cell: control characters (a line feed in a file name) become spaces.
QString oneLineText(const QString& text);

} // namespace brisolt::ledger
