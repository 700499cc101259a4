<?xml version="1.0" encoding="UTF-8"?>
<!-- Two calls per level, 60 levels: 2^60 calls, shallow enough that the depth limit never ends it. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/">
    <xsl:call-template name="split"><xsl:with-param name="n" select="60"/></xsl:call-template>
  </xsl:template>
  <xsl:template name="split">
    <xsl:param name="n"/>
    <xsl:if test="$n &gt; 0">
      <xsl:call-template name="split"><xsl:with-param name="n" select="$n - 1"/></xsl:call-template>
      <xsl:call-template name="split"><xsl:with-param name="n" select="$n - 1"/></xsl:call-template>
    </xsl:if>
  </xsl:template>
</xsl:stylesheet>
