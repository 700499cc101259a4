<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="2.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform" xmlns:n1="urn:oasis:names:specification:ubl:schema:xsd:DespatchAdvice-2" exclude-result-prefixes="n1">
<xsl:output method="html" version="4.01" encoding="UTF-8" indent="no"/>
<xsl:variable name="qrCodeData" select="'{}'"/>
<xsl:template match="/">
<html><head><script type="text/javascript"><![CDATA[/*@QRCODEJS@*/]]></script><title>e-İrsaliye</title></head>
<body>
<img src="data:image/jpeg;base64,@EMBLEM_BASE64@" alt="E-Fatura Logo" style="width:91px"/>
<table><tr><td><pnlLogo_sol></pnlLogo_sol></td><td><pnlLogo_sag></pnlLogo_sag></td></tr></table>
<pnlAliciInfo_sol></pnlAliciInfo_sol><pnlAliciInfo_sag></pnlAliciInfo_sag>
<pnlKareKod_orta></pnlKareKod_orta><pnlKareKod_sag></pnlKareKod_sag>
<pnlImza></pnlImza>
<pnlBanka></pnlBanka>
</body></html>
</xsl:template>
</xsl:stylesheet>
