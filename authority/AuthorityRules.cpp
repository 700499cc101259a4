/*
 * Compiles the authority's embedded Schematron rules into one XSLT stylesheet and runs it over
 * documents. The constructor works in numbered steps: it inlines includes, expands abstract rules,
 * turns the schema into a checking stylesheet with the ISO skeletons, adapts XPath 2.0 expressions
 * for libxslt and, for linear evaluation, rewrites them to use a per-run index. Any failure leaves
 * an error text and no stylesheet. check() applies the stylesheet with a RunState passed through
 * the transform context, whose location and children functions fill and read it. It then turns
 * each SVRL finding into a RuleFailure with its node.
 */
#include "authority/AuthorityRules.h"

#include "authority/AuthorityFiles.h"
#include "authority/RulePaths.h"
#include "authority/XPath2Functions.h"
#include "base/Result.h"
#include "xml/SafeXml.h"
#include "xml/UblTree.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <libxslt/extensions.h>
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
// Bounds both the nesting of sch:include and the number of sch:extends passes.
constexpr int kMaxIncludeDepth = 10;

const xmlChar* xml(const char* s)
{
    return reinterpret_cast<const xmlChar*>(s);
}

using ubl::attribute;
using ubl::isElement;
using ubl::text;

// Deleters, so that libxslt objects are freed through unique_ptr on every return path.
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
    // Returning 0 denies the action. Stopping the context makes transform() report the whole run
    // as failed, instead of going on without the denied file.
    XmlMessageScope::addToCurrent(
        QStringLiteral("Refused: %1").arg(QString::fromUtf8(value ? value : "")), true);
    if (ctxt)
        ctxt->state = XSLT_STATE_STOPPED;
    return 0;
}

