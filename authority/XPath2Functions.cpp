#include "authority/XPath2Functions.h"

#include "base/DateTimeText.h"
#include "base/Result.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <libxslt/extensions.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xsltutils.h>

#include <cmath>
#include <memory>

namespace brisolt::validation {

namespace {

const xmlChar* xml(const char* s)
{
    return reinterpret_cast<const xmlChar*>(s);
}

QString popString(xmlXPathParserContextPtr ctxt)
{
    xmlChar* s = xmlXPathPopString(ctxt);
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(s ? s : xml("")));
    xmlFree(s);
    return text;
}

void raise(xmlXPathParserContextPtr ctxt, const QString& message)
{
    xsltTransformError(xsltXPathGetTransformContext(ctxt), nullptr, nullptr, "%s\n",
                       message.toUtf8().constData());
    ctxt->error = XPATH_EXPR_ERROR;
}

// The sets of the XML Schema multi-character escapes in PCRE2 class syntax (the content of a
// "[...]"). \s is the four XML white-space characters only; \w is every character but
// punctuation, separators and "other" (so "_" is no word character, "+" and "$" are); \i and \c
// take the XML name characters as Unicode letters, digits and marks.
constexpr char16_t kSpaceSet[] = u"\\x{20}\\t\\n\\r";
constexpr char16_t kNonWordSet[] = u"\\p{P}\\p{Z}\\p{C}";
constexpr char16_t kDigitSet[] = u"\\p{Nd}";
constexpr char16_t kNameStartSet[] = u"\\p{L}_:";
constexpr char16_t kNameSet[] = u"\\p{L}\\p{Nd}\\p{Mn}\\p{Mc}\\x{B7}_:.\\-";

// One character class of the pattern: the members that PCRE2 can list in a class, the sets
// whose complement is a member (a negated escape such as \S inside "[...]"), whether the class
// is negated, and a class subtracted from it ("[a-z-[aeiou]]").
struct CharClass {
    QString members;
    QStringList complements;
    bool negated = false;
    std::unique_ptr<CharClass> subtracted;

    // A PCRE2 expression that matches one character of the class.
    QString expression() const
    {
        QString positive;
        if (complements.isEmpty()) {
            positive =
                QStringLiteral("[%1%2]").arg(negated ? QStringLiteral("^") : QString(), members);
            if (!subtracted)
                return positive;
            return QStringLiteral("(?:(?!%1)%2)").arg(subtracted->expression(), positive);
        }
        QStringList alternatives;
        if (!members.isEmpty())
            alternatives << u'[' + members + u']';
        for (const QString& set : complements)
            alternatives << QStringLiteral("[^%1]").arg(set);
        const QString any = QStringLiteral("(?:%1)").arg(alternatives.join(u'|'));
        QString guard = negated ? any : QString();
        if (subtracted)
            guard = guard.isEmpty() ? subtracted->expression()
                                    : QStringLiteral("%1|%2").arg(guard, subtracted->expression());
        if (guard.isEmpty())
            return any;
        return QStringLiteral("(?:(?!%1)%2)").arg(guard, negated ? QStringLiteral("(?s:.)") : any);
    }
};

// Reads the class that starts after "[" at `i`; `i` ends after its "]". False when it does not
// end.
bool readClass(const QString& pattern, qsizetype& i, CharClass* out)
{
    if (i < pattern.size() && pattern.at(i) == u'^') {
        out->negated = true;
        ++i;
    }
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        if (c == u']') {
            ++i;
            return true;
        }
        if (c == u'-' && i + 1 < pattern.size() && pattern.at(i + 1) == u'[') {
            i += 2;
            out->subtracted = std::make_unique<CharClass>();
            if (!readClass(pattern, i, out->subtracted.get()))
                return false;
            // The subtraction is the last part of its class.
            if (i >= pattern.size() || pattern.at(i) != u']')
                return false;
            ++i;
            return true;
        }
        if (c == u'\\' && i + 1 < pattern.size()) {
            const QChar e = pattern.at(i + 1);
            i += 2;
            switch (e.unicode()) {
            case u's':
                out->members += QString::fromUtf16(kSpaceSet);
                break;
            case u'S':
                out->complements << QString::fromUtf16(kSpaceSet);
                break;
            case u'd':
                out->members += QString::fromUtf16(kDigitSet);
                break;
            case u'D':
                out->members += QStringLiteral("\\P{Nd}");
                break;
            case u'w':
                out->complements << QString::fromUtf16(kNonWordSet);
                break;
            case u'W':
                out->members += QString::fromUtf16(kNonWordSet);
                break;
            case u'i':
                out->members += QString::fromUtf16(kNameStartSet);
                break;
            case u'I':
                out->complements << QString::fromUtf16(kNameStartSet);
                break;
            case u'c':
                out->members += QString::fromUtf16(kNameSet);
                break;
            case u'C':
                out->complements << QString::fromUtf16(kNameSet);
                break;
            default:
                out->members += u'\\';
                out->members += e;
                break;
            }
            continue;
        }
        // "[" is no POSIX class opener here: it is taken as itself.
        out->members += c == u'[' ? QStringLiteral("\\[") : QString(c);
        ++i;
    }
    return false;
}

