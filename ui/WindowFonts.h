#pragma once

#include <QString>
#include <QStringList>

namespace brisolt {

// Where Tahoma's files are looked for: a "fonts" folder beside the executable (where a
// self-contained deployment may put them), then the folder of Debian's fonts-wine package.
QStringList tahomaFolders();

// Lets fontconfig, which the window and the preview's web engine both ask for fonts, see Wine's
// Tahoma where it lies outside fontconfig's folders: unless FONTCONFIG_FILE is set already,
// writes a configuration that includes the system's and adds the first of `folders` holding
// tahoma.ttf, and points FONTCONFIG_FILE at it. Call before the application object exists, so the
// web engine's processes inherit it. Does nothing on systems without fontconfig. Returns the
// configuration written, or an empty text.
QString addTahomaToFontconfig(const QStringList& folders = tahomaFolders());

// Makes the window's two fonts, Tahoma and Arial, available where the system lacks them. Arial
// reaches the window through fontconfig's alias for its metric-compatible substitute (Liberation
// Sans). Wine's Tahoma, which has Tahoma's metrics, lies outside fontconfig's folders, so when no
// font of the family Tahoma is known its files are taken from the first of `folders` that holds
// them and registered with the application. Call after the application object exists. Returns
// the files registered (none where Tahoma is installed already or no folder has it).
QStringList registerWindowFonts(const QStringList& folders = tahomaFolders());

} // namespace brisolt
