<?xml version="1.0" encoding="UTF-8"?>
<!-- Compares every element with every other one: quadratic XPath work on a large document,
     with little memory. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:template match="/">
    <html><body><p><xsl:value-of select="count(//a[. = //a/@v])"/></p></body></html>
  </xsl:template>
</xsl:stylesheet>
