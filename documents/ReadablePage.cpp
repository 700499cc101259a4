/*
 * Turns a received document into a standalone HTML page by walking its tree. readablePage writes
 * the head, title and summary line, then calls addElement for each element child of the root.
 * addElement chooses a row for extensions, attachments, groups (elements with element children,
 * recursed into at depth + 1) or leaf values, and every row goes through addRow, which escapes the
 * texts. Element labels come from a resource table loaded once, attribute labels from a fixed map.
 */
#include "documents/ReadablePage.h"

#include "documents/ReceivedDocument.h"
#include "documents/TurkishFormats.h"
#include "xml/UblTree.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <libxml/tree.h>

namespace brisolt {

namespace {

using namespace ubl;

// The Turkish labels of UBL elements by local name, from the built-in table (a tab between the
// name and its label; lines starting with '#' are comments).
QHash<QString, QString> loadElementLabels()
{
    QHash<QString, QString> labels;
    QFile file(QStringLiteral(":/builtin/labels/ubl-labels.tsv"));
    // If the resource cannot be opened, the table stays empty and every element falls back to a
    // generic label.
    if (!file.open(QIODevice::ReadOnly))
        return labels;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // A line with no tab, or with the tab in first place, is skipped, so blank lines are
        // skipped too; for "ID\tlabel" the key is "ID" and the value "label". Only the value is
        // trimmed, which also removes a trailing '\r'.
        if (tab > 0)
            labels.insert(line.left(tab), line.mid(tab + 1).trimmed());
    }
    return labels;
}

// The Turkish label of a UBL element. An element without one is shown under a generic label: a
// reader of the page gets Turkish words, never the schema's English names.
QString elementLabel(const xmlNode* n, bool group)
{
    // The static table is loaded on the first call only; C++ makes that initialisation happen once
    // even across threads.
    static const QHash<QString, QString> labels = loadElementLabels();
    // The lookup uses the local name only, so elements with the same local name in different
    // namespaces share a label.
    const auto found = labels.constFind(text(n->name));
    if (found != labels.constEnd())
        return found.value();
    return group ? QStringLiteral("Diğer bilgiler") : QStringLiteral("Diğer alan");
}

QString attributeLabel(const QString& name)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("schemeID"), QStringLiteral("tür")},
        {QStringLiteral("schemeName"), QStringLiteral("tür adı")},
        {QStringLiteral("unitCode"), QStringLiteral("birim")},
        {QStringLiteral("currencyID"), QStringLiteral("para birimi")},
        {QStringLiteral("listID"), QStringLiteral("liste")},
        {QStringLiteral("listName"), QStringLiteral("liste adı")},
        {QStringLiteral("listAgencyID"), QStringLiteral("liste sahibi")},
        {QStringLiteral("listAgencyName"), QStringLiteral("liste sahibi")},
        {QStringLiteral("listVersionID"), QStringLiteral("liste sürümü")},
        {QStringLiteral("languageID"), QStringLiteral("dil")},
        {QStringLiteral("mimeCode"), QStringLiteral("biçim")},
        {QStringLiteral("format"), QStringLiteral("biçim")},
        {QStringLiteral("filename"), QStringLiteral("dosya adı")},
        {QStringLiteral("encodingCode"), QStringLiteral("kodlama")},
        {QStringLiteral("characterSetCode"), QStringLiteral("karakter kümesi")},
    };
    // An attribute missing from this map is still shown, under the generic label.
    return labels.value(name, QStringLiteral("özellik"));
}

QString attributesText(const xmlNode* n, const char* shownInValue)
{
    QStringList parts;
    for (const xmlAttr* a = n->properties; a; a = a->next) {
        if (a->ns)
            continue; // xmlns and other qualified attributes carry nothing for a reader
        const QString name = text(a->name);
        // This skips the attribute already folded into the value, so an amount does not repeat its
        // currencyID.
        if (shownInValue && name == QLatin1String(shownInValue))
            continue;
        // The attribute's text children are joined, with entities substituted, into a string that
        // libxml allocates; it is freed once it has been formatted into the part.
        xmlChar* value = xmlNodeListGetString(n->doc, a->children, 1);
        parts << QStringLiteral("%1: %2").arg(attributeLabel(name), text(value));
        xmlFree(value);
    }
    return parts.join(QStringLiteral(", "));
}

void addRow(QByteArray& page, int depth, const QString& name, const QString& value, bool group)
{
    page += QByteArrayLiteral("<tr");
    if (group)
        page += QByteArrayLiteral(" class=\"group\"");
    page += QByteArrayLiteral("><td style=\"padding-left:");
    // The indent grows 1.4em per level: depth 0 gives 0.4em and depth 2 gives 3.2em.
    // QByteArray::number always writes a decimal point, whatever the locale.
    page += QByteArray::number(0.4 + depth * 1.4, 'f', 1);
    page += QByteArrayLiteral("em\">");
    // Name and value are HTML-escaped, so markup in the document's text is shown as text and never
    // read as tags.
    page += name.toHtmlEscaped().toUtf8();
    page += QByteArrayLiteral("</td><td>");
    page += value.toHtmlEscaped().toUtf8();
    page += QByteArrayLiteral("</td></tr>\n");
}