// Applies a stylesheet under the hardened settings: no file or network access, libxslt's limits,
// the XPath 2.0 functions of the rules registered. `params` are name/XPath pairs.
Result<XmlDoc> transform(xsltStylesheetPtr style, xmlDocPtr source, const QList<QByteArray>& params,
                         void* runData = nullptr,
                         const std::function<void(xmlXPathContextPtr)>& registerMore = {})
{
    // Context and preferences are owned here and freed on every return; only the result document
    // outlives the call.
    std::unique_ptr<xsltTransformContext, ContextFree> ctxt(xsltNewTransformContext(style, source));
    std::unique_ptr<xsltSecurityPrefs, PrefsFree> prefs(xsltNewSecurityPrefs());
    if (!ctxt || !prefs)
        return Failure(QStringLiteral("Bellek yetersiz."));
    // All five file and network actions go to refuse, which logs the address and stops the run.
    for (xsltSecurityOption option :
         {XSLT_SECPREF_READ_FILE, XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
          XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
        xsltSetSecurityPrefs(prefs.get(), option, &refuse);
    xsltSetCtxtSecurityPrefs(prefs.get(), ctxt.get());
    // NONET keeps documents that the stylesheet loads while it runs from reaching the network.
    xsltSetCtxtParseOptions(ctxt.get(), XML_PARSE_NONET);
    // Caps on evaluation steps for the transform and its XPath, so a runaway rule ends with an
    // error rather than running on.
    ctxt->opLimit = 50'000'000;
    if (ctxt->xpathCtxt) {
        ctxt->xpathCtxt->opLimit = 2'000'000'000;
        // The XPath 2.0 functions go in first. registerMore then adds caller-specific ones to the
        // same context, as check() does for location and children.
        registerXPath2Functions(ctxt->xpathCtxt);
        if (registerMore)
            registerMore(ctxt->xpathCtxt);
    }
    // The run's state rides on the transform context, where locationFunction and childrenFunction
    // read it back.
    ctxt->_private = runData;
    // libxslt takes a null-terminated array of alternating names and values. The values are XPath
    // expressions, so a string must come quoted, as in {"type", "'efatura'"}. The pointers stay
    // valid because `params` outlives the call.
    std::vector<const char*> raw;
    for (const QByteArray& p : params)
        raw.push_back(p.constData());
    raw.push_back(nullptr);
    XmlDoc result(xsltApplyStylesheetUser(style, source, raw.data(), nullptr, nullptr, ctxt.get()));
    // A produced document still counts as failed when the state is not OK; this is how refuse()
    // turns a denied access into a failure.
    if (!result || ctxt->state != XSLT_STATE_OK)
        return Failure(QStringLiteral("Dönüşüm tamamlanamadı"));
    return result;
}

Result<XmlDoc> parseEmbedded(const QString& path)
{
    const QByteArray bytes = authorityFile(path);
    if (bytes.isNull())
        return Failure(QStringLiteral("gömülü dosya yok: %1").arg(path));
    QString parseError;
    // The authority URL becomes the document's base, so its relative imports and includes reach
    // the loader as further embedded files.
    XmlDoc doc = parseXmlSafely(bytes, authorityUrl(path), {}, &parseError);
    if (!doc)
        return Failure(parseError);
    return doc;
}

Result<Stylesheet> compileEmbedded(const QString& path)
{
    Result<XmlDoc> doc = parseEmbedded(path);
    if (!doc)
        return Failure(doc.error());
    // On success the stylesheet takes the parsed document. The document is released only after
    // that check, so a failed compile still frees it through XmlDoc.
    Stylesheet style(xsltParseStylesheetDoc(doc.value().get()));
    if (!style)
        return Failure(QStringLiteral("%1 derlenemedi").arg(path));
    static_cast<void>(doc.value().release()); // owned by the stylesheet
    return style;
}

// Searches depth-first, in document order, over `n`, its following siblings and their descendants.
// The first element whose id matches wins, so with duplicate ids the earliest is taken.
xmlNode* findById(xmlNode* n, const QString& id)
{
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
Result<void> resolveIncludes(xmlDocPtr doc, xmlNodePtr parent, const QString& basePath, int depth)
{
    for (xmlNodePtr n = parent->children; n;) {
        // next is read before the node may be replaced and freed below.
        xmlNodePtr next = n->next;
        if (isElement(n, kSchematronNs, "include")) {
            // An include met at depth 10, that is inside ten nested includes, fails.
            if (depth >= kMaxIncludeDepth)
                return Failure(QStringLiteral("sch:include çok derin"));
            const QString href = attribute(n, "href");
            // An href of "rules/a.xml#p1" read from "schematron/UBL-TR_Main_Schematron.xml" gives
            // the file "schematron/rules/a.xml" and the id "p1". An href of "#p1" looks in the
            // current file, and an href without "#" takes the included file's root element. A base
            // path without a folder makes QFileInfo report ".", so the file name is used as it
            // stands.
            const QString file = href.section(u'#', 0, 0);
            const QString id = href.section(u'#', 1);
            const QString folder = QFileInfo(basePath).path();
            const QString path =
                file.isEmpty() ? basePath : (folder == u"." ? file : folder + u'/' + file);
            const Result<XmlDoc> included = parseEmbedded(path);
            if (!included)
                return Failure(included.error());
            xmlNode* target = id.isEmpty() ? xmlDocGetRootElement(included.value().get())
                                           : findById(included.value()->children, id);
            if (!target)
                return Failure(QStringLiteral("sch:include hedefi yok: %1").arg(href));
            // The deep copy belongs to the rules document, so the included document can be freed
            // when `included` goes out of scope at the end of the iteration.
            xmlNodePtr copy = xmlDocCopyNode(target, doc, 1);
            if (!copy)
                return Failure(QStringLiteral("Bellek yetersiz."));
            xmlReplaceNode(n, copy);
            xmlFreeNode(n);
            // The copy is searched with its own file as the base and one level deeper, since its
            // includes are relative to the file it came from.
            if (Result<void> below = resolveIncludes(doc, copy, path, depth + 1); !below)
                return below;
        } else if (n->type == XML_ELEMENT_NODE) {
            if (Result<void> below = resolveIncludes(doc, n, basePath, depth); !below)
                return below;
        }
        n = next;
    }
    return {};
}

void collectAbstractRules(xmlNode* n, QHash<QString, xmlNode*>* rules)
{
    // Does not descend into an abstract rule once found.
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (isElement(n, kSchematronNs, "rule") && attribute(n, "abstract") == u"true")
            rules->insert(attribute(n, "id"), n);
        else
            collectAbstractRules(n->children, rules);
    }
}

// Replaces every sch:extends below `parent` by copies of the children of the abstract rule it
// names (copied extends are left for the next pass). Returns the number replaced.
Result<int> expandExtendsOnce(xmlDocPtr doc, xmlNode* parent,
                              const QHash<QString, xmlNode*>& abstractRules)
{
    int replaced = 0;
    for (xmlNode* n = parent->children; n;) {
        xmlNode* next = n->next;
        if (isElement(n, kSchematronNs, "extends")) {
            const QString id = attribute(n, "rule");
            const xmlNode* target = abstractRules.value(id);
            if (!target)
                return Failure(QStringLiteral("sch:extends hedefi yok: %1").arg(id));
            // The children are copied in order before the sch:extends, which is then unlinked.
            // `next` was read earlier, so the copies are not visited in this pass.
            for (const xmlNode* c = target->children; c; c = c->next) {
                xmlNode* copy = xmlDocCopyNode(const_cast<xmlNode*>(c), doc, 1);
                if (!copy)
                    return Failure(QStringLiteral("Bellek yetersiz."));
                xmlAddPrevSibling(n, copy);
            }
            xmlUnlinkNode(n);
            xmlFreeNode(n);
            ++replaced;
        } else if (n->type == XML_ELEMENT_NODE &&
                   !(isElement(n, kSchematronNs, "rule") && attribute(n, "abstract") == u"true")) {
            const Result<int> below = expandExtendsOnce(doc, n, abstractRules);
            if (!below)
                return below;
            replaced += below.value();
        }
        n = next;
    }
    return replaced;
}

// Expands the abstract rules into the rules that extend them and removes them, as the skeleton
// would (it searches the whole schema for the abstract rule of every sch:extends, which costs
// most of the compilation).
Result<void> expandAbstractRules(xmlDocPtr doc)
{
    QHash<QString, xmlNode*> abstractRules;
    xmlNode* schema = xmlDocGetRootElement(doc);
    collectAbstractRules(schema, &abstractRules);
    // Each pass expands one level of nesting, and the loop ends on a pass that replaces nothing. A
    // pass at index 10 that still replaces something fails. So a chain of ten nested extends
    // works, eleven fails, and an abstract rule that extends itself ends here too.
    for (int pass = 0;; ++pass) {
        const Result<int> replaced = expandExtendsOnce(doc, schema, abstractRules);
        if (!replaced)
            return Failure(replaced.error());
        if (replaced.value() == 0)
            break;
        if (pass >= kMaxIncludeDepth)
            return Failure(QStringLiteral("sch:extends çok derin"));
    }
    // The abstract rules are freed only after every pass, since each pass copies from them.
    for (xmlNode* abstractRule : std::as_const(abstractRules)) {
        xmlUnlinkNode(abstractRule);
        xmlFreeNode(abstractRule);
    }
    return {};
}

// Counts matches in `n`, its following siblings and all their descendants.
int countElements(const xmlNode* n, const char* ns, const char* name)
{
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

// Example: "a{b}" becomes "a{{b}}", which an attribute value template writes back as "a{b}".
QString doubledBraces(const QString& value)
{
    QString out = value;
    out.replace(u'{', QStringLiteral("{{")).replace(u'}', QStringLiteral("}}"));
    return out;
}

// The skeleton writes an attribute's location as "/@name" alone; its element's path goes first,
// so the location leads to the attribute.
void completeAttributePaths(xmlNodePtr n)
{
    // Matches only the skeleton's attribute template in that mode. The inserted call goes first,
    // so the owner element's location is written before the template's own "/@name" output.
    if (isElement(n, kXslNs, "template") && attribute(n, "match") == u"@*" &&
        attribute(n, "mode") == u"schematron-get-full-path") {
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
        // Attributes in a namespace are left as they are; only unqualified test, select and
        // context attributes can change.
        for (xmlAttrPtr a = n->properties; a; a = a->next) {
            if (a->ns)
                continue;
            const char* name = reinterpret_cast<const char*>(a->name);
            xmlChar* raw = xmlNodeListGetString(n->doc, a->children, 1);
            const QString value = text(raw);
            xmlFree(raw);
            QString adapted = value;
            // On XSL elements, test and select hold XPath and go through the adapter. On SVRL
            // literal elements, test and context are copied as text, so only their braces need
            // escaping.
            if (xslElement && (qstrcmp(name, "test") == 0 || qstrcmp(name, "select") == 0))
                adapted = adaptXPath2Expression(value);
            else if (isElement(n, kSvrlNs) &&
                     (qstrcmp(name, "test") == 0 || qstrcmp(name, "context") == 0))
                adapted = doubledBraces(value); // a literal result element's attribute is an AVT
            if (adapted != value) {
                xmlSetProp(n, a->name, xml(adapted.toUtf8().constData()));
                // Only changes to XSL expressions are listed; the brace escaping is not.
                if (xslElement)
                    adaptations->append(value.simplified() + QStringLiteral(" ⇒ ") +
                                        adapted.simplified());
            }
        }
        adaptGenerated(n->children, adaptations);
    }
}

// Positions of an element among its siblings, as the skeleton's location counts them: among
// those of the same local name (an element in a namespace) and of the same name() (one in none).
struct SiblingPosition {
    // Positions and counts are 1-based; a lone element keeps 1 of 1.
    int byLocalName = 1;
    int ofLocalName = 1;
    int byName = 1;
    int ofName = 1;
};

QByteArray nameOf(const xmlNode* n) // XPath's name(): the prefix as the document writes it
{
    // Example: an element "ID" with prefix "cbc" gives "cbc:ID"; in a default namespace it gives
    // "ID".
    const QByteArray local(reinterpret_cast<const char*>(n->name));
    if (n->ns && n->ns->prefix)
        return reinterpret_cast<const char*>(n->ns->prefix) + QByteArray(":") + local;
    return local;
}

bool inNoNamespace(const xmlNode* n)
{
    // A missing namespace, one without a URI, and an empty URI all count as no namespace.
    return !n->ns || !n->ns->href || !*n->ns->href;
}

// What one run of the checks keeps: the node of each location it wrote, in the order written,
// and the sibling positions of the children of every parent it met (counted once per parent).
struct RunState {
    // check() pairs the i-th SVRL finding with the i-th entry here, so entries follow the order in
    // which the report writes locations.
    std::vector<std::pair<const xmlNode*, QString>> located;
    QHash<const xmlNode*, SiblingPosition> positions;
    // Element children of each parent met by their namespace URI and local name ("uri\x01name").
    QHash<const xmlNode*, QHash<QByteArray, std::vector<xmlNodePtr>>> children;

    // Builds the index of a parent's element children on its first request, in document order.
    // Keys look like "urn:x" + '\x01' + "ID", and children in no namespace use an empty URI. A
    // name with no children returns a shared empty list.
    const std::vector<xmlNodePtr>& childrenNamed(const xmlNode* parent, const QByteArray& name)
    {
        auto it = children.find(parent);
        if (it == children.end()) {
            it = children.insert(parent, {});
            for (xmlNodePtr c = parent->children; c; c = c->next) {
                if (c->type != XML_ELEMENT_NODE)
                    continue;
                const char* uri =
                    c->ns && c->ns->href ? reinterpret_cast<const char*>(c->ns->href) : "";
                (*it)[uri + QByteArray(1, '\x01') + reinterpret_cast<const char*>(c->name)]
                    .push_back(c);
            }
        }
        static const std::vector<xmlNodePtr> none;
        auto found = it->constFind(name);
        return found == it->constEnd() ? none : *found;
    }

    // The first request for any child fills in all its siblings in two passes: the first gives
    // each its running position, the second the total per name. For siblings A, B, A, the two A
    // elements get positions 1 and 2 of 2, and B gets 1 of 1.
    const SiblingPosition& position(const xmlNode* element)
    {
        auto it = positions.constFind(element);
        if (it != positions.constEnd())
            return *it;
        QHash<QByteArray, int> localCounts;
        QHash<QByteArray, int> nameCounts;
        // An element without a parent is counted with its following siblings only.
        const xmlNode* first = element->parent ? element->parent->children : element;
        for (const xmlNode* c = first; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE)
                continue;
            SiblingPosition& p = positions[c];
            p.byLocalName = ++localCounts[QByteArray(reinterpret_cast<const char*>(c->name))];
            p.byName = ++nameCounts[nameOf(c)];
        }
        for (const xmlNode* c = first; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE)
                continue;
            SiblingPosition& p = positions[c];
            p.ofLocalName = localCounts.value(QByteArray(reinterpret_cast<const char*>(c->name)));
            p.ofName = nameCounts.value(nameOf(c));
        }
        return positions[element];
    }
};

// Only called for nodes that have a namespace URI, so n->ns is set here.
void appendStep(QString* out, const QString& kind, const xmlNode* n)
{
    *out += kind + QStringLiteral("[local-name()='") + text(n->name) +
            QStringLiteral("' and namespace-uri()='") + text(n->ns->href) + QStringLiteral("']");
}

// The skeleton's location of an element ("schematron-get-full-path"): from the top, each
// element as "/name[p]" (in no namespace) or "/*[local-name()='l' and namespace-uri()='u'][p]",
// its position [p] written when a sibling shares its name (local name).
void appendElementPath(QString* out, const xmlNode* n, RunState* run)
{
    // The parent goes first so the path reads from the top down; recursion stops at the document
    // node.
    if (n->parent && n->parent->type == XML_ELEMENT_NODE)
        appendElementPath(out, n->parent, run);
    const SiblingPosition& p = run->position(n);
    *out += u'/';
    int position = p.byLocalName;
    int of = p.ofLocalName;
    // An element in no namespace is written by name() and numbered among siblings of the same
    // name. One in a namespace is written with a local-name and namespace-uri test and numbered
    // among siblings of the same local name.
    if (inNoNamespace(n)) {
        *out += QString::fromUtf8(nameOf(n));
        position = p.byName;
        of = p.ofName;
    } else {
        appendStep(out, QStringLiteral("*"), n);
    }
    // The position is written when the element is not first or a later sibling shares its name.
    // The first of two "ID" elements gives "/ID[1]"; a lone one gives "/ID".
    if (position > 1 || of > position)
        *out += u'[' + QString::number(position) + u']';
}

// The skeleton's location of any node, with its templates and XSLT's built-in ones: an
// attribute after its element (step 4), a text its value, the document its children's.
void appendLocation(QString* out, const xmlNode* n, RunState* run)
{
    switch (n->type) {
    case XML_ELEMENT_NODE:
        appendElementPath(out, n, run);
        break;
    case XML_ATTRIBUTE_NODE:
        // An attribute's parent is its owner element, so the element's path comes first, then
        // "/@name" or a namespaced "@*" step.
        if (n->parent && n->parent->type == XML_ELEMENT_NODE)
            appendElementPath(out, n->parent, run);
        *out += u'/';
        if (inNoNamespace(n))
            *out += u'@' + text(n->name);
        else
            appendStep(out, QStringLiteral("@*"), n);
        break;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
        *out += text(n->content);
        break;
    case XML_DOCUMENT_NODE:
        // The document's location is its children's locations run together.
        for (const xmlNode* c = n->children; c; c = c->next)
            appendLocation(out, c, run);
        break;
    default:
        break;
    }
}

// brisolt-rules:location(node): the location the skeleton writes for the node, without its
// per-node walk over preceding and following siblings; the node is kept for the finding.
void locationFunction(xmlXPathParserContextPtr ctxt, int nargs)
{
    if (nargs != 1) {
        xmlXPathSetArityError(ctxt);
        return;
    }
    xmlNodeSetPtr nodes = xmlXPathPopNodeSet(ctxt);
    xsltTransformContextPtr transform = xsltXPathGetTransformContext(ctxt);
    auto* run = transform ? static_cast<RunState*>(transform->_private) : nullptr;
    // Exactly one node is accepted. An empty or larger set, an earlier error, or a run without a
    // RunState raises an XPath error instead of returning a string.
    if (ctxt->error || !nodes || nodes->nodeNr != 1 || !run) {
        xmlXPathFreeNodeSet(nodes);
        xmlXPathSetError(ctxt, XPATH_INVALID_ARITY);
        return;
    }
    const xmlNode* node = nodes->nodeTab[0];
    xmlXPathFreeNodeSet(nodes);
    QString location;
    appendLocation(&location, node, run);
    // Recorded so that check() can attach this node to the finding without evaluating the location
    // again.
    run->located.emplace_back(node, location);
    xmlXPathReturnString(ctxt, xmlStrdup(xml(location.toUtf8().constData())));
}

// brisolt-rules:children(parents, uri, local): the element children of `parents` whose namespace
// URI and local name are `uri` and `local`, in document order, from the run's index (each
// parent's children are read once).
void childrenFunction(xmlXPathParserContextPtr ctxt, int nargs)
{
    if (nargs != 3) {
        xmlXPathSetArityError(ctxt);
        return;
    }
    // Arguments come off the stack last first, so `local` is popped before `uri` and `parents`.
    xmlChar* local = xmlXPathPopString(ctxt);
    xmlChar* uri = xmlXPathPopString(ctxt);
    xmlNodeSetPtr parents = xmlXPathPopNodeSet(ctxt);
    // Missing strings count as empty, giving keys of the same form as the childrenNamed index.
    const QByteArray name = QByteArray(reinterpret_cast<const char*>(uri ? uri : xml(""))) +
                            '\x01' + reinterpret_cast<const char*>(local ? local : xml(""));
    xmlFree(local);
    xmlFree(uri);
    xsltTransformContextPtr transform = xsltXPathGetTransformContext(ctxt);
    auto* run = transform ? static_cast<RunState*>(transform->_private) : nullptr;
    if (ctxt->error || !run) {
        xmlXPathFreeNodeSet(parents);
        xmlXPathSetError(ctxt, XPATH_INVALID_TYPE);
        return;
    }
    xmlNodeSetPtr result = xmlXPathNodeSetCreate(nullptr);
    // A null set yields an empty result. Each parent's list comes from the index, which is built
    // once per parent for the run.
    for (int i = 0; parents && i < parents->nodeNr; ++i) {
        const xmlNode* parent = parents->nodeTab[i];
        if (parent->type != XML_ELEMENT_NODE && parent->type != XML_DOCUMENT_NODE)
            continue; // an attribute or a text has no element children
        for (xmlNodePtr c : run->childrenNamed(parent, name))
            xmlXPathNodeSetAddUnique(result, c);
    }
    xmlXPathFreeNodeSet(parents);
    valuePush(ctxt, xmlXPathWrapNodeSet(result));
}

// The location attributes of the reports: their template call becomes locationFunction().
int computeLocationsInProgram(xmlNodePtr n)
{
    int replaced = 0;
    for (xmlNodePtr next = nullptr; n; n = next) {
        next = n->next;
        if (n->type != XML_ELEMENT_NODE)
            continue;
        // Only an empty apply-templates on "." in that mode, directly inside an xsl:attribute
        // named "location", is replaced; other uses of the path template stay.
        if (isElement(n, kXslNs, "apply-templates") && attribute(n, "select") == u"." &&
            attribute(n, "mode") == u"schematron-get-full-path" &&
            isElement(n->parent, kXslNs, "attribute") &&
            attribute(n->parent, "name") == u"location" && !n->children) {
            xmlNodePtr call = xmlNewDocNode(n->doc, n->ns, xml("value-of"), nullptr);
            xmlSetProp(call, xml("select"),
                       xml(QStringLiteral("%1:location(.)")
                               .arg(QLatin1String(kRulesPrefix))
                               .toUtf8()
                               .constData()));
            xmlReplaceNode(n, call);
            xmlFreeNode(n);
            ++replaced;
            // The replacement has no children, so the walk moves on to the saved sibling.
            continue;
        }
        replaced += computeLocationsInProgram(n->children);
    }
    return replaced;
}

// Step 5: the checks' expressions of the templates (not the stylesheet's own variables, which
// run once) with their document-wide paths in variables and their parents' child steps looked
// up in the run's index of children; the reports' locations written by the program.
void makeLinear(xmlNodePtr root, QStringList* rewrites)
{
    // Top-level variable and param names are gathered for variableFor to check its generated names
    // against.
    QSet<QString> globals;
    for (xmlNodePtr n = root->children; n; n = n->next) {
        if (isElement(n, kXslNs, "variable") || isElement(n, kXslNs, "param"))
            globals.insert(attribute(n, "name"));
    }
    QHash<QString, QString> variables; // path → variable name
    QStringList order;
    // Gives one variable per distinct path, numbered from 1 in the order the paths are first met;
    // the same path met again reuses its variable.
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
    std::function<void(xmlNodePtr)> walk = [&](xmlNodePtr n) {
        for (; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE)
                continue;
            if (isElement(n, kXslNs)) {
                // Prefixes resolve against the declarations in scope at this element.
                auto namespaceOf = [n](const QString& prefix) {
                    const xmlNs* ns = xmlSearchNs(n->doc, n, xml(prefix.toUtf8().constData()));
                    return ns && ns->href ? text(ns->href) : QString();
                };
                for (const char* name : {"test", "select"}) {
                    const QString value = attribute(n, name);
                    if (value.isEmpty())
                        continue;
                    // Child steps go through the run's index first, then document-wide paths are
                    // lifted into variables. An unchanged value is neither rewritten nor listed.
                    const QString indexed = indexParentSteps(value, namespaceOf);
                    const QString linear = hoistDocumentPaths(indexed, variableFor, globals);
                    if (linear == value)
                        continue;
                    xmlSetProp(n, xml(name), xml(linear.toUtf8().constData()));
                    rewrites->append(value.simplified() + QStringLiteral(" ⇒ ") +
                                     linear.simplified());
                }
            }
            walk(n->children);
        }
    };
    // The walk starts below each top-level element other than variables and params, so those stay
    // as written.
    for (xmlNodePtr n = root->children; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && !isElement(n, kXslNs, "variable") &&
            !isElement(n, kXslNs, "param"))
            walk(n->children);
    }
    // The variables are appended as top-level xsl:variable elements at the end of the stylesheet,
    // in the order their paths were first met.
    for (const QString& path : std::as_const(order)) {
        xmlNodePtr v = xmlNewDocNode(root->doc, root->ns, xml("variable"), nullptr);
        xmlSetProp(v, xml("name"), xml(variables.value(path).toUtf8().constData()));
        xmlSetProp(v, xml("select"), xml(path.toUtf8().constData()));
        xmlAddChild(root, v);
    }
    // The rules prefix is declared on the root, so both the rewritten expressions and the location
    // calls can name the functions that check() registers.
    xmlNewNs(root, xml(kRulesNamespace), xml(kRulesPrefix));
    const int locations = computeLocationsInProgram(root->children);
    if (locations > 0) {
        rewrites->append(QStringLiteral("%1 × location: schematron-get-full-path ⇒ %2:location(.)")
                             .arg(locations)
                             .arg(QLatin1String(kRulesPrefix)));
    }
}

} // namespace

