<?xml version="1.0" encoding="UTF-8"?>
<!-- A page like the built-in stylesheets': a QR script in the head, the QR block in the body, a
     credit link, and resources the preview must not load. The "QR library" only draws a canvas. -->
<xsl:stylesheet version="2.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="html" version="4.01" encoding="UTF-8" indent="no"/>
<xsl:variable name="qrCodeData" select="/Invoice/ID"/>
<xsl:template match="/">
<html><head><title>QR</title><script type="text/javascript"><![CDATA[
function QRCode(element, options) { this.element = element; this.options = options; }
QRCode.CorrectLevel = { M: 0 };
QRCode.prototype.makeCode = function (text) {
  var canvas = document.createElement("canvas");
  canvas.width = this.options.width; canvas.height = this.options.height;
  canvas.setAttribute("data-length", String(text.length));
  canvas.getContext("2d").fillRect(0, 0, 4, 4);
  this.element.appendChild(canvas);
};
]]></script></head>
<body>
<div id="qrcode" style="padding:10px;text-align:right"></div>
<div id="qrvalue" style="display: none"><xsl:value-of select="$qrCodeData"/></div>
<script type="text/javascript">
var qrcode = new QRCode(document.getElementById("qrcode"), {
width : 150,height : 150,
correctLevel : QRCode.CorrectLevel.M
});
function makeCode (msg) {
qrcode.makeCode(msg);
}
makeCode(document.getElementById("qrvalue").innerHTML);
</script>
<p><a id="credit" href="https://example.com/credit">credit</a>
<a id="blank" href="https://example.com/blank" target="_blank">blank</a>
<a id="file" href="file:///etc/hostname">file</a></p>
<img id="remote" src="http://example.invalid/pixel.png"/>
<img id="local" src="file:///etc/hostname"/>
<img id="inline" src="data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7"/>
</body></html>
</xsl:template>
</xsl:stylesheet>
