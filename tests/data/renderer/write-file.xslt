<?xml version="1.0" encoding="UTF-8"?>
<!-- Tries to write the file named by the input's target attribute, with EXSLT and with XSLT 1.1. -->
<xsl:stylesheet version="1.1" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:exsl="http://exslt.org/common" extension-element-prefixes="exsl">
  <xsl:param name="how" select="/r/@how"/>
  <xsl:template match="/">
    <xsl:choose>
      <xsl:when test="$how = 'exsl'">
        <exsl:document href="{/r/@target}" method="text"><xsl:text>WRITTEN</xsl:text></exsl:document>
      </xsl:when>
      <xsl:otherwise>
        <xsl:document href="{/r/@target}" method="text"><xsl:text>WRITTEN</xsl:text></xsl:document>
      </xsl:otherwise>
    </xsl:choose>
    <html><body>after</body></html>
  </xsl:template>
</xsl:stylesheet>
