#pragma once

#include "base/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

struct _xmlDoc;
struct _xmlNode;

namespace brisolt::validation {

// The authority's `type` parameter of its rules: "efatura" runs them as the e-Fatura centre
// does; "earchive" lets an e-Arşiv invoice (profile EARSIVFATURA) through the profile check.
enum class RuleType { EFatura, EArchive };

QString ruleTypeName(RuleType type); // "efatura" / "earchive"

// One assertion of the authority's rules that a document fails.
struct RuleFailure {
    QString message;  // the authority's text, its white space runs made single spaces
    QString location; // the XPath the rules give for the failing node (full, namespaced)
    // The failing node in the checked tree (null when the location does not lead to one).
    // Valid while the tree lives.
    const _xmlNode* node = nullptr;
};

// A readable path of a node from `top` (an ancestor-or-self of it, or null for its document's
// root): each element as the document writes its name ("cac:TaxTotal"), with its position among
// same-named siblings when there are several ("cac:InvoiceLine[2]"), an attribute as "@name":
// "/Invoice/cac:InvoiceLine[2]/cbc:InvoicedQuantity/@unitCode".
QString readablePath(const _xmlNode* node, const _xmlNode* top = nullptr);

// The authority's rules (UBL-TR_Main_Schematron.xml with its code lists and abstract rules),
// compiled with the ISO Schematron skeleton through libxslt from the embedded files:
// 1. each sch:include ("file#id") is replaced by the element it names (the skeleton's own
//    include step recurses once per character of the code-list strings and overflows the stack);
// 2. each sch:extends is replaced by the content of the abstract rule it names (the skeleton does
//    the same with a search of the whole schema per extends, most of the compilation's time),
//    then iso_abstract_expand.xsl expands abstract patterns;
// 3. iso_svrl_for_xslt1.xsl generates the checking stylesheet (SVRL output, without fired-rule
//    entries);
// 4. the generated stylesheet is adapted where XPath 1.0 cannot read it: its tests go through
//    adaptXPath2Expression(), and the braces of the regular expressions the skeleton copies
//    into the SVRL report's `test` attributes are doubled so they stay literal text, xs is
//    declared for xs:date(), and an attribute's location gets its element's path before it
//    (the skeleton writes "/@name" alone);
// 5. the checks are made to cost the same at every node, whatever the size of the document
//    (RulePaths.h): paths from the root become variables evaluated once per run, and a parent's
//    child step ("../cbc:ProfileID" from each invoice line) a lookup in an index of each
//    parent's children, built by this program once per parent and run; the location of a
//    report is written by this program from the node (the same text as the skeleton's template,
//    which counts the node's preceding siblings at every level) and the node kept with it;
// 6. libxslt compiles it. matches(), exists(), current-date() and xs:date() are supplied at run
//    time (XPath2Functions.h).
// Compiling takes a moment: a program compiles once (shared()) and checks any number of
// documents, from several threads at once (the compiled stylesheet is only read).
class AuthorityRules
{
public:
    // Linear: with step 5. AsWritten: without it, each check evaluated as the skeleton wrote it
    // (what the tests compare the findings of Linear with).
    enum class Evaluation { Linear, AsWritten };

    explicit AuthorityRules(Evaluation evaluation = Evaluation::Linear);
    ~AuthorityRules();
    AuthorityRules(const AuthorityRules&) = delete;
    AuthorityRules& operator=(const AuthorityRules&) = delete;

    static const AuthorityRules& shared();

    bool isUsable() const;
    QString error() const { return m_error; }
    // sch:assert elements of the rules with their includes resolved.
    int assertionCount() const { return m_assertions; }
    // Assertion checks in the generated stylesheet (an abstract rule's assertions count once
    // per rule that extends it).
    int generatedCheckCount() const { return m_generatedChecks; }
    // The expressions step 4 changed, each as "before ⇒ after".
    QStringList adaptations() const { return m_adaptations; }
    // The expressions step 5 changed, each as "before ⇒ after".
    QStringList linearRewrites() const { return m_linearRewrites; }

    // Runs the rules over a parsed document (an envelope, an invoice, ...): what failed, in the
    // order of the rules' report; a Failure when the run itself failed.
    Result<QList<RuleFailure>> check(_xmlDoc* document, RuleType type) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> m_compiled;
    QString m_error;
    int m_assertions = 0;
    int m_generatedChecks = 0;
    QStringList m_adaptations;
    QStringList m_linearRewrites;
};

} // namespace brisolt::validation
