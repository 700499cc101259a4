#pragma once

#include <QString>

struct _xmlXPathContext;

namespace brisolt::validation {

// The namespace of the functions this program adds for XPath 2.0 forms that have no XPath 1.0
// spelling (a function call used as a path step).
inline constexpr char kXPath2AdapterNamespace[] = "urn:brisolt:validation:xpath2";
inline constexpr char kXPath2AdapterPrefix[] = "brisolt-xpath2";

// Registers on an XPath context (a transformation's) the XPath 2.0 functions the authority's
// rules call, on top of XPath 1.0:
// - matches($input, $pattern[, $flags]): whether the pattern (XML Schema regular expression
//   syntax, as XPath 2.0 reads it: \d is any Unicode decimal digit, \s \w \i \c the XML Schema
//   sets, class subtraction, the flags s, m, i, x) matches anywhere in the string value of
//   $input; an unknown flag or a pattern that does not read raises an XPath error;
// - exists($arg): whether $arg is a non-empty node-set (any other value exists);
// - current-date(): today's date in Turkey's time, with its zone ("2026-12-13+03:00");
// - xs:date($arg): the date written as xs:date ("2026-12-13", with or without a zone), given as
//   the number of minutes from 1970-01-01T00:00Z to its start, so that dates compare with XPath
//   1.0's < <= > >= as XPath 2.0's lt le gt ge compare them (a date without a zone is taken in
//   Turkey's time, UTC+03:00, as current-date() is); a text that is no date gives NaN, which
//   compares false with everything;
// - brisolt-xpath2:step-strings($nodes, $expression): for each node in order the string value of
//   $expression evaluated with that node as the context, as a node-set of one element each
//   (what XPath 2.0's "$nodes/f(...)" gives for the general comparison "=").
void registerXPath2Functions(_xmlXPathContext* context);

// Rewrites the XPath 2.0 forms of an expression that XPath 1.0 cannot parse into calls of the
// functions above: the value comparisons (le, lt, ge, gt, eq, ne) become <=, <, >=, >, =, !=;
// a function call used as the last step of a path ("a/b/normalize-space(c)") becomes
// step-strings(a/b, 'normalize-space(c)'). String literals are left as they are. Returns the
// expression unchanged when it has none of these forms.
QString adaptXPath2Expression(const QString& expression);

} // namespace brisolt::validation