// Translates an XPath 2.0 regular expression (XML Schema syntax with "^", "$", back-references
// and the reluctant quantifiers) into PCRE2 syntax with XPath's meanings: \d is any Unicode
// decimal digit, \s, \w, \i, \c are the XML Schema sets; "." is any character but a line
// feed and a carriage return (any at all with the s flag); "$" is the very end of the string
// without the m flag; the x flag removes white space outside classes before the pattern is
// read. Fails when a class does not end.
Result<QString> toPcre(const QString& pattern, const QString& flags)
{
    const bool multiline = flags.contains(u'm');
    const bool dotAll = flags.contains(u's');
    const bool extended = flags.contains(u'x');
    QString out;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        if (extended && (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')) {
            ++i;
            continue;
        }
        if (c == u'[') {
            ++i;
            CharClass charClass;
            if (!readClass(pattern, i, &charClass))
                return Failure(QStringLiteral("a character class does not end"));
            out += charClass.expression();
            continue;
        }
        if (c == u'\\' && i + 1 < pattern.size()) {
            const QChar e = pattern.at(i + 1);
            i += 2;
            switch (e.unicode()) {
            case u's':
                out += QStringLiteral("[%1]").arg(QString::fromUtf16(kSpaceSet));
                break;
            case u'S':
                out += QStringLiteral("[^%1]").arg(QString::fromUtf16(kSpaceSet));
                break;
            case u'd':
                out += QString::fromUtf16(kDigitSet);
                break;
            case u'D':
                out += QStringLiteral("\\P{Nd}");
                break;
            case u'w':
                out += QStringLiteral("[^%1]").arg(QString::fromUtf16(kNonWordSet));
                break;
            case u'W':
                out += QStringLiteral("[%1]").arg(QString::fromUtf16(kNonWordSet));
                break;
            case u'i':
                out += QStringLiteral("[%1]").arg(QString::fromUtf16(kNameStartSet));
                break;
            case u'I':
                out += QStringLiteral("[^%1]").arg(QString::fromUtf16(kNameStartSet));
                break;
            case u'c':
                out += QStringLiteral("[%1]").arg(QString::fromUtf16(kNameSet));
                break;
            case u'C':
                out += QStringLiteral("[^%1]").arg(QString::fromUtf16(kNameSet));
                break;
            default:
                out += u'\\';
                out += e;
                break;
            }
            continue;
        }
        if (c == u'.')
            out += dotAll ? QStringLiteral("(?s:.)") : QStringLiteral("[^\\n\\r]");
        else if (c == u'$')
            out += multiline ? QStringLiteral("(?m:$)") : QStringLiteral("\\z");
        else if (c == u'^')
            out += multiline ? QStringLiteral("(?m:^)") : QStringLiteral("\\A");
        else
            out += c;
        ++i;
    }
    return out;
}

