<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="html" encoding="UTF-8"/>
<xsl:template match="/">
<xsl:variable name="qrCodeData" select="'e-Fatura karekod'"/>
<html><body>
<table><tr>
<td><pnlLogo_sol><div id="firmaLOGO" style="text-align:center;padding-top:15px">
<img  style="Height : 150px;Width : 100%;" align="middle" alt="firma LOGO"	
src="data:image/jpeg;base64,/9j/ESKILOGO"/>
</div></pnlLogo_sol></td>
<td><pnlLogo_orta></pnlLogo_orta></td>
<td><pnlLogo_sag></pnlLogo_sag></td>
</tr></table>
<table><tr>
<td><pnlAliciInfo_sol><div id="alici">eski alıcı</div></pnlAliciInfo_sol></td>
<td>Satıcı: Örnek Ticaret A.Ş.</td>
<td><pnlAliciInfo_sag></pnlAliciInfo_sag></td>
</tr></table>
<div><pnlKareKod_orta></pnlKareKod_orta></div>
<div><pnlKareKod_sag><div id="qrcode">eski karekod</div></pnlKareKod_sag></div>
<pnlImza><div id="frmImza">eski imza</div></pnlImza>
<pnlBanka><div style="padding:5px 15px">
Eski&#160;banka
</div></pnlBanka>
</body></html>
</xsl:template>
</xsl:stylesheet>
