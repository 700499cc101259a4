<?xml version="1.0" encoding="UTF-8"?>
<!-- A page with a QR place whose script never draws: the QR library is missing. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="html" encoding="UTF-8"/>
<xsl:template match="/">
<html><body><p><xsl:value-of select="Belge/No"/></p>
<div id="qrcode"></div>
<script type="text/javascript">new QRCode(document.getElementById("qrcode"), {width: 150, height: 150});</script>
</body></html>
</xsl:template>
</xsl:stylesheet>
