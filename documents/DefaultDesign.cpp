/*
 * Produces the built-in stylesheet used for received documents that name none.
 * defaultDesignedStylesheet designs it once per kind and keeps it in a mutex-guarded static cache.
 * For invoices, withHksLineDetails then inserts XSLT that prints each line's HKS identifications
 * right after the item's name inside the line template.
 */
#include "documents/DefaultDesign.h"

#include "engine/StylesheetDesign.h"

#include <QMutex>
#include <QMutexLocker>

namespace brisolt {

namespace {

// The line template of the built-in invoice stylesheet, and the item's name in it.
constexpr char kLineTemplate[] = "<xsl:template match=\"//n1:Invoice/cac:InvoiceLine\">";
// Searched for as raw bytes, so the stylesheet must contain this exact text, spacing and quotes
// included, for the insertion to happen.
constexpr char kItemName[] = "<xsl:value-of select=\"cac:Item/cbc:Name\"/>";

// Written after the item's name, inside its cell. Whitespace-only text in a stylesheet is
// dropped, so the instructions alone add nothing to a line without HKS identifications.
constexpr char kHksDetails[] = R"xsl(
				<xsl:for-each select="cac:Item/cac:AdditionalItemIdentification/cbc:ID[@schemeID='KUNYENO'][normalize-space()]">
					<br/>
					<xsl:text>Künye No: </xsl:text>
					<xsl:value-of select="normalize-space()"/>
				</xsl:for-each>
				<xsl:variable name="hksOwnerName" select="normalize-space(cac:Item/cac:AdditionalItemIdentification/cbc:ID[@schemeID='MALSAHIBIADSOYADUNVAN'][normalize-space()][1])"/>
				<xsl:variable name="hksOwnerId" select="normalize-space(cac:Item/cac:AdditionalItemIdentification/cbc:ID[@schemeID='MALSAHIBIVKNTCKN'][normalize-space()][1])"/>
				<xsl:if test="$hksOwnerName != '' or $hksOwnerId != ''">
					<br/>
					<xsl:text>Mal Sahibi: </xsl:text>
					<xsl:value-of select="$hksOwnerName"/>
					<xsl:if test="$hksOwnerId != ''">
						<xsl:if test="$hksOwnerName != ''">
							<xsl:text> </xsl:text>
						</xsl:if>
						<xsl:text>(VKN/TCKN: </xsl:text>
						<xsl:value-of select="$hksOwnerId"/>
						<xsl:text>)</xsl:text>
					</xsl:if>
				</xsl:if>)xsl";

} // namespace

QByteArray withHksLineDetails(const QByteArray& invoiceStylesheet, bool* applied)
{
    if (applied)
        *applied = false;
    // Only the first line template and the first item name after it are considered.
    const qsizetype line = invoiceStylesheet.indexOf(kLineTemplate);
    if (line < 0)
        return invoiceStylesheet;
    const qsizetype end = invoiceStylesheet.indexOf("</xsl:template>", line);
    const qsizetype name = invoiceStylesheet.indexOf(kItemName, line);
    // The item name must lie before the line template's closing tag; otherwise the match belongs
    // to another template and nothing is inserted.
    if (name < 0 || end < 0 || name > end)
        return invoiceStylesheet;
    QByteArray adapted = invoiceStylesheet;
    // sizeof counts the terminating zero, hence the -1. The details go immediately after the
    // item-name instruction, in the same cell.
    adapted.insert(name + qsizetype(sizeof kItemName) - 1, kHksDetails);
    if (applied)
        *applied = true;
    return adapted;
}

Result<QByteArray> defaultDesignedStylesheet(DocumentKind kind)
{
    static QMutex mutex;
    // Index 0 holds the invoice's stylesheet and index 1 the other kind's; both live until the
    // process ends.
    static QByteArray designed[2];
    QMutexLocker lock(&mutex);
    QByteArray& cached = designed[kind == DocumentKind::Invoice ? 0 : 1];
    // An empty slot is designed again on each call, so a failed design is never cached; a success
    // is reused without redesigning.
    if (cached.isEmpty()) {
        cached = builtinDesignedStylesheet(kind);
        if (kind == DocumentKind::Invoice)
            cached = withHksLineDetails(cached);
    }
    // Empty text is the only failure this function detects.
    if (cached.isEmpty())
        return Failure(QStringLiteral("the built-in stylesheet could not be designed"));
    return cached;
}

} // namespace brisolt
