/*
 * Tokenizes XPath 1.0 expressions and rewrites two patterns in them, leaving any expression it
 * cannot tokenize unchanged. hoistDocumentPaths() replaces each absolute path that does not depend
 * on the context with a variable reference whose name variableFor() supplies. indexParentSteps()
 * turns a leading "../name" step into a call of kChildrenFunction with the parent path, the
 * namespace URI and the local name. Both collect edits as character ranges in ascending order and
 * splice them in once with replaced().
 */
#include "authority/RulePaths.h"

#include <QList>

namespace brisolt::validation {

namespace {

enum class Kind {
    Literal,
    Number,
    Name, // NCName or QName, "prefix:*" included
    Star,
    Slash,
    DoubleSlash,
    Dot,
    DotDot,
    At,
    AxisSeparator,
    LeftParen,
    RightParen,
    LeftBracket,
    RightBracket,
    Comma,
    Variable,
    Operator, // | + - = != < <= > >=
    Other,
};

// start and end are character offsets into the expression, end exclusive, so the token's text is
// s.mid(start, end - start).
struct Token {
    Kind kind;
    qsizetype start;
    qsizetype end;
    // An operator in XPath's sense: "/", "//", the symbol operators, "*" read as multiplication
    // and and/or/mod/div read as operator names.
    bool isOperator = false;
};

bool isNameStart(QChar c)
{
    // Every non-ASCII character is taken as a name start, so XML name rules beyond ASCII are not
    // checked.
    return c.isLetter() || c == u'_' || c.unicode() > 0x7F;
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || c.isDigit() || c == u'.' || c == u'-';
}

// Returns the first index at or after i that is not a name character; returns i itself when s[i]
// is none.
qsizetype nameEnd(const QString& s, qsizetype i)
{
    while (i < s.size() && isNameChar(s.at(i)))
        ++i;
    return i;
}

// Whether a token after `previous` starts an operand: then "*" is a name test and a name is no
// operator name (XPath 1.0, 3.7).
bool startsOperand(const Token* previous)
{
    // No previous token means the start of the expression, where an operand must come.
    if (!previous)
        return true;
    switch (previous->kind) {
    case Kind::At:
    case Kind::AxisSeparator:
    case Kind::LeftParen:
    case Kind::LeftBracket:
    case Kind::Comma:
        return true;
    default:
        // After a name, number, literal, variable, ")" or "]" an operator must follow, so "*"
        // there is multiplication and "div" an operator name.
        return previous->isOperator;
    }
}

// The tokens of an expression; false when it holds something the lexer does not know (an
// unclosed literal, a stray character), and then nothing is rewritten.
bool tokenize(const QString& s, QList<Token>* tokens)
{
    for (qsizetype i = 0; i < s.size();) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Read before this token is appended, so it is the token just before the one being lexed.
        const Token* previous = tokens->isEmpty() ? nullptr : &tokens->constLast();
        const bool operand = startsOperand(previous);
        Token t{Kind::Other, i, i + 1};
        const QChar next = i + 1 < s.size() ? s.at(i + 1) : QChar();
        // XPath 1.0 literals have no escapes: the literal ends at the next quote of the same kind,
        // so 'a"b' is one token.
        if (c == u'\'' || c == u'"') {
            const qsizetype close = s.indexOf(c, i + 1);
            if (close < 0)
                return false;
            t = {Kind::Literal, i, close + 1};
        } else if (c.isDigit() || (c == u'.' && next.isDigit())) {
            qsizetype e = i;
            while (e < s.size() && (s.at(e).isDigit() || s.at(e) == u'.'))
                ++e;
            t = {Kind::Number, i, e};
        } else if (c == u'.' && next == u'.') {
            t = {Kind::DotDot, i, i + 2};
        } else if (c == u'.') {
            t = {Kind::Dot, i, i + 1};
        } else if (c == u'/' && next == u'/') {
            t = {Kind::DoubleSlash, i, i + 2, true};
        } else if (c == u'/') {
            t = {Kind::Slash, i, i + 1, true};
        } else if (c == u'@') {
            t = {Kind::At, i, i + 1};
        } else if (c == u':' && next == u':') {
            t = {Kind::AxisSeparator, i, i + 2};
        } else if (c == u'(') {
            t = {Kind::LeftParen, i, i + 1};
        } else if (c == u')') {
            t = {Kind::RightParen, i, i + 1};
        } else if (c == u'[') {
            t = {Kind::LeftBracket, i, i + 1};
        } else if (c == u']') {
            t = {Kind::RightBracket, i, i + 1};
        } else if (c == u',') {
            t = {Kind::Comma, i, i + 1};
        } else if (c == u'*') {
            t = {Kind::Star, i, i + 1, !operand};
        } else if (c == u'!' && next == u'=') {
            t = {Kind::Operator, i, i + 2, true};
        } else if ((c == u'<' || c == u'>') && next == u'=') {
            t = {Kind::Operator, i, i + 2, true};
        } else if (c == u'|' || c == u'+' || c == u'-' || c == u'=' || c == u'<' || c == u'>') {
            t = {Kind::Operator, i, i + 1, true};
        } else if (c == u'$') {
            // A variable is "$name" or "$prefix:name"; a "$" with no name after it fails the whole
            // tokenization.
            qsizetype e = nameEnd(s, i + 1);
            if (e + 1 < s.size() && s.at(e) == u':' && isNameStart(s.at(e + 1)))
                e = nameEnd(s, e + 1);
            if (e == i + 1)
                return false;
            t = {Kind::Variable, i, e};
        } else if (isNameStart(c)) {
            qsizetype e = nameEnd(s, i);
            // A "::" is left for the axis separator, so "child::x" lexes as Name, AxisSeparator,
            // Name, while "cbc:ID" and "cbc:*" are single names.
            if (e + 1 < s.size() && s.at(e) == u':' && s.at(e + 1) != u':') {
                if (s.at(e + 1) == u'*')
                    e += 2;
                else if (isNameStart(s.at(e + 1)))
                    e = nameEnd(s, e + 1);
            }
            t = {Kind::Name, i, e};
            // In operand position "and" and the other operator names are element name tests, not
            // operators.
            if (!operand) {
                const QStringView word = QStringView(s).mid(i, e - i);
                t.isOperator = word == u"and" || word == u"or" || word == u"mod" || word == u"div";
            }
        } else {
            // Any other character, such as "{" or "?", makes the expression unknown.
            return false;
        }
        tokens->append(t);
        i = t.end;
    }
    return true;
}

// These names are node-type tests that look like function calls but are location steps.
bool isNodeType(QStringView name)
{
    return name == u"node" || name == u"text" || name == u"comment" ||
           name == u"processing-instruction";
}

// The index after the bracket that closes the one at `open`, or -1.
qsizetype afterClosing(const QList<Token>& t, qsizetype open)
{
    // Both bracket kinds share one depth counter, and they are not matched against each other; -1
    // means the opener at `open` is never closed.
    int depth = 0;
    for (qsizetype j = open; j < t.size(); ++j) {
        if (t[j].kind == Kind::LeftBracket || t[j].kind == Kind::LeftParen)
            ++depth;
        else if (t[j].kind == Kind::RightBracket || t[j].kind == Kind::RightParen) {
            if (--depth == 0)
                return j + 1;
        }
    }
    return -1;
}

// One step of a location path from token `j`: the index after it (its predicates included), or
// -1 when the tokens there are no step.
qsizetype stepEnd(const QString& s, const QList<Token>& t, qsizetype j)
{
    const auto text = [&](qsizetype k) {
        return QStringView(s).mid(t[k].start, t[k].end - t[k].start);
    };
    if (j >= t.size())
        return -1;
    // An abbreviated step "." or ".." has no node test; the predicate loop below still runs after
    // it.
    if (t[j].kind == Kind::Dot || t[j].kind == Kind::DotDot) {
        ++j;
    } else {
        // An "@" or an explicit "axis::" may come before the node test.
        if (t[j].kind == Kind::At)
            ++j;
        else if (j + 1 < t.size() && t[j].kind == Kind::Name &&
                 t[j + 1].kind == Kind::AxisSeparator)
            j += 2;
        if (j >= t.size())
            return -1;
        if (t[j].kind == Kind::Star) {
            ++j;
        } else if (t[j].kind == Kind::Name) {
            // A name followed by "(" is a step only as a node-type test; any other function call,
            // such as count(...), ends the path with -1.
            const bool call = j + 1 < t.size() && t[j + 1].kind == Kind::LeftParen;
            if (call) {
                if (!isNodeType(text(j)))
                    return -1;
                j = afterClosing(t, j + 1);
                if (j < 0)
                    return -1;
            } else {
                ++j;
            }
        } else {
            return -1;
        }
    }
    // Each predicate is skipped whole, however deeply nested.
    while (j < t.size() && t[j].kind == Kind::LeftBracket) {
        j = afterClosing(t, j);
        if (j < 0)
            return -1;
    }
    return j;
}

// The end of the absolute location path that starts with the "/" or "//" at `i`, or -1.
qsizetype absolutePathEnd(const QString& s, const QList<Token>& t, qsizetype i)
{
    qsizetype j = i;
    // For "/Invoice/cbc:ID" the tokens are Slash, Name, Slash, Name and the result is 4. The loop
    // stops at the first token that is not a slash, so "/a | /b" ends before "|".
    while (j < t.size() && (t[j].kind == Kind::Slash || t[j].kind == Kind::DoubleSlash)) {
        const bool lone = t[j].kind == Kind::Slash;
        const qsizetype after = stepEnd(s, t, j + 1);
        if (after < 0)
            return lone && j == i ? j + 1 : -1; // "/" alone is the root
        j = after;
    }
    return j;
}

// Edits must be sorted by start and must not overlap; each one replaces s[from, to) with its text.
QString replaced(const QString& s, const QList<QPair<QPair<qsizetype, qsizetype>, QString>>& edits)
{
    QString out;
    qsizetype at = 0;
    for (const auto& edit : edits) {
        out += QStringView(s).mid(at, edit.first.first - at);
        out += edit.second;
        at = edit.first.second;
    }
    out += QStringView(s).mid(at);
    return out;
}

} // namespace