struct CompiledRegex {
    QRegularExpression regex;
    QString error; // the pattern could not be read
};

const CompiledRegex& cachedRegex(const QString& pattern, const QString& flags)
{
    thread_local QHash<QString, CompiledRegex> cache;
    const QString key = flags + QLatin1Char('\x01') + pattern;
    auto it = cache.find(key);
    if (it == cache.end()) {
        CompiledRegex compiled;
        for (const QChar f : flags) {
            if (f != u's' && f != u'm' && f != u'i' && f != u'x')
                compiled.error = QStringLiteral("unknown flag '%1'").arg(f);
        }
        // The multi-character escapes are translated, so PCRE2's own \d, \w, \s are not used:
        // Unicode properties still decide case-insensitive matching.
        QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
        if (flags.contains(u'i'))
            options |= QRegularExpression::CaseInsensitiveOption;
        const Result<QString> translated =
            compiled.error.isEmpty() ? toPcre(pattern, flags) : Result<QString>(QString());
        if (!translated)
            compiled.error = translated.error();
        if (compiled.error.isEmpty()) {
            compiled.regex = QRegularExpression(translated.value(), options);
            if (!compiled.regex.isValid())
                compiled.error = compiled.regex.errorString();
        }
        it = cache.insert(key, compiled);
    }
    return *it;
}

void matchesFunction(xmlXPathParserContextPtr ctxt, int nargs)
{
    if (nargs < 2 || nargs > 3) {
        xmlXPathSetArityError(ctxt);
        return;
    }
    const QString flags = nargs == 3 ? popString(ctxt) : QString();
    const QString pattern = popString(ctxt);
    const QString input = popString(ctxt);
    if (ctxt->error)
        return;
    const CompiledRegex& compiled = cachedRegex(pattern, flags);
    if (!compiled.error.isEmpty()) {
        raise(ctxt, QStringLiteral("matches(): invalid regular expression '%1': %2")
                        .arg(pattern, compiled.error));
        return;
    }
    xmlXPathReturnBoolean(ctxt, compiled.regex.match(input).hasMatch());
}

void existsFunction(xmlXPathParserContextPtr ctxt, int nargs)
{
    if (nargs != 1) {
        xmlXPathSetArityError(ctxt);
        return;
    }
    xmlXPathObjectPtr value = valuePop(ctxt);
    if (!value) {
        xmlXPathSetError(ctxt, XPATH_STACK_ERROR);
        return;
    }
    bool exists = true;
    if (value->type == XPATH_NODESET || value->type == XPATH_XSLT_TREE)
        exists = value->nodesetval && value->nodesetval->nodeNr > 0;
    xmlXPathFreeObject(value);
    xmlXPathReturnBoolean(ctxt, exists);
}

void currentDateFunction(xmlXPathParserContextPtr ctxt, int nargs)
{
    if (nargs != 0) {
        xmlXPathSetArityError(ctxt);
        return;
    }
    // The date in Turkey's time, the zone xs:date() reads a date without one in, so that today
    // written without a zone is today.
    const QString text =
        turkeyNow().date().toString(Qt::ISODate) + QString::fromLatin1(kTurkeyZone);
    xmlXPathReturnString(ctxt, xmlStrdup(xml(text.toUtf8().constData())));
}

void dateFunction(xmlXPathParserContextPtr ctxt, int nargs)
{
    if (nargs != 1) {
        xmlXPathSetArityError(ctxt);
        return;
    }
    const QString text = popString(ctxt);
    if (ctxt->error)
        return;
    const QDateTime start = readXsDateStart(text);
    if (!start.isValid()) {
        xmlXPathReturnNumber(ctxt, xmlXPathNAN);
        return;
    }
    xmlXPathReturnNumber(ctxt, double(start.toSecsSinceEpoch() / 60));
}

// Compiled expressions of step-strings(), per thread, freed when the thread ends.
struct CompiledCache {
    QHash<QByteArray, xmlXPathCompExprPtr> expressions;
    ~CompiledCache()
    {
        for (xmlXPathCompExprPtr e : std::as_const(expressions))
            xmlXPathFreeCompExpr(e);
    }
};

