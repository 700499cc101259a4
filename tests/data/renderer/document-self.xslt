<?xml version="1.0" encoding="UTF-8"?>
<!-- Reads a lookup table from its own file with document(''), and tries another file. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:t="urn:brisolt:test" exclude-result-prefixes="t">
  <xsl:output method="html" encoding="UTF-8"/>
  <t:units><t:unit code="C62">Adet</t:unit><t:unit code="KGM">Kilogram</t:unit></t:units>
  <xsl:template match="/">
    <html><body>
      <p id="unit"><xsl:value-of select="document('')/xsl:stylesheet/t:units/t:unit[@code='KGM']"/></p>
      <p id="other"><xsl:value-of select="document(string(/r/@other))/t:none"/></p>
    </body></html>
  </xsl:template>
</xsl:stylesheet>
