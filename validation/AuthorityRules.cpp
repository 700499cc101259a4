/*
 * Compiles the embedded Schematron rules into one XSLT stylesheet and runs it over documents. The
 * constructor takes the main rules file through fixed steps: it splices in every sch:include from
 * the embedded files, expands abstract rules, runs the abstract-expansion skeleton and then the
 * SVRL skeleton to generate a checking stylesheet, adapts that stylesheet's XPath 2.0 expressions
 * for libxslt's XPath 1.0, optionally rewrites it for linear evaluation, and compiles it. Every
 * stylesheet runs through transform(), which refuses file and network access and caps the work
 * done. check() applies the compiled stylesheet with the rule type as a parameter and turns each
 * SVRL failed-assert or successful-report into a RuleFailure located in the document. Any failed
 * step stores its reason in m_error and leaves no compiled stylesheet, so isUsable() is false and
 * check() returns that reason.
 */
#include "validation/AuthorityRules.h"

#include "preview/SafeXml.h"
#include "validation/AuthorityFiles.h"
#include "validation/RulePaths.h"
#include "validation/XPath2Functions.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <functional>
#include <vector>

namespace brisolt::validation {

namespace {

constexpr char kSchematronNs[] = "http://purl.oclc.org/dsdl/schematron";
constexpr char kXslNs[] = "http://www.w3.org/1999/XSL/Transform";
constexpr char kSvrlNs[] = "http://purl.oclc.org/dsdl/svrl";
constexpr char kMainRules[] = "schematron/UBL-TR_Main_Schematron.xml";
constexpr char kAbstractExpand[] = "schematron-skeleton/iso_abstract_expand.xsl";
constexpr char kSvrlSkeleton[] = "schematron-skeleton/iso_svrl_for_xslt1.xsl";
// Bounds the nesting of sch:include and the number of sch:extends passes, so cyclic includes or
// extends end in an error instead of running on.
constexpr int kMaxIncludeDepth = 10;

const xmlChar* xml(const char* s)
{
    return reinterpret_cast<const xmlChar*>(s);
}

QString text(const xmlChar* s)
{
    // A null libxml string gives a null QString, so a missing value compares equal to an empty
    // one.
    return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString();
}

bool isElement(const xmlNode* n, const char* ns, const char* name = nullptr)
{
    // With no `name`, any element in namespace `ns` matches, which is how the XSL and SVRL
    // namespaces are tested as a whole.
    return n && n->type == XML_ELEMENT_NODE && n->ns && xmlStrEqual(n->ns->href, xml(ns)) &&
           (!name || xmlStrEqual(n->name, xml(name)));
}

QString attribute(const xmlNode* n, const char* name)
{
    // xmlGetProp returns a copy the caller frees; a missing attribute yields null and so an empty
    // QString.
    xmlChar* v = xmlGetProp(n, xml(name));
    QString s = text(v);
    xmlFree(v);
    return s;
}

struct StylesheetFree {
    void operator()(xsltStylesheetPtr s) const { xsltFreeStylesheet(s); }
};
using Stylesheet = std::unique_ptr<xsltStylesheet, StylesheetFree>;
struct ContextFree {
    void operator()(xsltTransformContextPtr c) const { xsltFreeTransformContext(c); }
};
struct PrefsFree {
    void operator()(xsltSecurityPrefsPtr p) const { xsltFreeSecurityPrefs(p); }
};

// The rules and the skeleton read nothing and write nothing while they run.
int refuse(xsltSecurityPrefsPtr, xsltTransformContextPtr ctxt, const char* value)
{
    // The refused request is recorded with the current libxml messages, so it can appear in the
    // error text the caller builds from them.
    XmlMessageScope::addToCurrent(
        QStringLiteral("Refused: %1").arg(QString::fromUtf8(value ? value : "")), true);
    // Stopping the context makes transform() see a state other than XSLT_STATE_OK and fail the
    // whole transformation rather than go on without the resource.
    if (ctxt)
        ctxt->state = XSLT_STATE_STOPPED;
    // Returning 0 from a libxslt security callback denies the access.
    return 0;
}

// Applies a stylesheet under the hardened settings: no file or network access, libxslt's limits,
// the XPath 2.0 functions of the rules registered. `params` are name/XPath pairs.
XmlDoc transform(xsltStylesheetPtr style, xmlDocPtr source, const QList<QByteArray>& params,
                 QString* error)
{
    std::unique_ptr<xsltTransformContext, ContextFree> ctxt(xsltNewTransformContext(style, source));
    std::unique_ptr<xsltSecurityPrefs, PrefsFree> prefs(xsltNewSecurityPrefs());
    if (!ctxt || !prefs) {
        *error = QStringLiteral("Bellek yetersiz.");
        return XmlDoc();
    }
    for (xsltSecurityOption option :
         {XSLT_SECPREF_READ_FILE, XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
          XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
        xsltSetSecurityPrefs(prefs.get(), option, &refuse);
    xsltSetCtxtSecurityPrefs(prefs.get(), ctxt.get());
    // XML_PARSE_NONET also applies to documents the stylesheet itself would parse, such as those
    // read through document().
    xsltSetCtxtParseOptions(ctxt.get(), XML_PARSE_NONET);
    ctxt->opLimit = 50'000'000;
    // The XPath 2.0 functions are registered only when the context has an XPath context; the
    // generated expressions depend on them.
    if (ctxt->xpathCtxt) {
        ctxt->xpathCtxt->opLimit = 2'000'000'000;
        registerXPath2Functions(ctxt->xpathCtxt);
    }
    // libxslt expects a null-terminated array alternating names and values; the values are XPath
    // expressions, so string values must already be quoted, as "'false'" is. The pointers stay
    // valid because `params` outlives the call.
    std::vector<const char*> raw;
    for (const QByteArray& p : params)
        raw.push_back(p.constData());
    raw.push_back(nullptr);
    XmlDoc result(xsltApplyStylesheetUser(style, source, raw.data(), nullptr, nullptr, ctxt.get()));
    // A result alone is not success: a security refusal stops the context but can still leave a
    // partial result document.
    if (!result || ctxt->state != XSLT_STATE_OK) {
        *error = QStringLiteral("Dönüşüm tamamlanamadı");
        return XmlDoc();
    }
    return result;
}

XmlDoc parseEmbedded(const QString& path, QString* error)
{
    // Only files embedded in the program are read; a null array means the path is not among them.
    const QByteArray bytes = authorityFile(path);
    if (bytes.isNull()) {
        *error = QStringLiteral("gömülü dosya yok: %1").arg(path);
        return XmlDoc();
    }
    QString parseError;
    // The authority URL is given as the base URL, so relative references inside the file resolve
    // to other embedded paths.
    XmlDoc doc = parseXmlSafely(bytes, authorityUrl(path), {}, &parseError);
    if (!doc)
        *error = parseError;
    return doc;
}

Stylesheet compileEmbedded(const QString& path, QString* error)
{
    XmlDoc doc = parseEmbedded(path, error);
    if (!doc)
        return Stylesheet();
    // Only after a successful parse is the XmlDoc's ownership given up; on failure the XmlDoc
    // still frees the parsed document.
    Stylesheet style(xsltParseStylesheetDoc(doc.get()));
    if (!style) {
        *error = QStringLiteral("%1 derlenemedi").arg(path);
        return Stylesheet();
    }
    static_cast<void>(doc.release()); // owned by the stylesheet
    return style;
}

xmlNode* findById(xmlNode* n, const QString& id)
{
    // Depth-first in document order over `n` and its following siblings, so the first element
    // whose id matches wins.
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (attribute(n, "id") == id)
            return n;
        if (xmlNode* found = findById(n->children, id))
            return found;
    }
    return nullptr;
}

// Replaces every sch:include below `parent` by a copy of the element it names.
bool resolveIncludes(xmlDocPtr doc, xmlNodePtr parent, const QString& basePath, int depth,
                     QString* error)
{
    // The next sibling is saved first, because `n` is replaced and freed before the loop moves on.
    for (xmlNodePtr n = parent->children; n;) {
        xmlNodePtr next = n->next;
        if (isElement(n, kSchematronNs, "include")) {
            if (depth >= kMaxIncludeDepth) {
                *error = QStringLiteral("sch:include çok derin");
                return false;
            }
            const QString href = attribute(n, "href");
            // The href is split at '#': "rules.xml#codes" names the element with id "codes" in
            // rules.xml, "#codes" names it in the current file, and "rules.xml" names that file's
            // root element.
            const QString file = href.section(u'#', 0, 0);
            const QString id = href.section(u'#', 1);
            const QString folder = QFileInfo(basePath).path();
            // Relative to the folder of the including file: with basePath
            // "schematron/UBL-TR_Main_Schematron.xml" and file "common.xml" the path is
            // "schematron/common.xml"; a basePath without a folder gives "." and the file name
            // stays as written.
            const QString path =
                file.isEmpty() ? basePath : (folder == u"." ? file : folder + u'/' + file);
            XmlDoc included = parseEmbedded(path, error);
            if (!included)
                return false;
            xmlNode* target = id.isEmpty() ? xmlDocGetRootElement(included.get())
                                           : findById(included->children, id);
            if (!target) {
                *error = QStringLiteral("sch:include hedefi yok: %1").arg(href);
                return false;
            }
            // A deep copy into `doc` is needed because `included` and its nodes are freed when
            // this iteration ends.
            xmlNodePtr copy = xmlDocCopyNode(target, doc, 1);
            if (!copy) {
                *error = QStringLiteral("Bellek yetersiz.");
                return false;
            }
            xmlReplaceNode(n, copy);
            xmlFreeNode(n);
            // The copy is searched again with its own file as the base and one level deeper, so
            // includes inside an included file resolve against that file and the depth limit
            // counts nesting.
            if (!resolveIncludes(doc, copy, path, depth + 1, error))
                return false;
        } else if (n->type == XML_ELEMENT_NODE) {
            if (!resolveIncludes(doc, n, basePath, depth, error))
                return false;
        }
        n = next;
    }
    return true;
}

void collectAbstractRules(xmlNode* n, QHash<QString, xmlNode*>* rules)
{
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        // Abstract rules are keyed by id and not searched below; with two abstract rules of the
        // same id, the later one in document order is kept.
        if (isElement(n, kSchematronNs, "rule") && attribute(n, "abstract") == u"true")
            rules->insert(attribute(n, "id"), n);
        else
            collectAbstractRules(n->children, rules);
    }
}

// Replaces every sch:extends below `parent` by copies of the children of the abstract rule it
// names (copied extends are left for the next pass). Returns the number replaced, or -1.
int expandExtendsOnce(xmlDocPtr doc, xmlNode* parent, const QHash<QString, xmlNode*>& abstractRules,
                      QString* error)
{
    int replaced = 0;
    // Copies go in before `n` and `next` was taken beforehand, so copied content is not visited in
    // this pass; any sch:extends it carries waits for the next pass.
    for (xmlNode* n = parent->children; n;) {
        xmlNode* next = n->next;
        if (isElement(n, kSchematronNs, "extends")) {
            const QString id = attribute(n, "rule");
            const xmlNode* target = abstractRules.value(id);
            if (!target) {
                *error = QStringLiteral("sch:extends hedefi yok: %1").arg(id);
                return -1;
            }
            for (const xmlNode* c = target->children; c; c = c->next) {
                xmlNode* copy = xmlDocCopyNode(const_cast<xmlNode*>(c), doc, 1);
                if (!copy) {
                    *error = QStringLiteral("Bellek yetersiz.");
                    return -1;
                }
                xmlAddPrevSibling(n, copy);
            }
            xmlUnlinkNode(n);
            xmlFreeNode(n);
            ++replaced;
        } else if (n->type == XML_ELEMENT_NODE &&
                   !(isElement(n, kSchematronNs, "rule") && attribute(n, "abstract") == u"true")) {
            const int below = expandExtendsOnce(doc, n, abstractRules, error);
            if (below < 0)
                return -1;
            replaced += below;
        }
        n = next;
    }
    return replaced;
}

// Expands the abstract rules into the rules that extend them and removes them, as the skeleton
// would (it searches the whole schema for the abstract rule of every sch:extends, which costs
// most of the compilation).
bool expandAbstractRules(xmlDocPtr doc, QString* error)
{
    QHash<QString, xmlNode*> abstractRules;
    xmlNode* schema = xmlDocGetRootElement(doc);
    collectAbstractRules(schema, &abstractRules);
    // Passes repeat until one replaces nothing; a replacement still happening on the eleventh pass
    // is taken as too deep, which also ends a cycle of rules extending each other.
    for (int pass = 0;; ++pass) {
        const int replaced = expandExtendsOnce(doc, schema, abstractRules, error);
        if (replaced < 0)
            return false;
        if (replaced == 0)
            break;
        if (pass >= kMaxIncludeDepth) {
            *error = QStringLiteral("sch:extends çok derin");
            return false;
        }
    }
    // The abstract rules are removed only after all passes, because the hash points into them
    // while their children are copied.
    for (xmlNode* abstractRule : std::as_const(abstractRules)) {
        xmlUnlinkNode(abstractRule);
        xmlFreeNode(abstractRule);
    }
    return true;
}

int countElements(const xmlNode* n, const char* ns, const char* name)
{
    // Counts matches among `n`, its following siblings and all their descendants.
    int count = 0;
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (isElement(n, ns, name))
            ++count;
        count += countElements(n->children, ns, name);
    }
    return count;
}

QString doubledBraces(const QString& value)
{
    // In an attribute value template "{{" and "}}" give literal braces, so an expression such as
    // "[0-9]{3}" reaches the report as written instead of being evaluated.
    QString out = value;
    out.replace(u'{', QStringLiteral("{{")).replace(u'}', QStringLiteral("}}"));
    return out;
}

// The skeleton writes an attribute's location as "/@name" alone; its element's path goes first,
// so the location leads to the attribute.
void completeAttributePaths(xmlNodePtr n)
{
    if (isElement(n, kXslNs, "template") && attribute(n, "match") == u"@*" &&
        attribute(n, "mode") == u"schematron-get-full-path") {
        // The new xsl:apply-templates uses the template's own namespace and goes first, so the
        // element's path is written before the "/@name" step.
        xmlNodePtr parentPath = xmlNewDocNode(n->doc, n->ns, xml("apply-templates"), nullptr);
        xmlSetProp(parentPath, xml("select"), xml("parent::*"));
        xmlSetProp(parentPath, xml("mode"), xml("schematron-get-full-path"));
        if (n->children)
            xmlAddPrevSibling(n->children, parentPath);
        else
            xmlAddChild(n, parentPath);
    }
}

// Step 4: makes the generated stylesheet readable by libxslt's XPath 1.0.
void adaptGenerated(xmlNodePtr n, QStringList* adaptations)
{
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        completeAttributePaths(n);
        const bool xslElement = isElement(n, kXslNs);
        for (xmlAttrPtr a = n->properties; a; a = a->next) {
            // Only unprefixed attributes are expressions to adapt; attributes in a namespace are
            // left untouched.
            if (a->ns)
                continue;
            const char* name = reinterpret_cast<const char*>(a->name);
            // The value is read with entities substituted, which is the text XPath will see.
            xmlChar* raw = xmlNodeListGetString(n->doc, a->children, 1);
            const QString value = text(raw);
            xmlFree(raw);
            QString adapted = value;
            if (xslElement && (qstrcmp(name, "test") == 0 || qstrcmp(name, "select") == 0))
                adapted = adaptXPath2Expression(value);
            else if (isElement(n, kSvrlNs) &&
                     (qstrcmp(name, "test") == 0 || qstrcmp(name, "context") == 0))
                adapted = doubledBraces(value); // a literal result element's attribute is an AVT
            if (adapted != value) {
                xmlSetProp(n, a->name, xml(adapted.toUtf8().constData()));
                // Only changes to XSL expressions are recorded as adaptations; the escaped braces
                // of SVRL attributes are not.
                if (xslElement)
                    adaptations->append(value.simplified() + QStringLiteral(" ⇒ ") +
                                        adapted.simplified());
            }
        }
        adaptGenerated(n->children, adaptations);
    }
}

