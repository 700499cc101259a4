#pragma once

#include "documents/ReceivedDocument.h"

#include <QList>
#include <QString>

namespace brisolt {

class DocumentFilterModel;

// The sum of the payable amounts of one currency.
struct CurrencySum {
    QString currency; // as the documents write it; empty for amounts written without one
    double value = 0;
    // Decimals to show: two, or more when a document writes more (nothing is rounded away).
    int decimals = 2;
    int documents = 0;

    // In the one Turkish amount format (turkishAmountText): "45.210,50 TRY".
    QString text() const;
};

// What the line under the viewer's list says of the rows shown: how many, and the payable amounts
// summed per currency (TRY first, then the others by code). Rows without a readable amount (a
// despatch advice, a skipped or unreadable file) count as rows and add nothing.
struct ListTotals {
    int rows = 0;
    QList<CurrencySum> sums;

    void add(const DocumentSummary& summary);
    // The sums joined by " · " ("45.210,50 TRY · 1.200,00 USD"); empty without any.
    QString amountsText() const;
    // The whole line: "12 belge · 45.210,50 TRY · 1.200,00 USD".
    QString text() const;
};

// The totals of the rows `shown` lets through (after its search), over its source
// DocumentListModel.
ListTotals shownTotals(const DocumentFilterModel& shown);

} // namespace brisolt
