<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="2.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" version="4.01" encoding="ISO-8859-9" indent="no"/>
  <xsl:template match="/">
    <html><head><title>v2</title></head><body><p id="marker">İŞĞÜ RENDERED <xsl:value-of select="count(//*)"/></p></body></html>
  </xsl:template>
</xsl:stylesheet>
