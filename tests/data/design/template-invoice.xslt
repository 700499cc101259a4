<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="html" encoding="UTF-8"/>
<xsl:template match="/">
<xsl:variable name="qrCodeData" select="'e-Fatura karekod'"/>
<html><body>
<table><tr>
<td><pnlLogo_sol></pnlLogo_sol></td>
<td><pnlLogo_orta></pnlLogo_orta></td>
<td><pnlLogo_sag></pnlLogo_sag></td>
</tr></table>
<table><tr>
<td><pnlAliciInfo_sol></pnlAliciInfo_sol></td>
<td>Satıcı: Örnek Ticaret A.Ş.</td>
<td><pnlAliciInfo_sag></pnlAliciInfo_sag></td>
</tr></table>
<div><pnlKareKod_orta></pnlKareKod_orta></div>
<div><pnlKareKod_sag></pnlKareKod_sag></div>
<pnlImza></pnlImza>
<pnlBanka></pnlBanka>
</body></html>
</xsl:template>
</xsl:stylesheet>