// Step 5: the checks' expressions of the templates (not the stylesheet's own variables, which
// run once) with their document-wide paths in variables and their parents' child steps looked
// up in a key. Returns false when a name the rewrite needs is taken.
bool makeLinear(xmlNodePtr root, QStringList* rewrites, QString* error)
{
    QSet<QString> globals;
    // Only top-level variables and params are collected, because the hoisted variables are added
    // at the same level and must not take their names.
    for (xmlNodePtr n = root->children; n; n = n->next) {
        if (isElement(n, kXslNs, "variable") || isElement(n, kXslNs, "param"))
            globals.insert(attribute(n, "name"));
        if (isElement(n, kXslNs, "key") && attribute(n, "name") == QLatin1String(kChildKeyName)) {
            *error = QStringLiteral("%1 anahtarı zaten var").arg(QLatin1String(kChildKeyName));
            return false;
        }
    }
    // `order` keeps paths in the order first met, so the generated variables come out in a fixed
    // order for the same rules.
    QHash<QString, QString> variables; // path → variable name
    QStringList order;
    auto variableFor = [&](const QString& path) {
        auto it = variables.find(path);
        if (it == variables.end()) {
            QString name;
            do
                name = QStringLiteral("brisolt-document-path-%1").arg(variables.size() + 1);
            while (globals.contains(name));
            it = variables.insert(path, name);
            order.append(path);
        }
        return *it;
    };
    bool keyed = false;
    std::function<void(xmlNodePtr)> walk = [&](xmlNodePtr n) {
        for (; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE)
                continue;
            if (isElement(n, kXslNs)) {
                // A prefix in an expression resolves against the namespace declarations in scope
                // at that element; an unknown prefix yields an empty namespace.
                auto namespaceOf = [n](const QString& prefix) {
                    const xmlNs* ns = xmlSearchNs(n->doc, n, xml(prefix.toUtf8().constData()));
                    return ns && ns->href ? text(ns->href) : QString();
                };
                for (const char* name : {"test", "select"}) {
                    const QString value = attribute(n, name);
                    if (value.isEmpty())
                        continue;
                    // Parent child steps are rewritten into key lookups first, then document-wide
                    // paths are moved into variables; an expression both leave unchanged is
                    // skipped.
                    const QString keyedValue = keyParentSteps(value, namespaceOf);
                    const QString linear = hoistDocumentPaths(keyedValue, variableFor, globals);
                    if (linear == value)
                        continue;
                    // The key declaration is only needed when some expression was rewritten to use
                    // it.
                    keyed = keyed || keyedValue != value;
                    xmlSetProp(n, xml(name), xml(linear.toUtf8().constData()));
                    rewrites->append(value.simplified() + QStringLiteral(" ⇒ ") +
                                     linear.simplified());
                }
            }
            walk(n->children);
        }
    };
    // Top-level variables and params are not walked, so their expressions keep their document-wide
    // paths.
    for (xmlNodePtr n = root->children; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && !isElement(n, kXslNs, "variable") &&
            !isElement(n, kXslNs, "param"))
            walk(n->children);
    }
    for (const QString& path : std::as_const(order)) {
        // Hoisted variables are added at the end of the stylesheet; top-level declarations in XSLT
        // can be referenced regardless of their position.
        xmlNodePtr v = xmlNewDocNode(root->doc, root->ns, xml("variable"), nullptr);
        xmlSetProp(v, xml("name"), xml(variables.value(path).toUtf8().constData()));
        xmlSetProp(v, xml("select"), xml(path.toUtf8().constData()));
        xmlAddChild(root, v);
    }
    if (keyed) {
        xmlNodePtr key = xmlNewDocNode(root->doc, root->ns, xml("key"), nullptr);
        xmlSetProp(key, xml("name"), xml(kChildKeyName));
        xmlSetProp(key, xml("match"), xml("*"));
        xmlSetProp(key, xml("use"), xml(kChildKeyUse));
        xmlAddChild(root, key);
    }
    return true;
}

} // namespace

