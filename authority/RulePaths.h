#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace brisolt::validation {

// Rewrites of the rules' XPath 1.0 expressions that keep each expression's value but make its
// cost independent of the size of the document, for checks that run once per node:
//
// - A path from the root ("//cbc:UBLVersionID", "/a/b[c]") has the same value from every node
//   of the document. hoistDocumentPaths() moves it into a variable of the stylesheet, evaluated
//   once per run, and the expression reads the variable.
// - A path that starts at a parent ("../cbc:ProfileID", "../../../cac:InvoiceLine/...") walks
//   every child of that parent; from each of n lines of an invoice that is n steps, n² in all.
//   indexParentSteps() turns the parent's first child step into a call of kChildrenFunction
//   (its children of one expanded name, from an index of each parent's children that the
//   program builds once per parent and run), which gives the same elements in the same
//   (document) order; the step's predicates and the steps after it stay as they are.
//
// Both work on tokens (XPath 1.0's lexical rules, string literals and the "*", operator-name
// ambiguities included) and leave alone what they do not fully recognise.

// The namespace of the functions the program supplies to the rewritten checks.
inline constexpr char kRulesNamespace[] = "urn:brisolt:validation:rules";
inline constexpr char kRulesPrefix[] = "brisolt-rules";
// kChildrenFunction(parents, 'namespace URI', 'local name')
inline constexpr char kChildrenFunction[] = "brisolt-rules:children";

// `variableFor` names the stylesheet variable for an absolute path (the caller defines it).
// A path is moved only when its predicates read no context of their own: no current() and no
// variable outside `globalVariables`.
QString hoistDocumentPaths(const QString& expression,
                           const std::function<QString(const QString& path)>& variableFor,
                           const QSet<QString>& globalVariables);

// `namespaceOf` gives the namespace URI bound to a prefix, or a null string when the prefix is
// not bound (the step is then left as it is).
QString indexParentSteps(const QString& expression,
                         const std::function<QString(const QString& prefix)>& namespaceOf);

} // namespace brisolt::validation
