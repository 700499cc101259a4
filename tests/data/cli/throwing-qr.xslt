<?xml version="1.0" encoding="UTF-8"?>
<!-- A page whose QR script throws before it draws anything, as a QR library does on a text it
     cannot encode ("code length overflow"); the rest of the page is there. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="html" encoding="UTF-8"/>
<xsl:template match="/">
<html><body><p id="number"><xsl:value-of select="(//*[local-name()='ID'] | //No)[1]"/></p>
<div id="qrcode"></div>
<script type="text/javascript">throw new Error("code length overflow. (1636>1232)");</script>
<p id="after">SAYFANIN SONU</p>
</body></html>
</xsl:template>
</xsl:stylesheet>