// Holds the compiled checking stylesheet; it is null whenever construction stopped at a failed
// step.
struct AuthorityRules::Compiled {
    Stylesheet style;
};

QString ruleTypeName(RuleType type)
{
    // Any type other than EArchive selects the "efatura" rules.
    return type == RuleType::EArchive ? QStringLiteral("earchive") : QStringLiteral("efatura");
}

AuthorityRules::AuthorityRules(Evaluation evaluation) : m_compiled(std::make_unique<Compiled>())
{
    // Both scopes gather what happens during construction: libxml messages for the error text, and
    // loads refused because they are not embedded files.
    XmlMessageScope messages;
    AuthorityLoadScope loads;
    auto fail = [&](const QString& reason) {
        m_error = QStringLiteral("Kurallar derlenemedi: ") + reason;
        const QStringList detail = messages.messages();
        if (!detail.isEmpty())
            m_error += u'\n' + detail.mid(0, 8).join(u'\n');
        m_compiled->style.reset();
    };
    QString error;

    // 1. Includes.
    XmlDoc rules = parseEmbedded(QString::fromLatin1(kMainRules), &error);
    if (!rules) {
        fail(error);
        return;
    }
    if (!resolveIncludes(rules.get(), xmlDocGetRootElement(rules.get()),
                         QString::fromLatin1(kMainRules), 0, &error)) {
        fail(error);
        return;
    }
    // Assertions are counted as written, after includes and before abstract rules are expanded, so
    // an assertion in an abstract rule counts once however many rules extend it.
    m_assertions = countElements(rules->children, kSchematronNs, "assert");

    // 2. Abstract rules: each sch:extends becomes the abstract rule's content (what the skeleton
    // would do, by a search of the whole schema per extends), then abstract patterns.
    if (!expandAbstractRules(rules.get(), &error)) {
        fail(error);
        return;
    }
    Stylesheet expand = compileEmbedded(QString::fromLatin1(kAbstractExpand), &error);
    if (!expand) {
        fail(error);
        return;
    }
    XmlDoc expanded = transform(expand.get(), rules.get(), {}, &error);
    if (!expanded) {
        fail(QStringLiteral("%1: %2").arg(QLatin1String(kAbstractExpand), error));
        return;
    }

    // 3. The checking stylesheet.
    Stylesheet skeleton = compileEmbedded(QString::fromLatin1(kSvrlSkeleton), &error);
    if (!skeleton) {
        fail(error);
        return;
    }
    XmlDoc generated =
        transform(skeleton.get(), expanded.get(), {"generate-fired-rule", "'false'"}, &error);
    if (!generated) {
        fail(QStringLiteral("%1: %2").arg(QLatin1String(kSvrlSkeleton), error));
        return;
    }
    // Checked after both skeleton transforms, so any request for a non-embedded file during them
    // fails construction even if the transform itself completed.
    if (!loads.refused().isEmpty()) {
        fail(QStringLiteral("gömülü olmayan dosya istendi: %1")
                 .arg(loads.refused().join(QStringLiteral(", "))));
        return;
    }

    // 4. Adaptation.
    xmlNodePtr root = xmlDocGetRootElement(generated.get());
    if (!root) {
        fail(QStringLiteral("boş sonuç"));
        return;
    }
    // The adapter namespace is declared on the root so every adapted expression can call the
    // replacement functions.
    xmlNewNs(root, xml(kXPath2AdapterNamespace), xml(kXPath2AdapterPrefix));
    // The rules call xs:date() without declaring xs, as XPath 2.0 processors let them.
    if (!xmlSearchNs(generated.get(), root, xml("xs")))
        xmlNewNs(root, xml("http://www.w3.org/2001/XMLSchema"), xml("xs"));
    adaptGenerated(root, &m_adaptations);
    // Counted after adaptation: each generated failed-assert or successful-report element is one
    // check the stylesheet can produce.
    m_generatedChecks = countElements(root, kSvrlNs, "failed-assert") +
                        countElements(root, kSvrlNs, "successful-report");

    // 5. Linear evaluation.
    if (evaluation == Evaluation::Linear && !makeLinear(root, &m_linearRewrites, &error)) {
        fail(error);
        return;
    }
    // 6. Compilation.
    Stylesheet style(xsltParseStylesheetDoc(generated.get()));
    if (!style) {
        fail(QStringLiteral("üretilen stil dosyası derlenemedi"));
        return;
    }
    static_cast<void>(generated.release());
    // A stylesheet can be returned yet carry compilation errors; such a stylesheet is not kept.
    if (style->errors > 0) {
        fail(QStringLiteral("üretilen stil dosyasında %1 hata var").arg(style->errors));
        return;
    }
    m_compiled->style = std::move(style);
}

