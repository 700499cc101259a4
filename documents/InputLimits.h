#pragma once

#include <QtGlobal>

namespace brisolt {

// Bounds on what reading received documents may cost. An archive is untrusted: its directory can
// promise anything, so every bound is checked against the directory before a member is read and
// again against the bytes that actually come out while it is read.
struct InputLimits {
    // Entries in one archive, the entries of archives nested in it included.
    qint64 maxMembers = 10'000;
    // Bytes of one document (an XML file on disk or the uncompressed bytes of one member).
    qint64 maxDocumentSize = 64LL * 1024 * 1024;
    // Uncompressed bytes of one archive, nested archives and their members included.
    qint64 maxArchiveTotal = 1024LL * 1024 * 1024;
    // Uncompressed size over compressed size of one member. XML compresses well, a zip bomb far
    // better: DEFLATE reaches about 1000:1 on repeated bytes.
    qint64 maxCompressionRatio = 200;
    // Members below this uncompressed size are not held to the ratio: they cannot cost much.
    qint64 ratioExemptSize = 1024LL * 1024;
    // Archives inside archives are opened this many levels deep.
    int maxNesting = 1;
};

} // namespace brisolt