// Keeps libxslt types out of the header.
struct AuthorityRules::Compiled {
    Stylesheet style;
};

QString ruleTypeName(RuleType type)
{
    // Any type other than EArchive is "efatura".
    return type == RuleType::EArchive ? QStringLiteral("earchive") : QStringLiteral("efatura");
}

AuthorityRules::AuthorityRules(Evaluation evaluation) : m_compiled(std::make_unique<Compiled>())
{
    // Both scopes live through every step. messages collects libxml2 diagnostics for fail(), and
    // loads serves and records every embedded file the skeletons import.
    XmlMessageScope messages;
    AuthorityLoadScope loads;
    // Keeps at most the first eight collected messages and clears any stylesheet, so isUsable() is
    // false after any failure.
    auto fail = [&](const QString& reason) {
        m_error = QStringLiteral("Kurallar derlenemedi: ") + reason;
        const QStringList detail = messages.messages();
        if (!detail.isEmpty())
            m_error += u'\n' + detail.mid(0, 8).join(u'\n');
        m_compiled->style.reset();
    };
    // 1. Includes.
    Result<XmlDoc> parsedRules = parseEmbedded(QString::fromLatin1(kMainRules));
    if (!parsedRules) {
        fail(parsedRules.error());
        return;
    }
    XmlDoc rules = std::move(parsedRules).value();
    if (const Result<void> included = resolveIncludes(
            rules.get(), xmlDocGetRootElement(rules.get()), QString::fromLatin1(kMainRules), 0);
        !included) {
        fail(included.error());
        return;
    }
    // Counted after includes but before expansion, so an assertion in an abstract rule counts once
    // however many rules extend it.
    m_assertions = countElements(rules->children, kSchematronNs, "assert");

    // 2. Abstract rules: each sch:extends becomes the abstract rule's content (what the skeleton
    // would do, by a search of the whole schema per extends), then abstract patterns.
    if (const Result<void> expandedRules = expandAbstractRules(rules.get()); !expandedRules) {
        fail(expandedRules.error());
        return;
    }
    const Result<Stylesheet> expand = compileEmbedded(QString::fromLatin1(kAbstractExpand));
    if (!expand) {
        fail(expand.error());
        return;
    }
    // Runs without parameters; its output is the input of the SVRL skeleton.
    const Result<XmlDoc> expanded = transform(expand.value().get(), rules.get(), {});
    if (!expanded) {
        fail(QStringLiteral("%1: %2").arg(QLatin1String(kAbstractExpand), expanded.error()));
        return;
    }

    // 3. The checking stylesheet.
    const Result<Stylesheet> skeleton = compileEmbedded(QString::fromLatin1(kSvrlSkeleton));
    if (!skeleton) {
        fail(skeleton.error());
        return;
    }
    Result<XmlDoc> transformed = transform(skeleton.value().get(), expanded.value().get(),
                                           {"generate-fired-rule", "'false'"});
    if (!transformed) {
        fail(QStringLiteral("%1: %2").arg(QLatin1String(kSvrlSkeleton), transformed.error()));
        return;
    }
    XmlDoc generated = std::move(transformed).value();
    // Checked after both transforms, so a load outside the embedded files fails compilation even
    // where a transform produced a result.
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
    // Declared before adaptation, so the adapted expressions can call the adapter functions by
    // that prefix.
    xmlNewNs(root, xml(kXPath2AdapterNamespace), xml(kXPath2AdapterPrefix));
    // The rules call xs:date() without declaring xs, as XPath 2.0 processors let them.
    if (!xmlSearchNs(generated.get(), root, xml("xs")))
        xmlNewNs(root, xml("http://www.w3.org/2001/XMLSchema"), xml("xs"));
    adaptGenerated(root, &m_adaptations);
    // Counted after adaptation, from the SVRL elements the generated stylesheet writes.
    m_generatedChecks = countElements(root, kSvrlNs, "failed-assert") +
                        countElements(root, kSvrlNs, "successful-report");

    // 5. Linear evaluation.
    if (evaluation == Evaluation::Linear)
        makeLinear(root, &m_linearRewrites);
    // 6. Compilation.
    Stylesheet style(xsltParseStylesheetDoc(generated.get()));
    if (!style) {
        fail(QStringLiteral("üretilen stil dosyası derlenemedi"));
        return;
    }
    static_cast<void>(generated.release());
    // A stylesheet that libxslt returns while still recording errors is treated as failed.
    if (style->errors > 0) {
        fail(QStringLiteral("üretilen stil dosyasında %1 hata var").arg(style->errors));
        return;
    }
    m_compiled->style = std::move(style);
}

