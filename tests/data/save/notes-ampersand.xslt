<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:template match="/">
<html><body>
<table id="notesTable"><tr><td><pnlBanka><div style="padding:5px 15px">
BANKA&#160;BİLGİSİ<br/>
Ziraat&#160;Bankası&#160;Şişli&#160;Şubesi&#160;&&#160;Vakıfbank
</div></pnlBanka></td></tr></table>
</body></html>
</xsl:template>
</xsl:stylesheet>
