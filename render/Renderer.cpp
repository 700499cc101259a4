/*
 * Turns an XML document into a preview page, either by transforming it with an XSLT stylesheet
 * through libxslt or, when the document names no stylesheet, by showing its own XML as an indented
 * tree. The three rendering entry points each clear the memory-budget flag and open a message
 * scope and a sandbox; unless the document names no stylesheet, they then hand the parsed document
 * to transformParsed. transformParsed compiles the stylesheet, installs security callbacks and
 * limits, swaps in its own format-number() and serialises the result as UTF-8. The security
 * callbacks reach the running transformation's TransformGuard through a thread-local pointer that
 * transformParsed sets and restores around its run. Failed renderings become results through
 * failure(), which builds the error page and folds in a pending budget overrun.
 */
#include "render/Renderer.h"

#include "base/FileIo.h"
#include "render/FormatNumber.h"
#include "xml/SafeXml.h"
#include "xml/StylesheetLink.h"
#include "xml/XmlMemoryBudget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <libxslt/extensions.h>
#include <libxslt/imports.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <memory>
#include <optional>

namespace brisolt {

namespace {

// Reinterprets a C string as libxml's unsigned-byte string type without copying, so the result is
// valid only as long as the source text is.
const xmlChar* xml(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

// A null libxml string becomes a null QString, so optional libxml fields can be passed straight
// in; any other text is read as UTF-8.
QString fromXml(const xmlChar* text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

// Opens the HTML5 page shared by the error and tree pages, with the title HTML-escaped; the caller
// must append the body content and close the body and html tags.
QByteArray pageStart(const QString& title)
{
    return QByteArrayLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>") +
           title.toHtmlEscaped().toUtf8() +
           QByteArrayLiteral("</title><style>"
                             "body{font-family:sans-serif;margin:16px}"
                             "pre{font-family:monospace;white-space:pre-wrap;"
                             "overflow-wrap:break-word}"
                             "</style></head><body>\n");
}

// Both the reason and the joined messages are HTML-escaped inside pre elements, so library text
// containing angle brackets or ampersands cannot turn into markup; the messages block is left out
// when there are none.
QByteArray errorPage(const QString& reason, const QStringList& messages)
{
    QByteArray page = pageStart(QStringLiteral("Önizleme oluşturulamadı"));
    page += QByteArrayLiteral("<h1>Önizleme oluşturulamadı</h1>\n<pre id=\"reason\">");
    page += reason.toHtmlEscaped().toUtf8();
    page += QByteArrayLiteral("</pre>\n");
    if (!messages.isEmpty()) {
        page += QByteArrayLiteral("<pre id=\"messages\">");
        page += messages.join(QLatin1Char('\n')).toHtmlEscaped().toUtf8();
        page += QByteArrayLiteral("</pre>\n");
    }
    page += QByteArrayLiteral("</body></html>\n");
    return page;
}

QString budgetMessage()
{
    // Shows the budget in MiB by dividing its byte count by 1048576, e.g. a budget of 536870912
    // bytes is reported as 512.
    return QStringLiteral("Dönüştürme %1 MiB bellek sınırını aştığı için durduruldu.")
        .arg(xmlMemoryBudget() / (qint64{1024} * 1024));
}

// The stage defaults to Input, the stage of anything that fails before the stylesheet is involved.
RenderResult failure(const QString& reasonIn, const QStringList& messages,
                     RenderFailure stage = RenderFailure::Input)
{
    // Whatever failed after the libraries ran out of their memory budget failed because of it.
    const QString reason =
        takeXmlMemoryBudgetExceeded() ? budgetMessage() + QLatin1Char('\n') + reasonIn : reasonIn;
    // Every failure result has ok false, kind Error, and an html error page that carries the same
    // reason as the error field, so callers may show either one.
    RenderResult r;
    r.ok = false;
    r.kind = RenderKind::Error;
    r.error = reason;
    r.failure = stage;
    r.messages = messages;
    r.html = errorPage(reason, messages);
    return r;
}

// Removes white-space-only text between elements so the serialiser can indent the tree.
void dropBlankText(xmlNodePtr parent)
{
    // Blank text is removed only from parents that also have an element child, so whitespace that
    // is an element's whole content, as in <a> </a>, stays.
    bool hasElementChild = false;
    for (xmlNodePtr n = parent->children; n; n = n->next)
        hasElementChild = hasElementChild || n->type == XML_ELEMENT_NODE;
    xmlNodePtr n = parent->children;
    while (n) {
        // The next sibling is saved first because the current node may be unlinked and freed,
        // after which its next pointer can no longer be read.
        xmlNodePtr next = n->next;
        if (hasElementChild && n->type == XML_TEXT_NODE && xmlIsBlankNode(n)) {
            xmlUnlinkNode(n);
            xmlFreeNode(n);
        } else if (n->type == XML_ELEMENT_NODE) {
            // Recursion goes one level deeper per nested element, so the stack depth follows the
            // document's nesting depth.
            dropBlankText(n);
        }
        n = next;
    }
}

// Changes the passed document in place before serialising it; blank text is stripped only below
// top-level elements, so document-level comments and processing instructions stay as they are.
RenderResult xmlTreePage(xmlDocPtr doc, const QStringList& messages)
{
    for (xmlNodePtr n = doc->children; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE)
            dropBlankText(n);
    }
    xmlBufferPtr buffer = xmlBufferCreate();
    // XML_SAVE_FORMAT indents the tree and XML_SAVE_NO_DECL leaves out the XML declaration; if the
    // save context cannot be created, the buffer stays empty and the page shows an empty tree.
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_FORMAT | XML_SAVE_NO_DECL);
    if (save) {
        xmlSaveDoc(save, doc);
        xmlSaveClose(save);
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                                           xmlBufferLength(buffer));
    xmlBufferFree(buffer);

    RenderResult r;
    r.ok = true;
    r.kind = RenderKind::XmlTree;
    r.messages = messages;
    r.html = pageStart(QStringLiteral("XML"));
    r.html += QByteArrayLiteral(
        "<p id=\"note\">Bu XML dosyasıyla ilişkili herhangi bir stil bilgisi yok gibi görünüyor. "
        "Belge ağacı aşağıda gösterilmektedir.</p>\n<pre id=\"tree\">");
    // Escaped so that the document's markup appears as text inside the pre element instead of
    // being parsed as HTML; trimming drops the leading and trailing whitespace of the serialised
    // text.
    r.html += text.trimmed().toHtmlEscaped().toUtf8();
    r.html += QByteArrayLiteral("</pre>\n</body></html>\n");
    return r;
}

// The conforming format-number(): libxslt's own prints a leading zero that a pattern without
// '0' digits in its integer part does not ask for ("#,##" gives "0,5" for 0.5 instead of ",5").
// Registered on every transform context in place of the built-in function.
// Ends format-number() with an error the transformation reports: `what` and the format's name.
void formatNumberFailed(xmlXPathParserContextPtr ctxt, xsltTransformContextPtr tctxt,
                        const char* what, const xmlChar* name)
{
    // Reports through the transformation's error channel, pointing at the current instruction,
    // then sets an XPath error so that evaluation of the expression fails.
    xsltTransformError(tctxt, nullptr, tctxt->inst, "format-number(): %s '%s'\n", what, name);
    xmlXPathErr(ctxt, XPATH_EXPR_ERROR);
}

// Arguments lie on the XPath value stack with the last one on top, so they are popped in reverse
// order: the optional format name first, then the pattern, then the number. Each one is converted
// with XPath string() or number() just before it is popped.
void formatNumberFunction(xmlXPathParserContextPtr ctxt, int nargs)
{
    if (nargs != 2 && nargs != 3) {
        xmlXPathErr(ctxt, XPATH_INVALID_ARITY);
        return;
    }
    xsltTransformContextPtr tctxt = xsltXPathGetTransformContext(ctxt);
    if (!tctxt || !tctxt->style) {
        xmlXPathErr(ctxt, XPATH_INVALID_CTXT);
        return;
    }
    xsltStylesheetPtr sheet = tctxt->style;
    // Without a third argument, the head of the stylesheet's decimal-format list is used; when it
    // is null, the DecimalSymbols defaults apply.
    xsltDecimalFormatPtr format = sheet->decimalFormat;

    struct ObjectFree {
        void operator()(xmlXPathObjectPtr o) const { xmlXPathFreeObject(o); }
    };
    using Object = std::unique_ptr<xmlXPathObject, ObjectFree>;
    // Held until the function returns, because its string is passed to the error reports below.
    Object decimalName;
    if (nargs == 3) {
        xmlXPathStringFunction(ctxt, 1);
        decimalName.reset(valuePop(ctxt));
        if (ctxt->error || !decimalName)
            return;
        const xmlChar* prefix = nullptr;
        // The name is split into a prefix and a local part; a prefixed name is resolved against
        // the namespaces in scope at the calling instruction, e.g. my:fmt needs an xmlns:my
        // declaration there.
        const xmlChar* local = xsltSplitQName(sheet->dict, decimalName->stringval, &prefix);
        const xmlChar* namespaceUri = nullptr;
        if (prefix) {
            xmlNsPtr ns =
                tctxt->inst ? xmlSearchNs(tctxt->inst->doc, tctxt->inst, prefix) : nullptr;
            if (!ns)
                return formatNumberFailed(ctxt, tctxt, "no namespace for the prefix of",
                                          decimalName->stringval);
            namespaceUri = ns->href;
        }
        // A name without a local part is treated as undeclared, the same as a name that no
        // xsl:decimal-format declares.
        format = local ? xsltDecimalFormatGetByQName(sheet, namespaceUri, local) : nullptr;
        if (!format)
            return formatNumberFailed(ctxt, tctxt, "undeclared decimal format",
                                      decimalName->stringval);
    }
    xmlXPathStringFunction(ctxt, 1);
    Object pattern(valuePop(ctxt));
    // An error raised by the conversion, or an empty stack, ends the call without pushing any
    // result.
    if (ctxt->error || !pattern)
        return;
    xmlXPathNumberFunction(ctxt, 1);
    Object number(valuePop(ctxt));
    if (ctxt->error || !number)
        return;

    DecimalSymbols symbols;
    if (format) {
        // Each symbol takes the first code point of the declared string, so a longer value is cut
        // to its first character, and an empty or missing one keeps the default.
        auto symbol = [](const xmlChar* text, char32_t fallback) {
            const std::u32string s = fromXml(text).toStdU32String();
            return s.empty() ? fallback : s.front();
        };
        symbols.decimalSeparator = symbol(format->decimalPoint, symbols.decimalSeparator);
        symbols.groupingSeparator = symbol(format->grouping, symbols.groupingSeparator);
        symbols.percent = symbol(format->percent, symbols.percent);
        symbols.perMille = symbol(format->permille, symbols.perMille);
        symbols.zeroDigit = symbol(format->zeroDigit, symbols.zeroDigit);
        symbols.digit = symbol(format->digit, symbols.digit);
        symbols.patternSeparator = symbol(format->patternSeparator, symbols.patternSeparator);
        symbols.minusSign = symbol(format->minusSign, symbols.minusSign);
        // The infinity and NaN strings are used whole, unlike the single-character symbols above.
        if (format->infinity)
            symbols.infinity = fromXml(format->infinity);
        if (format->noNumber)
            symbols.notANumber = fromXml(format->noNumber);
    }
    const Result<QString> text =
        formatNumber(number->floatval, fromXml(pattern->stringval), symbols);
    // A pattern that formatNumber rejects is reported with the reason and the pattern text, and
    // the expression fails instead of yielding a string.
    if (!text) {
        xsltTransformError(tctxt, nullptr, tctxt->inst, "%s ('%s')\n",
                           text.error().toUtf8().constData(), pattern->stringval);
        xmlXPathErr(ctxt, XPATH_EXPR_ERROR);
        return;
    }
    // The UTF-8 bytes live only until the end of this statement, which is enough because
    // xmlXPathNewString copies them.
    valuePush(ctxt, xmlXPathNewString(xml(text.value().toUtf8().constData())));
}

// What the security callbacks of one transformation need and report.
struct TransformGuard {
    // Canonical, so that differently spelled paths to the same file compare equal in
    // allowOwnStylesheetOnly.
    QString ownStylesheetPath; // canonical form
    QString ownStylesheetUrl;
    // Filled by refuseAndStop; any entry here makes transformParsed refuse the result.
    QStringList refusedWrites;
};

// Points at the guard of the transformation running on this thread, because the security callbacks
// get no user data; it is null outside transformParsed.
thread_local TransformGuard* t_guard = nullptr;

QString canonicalPath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so such a path falls back to its
    // cleaned absolute form, e.g. a/../b.xsl becomes b.xsl in the current directory.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Allows a read only when it names the stylesheet being applied, matched first by exact URL and
// then by canonical local path. With no guard, or a stylesheet without a path, every read is
// refused and noted as a warning.
int allowOwnStylesheetOnly(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char* value)
{
    const TransformGuard* guard = t_guard;
    const QString url = QString::fromUtf8(value ? value : "");
    if (guard && !guard->ownStylesheetPath.isEmpty()) {
        if (url == guard->ownStylesheetUrl)
            return 1;
        const QString path = localPathFromLibxmlUrl(url);
        if (!path.isEmpty() && canonicalPath(path) == guard->ownStylesheetPath)
            return 1;
    }
    XmlMessageScope::addToCurrent(QStringLiteral("Reading refused: %1").arg(url), true);
    return 0;
}

// Shared by file writes, directory creation and network writes: each target is recorded in the
// guard, and returning 0 denies the operation.
int refuseAndStop(xsltSecurityPrefsPtr, xsltTransformContextPtr ctxt, const char* value)
{
    const QString target = QString::fromUtf8(value ? value : "");
    if (t_guard)
        t_guard->refusedWrites << target;
    // A stylesheet that tries to write somewhere is not rendered at all.
    if (ctxt)
        ctxt->state = XSLT_STATE_STOPPED;
    return 0;
}

// Network reads are denied and noted as warnings without the transformation being stopped here,
// unlike in refuseAndStop.
int refuseNetwork(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char* value)
{
    XmlMessageScope::addToCurrent(
        QStringLiteral("Network access refused: %1").arg(QString::fromUtf8(value ? value : "")),
        true);
    return 0;
}

// Deleters that let unique_ptr free the libxslt objects on every early return of transformParsed.
struct StylesheetFree {
    void operator()(xsltStylesheetPtr s) const { xsltFreeStylesheet(s); }
};
struct ContextFree {
    void operator()(xsltTransformContextPtr c) const { xsltFreeTransformContext(c); }
};
struct PrefsFree {
    void operator()(xsltSecurityPrefsPtr p) const { xsltFreeSecurityPrefs(p); }
};

// The library messages that explain a failed transformation, for the error text itself (the
// command-line tool prints only that): the first few, after a line break.
QString explanation(const XmlMessageScope& scope)
{
    // E.g. 11 messages give the first 8 plus a ninth line counting the remaining 3; no messages
    // give an empty string, so the reason then ends without a line break.
    constexpr int kShown = 8;
    const QStringList messages = scope.messages();
    if (messages.isEmpty())
        return QString();
    QStringList shown = messages.mid(0, kShown);
    if (messages.size() > kShown)
        shown << QStringLiteral("(%1 ileti daha)").arg(messages.size() - kShown);
    return QLatin1Char('\n') + shown.join(QLatin1Char('\n'));
}

// Documents and stylesheets alike: as received documents are read everywhere.
SafeParseOptions transformInputOptions()
{
    return receivedDocumentOptions();
}

// An HTML result document wins over the xsl:output method; method text gives plain text; otherwise
// a root element in the XHTML namespace gives XHTML, and anything else is XML.
QByteArray outputMimeType(xmlDocPtr result, xsltStylesheetPtr style)
{
    const xmlChar* method = nullptr;
    // The macro takes the method from the first stylesheet in the import chain that sets one, so
    // an xsl:output in an imported stylesheet counts too.
    XSLT_GET_IMPORT_PTR(method, style, method)
    if (result->type == XML_HTML_DOCUMENT_NODE)
        return QByteArrayLiteral("text/html");
    if (method && xmlStrEqual(method, xml("text")))
        return QByteArrayLiteral("text/plain");
    xmlNodePtr root = xmlDocGetRootElement(result);
    if (root && root->ns && xmlStrEqual(root->ns->href, xml("http://www.w3.org/1999/xhtml")))
        return QByteArrayLiteral("application/xhtml+xml");
    return QByteArrayLiteral("text/xml");
}

// Takes ownership of the parsed source. On every return, Restore's destructor puts back whatever
// guard pointer was set on this thread before the call.
RenderResult transformParsed(XmlDoc source, const QByteArray& stylesheetBytes,
                             const QString& stylesheetPath, const RenderLimits& limits,
                             XmlMessageScope& scope,
                             const QrPictureRequest& qrPicture = QrPictureRequest())
{
    const QString styleUrl =
        stylesheetPath.isEmpty() ? QString() : fileUrlForLibxml(stylesheetPath);
    XmlSandbox sandbox(styleUrl);
    TransformGuard guard;
    guard.ownStylesheetUrl = styleUrl;
    guard.ownStylesheetPath = stylesheetPath.isEmpty() ? QString() : canonicalPath(stylesheetPath);
    TransformGuard* const outerGuard = t_guard;
    t_guard = &guard;
    struct Restore {
        TransformGuard* previous;
        ~Restore() { t_guard = previous; }
    } restore{outerGuard};

    // The reasons below are shown to the user (the window's error page), so they are Turkish;
    // the libraries' own messages follow them as detail.
    const QString styleName =
        stylesheetPath.isEmpty() ? QStringLiteral("(dosya adı yok)") : nativePath(stylesheetPath);
    QString error;
    // The stylesheet is parsed with the same options as documents, and its file URL, when there is
    // one, is given as its address.
    XmlDoc styleDoc = parseXmlSafely(stylesheetBytes, styleUrl, transformInputOptions(), &error);
    if (!styleDoc)
        return failure(
            QStringLiteral("Stil dosyası XML olarak okunamadı: %1\n%2").arg(styleName, error),
            scope.messages(), RenderFailure::Stylesheet);

    std::unique_ptr<xsltStylesheet, StylesheetFree> style(xsltParseStylesheetDoc(styleDoc.get()));
    if (!style) // the document stays ours when the stylesheet could not be built
        return failure(QStringLiteral("Stil dosyası XSLT olarak kullanılamıyor: %1%2")
                           .arg(styleName, explanation(scope)),
                       scope.messages(), RenderFailure::Stylesheet);
    static_cast<void>(styleDoc.release()); // owned by the stylesheet now
    // A stylesheet that compiled but reported errors is refused as well, before any transformation
    // runs.
    if (style->errors > 0)
        return failure(
            QStringLiteral("Stil dosyasında hatalar var: %1%2").arg(styleName, explanation(scope)),
            scope.messages(), RenderFailure::Stylesheet);

    std::unique_ptr<xsltTransformContext, ContextFree> ctxt(
        xsltNewTransformContext(style.get(), source.get()));
    std::unique_ptr<xsltSecurityPrefs, PrefsFree> prefs(xsltNewSecurityPrefs());
    // A null context or null prefs is reported as out of memory, at the default Input stage.
    if (!ctxt || !prefs)
        return failure(QStringLiteral("Bellek yetersiz."), scope.messages());
    // Reads are limited to the stylesheet itself, writes and directory creation stop the
    // transformation, and network reads are refused; these prefs are attached to this context
    // only.
    xsltSetSecurityPrefs(prefs.get(), XSLT_SECPREF_READ_FILE, &allowOwnStylesheetOnly);
    xsltSetSecurityPrefs(prefs.get(), XSLT_SECPREF_WRITE_FILE, &refuseAndStop);
    xsltSetSecurityPrefs(prefs.get(), XSLT_SECPREF_CREATE_DIRECTORY, &refuseAndStop);
    xsltSetSecurityPrefs(prefs.get(), XSLT_SECPREF_READ_NETWORK, &refuseNetwork);
    xsltSetSecurityPrefs(prefs.get(), XSLT_SECPREF_WRITE_NETWORK, &refuseAndStop);
    xsltSetCtxtSecurityPrefs(prefs.get(), ctxt.get());
    // Documents loaded with document() during the transformation are parsed without network access
    // and with CDATA merged into text.
    xsltSetCtxtParseOptions(ctxt.get(), XML_PARSE_NONET | XML_PARSE_NOCDATA);
    ctxt->maxTemplateDepth = limits.maxTemplateDepth;
    ctxt->opLimit = limits.maxInstructions;
    if (ctxt->xpathCtxt)
        ctxt->xpathCtxt->opLimit = limits.maxXPathOperations;
    // Replace the built-in format-number() (registered by the context) with the conforming one.
    xmlXPathRegisterFuncNS(ctxt->xpathCtxt, xml("format-number"), nullptr, nullptr);
    xmlXPathRegisterFunc(ctxt->xpathCtxt, xml("format-number"), &formatNumberFunction);

    // The context already carries the security prefs, the limits and the replaced function; no
    // stylesheet parameters are passed.
    xmlDocPtr rawResult =
        xsltApplyStylesheetUser(style.get(), source.get(), nullptr, nullptr, nullptr, ctxt.get());
    struct DocFree {
        void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
    };
    // Owns the result, which may be null, so that it is freed on every return below.
    std::unique_ptr<xmlDoc, DocFree> result(rawResult);

    // Checked before the context state, so a write attempt is reported as such and not as a
    // general transformation failure.
    if (!guard.refusedWrites.isEmpty())
        return failure(QStringLiteral("Stil dosyası şu dosyalara yazmak istiyor: %1. Önizleme "
                                      "dosya yazmadığı için sayfa gösterilmedi.")
                           .arg(guard.refusedWrites.join(QStringLiteral(", "))),
                       scope.messages(), RenderFailure::Transformation);
    // libxslt gives no result after any runtime error (a refused document() included).
    if (!result || ctxt->state != XSLT_STATE_OK)
        return failure(QStringLiteral("Belge şu stil dosyasıyla dönüştürülemedi: %1%2")
                           .arg(styleName, explanation(scope)),
                       scope.messages(), RenderFailure::Transformation);

    // drawQrPicture is called only when a picture is wanted and the result is an HTML document;
    // otherwise qrDrawn is false and the page stays as produced.
    const bool qrDrawn = qrPicture.wanted() && result->type == XML_HTML_DOCUMENT_NODE &&
                         drawQrPicture(result.get(), qrPicture);
    // The page is served as UTF-8 whatever encoding xsl:output asks for.
    xmlFree(style->encoding);
    // Setting the encoding on the main stylesheet takes precedence over any encoding an imported
    // xsl:output declares, since lookup starts with the main stylesheet.
    style->encoding = xmlStrdup(xml("UTF-8"));
    xmlChar* text = nullptr;
    int length = 0;
    const bool saved = xsltSaveResultToString(&text, &length, result.get(), style.get()) == 0;
    // A transformation whose allocations failed may still end "successfully", with text missing.
    if (!saved || takeXmlMemoryBudgetExceeded()) {
        xmlFree(text);
        // A save that succeeded but crossed the memory budget is reported with the budget message
        // alone.
        return failure(saved ? budgetMessage() : QStringLiteral("Dönüşümün sonucu yazılamadı."),
                       scope.messages(), RenderFailure::Transformation);
    }
    RenderResult r;
    r.ok = true;
    r.kind = RenderKind::Transformed;
    // The page bytes are copied, by their length, before the libxml string is freed.
    r.html = QByteArray(reinterpret_cast<const char*>(text), length);
    xmlFree(text);
    r.mimeType = outputMimeType(result.get(), style.get());
    r.messages = scope.messages();
    r.qrPicture = qrDrawn;
    return r;
}

// Files the renderer is pointed at are read through the one bounded reader: a regular file of
// at most the given size (a device, a FIFO, a socket or a folder is refused before anything is
// read).
Result<XmlDoc> loadDocument(const QString& xmlPath)
{
    const Result<QByteArray> bytes = readFile(xmlPath, kMaxDocumentFileBytes);
    if (!bytes)
        return Failure(bytes.error());
    QString error;
    // The file's URL is given to the parser as the document's address.
    XmlDoc doc =
        parseXmlSafely(bytes.value(), fileUrlForLibxml(xmlPath), transformInputOptions(), &error);
    if (!doc)
        return Failure(error);
    return Result<XmlDoc>(std::move(doc));
}

} // namespace

// Clears any budget flag left by an earlier rendering so it is not blamed on this one. A document
// that names no XSL stylesheet is shown as a tree, without any stylesheet being read.
RenderResult renderDocumentFile(const QString& xmlPath)
{
    takeXmlMemoryBudgetExceeded();
    XmlMessageScope scope;
    XmlSandbox sandbox;
    Result<XmlDoc> doc = loadDocument(xmlPath);
    if (!doc)
        return failure(doc.error(), scope.messages());

    const std::optional<QString> href = stylesheetInstructionHref(doc.value().get());
    if (!href)
        return xmlTreePage(doc.value().get(), scope.messages());

    // An href that cannot be resolved fails at the Input stage, while a resolved file that cannot
    // be read fails at the Stylesheet stage.
    const Result<QString> stylesheetPath = resolveStylesheetHref(*href, xmlPath);
    if (!stylesheetPath)
        return failure(stylesheetPath.error(), scope.messages());
    const Result<QByteArray> stylesheet = readFile(stylesheetPath.value(), kMaxStylesheetFileBytes);
    if (!stylesheet)
        return failure(QStringLiteral("Belgenin bildirdiği stil dosyası okunamadı:\n%1")
                           .arg(stylesheet.error()),
                       scope.messages(), RenderFailure::Stylesheet);
    // The document is moved into the transformation, which owns it from here on.
    return transformParsed(std::move(doc).value(), stylesheet.value(), stylesheetPath.value(),
                           RenderLimits(), scope);
}

// Same flow as renderDocumentFile without the instruction lookup; a read error for the given
// stylesheet is passed on with no reason of its own.
RenderResult renderWithStylesheet(const QString& xmlPath, const QString& stylesheetPath)
{
    takeXmlMemoryBudgetExceeded();
    XmlMessageScope scope;
    XmlSandbox sandbox;
    Result<XmlDoc> doc = loadDocument(xmlPath);
    if (!doc)
        return failure(doc.error(), scope.messages());
    const Result<QByteArray> stylesheet = readFile(stylesheetPath, kMaxStylesheetFileBytes);
    if (!stylesheet)
        return failure(stylesheet.error(), scope.messages(), RenderFailure::Stylesheet);
    return transformParsed(std::move(doc).value(), stylesheet.value(), stylesheetPath,
                           RenderLimits(), scope);
}

// Builds a failure at the Input stage; a pending budget flag is still folded into the reason.
RenderResult errorPageResult(const QString& reason, const QStringList& messages)
{
    return failure(reason, messages);
}

RenderResult transformBytes(const QByteArray& xml, const QByteArray& stylesheet,
                            const QString& stylesheetPath, const RenderLimits& limits,
                            const QrPictureRequest& qrPicture)
{
    takeXmlMemoryBudgetExceeded();
    XmlMessageScope scope;
    XmlSandbox sandbox;
    QString error;
    // Parsed with no URL, so only the stylesheet gets a file address, and only when stylesheetPath
    // is not empty.
    XmlDoc doc = parseXmlSafely(xml, QString(), transformInputOptions(), &error);
    if (!doc)
        return failure(error, scope.messages());
    return transformParsed(std::move(doc), stylesheet, stylesheetPath, limits, scope, qrPicture);
}

} // namespace brisolt