AuthorityRules::~AuthorityRules() = default;

const AuthorityRules& AuthorityRules::shared()
{
    // Built on the first call with the constructor's default arguments, then shared by every later
    // caller. C++ runs this initialisation once, even when first calls happen at the same time.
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
    // An empty location gives no node, and so does an expression that fails or yields no node set.
    if (location.isEmpty())
        return nullptr;
    xmlXPathContextPtr context = xmlXPathNewContext(document);
    if (!context)
        return nullptr;
    xmlXPathObjectPtr found = xmlXPathEvalExpression(xml(location.toUtf8().constData()), context);
    const xmlNode* node = nullptr;
    // Only the first node of the set is taken.
    if (found && found->type == XPATH_NODESET && found->nodesetval && found->nodesetval->nodeNr > 0)
        node = found->nodesetval->nodeTab[0];
    xmlXPathFreeObject(found);
    xmlXPathFreeContext(context);
    return node;
}

QString stringOf(const xmlNode* n)
{
    // Returns the concatenated text of the node and all its descendants.
    xmlChar* c = xmlNodeGetContent(n);
    QString s = text(c);
    xmlFree(c);
    return s;
}

QString qualifiedName(const xmlNode* n)
{
    QString local = text(n->name);
    if (n->ns && n->ns->prefix)
        return text(n->ns->prefix) + u':' + local;
    return local;
}

} // namespace

