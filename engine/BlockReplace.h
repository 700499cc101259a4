#pragma once

#include <QString>

namespace brisolt {

// Replaces every non-overlapping occurrence of `search`, scanning left to right and continuing
// behind each inserted replacement (inserted text is never scanned again). An empty `search`
// returns the text unchanged.
QString replaceAllOccurrences(const QString& text, const QString& search,
                              const QString& replacement);

// Rewrites the block between `openMarker` and `closeMarker`; both markers stay in the text.
// The old content is the text between the first open marker and the first close marker (both
// searched from the start of the text) when the close marker stands at or after the end of the
// open marker; otherwise it counts as empty. Every occurrence of open + old content + close is
// then replaced by open + new content + close. Matching is exact, with letter case.
QString replaceMarkedBlock(const QString& text, const QString& openMarker,
                           const QString& closeMarker, const QString& newContent);

} // namespace brisolt
