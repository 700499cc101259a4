#pragma once

#include "base/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace brisolt {

// What the "Belge Görüntüle" page remembers between runs: the files and folders opened last and
// how the list and the page share the width. Kept as a small JSON file of this program's own in
// the user's settings folder (`dir_iniFile`); nobody else reads it.
struct ViewerState {
    static constexpr int kMaxRecentPaths = 10;
    QStringList recentPaths;  // newest first, at most kMaxRecentPaths
    QList<int> splitterSizes; // list width, page width; empty until the user moved the splitter

    // Puts `path` first, once, and drops the oldest beyond kMaxRecentPaths.
    void addRecentPath(const QString& path);
};

// The file the state is kept in, inside the settings folder.
QString viewerStateFile(const QString& settingsFolder);

// Reads the state; a missing or unreadable file gives the empty state (what it remembers is a
// convenience, never a reason to fail).
ViewerState loadViewerState(const QString& file);
// Writes the state atomically; fails with the reason when it could not be written.
Result<void> saveViewerState(const QString& file, const ViewerState& state);

} // namespace brisolt
