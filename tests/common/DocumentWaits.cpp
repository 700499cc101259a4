/*
 * Runs document listing and preparation to completion inside a test. Each helper first connects to
 * the signals or callback that carry the answer, then starts the work, then spins the event loop
 * with QTest::qWaitFor until the answer has arrived or kDocumentWaitMs has passed.
 */
#include "tests/common/DocumentWaits.h"

#include "viewer/DocumentListing.h"

#include <QObject>
#include <QTest>

#include <optional>

namespace brisolt::test {

QList<ListedDocument> listedByListing(const QStringList& paths, const InputLimits& limits)
{
    DocumentListing listing;
    QList<ListedDocument> entries;
    // Stays empty until finished arrives, so the wait can tell a listing that never finished from
    // one that finished without being cancelled.
    std::optional<bool> cancelled;
    // Each batch from documentsFound is appended, so entries keep the order in which the batches
    // arrived.
    QObject::connect(&listing, &DocumentListing::documentsFound, &listing,
                     [&entries](const QList<ListedDocument>& found) { entries += found; });
    QObject::connect(&listing, &DocumentListing::finished, &listing,
                     [&cancelled](bool wasCancelled) { cancelled = wasCancelled; });
    listing.start(paths, limits);
    if (!QTest::qWaitFor([&cancelled] { return cancelled.has_value(); }, kDocumentWaitMs)) {
        QTest::qFail("the listing did not finish", __FILE__, __LINE__);
        return entries;
    }
    if (*cancelled)
        QTest::qFail("the listing was cancelled", __FILE__, __LINE__);
    return entries;
}

PreparedDocument preparedAsync(const InputDocument& input, const StylesheetRequest& request,
                               const InputLimits& limits)
{
    QObject context;
    std::optional<PreparedDocument> prepared;
    prepareDocumentAsync(
        input, request, &context,
        [&prepared](const PreparedDocument& answer) { prepared = answer; }, limits);
    if (!QTest::qWaitFor([&prepared] { return prepared.has_value(); }, kDocumentWaitMs)) {
        QTest::qFail("the document was not prepared", __FILE__, __LINE__);
        return {};
    }
    return *prepared;
}

} // namespace brisolt::test