Result<QList<RuleFailure>> AuthorityRules::check(_xmlDoc* document, RuleType type) const
{
    // Without a compiled stylesheet, the constructor's error comes back.
    if (!isUsable())
        return Failure(m_error);
    XmlMessageScope messages;
    XmlSandbox sandbox;
    // "efatura" becomes the XPath literal "'efatura'".
    const QByteArray typeValue = '\'' + ruleTypeName(type).toLatin1() + '\'';
    // Lives on this stack frame for the whole transform; the registered functions reach it through
    // the transform context.
    RunState run;
    const Result<XmlDoc> report = transform(
        m_compiled->style.get(), document, {"type", typeValue}, &run, [](xmlXPathContextPtr xpath) {
            xmlXPathRegisterFuncNS(xpath, xml("location"), xml(kRulesNamespace), &locationFunction);
            xmlXPathRegisterFuncNS(xpath, xml("children"), xml(kRulesNamespace), &childrenFunction);
        });
    if (!report) {
        QStringList detail = messages.messages();
        QString error = QStringLiteral("Kurallar çalıştırılamadı: %1").arg(report.error());
        if (!detail.isEmpty())
            error += u'\n' + detail.mid(0, 8).join(u'\n');
        return Failure(error);
    }
    QList<RuleFailure> failures;
    std::function<void(const xmlNode*)> walk = [&](const xmlNode* n) {
        for (; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE)
                continue;
            // Each failed assertion and each successful report becomes one failure, in report
            // order, and its contents are not searched for further findings.
            if (isElement(n, kSvrlNs, "failed-assert") ||
                isElement(n, kSvrlNs, "successful-report")) {
                RuleFailure f;
                f.location = attribute(n, "location");
                // With more than one svrl:text, the last one supplies the message.
                for (const xmlNode* c = n->children; c; c = c->next) {
                    if (isElement(c, kSvrlNs, "text"))
                        f.message = stringOf(c).simplified();
                }
                // The node the location was written for, when the program wrote it; else the
                // node the location leads to.
                const qsizetype i = failures.size();
                // The i-th finding is matched with the i-th recorded location only when the
                // strings agree. Without linear evaluation no locations are recorded, so every
                // node comes from evaluating the location against the document.
                f.node = i < qsizetype(run.located.size()) && run.located[i].second == f.location
                             ? run.located[i].first
                             : locate(document, f.location);
                failures.append(f);
                continue;
            }
            walk(n->children);
        }
    };
    walk(report.value()->children);
    return failures;
}

