#include "documents/ReadablePage.h"

#include "documents/ReceivedDocument.h"
#include "xml/UblTree.h"

#include <QStringList>

#include <libxml/tree.h>

namespace brisolt {

namespace {

using namespace ubl;

QString attributesText(const xmlNode* n)
{
    QStringList parts;
    for (const xmlAttr* a = n->properties; a; a = a->next) {
        xmlChar* value = xmlNodeListGetString(n->doc, a->children, 1);
        parts << QStringLiteral("%1: %2").arg(text(a->name), text(value));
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
    page += QByteArray::number(0.4 + depth * 1.4, 'f', 1);
    page += QByteArrayLiteral("em\">");
    page += name.toHtmlEscaped().toUtf8();
    page += QByteArrayLiteral("</td><td>");
    page += value.toHtmlEscaped().toUtf8();
    page += QByteArrayLiteral("</td></tr>\n");
}

void addElement(QByteArray& page, const xmlNode* n, int depth)
{
    const QString name = text(n->name);
    if (isElement(n, kExt, "UBLExtensions")) {
        addRow(page, depth, name, QStringLiteral("(elektronik imza ve uzantılar gösterilmiyor)"),
               false);
        return;
    }
    if (isElement(n, kCbc, "EmbeddedDocumentBinaryObject")) {
        const QString fileName = attribute(n, "filename");
        addRow(page, depth, name,
               QStringLiteral("(ek dosya%1, gösterilmiyor)")
                   .arg(fileName.isEmpty() ? QString() : QStringLiteral(": ") + fileName),
               false);
        return;
    }
    const QString attributes = attributesText(n);
    if (firstElementChild(n)) {
        addRow(page, depth, name, attributes, true);
        for (const xmlNode* c = n->children; c; c = c->next) {
            if (c->type == XML_ELEMENT_NODE)
                addElement(page, c, depth + 1);
        }
        return;
    }
    QString value = content(n);
    if (!attributes.isEmpty())
        value += QStringLiteral(" (%1)").arg(attributes);
    addRow(page, depth, name, value, false);
}

} // namespace

QByteArray readablePage(const ReceivedDocument& document)
{
    const DocumentSummary& s = document.summary();
    // The kind's title: a self-employment receipt is an Invoice by its root, but no invoice.
    const QString title = s.kindTitle.isEmpty() ? turkishTitleOfRoot(s.rootName) : s.kindTitle;
    QByteArray page = QByteArrayLiteral("<!DOCTYPE html>\n<html lang=\"tr\"><head>"
                                        "<meta charset=\"utf-8\"><title>");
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
        facts << QStringLiteral("Tarih: %1").arg(s.issueDate);
    if (!s.senderName.isEmpty())
        facts << QStringLiteral("Gönderen: %1").arg(s.senderName);
    page += facts.join(QStringLiteral(" · ")).toHtmlEscaped().toUtf8();
    page += QByteArrayLiteral("</p>\n<table id=\"fields\">\n");
    const xmlNode* root = xmlDocGetRootElement(document.tree());
    for (const xmlNode* c = root ? root->children : nullptr; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE)
            addElement(page, c, 0);
    }
    page += QByteArrayLiteral("</table>\n</body></html>\n");
    return page;
}

} // namespace brisolt
