#pragma once

#include <QStringList>

namespace brisolt {

// The Chromium switches every web engine of the program starts with: the preview pages are
// untrusted, and these switches keep the engine itself off the network, whatever a page's script
// does (the page-level locks are in PreviewWebView). The list is in EngineSwitches.cpp.
QStringList engineSwitches();

// Adds engineSwitches() to QTWEBENGINE_CHROMIUM_FLAGS, after any switches already there. The
// engine reads the variable once, when it starts (with the first web view or profile), so call
// this before the application object exists; PreviewWebView::registerScheme() does. Safe to call
// again.
void applyEngineSwitches();

} // namespace brisolt