QString hoistDocumentPaths(const QString& expression,
                           const std::function<QString(const QString& path)>& variableFor,
                           const QSet<QString>& globalVariables)
{
    QList<Token> t;
    if (!tokenize(expression, &t))
        return expression;
    QList<QPair<QPair<qsizetype, qsizetype>, QString>> edits;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i].kind != Kind::Slash && t[i].kind != Kind::DoubleSlash)
            continue;
        // A slash in operator position separates steps of a relative path such as "a/b" and does
        // not start an absolute path.
        if (!startsOperand(i > 0 ? &t[i - 1] : nullptr))
            continue;
        const qsizetype end = absolutePathEnd(expression, t, i);
        if (end < 0 || end == i + 1)
            continue; // not understood, or the root alone (nothing to save)
        // current() depends on the XSLT current node, and a variable that is not global may differ
        // per context, so paths with either cannot be hoisted.
        bool contextFree = true;
        for (qsizetype k = i; k < end && contextFree; ++k) {
            const QStringView text = QStringView(expression).mid(t[k].start, t[k].end - t[k].start);
            if (t[k].kind == Kind::Name && text == u"current" && k + 1 < end &&
                t[k + 1].kind == Kind::LeftParen)
                contextFree = false;
            // The variable token includes "$", which mid(1) strips before the lookup.
            if (t[k].kind == Kind::Variable && !globalVariables.contains(text.mid(1).toString()))
                contextFree = false;
        }
        if (!contextFree) {
            continue;
        }
        const qsizetype from = t[i].start;
        // The range ends at the last path token, so white space after the path stays in place.
        const qsizetype to = t[end - 1].end;
        // For example "count(/Invoice/cac:InvoiceLine) > 0" becomes "count($v) > 0", where v is
        // what variableFor() returns for "/Invoice/cac:InvoiceLine".
        edits.append({{from, to}, u'$' + variableFor(expression.mid(from, to - from))});
        // Resumes after the path, so its inner slashes are not examined again.
        i = end - 1;
    }
    return edits.isEmpty() ? expression : replaced(expression, edits);
}

