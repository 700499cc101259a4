<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<!-- Kendi şablonum: every marker place, nothing else -->
<xsl:variable name="qrCodeData" select="'x'"/>
<xsl:template match="/">
<html><body>
<pnlLogo_sol></pnlLogo_sol><pnlLogo_orta></pnlLogo_orta><pnlLogo_sag></pnlLogo_sag>
<pnlAliciInfo_sol></pnlAliciInfo_sol><pnlAliciInfo_sag></pnlAliciInfo_sag>
<pnlKareKod_orta></pnlKareKod_orta><pnlKareKod_sag></pnlKareKod_sag>
<pnlImza></pnlImza>
<pnlBanka></pnlBanka>
</body></html>
</xsl:template>
</xsl:stylesheet>
