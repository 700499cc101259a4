#pragma once

#include "base/Result.h"
#include "ledger/LedgerRow.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace brisolt {

// The forms the accountant's list is written in.
enum class LedgerFormat {
    Table, // aligned text for a terminal, Turkish headers
    Csv,   // for Excel in Turkish: UTF-8 with BOM, ";", decimal comma, dd.MM.yyyy
    Xlsx,  // a workbook: "Belgeler", "KDV Özeti" and, with any withholding, "Tevkifat"
    Json,  // an array of one object per row
};

// The format named on a command line ("table", "csv", "xlsx", "json"); none for another name.
std::optional<LedgerFormat> ledgerFormatNamed(const QString& name);
// The format a file name's extension asks for (".csv", ".xlsx", ".json"); none for another.
std::optional<LedgerFormat> ledgerFormatOfFile(const QString& path);

// The rows in `format`, as the file holds them. Every format but Xlsx is text; Xlsx is built by
// the spreadsheet library in a temporary file and read back. Fails only for Xlsx, when that file
// cannot be written or read.
Result<QByteArray> ledgerBytes(const QList<LedgerRow>& rows, LedgerFormat format);

// Writes the rows in `format` to `path` atomically (writeFileAtomically: a temporary file in the
// same folder and a rename; a symbolic link at `path` is replaced, never followed). On failure
// says why in Turkish, naming the file; an existing file stays as it was.
Result<void> writeLedger(const QList<LedgerRow>& rows, LedgerFormat format, const QString& path);

// Neutralises a text cell against formula injection: a cell that starts with "=", "+", "-",
// "@", a tab or a carriage return is opened by spreadsheets as a formula (a sender's name comes
// from whoever wrote the document), so it gets a leading apostrophe, which they show as text.
QString neutralisedCell(const QString& text);

} // namespace brisolt
