<?xml version="1.0" encoding="UTF-8"?>
<!-- Doubles a 64-character string 27 times (8 GiB of text) and prints its length. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:template name="double">
    <xsl:param name="text"/>
    <xsl:param name="times"/>
    <xsl:choose>
      <xsl:when test="$times &gt; 0">
        <xsl:call-template name="double">
          <xsl:with-param name="text" select="concat($text, $text)"/>
          <xsl:with-param name="times" select="$times - 1"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise>
        <xsl:value-of select="string-length($text)"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>
  <xsl:template match="/">
    <html><body><p id="length">
      <xsl:call-template name="double">
        <xsl:with-param name="text"
            select="'0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef'"/>
        <xsl:with-param name="times" select="27"/>
      </xsl:call-template>
    </p></body></html>
  </xsl:template>
</xsl:stylesheet>