QString readablePath(const _xmlNode* node, const _xmlNode* top)
{
    // Walks up from the node to `top` or the document, adding a step per attribute or element;
    // other node types add nothing. Elements are numbered among siblings with the same name and
    // namespace only when there is more than one. The top element and the document's root element
    // are written without a prefix. For example, the second of two cac:InvoiceLine below Invoice
    // gives "/Invoice/cac:InvoiceLine[2]".
    QStringList steps;
    for (const xmlNode* n = node; n && n->type != XML_DOCUMENT_NODE; n = n->parent) {
        if (n->type == XML_ATTRIBUTE_NODE) {
            steps.prepend(u'@' + qualifiedName(n));
        } else if (n->type == XML_ELEMENT_NODE) {
            int position = 1;
            int same = 1;
            for (const xmlNode* s = n->prev; s; s = s->prev) {
                if (s->type == XML_ELEMENT_NODE && xmlStrEqual(s->name, n->name) && s->ns == n->ns)
                    ++position, ++same;
            }
            for (const xmlNode* s = n->next; s; s = s->next) {
                if (s->type == XML_ELEMENT_NODE && xmlStrEqual(s->name, n->name) && s->ns == n->ns)
                    ++same;
            }
            QString step = n == top || !n->parent || n->parent->type == XML_DOCUMENT_NODE
                               ? text(n->name)
                               : qualifiedName(n);
            if (same > 1)
                step += QStringLiteral("[%1]").arg(position);
            steps.prepend(step);
        }
        if (n == top)
            break;
    }
    // A node that adds no steps, such as the document itself, gives "/".
    return u'/' + steps.join(u'/');
}

} // namespace brisolt::validation
