/*
 * Text replacement helpers: replaceAllOccurrences swaps each non-overlapping match from left to
 * right, and replaceMarkedBlock builds on it to replace what lies between two markers.
 */
#include "engine/BlockReplace.h"

namespace brisolt {

QString replaceAllOccurrences(const QString& text, const QString& search,
                              const QString& replacement)
{
    if (search.isEmpty())
        return text;
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(search, from);
        if (at < 0)
            break;
        out += QStringView(text).mid(from, at - from);
        out += replacement;
        from = at + search.size();
    }
    // When nothing matched, the input itself is returned instead of a rebuilt copy.
    if (from == 0)
        return text;
    out += QStringView(text).mid(from);
    return out;
}

QString replaceMarkedBlock(const QString& text, const QString& openMarker,
                           const QString& closeMarker, const QString& newContent)
{
    const qsizetype open = text.indexOf(openMarker);
    const qsizetype close = text.indexOf(closeMarker);
    QString oldContent;
    // The old content runs from the first open marker to the first close marker. If that close is
    // missing or starts before the open marker ends, the old content is empty and only adjacent
    // marker pairs are replaced. Every copy of the old block is then replaced, e.g. "[x]..[x]"
    // with new content "y" gives "[y]..[y]".
    if (open >= 0 && close >= 0 && close >= open + openMarker.size())
        oldContent = text.mid(open + openMarker.size(), close - open - openMarker.size());
    return replaceAllOccurrences(text, openMarker + oldContent + closeMarker,
                                 openMarker + newContent + closeMarker);
}

} // namespace brisolt
