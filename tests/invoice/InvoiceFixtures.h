#pragma once

#include "tests/common/InvoiceVariants.h"

#include <QByteArray>
#include <QString>

namespace brisolt::test {

// The body of a stylesheet with `content` written into the marker place `<marker></marker>`.
QByteArray withMarkerContent(const QByteArray& stylesheet, const QString& marker,
                             const QString& content);

} // namespace brisolt::test
