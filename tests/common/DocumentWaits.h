#pragma once

#include "documents/DocumentRendering.h"
#include "documents/InputLimits.h"

#include <QList>
#include <QStringList>

namespace brisolt::test {

// The window's own ways to read received documents, waited for: the tests read documents the way
// the product does, from a thread of the document pool, with the answers arriving in the event
// loop. A wait that does not end within kDocumentWaitMs fails the running test (the caller stops
// when QTest::currentTestFailed()); the bound is far above what a busy machine needs.
inline constexpr int kDocumentWaitMs = 120000;

// The entries of listing `paths` with DocumentListing, in list order, once it has finished.
QList<ListedDocument> listedByListing(const QStringList& paths, const InputLimits& limits = {});

// `input` prepared with prepareDocumentAsync(), once its answer has arrived.
PreparedDocument preparedAsync(const InputDocument& input, const StylesheetRequest& request,
                               const InputLimits& limits = {});

} // namespace brisolt::test
