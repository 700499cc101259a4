/*
 * Keeps the viewer's recent paths and splitter sizes as a JSON object with "recent" and "splitter"
 * keys. loadViewerState() drops any missing or malformed part to its default. saveViewerState()
 * writes the whole object atomically.
 */
#include "viewer/ViewerState.h"

#include "base/FileIo.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace brisolt {

void ViewerState::addRecentPath(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    if (clean.isEmpty())
        return;
    // Removing before prepending keeps each path once: opening a with [b, a, c] gives [a, b, c].
    recentPaths.removeAll(clean);
    recentPaths.prepend(clean);
    while (recentPaths.size() > kMaxRecentPaths)
        recentPaths.removeLast();
}

QString viewerStateFile(const QString& settingsFolder)
{
    return QDir(settingsFolder).filePath(QStringLiteral("brisolt-belge-goruntule.json"));
}

ViewerState loadViewerState(const QString& file)
{
    ViewerState state;
    const Result<QByteArray> bytes = readFile(file, kMaxInputFileBytes);
    if (!bytes.ok())
        return state;
    // Unparsable JSON gives an empty object, so the defaults.
    const QJsonObject root = QJsonDocument::fromJson(bytes.value()).object();
    for (const QJsonValue& v : root.value(QStringLiteral("recent")).toArray()) {
        if (v.isString() && state.recentPaths.size() < ViewerState::kMaxRecentPaths)
            state.recentPaths.append(v.toString());
    }
    const QJsonArray sizes = root.value(QStringLiteral("splitter")).toArray();
    // Only two positive sizes are taken; a non-number reads as 0 and is refused.
    if (sizes.size() == 2 && sizes.at(0).toInt() > 0 && sizes.at(1).toInt() > 0)
        state.splitterSizes = {sizes.at(0).toInt(), sizes.at(1).toInt()};
    return state;
}

Result<void> saveViewerState(const QString& file, const ViewerState& state)
{
    QJsonObject root;
    root.insert(QStringLiteral("recent"), QJsonArray::fromStringList(state.recentPaths));
    QJsonArray sizes;
    for (int size : state.splitterSizes)
        sizes.append(size);
    root.insert(QStringLiteral("splitter"), sizes);
    return writeFileAtomically(file, QJsonDocument(root).toJson());
}

} // namespace brisolt
