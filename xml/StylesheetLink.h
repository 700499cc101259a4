#pragma once

#include "base/Result.h"

#include <QHash>
#include <QString>

#include <optional>

struct _xmlDoc;

namespace brisolt {

// The pseudo-attributes of an xml-stylesheet processing instruction (name="value" or
// name='value', separated by white space), with character and predefined entity references in
// the values decoded. Returns false when the data does not have that form.
bool parsePseudoAttributes(const QString& data, QHash<QString, QString>* attributes);

// Whether an xml-stylesheet type names an XSLT stylesheet: "text/xsl", "text/xml",
// "application/xml" or "application/xslt+xml", in any letter case, parameters ignored.
bool isXslStylesheetType(const QString& type);

// Resolves an xml-stylesheet href to a local file path as a browser resolves it against the
// document's file:
// - a plain absolute path ("/srv/a.xslt", "D:\Apps\a.xslt");
// - a "file:" URL ("file:///srv/a%20b.xslt", "file:///D:/a.xslt", "file://localhost/srv/a.xslt"
//   and the "file://D:\Apps\a.xslt" form that Windows browsers accept);
// - a relative reference ("a.xslt", "sub/a.xslt", "..\a.xslt"), resolved against the
//   document's folder, percent escapes decoded.
// Backslashes are path separators. Where paths have no drive letters, a Windows path's drive is
// dropped, so "C:\srv\a.xslt" means "/srv/a.xslt" there. Other URL schemes (http:, data:, ...),
// same-document references ("#id") and anything on another computer ("//host/share/a.xslt",
// "\\host\share\a.xslt", "file://host/share/a.xslt", "file:////host/share/a.xslt") are refused,
// on every platform, and so is an empty href; the failure says why.
Result<QString> resolveStylesheetHref(const QString& href, const QString& documentPath);

// The href of the document's first xml-stylesheet instruction of an XSL type (see
// isXslStylesheetType) in its prolog, before the root element; instructions whose data does not
// read as pseudo-attributes, of another type or without an href are passed over. None when no
// instruction is left.
std::optional<QString> stylesheetInstructionHref(_xmlDoc* doc);

} // namespace brisolt