// For example "../cbc:ProfileID = 'X'", with namespaceOf("cbc") giving U, becomes
// "kChildrenFunction(.., 'U', 'ProfileID') = 'X'", where kChildrenFunction stands for that
// constant's text.
QString indexParentSteps(const QString& expression,
                         const std::function<QString(const QString& prefix)>& namespaceOf)
{
    QList<Token> t;
    if (!tokenize(expression, &t))
        return expression;
    QList<QPair<QPair<qsizetype, qsizetype>, QString>> edits;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i].kind != Kind::DotDot)
            continue;
        const Token* previous = i > 0 ? &t[i - 1] : nullptr;
        // Only a relative path's first step: after "/" the parent is some other node's.
        if (!startsOperand(previous) ||
            (previous && (previous->kind == Kind::Slash || previous->kind == Kind::DoubleSlash)))
            continue;
        qsizetype j = i + 1;
        // Chains of parents are absorbed: in "../../cbc:A" the parents are "../..".
        while (j + 1 < t.size() && t[j].kind == Kind::Slash && t[j + 1].kind == Kind::DotDot)
            j += 2;
        if (j + 1 >= t.size() || t[j].kind != Kind::Slash || t[j + 1].kind != Kind::Name)
            continue;
        const qsizetype name = j + 1;
        if (name + 1 < t.size() &&
            (t[name + 1].kind == Kind::LeftParen || t[name + 1].kind == Kind::AxisSeparator))
            continue; // a node type, a function or an axis: not a child element by name
        const QString qname = expression.mid(t[name].start, t[name].end - t[name].start);
        // A "prefix:*" test names no single element.
        if (qname.endsWith(u'*'))
            continue;
        const qsizetype colon = qname.indexOf(u':');
        const QString local = colon < 0 ? qname : qname.mid(colon + 1);
        QString uri; // an unprefixed name is in no namespace
        if (colon >= 0) {
            uri = namespaceOf(qname.left(colon));
            // An unknown prefix (a null URI), or a URI holding an apostrophe that would end the
            // quoted literal, leaves the step unrewritten.
            if (uri.isNull() || uri.contains(u'\''))
                continue;
        }
        const QString parents = expression.mid(t[i].start, t[j - 1].end - t[i].start);
        // Only the text from ".." to the name is replaced; predicates after the name stay and
        // apply to the call's result.
        edits.append({{t[i].start, t[name].end},
                      QStringLiteral("%1(%2, '%3', '%4')")
                          .arg(QLatin1String(kChildrenFunction), parents, uri, local)});
        // Continues after the name, so that name is not seen again as the start of a rewrite.
        i = name;
    }
    return edits.isEmpty() ? expression : replaced(expression, edits);
}

} // namespace brisolt::validation
