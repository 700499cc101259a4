#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace brisolt::test {

// Invoice variants are made from the built-in sample by exact text edits. An edit whose search
// text does not occur exactly once is a fault of the test itself: the result then starts with
// kFixtureError and names the edit, and the test that uses it fails with that text.
inline const QString kFixtureError = QStringLiteral("FIXTURE ERROR: ");

using Edit = QPair<QString, QString>; // search text (must occur once), replacement

QString applyEdits(const QString& text, const QList<Edit>& edits);

// The sample with its eight lines replaced by `count` copies of its first line (IDs 1..count).
QString withLineCount(const QString& sample, int count);

// As withLineCount(), with every line's item name made unique: lineName(i) followed by the
// first line's name.
QString withNumberedLines(const QString& sample, int count);
QString lineName(int id);

// A document-level charge of 220.00 TL ("Nakliye") with its cbc:ChargeTotalAmount, beside the
// sample's allowance total of 786.90 TL.
QString withChargeTotal(const QString& sample);

// The document's tax total split into six VAT subtotals (0, 1, 8, 10, 18 and 20 per cent), each
// a member pair of the QR text, which grows to about 800 characters.
QString withSixVatRates(const QString& sample);

// An export invoice (profile IHRACAT: 19 columns) of `count` lines with long item names and every
// export column filled, for a buyer of type EXPORT.
QString exportInvoice(const QString& sample, int count);

// A withholding invoice (type TEVKIFAT): half of the sample's 4,538.97 TL VAT withheld (code 602,
// 2,269.49 TL) in a cac:WithholdingTaxTotal, and the payable amount lowered by it to 27,485.98 TL.
QString withWithholding(const QString& sample);

// The sample in US dollars at 32.5 TL a dollar (cac:PricingExchangeRate), amounts unchanged.
QString inForeignCurrency(const QString& sample);

} // namespace brisolt::test