AuthorityRules::~AuthorityRules() = default;

const AuthorityRules& AuthorityRules::shared()
{
    // Built once, on the first call, and shared by every later caller; with C++ function-local
    // statics its construction happens only once even when threads call concurrently.
    static const AuthorityRules rules;
    return rules;
}

bool AuthorityRules::isUsable() const
{
    return m_compiled->style != nullptr;
}

namespace {

const xmlNode* locate(xmlDocPtr document, const QString& location)
{
    // An empty location locates nothing; so does an expression that fails, gives no node set or
    // matches no node.
    if (location.isEmpty())
        return nullptr;
    xmlXPathContextPtr context = xmlXPathNewContext(document);
    if (!context)
        return nullptr;
    xmlXPathObjectPtr found = xmlXPathEvalExpression(xml(location.toUtf8().constData()), context);
    const xmlNode* node = nullptr;
    // Only the first node of the set is kept; the nodes belong to `document`, not to the XPath
    // result freed below.
    if (found && found->type == XPATH_NODESET && found->nodesetval && found->nodesetval->nodeNr > 0)
        node = found->nodesetval->nodeTab[0];
    xmlXPathFreeObject(found);
    xmlXPathFreeContext(context);
    return node;
}

QString stringOf(const xmlNode* n)
{
    // The content is all text below the node, concatenated.
    xmlChar* c = xmlNodeGetContent(n);
    QString s = text(c);
    xmlFree(c);
    return s;
}

QString qualifiedName(const xmlNode* n)
{
    QString local = text(n->name);
    // A node in a default namespace, or in none, is written with its local name alone.
    if (n->ns && n->ns->prefix)
        return text(n->ns->prefix) + u':' + local;
    return local;
}

} // namespace

