#pragma once

#include <QtGlobal>

namespace brisolt {

// A cap on the memory libxml2 and libxslt hold at one time in this process. Past the cap their
// allocations fail, which ends a parse or transformation with an error, and the renderer reports
// the cap instead of the libraries' scattered "out of memory" messages. The operating system's
// own cap (see ProcessCaps) ends the process without any explanation; this one comes first and
// explains.
//
// Installs the counting allocator. Call it before anything else uses libxml2 (the render worker
// does so first thing in main): a block the libraries took before would be given back to the
// wrong allocator. Returns false, changing nothing, when a budget is installed already.
bool installXmlMemoryBudget(qint64 bytes);

// The installed cap in bytes, 0 without one.
qint64 xmlMemoryBudget();

// Whether an allocation was refused since the last call, and resets the mark.
bool takeXmlMemoryBudgetExceeded();

// Bytes the libraries hold now, and the most they held since the last reset (0 without a budget).
qint64 xmlMemoryInUse();
qint64 xmlMemoryPeak();
void resetXmlMemoryPeak();

} // namespace brisolt
