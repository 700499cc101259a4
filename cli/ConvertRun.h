#pragma once

#include "cli/CliArguments.h"

#include <cstdio>

namespace brisolt::cli {

// `convert`: collects the documents of the inputs, prepares each (reads it, chooses its
// stylesheet, renders it through the hardened renderer) and writes its outputs into the output
// folder, named by the document's number. One web engine serves the whole run: `jobs` preview
// browsers show and print pages at the same time while the next documents are rendered.
// Each failure and each skipped document is named on `messages`; a progress line goes there too
// when it is a terminal. The summary goes to standard output. Returns the exit code: kExitOk when
// every document was converted (skipped ones do not count), kExitError otherwise.
// Needs a QApplication set up for the web engine when the request asks for PDF or PNG.
int runConvert(const ConvertRequest& request, FILE* messages);

} // namespace brisolt::cli