bool AuthorityRules::check(_xmlDoc* document, RuleType type, QList<RuleFailure>* failures,
                           QString* error) const
{
    if (!isUsable()) {
        *error = m_error;
        return false;
    }
    XmlMessageScope messages;
    XmlSandbox sandbox;
    QString reason;
    // Quoted so the parameter is an XPath string literal, e.g. "'efatura'".
    const QByteArray typeValue = '\'' + ruleTypeName(type).toLatin1() + '\'';
    XmlDoc report = transform(m_compiled->style.get(), document, {"type", typeValue}, &reason);
    if (!report) {
        QStringList detail = messages.messages();
        *error = QStringLiteral("Kurallar çalıştırılamadı: %1").arg(reason);
        if (!detail.isEmpty())
            *error += u'\n' + detail.mid(0, 8).join(u'\n');
        return false;
    }
    std::function<void(const xmlNode*)> walk = [&](const xmlNode* n) {
        for (; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE)
                continue;
            // A finding's children are not searched for further findings; its last svrl:text, with
            // whitespace simplified, becomes the message.
            if (isElement(n, kSvrlNs, "failed-assert") ||
                isElement(n, kSvrlNs, "successful-report")) {
                RuleFailure f;
                f.location = attribute(n, "location");
                for (const xmlNode* c = n->children; c; c = c->next) {
                    if (isElement(c, kSvrlNs, "text"))
                        f.message = stringOf(c).simplified();
                }
                // The node is found again in the checked document, so a caller can point at it; it
                // stays null when the location does not evaluate to a node.
                f.node = locate(document, f.location);
                failures->append(f);
                continue;
            }
            walk(n->children);
        }
    };
    walk(report->children);
    return true;
}

