<?xml version="1.0" encoding="UTF-8"?>
<!-- One instruction whose XPath visits every node once per node per node. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/">
    <xsl:value-of select="count(//*[count(//*[count(//*) &gt; 0]) &gt; 0])"/>
  </xsl:template>
</xsl:stylesheet>
