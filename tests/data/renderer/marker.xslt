<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:n1="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2" exclude-result-prefixes="n1">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:template match="/">
    <html><body><p id="marker">RENDERED <xsl:value-of select="n1:Invoice/n1:ID"/></p>
    <p id="note"><xsl:value-of select="n1:Invoice/n1:Note"/></p></body></html>
  </xsl:template>
</xsl:stylesheet>