QString readablePath(const _xmlNode* node, const _xmlNode* top)
{
    QStringList steps;
    // Walks up from `node` until `top` or the document node, prepending one step per attribute or
    // element; other node types add no step.
    for (const xmlNode* n = node; n && n->type != XML_DOCUMENT_NODE; n = n->parent) {
        if (n->type == XML_ATTRIBUTE_NODE) {
            steps.prepend(u'@' + qualifiedName(n));
        } else if (n->type == XML_ELEMENT_NODE) {
            int position = 1;
            int same = 1;
            for (const xmlNode* s = n->prev; s; s = s->prev) {
                // Siblings are the same only with the same name and the same namespace
                // declaration; `position` counts this one and those before it.
                if (s->type == XML_ELEMENT_NODE && xmlStrEqual(s->name, n->name) && s->ns == n->ns)
                    ++position, ++same;
            }
            for (const xmlNode* s = n->next; s; s = s->next) {
                if (s->type == XML_ELEMENT_NODE && xmlStrEqual(s->name, n->name) && s->ns == n->ns)
                    ++same;
            }
            // The top element and the document's root are written unprefixed, as in
            // "/Invoice/cac:InvoiceLine[2]/cbc:LineExtensionAmount".
            QString step = n == top || !n->parent || n->parent->type == XML_DOCUMENT_NODE
                               ? text(n->name)
                               : qualifiedName(n);
            // An index is added only when there are several such siblings: the second of three
            // cac:InvoiceLine elements gives "cac:InvoiceLine[2]", a lone one gives
            // "cac:InvoiceLine".
            if (same > 1)
                step += QStringLiteral("[%1]").arg(position);
            steps.prepend(step);
        }
        if (n == top)
            break;
    }
    return u'/' + steps.join(u'/');
}

} // namespace brisolt::validation
