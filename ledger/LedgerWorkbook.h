#pragma once

#include "base/Result.h"
#include "ledger/LedgerRow.h"

#include <QByteArray>
#include <QList>

namespace brisolt::ledger {

// The rows as an XLSX workbook, built by libxlsxwriter in a temporary folder and read back.
Result<QByteArray> workbookBytes(const QList<LedgerRow>& rows);

} // namespace brisolt::ledger
