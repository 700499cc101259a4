// Marked-block replacement and the replace-all it is built on, with free text, markers and
// content.

#include "engine/BlockReplace.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace brisolt;

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_marked_block: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Text, open marker, close marker and new content, separated by NUL bytes.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> parts = bytes.split('\0');
    auto part = [&](qsizetype i) {
        return i < parts.size() ? QString::fromUtf8(parts.at(i)) : QString();
    };
    const QString text = part(0);
    const QString open = part(1);
    const QString close = part(2);
    const QString content = part(3);

    // Replace-all: nothing for an empty search, otherwise Qt's own left-to-right replace.
    check(replaceAllOccurrences(text, QString(), content) == text,
          "an empty search changes the text");
    if (!open.isEmpty())
        check(replaceAllOccurrences(text, open, content) == QString(text).replace(open, content),
              "replace-all differs from a plain left-to-right replace");

    const QString replaced = replaceMarkedBlock(text, open, close, content);
    const qsizetype openAt = text.indexOf(open);
    const qsizetype closeAt = text.indexOf(close);
    if (openAt >= 0 && closeAt >= openAt + open.size() && !(open + close).isEmpty()) {
        // The first block now holds the new content, and the text before it is unchanged.
        check(replaced.startsWith(QStringView(text).left(openAt)), "text before the block changed");
        check(QStringView(replaced).mid(openAt).startsWith(open + content + close),
              "the first block does not hold the new content");
    } else if (!text.contains(open + close)) {
        check(replaced == text, "a text without a block changed");
    }
    // Replacing with the old content again gives the text back.
    if (openAt >= 0 && closeAt >= openAt + open.size()) {
        const QString old = text.mid(openAt + open.size(), closeAt - openAt - open.size());
        check(replaceMarkedBlock(text, open, close, old) == text,
              "putting the old content back changes the text");
    }
    return 0;
}
