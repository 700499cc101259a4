#pragma once

class QWidget;

namespace brisolt {

// Makes the top-level `window` open maximised: sets the state before it is first shown, and
// carries the state over to every native window Qt later creates for it. Qt replaces a window's
// native window when a web engine view in it needs an OpenGL surface, and under X11 window
// managers the replacement would start unmaximised. Call before the window is shown.
void openMaximised(QWidget* window);

} // namespace brisolt
