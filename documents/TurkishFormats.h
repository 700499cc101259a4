#pragma once

#include <QString>

namespace brisolt {

// An amount as a Turkish reader writes it: dots between thousands, a decimal comma, at least two
// decimals (more when the document writes more: nothing is rounded away), then the currency code
// ("26.475,00 USD", "227,25 TRY", "0,125 EUR"). A text that is no decimal number is returned as it
// stands, with the currency after it.
QString turkishAmountText(const QString& written, const QString& currency = QString());

// A date written as xs:date (2015-08-03, with or without a zone) as dd.MM.yyyy; any other text as
// it stands.
QString turkishDateText(const QString& written);

// Text folded for a search without regard to case, the Turkish way: lower case, with dotless ı
// read as i, so "istanbul", "İSTANBUL" and "ISTANBUL" all match (and so do "invoice" and
// "INVOICE"). Character for character: a position in the folded text is the same position in the
// text.
QString searchFolded(const QString& text);

} // namespace brisolt
