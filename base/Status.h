#pragma once

namespace brisolt {

// How one step over one document ended: reading an input, preparing a document's page.
// The reason of a skip or a failure travels with the step's own result.
enum class Status {
    Done,    // the step gave what it was asked for
    Skipped, // the input is not one this step works on (no business document, no UBL-TR)
    Failed,  // the step could not be done
};

} // namespace brisolt
