#pragma once

#include <QString>
#include <QStringList>

namespace brisolt {

// The font that stands in for Tahoma where the system has none (Linux without Windows' fonts):
// DejaVu Sans Condensed (fonts-dejavu-extra). It draws every Turkish letter in place; its advance
// widths are within about 3 % of Tahoma's (the bold within 0.1 %), its x-height is Tahoma's and
// its line height close to it. Wine's Tahoma (fonts-wine) has Tahoma's widths but draws the
// capital İ (U+0130) as a bare stem at the left of I's cell, leaving a gap after every İ, so it
// is not used.
QString tahomaStandIn();

// The folders searched for the stand-in's files (DejaVuSansCondensed.ttf and its bold).
QStringList tahomaStandInFolders();

// Lets fontconfig, which the window and the preview's web engine both ask for fonts, find the
// stand-in under the family name Tahoma. The web engine takes a font only when its family is the
// one asked for (or a metric alias it knows, as Liberation Sans for Arial), so an alias is not
// enough: a folder of this user gets links to the stand-in's two files, and a configuration that
// includes the system's adds that folder with a rule that names the fonts in it Tahoma when
// fontconfig reads them. Only those links are renamed; the system's fonts stay as they are.
// Unless FONTCONFIG_FILE is set already, writes the configuration and points FONTCONFIG_FILE at
// it. Call before the application object exists, so the web engine's processes inherit it. Does
// nothing on systems without fontconfig or without the stand-in. Returns the configuration
// written, or an empty text.
QString addTahomaToFontconfig(const QStringList& standInFolders = tahomaStandInFolders());

// Makes the window's two fonts, Tahoma and Arial, available where the system lacks them. Arial
// reaches the window through fontconfig's alias for its metric-compatible substitute (Liberation
// Sans). Where no font of the family Tahoma is known (addTahomaToFontconfig did not run), Tahoma
// is substituted by the stand-in. Call after the application object exists. Returns the family
// substituted for Tahoma (empty where a Tahoma is known or the stand-in is missing too).
QString registerWindowFonts();

} // namespace brisolt
