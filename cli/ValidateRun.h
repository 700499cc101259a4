#pragma once

#include "cli/CliArguments.h"

#include <cstdio>

namespace brisolt::cli {

// `validate`: collects the documents of the inputs as convert does, checks each against the
// authority's schemas and rules and verifies its signature, `jobs` documents at a time, and
// writes the results to `out` in the order of the inputs: as text (one line per document with its
// verdict in Turkish, then its findings indented) or as a JSON array of one object per document.
// Inputs that cannot be read and documents that are no UBL-TR documents are named on `messages`,
// with a summary. Returns kExitOk when every document passed every check and carries a valid
// signature, kExitError otherwise (any finding, an unsigned document, an unreadable input), and
// kExitUsage when the trusted-roots folder does not exist or holds no certificate.
int runValidate(const ValidateRequest& request, FILE* out, FILE* messages);

} // namespace brisolt::cli