void addElement(QByteArray& page, const xmlNode* n, int depth)
{
    // The extensions are caught before the group test, so the signatures inside them are never
    // walked.
    if (isElement(n, kExt, "UBLExtensions")) {
        addRow(page, depth, QStringLiteral("Uzantılar"),
               QStringLiteral("(elektronik imza ve uzantılar gösterilmiyor)"), false);
        return;
    }
    // The attachment's content is not decoded; the row names only its filename attribute, when it
    // has one.
    if (isElement(n, kCbc, "EmbeddedDocumentBinaryObject")) {
        const QString fileName = attribute(n, "filename");
        addRow(page, depth, elementLabel(n, false),
               QStringLiteral("(ek dosya%1, gösterilmiyor)")
                   .arg(fileName.isEmpty() ? QString() : QStringLiteral(": ") + fileName),
               false);
        return;
    }
    // An element with any element child is a group row that shows its attributes; text mixed in
    // beside its children is not shown.
    if (firstElementChild(n)) {
        addRow(page, depth, elementLabel(n, true), attributesText(n, nullptr), true);
        for (const xmlNode* c = n->children; c; c = c->next) {
            // Only element children are recursed into; text and comments between them are skipped.
            // The recursion is as deep as the document nests.
            if (c->type == XML_ELEMENT_NODE)
                addElement(page, c, depth + 1);
        }
        return;
    }
    // Amounts in the Turkish form with their currency, dates as dd.MM.yyyy.
    QString value = content(n);
    const char* shownInValue = nullptr;
    const QString currency = attribute(n, "currencyID");
    // A currencyID takes precedence: an element that has one is shown as an amount even if its
    // name ends in "Date".
    if (!currency.isEmpty()) {
        value = turkishAmountText(value, currency);
        shownInValue = "currencyID";
    } else if (text(n->name).endsWith(QLatin1String("Date"))) {
        value = turkishDateText(value);
    }
    const QString attributes = attributesText(n, shownInValue);
    if (!attributes.isEmpty())
        value += QStringLiteral(" (%1)").arg(attributes);
    addRow(page, depth, elementLabel(n, false), value, false);
}

} // namespace

QByteArray readablePage(const ReceivedDocument& document)
{
    const DocumentSummary& s = document.summary();
    // The kind's title: a self-employment receipt is an Invoice by its root, but no invoice.
    const QString title = s.kindTitle.isEmpty() ? turkishTitleOfRoot(s.rootName) : s.kindTitle;
    QByteArray page = QByteArrayLiteral("<!DOCTYPE html>\n<html lang=\"tr\"><head>"
                                        "<meta charset=\"utf-8\"><title>");
    // The browser title adds the number after a space when there is one, for example the kind
    // title followed by the document's ID.
    page += (s.number.isEmpty() ? title : title + QStringLiteral(" ") + s.number)
                .toHtmlEscaped()
                .toUtf8();
    page += QByteArrayLiteral("</title><style>"
                              "body{font-family:sans-serif;font-size:10pt;margin:16px;color:#000}"
                              "h1{font-size:16pt;margin:0 0 4px 0}"
                              "p.sub{margin:0 0 12px 0;color:#333}"
                              "table{border-collapse:collapse;width:100%}"
                              "td{border-bottom:1px solid #ddd;padding:2px 6px;vertical-align:top;"
                              "word-break:break-word}"
                              "td:first-child{width:40%;color:#333}"
                              "tr.group td{font-weight:bold;background:#f2f2f2}"
                              "</style></head><body>\n<h1 id=\"title\">");
    page += title.toHtmlEscaped().toUtf8();
    page += QByteArrayLiteral("</h1>\n<p class=\"sub\">");
    QStringList facts;
    if (!s.number.isEmpty())
        facts << QStringLiteral("Belge No: %1").arg(s.number);
    if (!s.issueDate.isEmpty())
        facts << QStringLiteral("Tarih: %1").arg(s.displayDate());
    if (!s.senderName.isEmpty())
        facts << QStringLiteral("Gönderen: %1").arg(s.senderName);
    // The facts are joined first and escaped once, so the separator sits between escaped texts.
    page += facts.join(QStringLiteral(" · ")).toHtmlEscaped().toUtf8();
    page += QByteArrayLiteral("</p>\n<table id=\"fields\">\n");
    const xmlNode* root = xmlDocGetRootElement(document.tree());
    // With no root element, the table is written empty.
    for (const xmlNode* c = root ? root->children : nullptr; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE)
            addElement(page, c, 0);
    }
    page += QByteArrayLiteral("</table>\n</body></html>\n");
    return page;
}

} // namespace brisolt