void stepStringsFunction(xmlXPathParserContextPtr ctxt, int nargs)
{
    if (nargs != 2) {
        xmlXPathSetArityError(ctxt);
        return;
    }
    xmlChar* expressionText = xmlXPathPopString(ctxt);
    xmlNodeSetPtr nodes = xmlXPathPopNodeSet(ctxt);
    const QByteArray expression(
        reinterpret_cast<const char*>(expressionText ? expressionText : xml("")));
    xmlFree(expressionText);
    if (ctxt->error) {
        xmlXPathFreeNodeSet(nodes);
        return;
    }
    xsltTransformContextPtr transform = xsltXPathGetTransformContext(ctxt);
    xmlXPathContextPtr context = ctxt->context;
    thread_local CompiledCache cache;
    xmlXPathCompExprPtr compiled = cache.expressions.value(expression);
    if (!compiled) {
        compiled = xmlXPathCtxtCompile(context, xml(expression.constData()));
        if (!compiled) {
            xmlXPathFreeNodeSet(nodes);
            raise(ctxt, QStringLiteral("step-strings(): cannot compile '%1'")
                            .arg(QString::fromUtf8(expression)));
            return;
        }
        cache.expressions.insert(expression, compiled);
    }
    xmlDocPtr container = transform ? xsltCreateRVT(transform) : nullptr;
    if (!container) {
        xmlXPathFreeNodeSet(nodes);
        xmlXPathSetError(ctxt, XPATH_MEMORY_ERROR);
        return;
    }
    xsltRegisterLocalRVT(transform, container);
    xmlNodeSetPtr result = xmlXPathNodeSetCreate(nullptr);
    xmlNodePtr const savedNode = context->node;
    const int savedSize = context->contextSize;
    const int savedPosition = context->proximityPosition;
    const int count = nodes ? nodes->nodeNr : 0;
    bool failed = false;
    for (int i = 0; i < count && !failed; ++i) {
        context->node = nodes->nodeTab[i];
        context->contextSize = 1;
        context->proximityPosition = 1;
        xmlXPathObjectPtr value = xmlXPathCompiledEval(compiled, context);
        if (!value) {
            failed = true;
            break;
        }
        xmlChar* text = xmlXPathCastToString(value);
        xmlXPathFreeObject(value);
        // One element per string: adjacent text nodes would merge into one.
        xmlNodePtr item = xmlNewDocRawNode(container, nullptr, xml("s"), text);
        xmlFree(text);
        xmlAddChild(reinterpret_cast<xmlNodePtr>(container), item);
        xmlXPathNodeSetAdd(result, item);
    }
    context->node = savedNode;
    context->contextSize = savedSize;
    context->proximityPosition = savedPosition;
    xmlXPathFreeNodeSet(nodes);
    if (failed) {
        xmlXPathFreeNodeSet(result);
        raise(ctxt,
              QStringLiteral("step-strings(): '%1' failed").arg(QString::fromUtf8(expression)));
        return;
    }
    valuePush(ctxt, xmlXPathWrapNodeSet(result));
}

// Replaces the string literals of an expression by numbered marks (characters XPath never
// uses), so the rewrites below cannot touch them.
QString maskLiterals(const QString& expression, QStringList* literals)
{
    QString out;
    for (qsizetype i = 0; i < expression.size(); ++i) {
        const QChar c = expression.at(i);
        if (c == u'\'' || c == u'"') {
            const qsizetype end = expression.indexOf(c, i + 1);
            if (end < 0) { // not closed: leave the rest alone, the compiler reports it
                out += expression.mid(i);
                break;
            }
            literals->append(expression.mid(i, end - i + 1));
            out += QChar(0xE000) + QString::number(literals->size() - 1) + QChar(0xE001);
            i = end;
        } else {
            out += c;
        }
    }
    return out;
}

