#pragma once

namespace brisolt {

// True when the process runs with the system administrator's rights (root). Always false where
// there is no such user (Windows: an elevated process keeps Chromium's sandbox).
bool runningAsRoot();

// Chromium refuses to start its sandbox in a process run as root. Run as root, this turns the
// sandbox off for this process (QTWEBENGINE_DISABLE_SANDBOX) unless the environment sets that
// variable already, and returns true: the web engine then runs without its sandbox, which the
// caller should say. Returns false otherwise. Call before the application object exists.
bool disableWebEngineSandboxWhenRoot();

// What the preview browser needs before the application object exists: the root rule above, the
// graphics contexts the web views share and the preview's URL scheme. Returns the result of
// disableWebEngineSandboxWhenRoot().
bool prepareWebEngineStartup();

} // namespace brisolt
