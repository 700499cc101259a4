<?xml version="1.0" encoding="UTF-8"?>
<!-- Formats every <n v="..." p="..."/> of the input with the european decimal format, one per line. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:decimal-format name="european" decimal-separator="," grouping-separator="." NaN=""/>
  <xsl:template match="/">
    <xsl:for-each select="//n">
      <xsl:text>[</xsl:text>
      <xsl:value-of select="format-number(@v, @p, 'european')"/>
      <xsl:text>]&#10;</xsl:text>
    </xsl:for-each>
  </xsl:template>
</xsl:stylesheet>