QString unmaskLiterals(QString expression, const QStringList& literals)
{
    for (qsizetype n = literals.size() - 1; n >= 0; --n)
        expression.replace(QChar(0xE000) + QString::number(n) + QChar(0xE001), literals.at(n));
    return expression;
}

QString quoted(const QString& text)
{
    if (!text.contains(u'\''))
        return u'\'' + text + u'\'';
    return u'"' + text + u'"';
}

} // namespace

void registerXPath2Functions(_xmlXPathContext* context)
{
    xmlXPathRegisterFunc(context, xml("matches"), &matchesFunction);
    xmlXPathRegisterFunc(context, xml("exists"), &existsFunction);
    xmlXPathRegisterFunc(context, xml("current-date"), &currentDateFunction);
    xmlXPathRegisterFuncNS(context, xml("date"), xml("http://www.w3.org/2001/XMLSchema"),
                           &dateFunction);
    xmlXPathRegisterFuncNS(context, xml("step-strings"), xml(kXPath2AdapterNamespace),
                           &stepStringsFunction);
}

QString adaptXPath2Expression(const QString& expression)
{
    QStringList literals;
    QString text = maskLiterals(expression, &literals);
    const QString original = text;

    // Value comparisons between two operands: an operand ends in a name, a number, ")", "]",
    // "." or a literal's mark, and the next one starts after the white space.
    static const QRegularExpression valueComparison(
        QStringLiteral("([\\w.)\\]\\x{E001}*])(\\s+)(le|lt|ge|gt|eq|ne)(\\s+)(?=[\\w.($@'\"\\-/"
                       "\\x{E000}])"));
    static const QHash<QString, QString> operators = {
        {QStringLiteral("le"), QStringLiteral("<=")}, {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("ge"), QStringLiteral(">=")}, {QStringLiteral("gt"), QStringLiteral(">")},
        {QStringLiteral("eq"), QStringLiteral("=")},  {QStringLiteral("ne"), QStringLiteral("!=")}};
    for (;;) {
        const QRegularExpressionMatch m = valueComparison.match(text);
        if (!m.hasMatch())
            break;
        text.replace(m.capturedStart(3), m.capturedLength(3), operators.value(m.captured(3)));
    }

    // A path whose last step is a function call. A step is an optional axis, a name test
    // (prefixed or not, or "*") and an optional "()" of a node test; the call's arguments hold
    // no parentheses. node(), text(), comment() and processing-instruction() are node tests.
    static const QRegularExpression functionStep(
        QStringLiteral("(?<![\\w.:\\-/@$])((?:[\\w.\\-]+::)?[\\w.\\-*]+(?::[\\w.\\-*]+)?(?:\\(\\))?"
                       "(?:/(?:[\\w.\\-]+::)?[\\w.\\-*]+(?::[\\w.\\-*]+)?(?:\\(\\))?)*)"
                       "/([A-Za-z_][\\w.\\-]*(?::[A-Za-z_][\\w.\\-]*)?)\\(([^()]*)\\)"));
    static const QStringList nodeTests = {QStringLiteral("node"), QStringLiteral("text"),
                                          QStringLiteral("comment"),
                                          QStringLiteral("processing-instruction")};
    qsizetype from = 0;
    for (;;) {
        const QRegularExpressionMatch m = functionStep.match(text, from);
        if (!m.hasMatch())
            break;
        if (nodeTests.contains(m.captured(2))) {
            from = m.capturedStart(2);
            continue;
        }
        const QString call = unmaskLiterals(m.captured(2) + u'(' + m.captured(3) + u')', literals);
        if (call.contains(u'\'') && call.contains(u'"')) {
            from = m.capturedEnd(0);
            continue;
        }
        const QString replacement =
            QStringLiteral("%1:step-strings(%2, %3)")
                .arg(QLatin1String(kXPath2AdapterPrefix), m.captured(1), quoted(call));
        text.replace(m.capturedStart(0), m.capturedLength(0), replacement);
        from = m.capturedStart(0) + replacement.size();
    }
    if (text == original)
        return expression;
    return unmaskLiterals(text, literals);
}

} // namespace brisolt::validation
