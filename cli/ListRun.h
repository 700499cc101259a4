#pragma once

#include "cli/CliArguments.h"

#include <cstdio>

namespace brisolt::cli {

// `list`: collects the documents of the inputs as convert and validate do (an envelope gives each
// of its business documents), reads each UBL-TR document once, `jobs` at a time, into a row of
// the accountant's list (ledger/LedgerRow.h) and writes the rows in the order of the inputs in the
// requested format, to `out` or, atomically, to the request's file. With `validate`, each input is
// also checked in the check worker as `validate` checks it and its rows carry the verdict.
// Unreadable inputs and documents that are no UBL-TR documents are named on `messages`, with a
// summary. Returns kExitOk when every input gave its rows (and, with `validate`, every document
// passed), kExitError otherwise (nothing is written when no document was found).
int runList(const ListRequest& request, FILE* out, FILE* messages);

} // namespace brisolt::cli
