<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="html" encoding="UTF-8"/>
<xsl:template match="/">
<xsl:variable name="qrCodeData" select="'e-İrsaliye karekod'"/>
<html><body>
<table><tr>
<td><pnlLogo_sol></pnlLogo_sol></td>
<td>İRSALİYE</td>
<td><pnlLogo_sag><div id="firmaLOGO">eski logo</div></pnlLogo_sag></td>
</tr></table>
<table><tr>
<td><pnlAliciInfo_sol><div id="alici">sol eski</div></pnlAliciInfo_sol></td>
<td>Satıcı: Örnek Ticaret A.Ş.</td>
<td><pnlAliciInfo_sag><div id="alici">sağ eski</div></pnlAliciInfo_sag></td>
</tr></table>
<div><pnlKareKod_orta></pnlKareKod_orta></div>
<div><pnlKareKod_sag>eski karekod</pnlKareKod_sag></div>
<pnlImza></pnlImza>
<pnlBanka>
eski not
</pnlBanka>
<pnlBanka></pnlBanka>
</body></html>
</xsl:template>
</xsl:stylesheet>
