#pragma once

#include <QTest>

// Verifies that `result` (a brisolt::Result) succeeded; when it did not, the failure's own text is
// the message of the failed check.
#define QVERIFY_OK(result)                                                                         \
    do {                                                                                           \
        const auto& checkedResult_ = (result);                                                     \
        QVERIFY2(checkedResult_.ok(), qPrintable(checkedResult_.error()));                         \
    } while (false)
