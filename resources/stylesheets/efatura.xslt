<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="2.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform" xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2" xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2" xmlns:ccts="urn:un:unece:uncefact:documentation:2" xmlns:clm54217="urn:un:unece:uncefact:codelist:specification:54217:2001" xmlns:clm5639="urn:un:unece:uncefact:codelist:specification:5639:1988" xmlns:clm66411="urn:un:unece:uncefact:codelist:specification:66411:2001" xmlns:clmIANAMIMEMediaType="urn:un:unecee:uncefact:codelist:specification:IANAMIMEMediaType:2003" xmlns:fn="http://www.w3.org/2005/xpath-functions" xmlns:link="http://www.xbrl.org/2003/linkbase" xmlns:n1="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2" xmlns:qdt="urn:oasis:names:specification:ubl:schema:xsd:QualifiedDatatypes-2" xmlns:udt="urn:un:unece:uncefact:data:specification:UnqualifiedDataTypesSchemaModule:2" xmlns:xbrldi="http://xbrl.org/2006/xbrldi" xmlns:xbrli="http://www.xbrl.org/2003/instance" xmlns:xdt="http://www.w3.org/2005/xpath-datatypes" xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:lcl="http://www.efatura.gov.tr/local" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" exclude-result-prefixes="cac cbc ccts clm54217 clm5639 clm66411 clmIANAMIMEMediaType fn link n1 qdt udt xbrldi xbrli xdt xlink xs xsd xsi lcl">
	<!-- The page is drawn by XSLT 1.0 processors (browsers, libxslt); version "2.0" puts them in
	     forwards-compatible mode, in which they skip the character map below. An XSLT 2.0 processor
	     uses it to drop the C1 control characters from the page. -->
	<xsl:character-map name="a">
		<xsl:output-character character="&#128;" string=""/>
		<xsl:output-character character="&#129;" string=""/>
		<xsl:output-character character="&#130;" string=""/>
		<xsl:output-character character="&#131;" string=""/>
		<xsl:output-character character="&#132;" string=""/>
		<xsl:output-character character="&#133;" string=""/>
		<xsl:output-character character="&#134;" string=""/>
		<xsl:output-character character="&#135;" string=""/>
		<xsl:output-character character="&#136;" string=""/>
		<xsl:output-character character="&#137;" string=""/>
		<xsl:output-character character="&#138;" string=""/>
		<xsl:output-character character="&#139;" string=""/>
		<xsl:output-character character="&#140;" string=""/>
		<xsl:output-character character="&#141;" string=""/>
		<xsl:output-character character="&#142;" string=""/>
		<xsl:output-character character="&#143;" string=""/>
		<xsl:output-character character="&#144;" string=""/>
		<xsl:output-character character="&#145;" string=""/>
		<xsl:output-character character="&#146;" string=""/>
		<xsl:output-character character="&#147;" string=""/>
		<xsl:output-character character="&#148;" string=""/>
		<xsl:output-character character="&#149;" string=""/>
		<xsl:output-character character="&#150;" string=""/>
		<xsl:output-character character="&#151;" string=""/>
		<xsl:output-character character="&#152;" string=""/>
		<xsl:output-character character="&#153;" string=""/>
		<xsl:output-character character="&#154;" string=""/>
		<xsl:output-character character="&#155;" string=""/>
		<xsl:output-character character="&#156;" string=""/>
		<xsl:output-character character="&#157;" string=""/>
		<xsl:output-character character="&#158;" string=""/>
		<xsl:output-character character="&#159;" string=""/>
	</xsl:character-map>
	<!-- NaN prints as nothing, so a missing or non-numeric amount leaves its cell empty. -->
	<xsl:decimal-format name="european" decimal-separator="," grouping-separator="." NaN=""/>
	<xsl:output method="html" version="4.0" indent="no" encoding="UTF-8" doctype-public="-//W3C//DTD HTML 4.01 Transitional//EN" doctype-system="http://www.w3.org/TR/html4/loose.dtd" use-character-maps="a"/>
	<xsl:variable name="XML" select="/"/>
	<!-- Values used by every line row are computed once here: evaluated inside a row, a path
	     starting with // would scan the whole document again for each line. -->
	<xsl:variable name="invoices" select="//n1:Invoice"/>
	<xsl:variable name="isExportProfile" select="$invoices/cbc:ProfileID = 'IHRACAT' or $invoices/cbc:ProfileID = 'OZELFATURA'"/>
	<xsl:variable name="lineCount" select="count(n1:Invoice/cac:InvoiceLine)"/>
	<xsl:template match="/">
		<html>
			<head>
				<script type="text/javascript"><![CDATA[/*@QRCODEJS@*/]]></script>
				<style type="text/css">
body {
	background-color: #FFFFFF;
	font-family: 'Tahoma', "Times New Roman", Times, serif;
	font-size: 11px;
	color: #666666;
}
h1 {
	font-size: 1.4em;
	font-family: Arial, Helvetica, sans-serif;
	padding-top: 3px;
	padding-bottom: 3px;
	margin-bottom: 5px;
}
hr {
	height: 2px;
	color: #000000;
	background-color: #000000;
	border-bottom: 1px solid #000000;
}
a, a:hover {
	text-decoration: none;
	color: #70A300;
}
table {
	border-spacing: 0px;
}
td {
	border-color: gray;
}
#despatchTable {
	border-collapse: collapse;
	font-size: 11px;
	float: right;
	border-color: gray;
}
#ettnTable {
	border-collapse: collapse;
	font-size: 11px;
	border-color: gray;
}
#customerPartyTable {
	border-width: 0px;
	border-style: inset;
	border-color: gray;
	border-collapse: collapse;
}
#lineTable {
	border-width: 2px;
	border-style: inset;
	border-color: black;
	border-collapse: collapse;
}
td.lineTableTd {
	border-width: 1px;
	border-style: inset;
	border-color: black;
	padding: 1px;
	background-color: white;
}
tr.lineTableTr {
	border-width: 1px;
	border-style: inset;
	border-color: black;
	padding: 0px;
	background-color: white;
}
td.lineTableBudgetTd {
	border-width: 2px;
	border-style: inset;
	border-color: black;
	border-spacing: 0px;
	padding: 1px;
	background-color: white;
}
#notesTable {
	border-width: 2px;
	border-style: inset;
	border-color: black;
	border-collapse: collapse;
}
#notesTableTd {
	border-width: 0px;
}
#budgetContainerTable {
	border-width: 0px;
	border-spacing: 0px;
	border-style: inset;
	border-color: black;
	border-collapse: collapse;
}
</style>
				<title>e-Fatura</title>
			</head>
			<body style="margin-left:0.6in;margin-right:0.6in;margin-top:0.79in;margin-bottom:0.79in">
				<xsl:for-each select="$XML">
					<xsl:variable name="qrCodeDataText">{"vkntckn":"<xsl:value-of select="n1:Invoice/cac:AccountingSupplierParty/cac:Party/cac:PartyIdentification/cbc:ID[@schemeID='TCKN' or @schemeID='VKN']"/>",
"avkntckn":"<xsl:value-of select="n1:Invoice/cac:AccountingCustomerParty/cac:Party/cac:PartyIdentification/cbc:ID[@schemeID='TCKN' or @schemeID='VKN']"/>",
"senaryo":"<xsl:value-of select="n1:Invoice/cbc:ProfileID"/>",
"tip":"<xsl:value-of select="n1:Invoice/cbc:InvoiceTypeCode"/>",
"tarih":"<xsl:value-of select="n1:Invoice/cbc:IssueDate"/>",
"no":"<xsl:value-of select="n1:Invoice/cbc:ID"/>",
"ettn":"<xsl:value-of select="n1:Invoice/cbc:UUID"/>",
"parabirimi":"<xsl:value-of select="n1:Invoice/cbc:DocumentCurrencyCode"/>",
"malhizmettoplam":"<xsl:value-of select="n1:Invoice/cac:LegalMonetaryTotal/cbc:LineExtensionAmount"/>",
<xsl:for-each select="n1:Invoice/cac:TaxTotal/cac:TaxSubtotal[cac:TaxCategory/cac:TaxScheme/cbc:TaxTypeCode='0015']">"kdvmatrah(<xsl:value-of select="cbc:Percent"/>)":"<xsl:value-of select="cbc:TaxableAmount"/>",
</xsl:for-each>
						<xsl:for-each select="n1:Invoice/cac:TaxTotal/cac:TaxSubtotal[cac:TaxCategory/cac:TaxScheme/cbc:TaxTypeCode='0015']">"hesaplanankdv(<xsl:value-of select="cbc:Percent"/>)":"<xsl:value-of select="cbc:TaxAmount"/>",
</xsl:for-each>"vergidahil":"<xsl:value-of select="n1:Invoice/cac:LegalMonetaryTotal/cbc:TaxInclusiveAmount"/>",
"odenecek":"<xsl:value-of select="n1:Invoice/cac:LegalMonetaryTotal/cbc:PayableAmount"/>"}</xsl:variable>
					<xsl:variable name="qrCodeData" select="translate(translate(normalize-space($qrCodeDataText), '&#9;', ''), '&#10;', '')"/>
					<table border="0" width="800" cellspacing="0" cellpadding="0" style="border-color:blue; ">
						<tbody>
							<tr valign="top">
								<td width="40%" valign="top">
									<pnlLogo_sol></pnlLogo_sol>
									<br/>
									<hr/>
									<table align="center" border="0" width="100%">
										<tbody>
											<xsl:for-each select="n1:Invoice/cac:AccountingSupplierParty/cac:Party">
												<tr align="left">
													<td align="left">
														<xsl:if test="cac:PartyName">
															<xsl:value-of select="cac:PartyName/cbc:Name"/>
															<br/>
														</xsl:if>
														<xsl:for-each select="cac:Person">
															<xsl:for-each select="cbc:Title">
																<xsl:value-of select="."/>
																<xsl:text>&#160;</xsl:text>
															</xsl:for-each>
															<xsl:for-each select="cbc:FirstName">
																<xsl:value-of select="."/>
																<xsl:text>&#160;</xsl:text>
															</xsl:for-each>
															<xsl:for-each select="cbc:MiddleName">
																<xsl:value-of select="."/>
																<xsl:text>&#160;</xsl:text>
															</xsl:for-each>
															<xsl:for-each select="cbc:FamilyName">
																<xsl:value-of select="."/>
																<xsl:text>&#160;</xsl:text>
															</xsl:for-each>
															<xsl:value-of select="cbc:NameSuffix"/>
														</xsl:for-each>
													</td>
												</tr>
												<xsl:for-each select="cac:PostalAddress">
													<tr align="left">
														<td align="left">
															<xsl:value-of select="cbc:StreetName"/>
															<xsl:text>&#160;</xsl:text>
															<xsl:value-of select="cbc:BuildingName"/>
															<xsl:if test="cbc:BuildingNumber">
																<xsl:text> No:</xsl:text>
																<xsl:value-of select="cbc:BuildingNumber"/>
																<xsl:text>&#160;</xsl:text>
															</xsl:if>
															<br/>
															<xsl:value-of select="cbc:PostalZone"/>
															<xsl:text>&#160;</xsl:text>
															<xsl:value-of select="cbc:CitySubdivisionName"/>
															<xsl:text>/ </xsl:text>
															<xsl:value-of select="cbc:CityName"/>
															<xsl:text>&#160;</xsl:text>
														</td>
													</tr>
												</xsl:for-each>
											</xsl:for-each>
											<xsl:for-each select="$invoices/cac:AccountingSupplierParty/cac:Party/cbc:WebsiteURI">
												<tr align="left">
													<td align="left">
														<xsl:text>Web Sitesi: </xsl:text>
														<xsl:value-of select="."/>
													</td>
												</tr>
											</xsl:for-each>
											<xsl:for-each select="$invoices/cac:AccountingSupplierParty/cac:Party/cac:Contact/cbc:ElectronicMail">
												<tr align="left">
													<td align="left">
														<xsl:text>E-Posta: </xsl:text>
														<xsl:value-of select="."/>
													</td>
												</tr>
											</xsl:for-each>
											<tr align="left">
												<td align="left">
													<xsl:text>Vergi Dairesi: </xsl:text>
													<xsl:for-each select="n1:Invoice/cac:AccountingSupplierParty/cac:Party/cac:PartyTaxScheme">
														<xsl:value-of select="cac:TaxScheme/cbc:Name"/>
														<xsl:text>&#160; </xsl:text>
													</xsl:for-each>
												</td>
											</tr>
											<xsl:for-each select="$invoices/cac:AccountingSupplierParty/cac:Party/cac:PartyIdentification">
												<tr align="left">
													<td align="left">
														<xsl:value-of select="cbc:ID/@schemeID"/>
														<xsl:text>: </xsl:text>
														<xsl:value-of select="cbc:ID"/>
													</td>
												</tr>
											</xsl:for-each>
										</tbody>
									</table>
									<hr/>
									<pnlAliciInfo_sol></pnlAliciInfo_sol>
									<table>
										<tbody>
											<tr>
												<td id="ettnTable" align="left" valign="top">
													<span style="font-weight:bold; ">ETTN:</span>
													<xsl:text>&#160;</xsl:text>
													<xsl:value-of select="n1:Invoice/cbc:UUID"/>
												</td>
											</tr>
										</tbody>
									</table>
								</td>
								<td width="20%" align="center" valign="top">
									<br/>
									<br/>
									<img style="width:91px;" align="middle" alt="E-Fatura Logo" src="data:image/jpeg;base64,@EMBLEM_BASE64@"/>
									<h1 align="center">
										<span style="font-weight:bold; "></span>
									</h1>
									<xsl:variable name="invoiceType">
										<xsl:choose>
											<xsl:when test="normalize-space(n1:Invoice/cbc:ProfileID) = 'EARSIVFATURA'">E-ARŞİV FATURA</xsl:when>
											<xsl:otherwise>E-FATURA</xsl:otherwise>
										</xsl:choose>
									</xsl:variable>
									<span style="font-size:1em;font-family:Tahoma;font-weight:bold">
										<xsl:value-of select="$invoiceType"/>
									</span>
									<pnlLogo_orta></pnlLogo_orta>
									<pnlImza></pnlImza>
									<pnlKareKod_orta></pnlKareKod_orta>
								</td>
								<td width="40%" valign="top">
									<pnlKareKod_sag></pnlKareKod_sag>
									<pnlLogo_sag></pnlLogo_sag>
									<pnlAliciInfo_sag></pnlAliciInfo_sag>
									<table id="despatchTable" border="1" width="100%">
										<tbody>
											<tr>
												<td style="width:105px;" align="left">
													<span style="font-weight:bold; ">Özelleştirme No:</span>
												</td>
												<td style="width:110px;" align="left">
													<xsl:value-of select="n1:Invoice/cbc:CustomizationID"/>
												</td>
											</tr>
											<tr style="height:13px; ">
												<td align="left">
													<span style="font-weight:bold; ">Senaryo:</span>
												</td>
												<td align="left">
													<xsl:value-of select="n1:Invoice/cbc:ProfileID"/>
												</td>
											</tr>
											<tr style="height:13px; ">
												<td align="left">
													<span style="font-weight:bold; ">Fatura Tipi:</span>
												</td>
												<td align="left">
													<xsl:value-of select="n1:Invoice/cbc:InvoiceTypeCode"/>
												</td>
											</tr>
											<tr style="height:13px; ">
												<td align="left">
													<span style="font-weight:bold; ">Fatura No:</span>
												</td>
												<td align="left">
													<xsl:value-of select="n1:Invoice/cbc:ID"/>
												</td>
											</tr>
											<tr style="height:13px; ">
												<td align="left">
													<span style="font-weight:bold; ">Fatura Tarihi:</span>
												</td>
												<td align="left">
													<xsl:apply-templates select="n1:Invoice/cbc:IssueDate"/>
												</td>
											</tr>
											<xsl:for-each select="n1:Invoice/cac:DespatchDocumentReference">
												<tr style="height:13px; ">
													<td align="left">
														<span style="font-weight:bold; ">İrsaliye No:&#160;</span>
													</td>
													<td align="left">
														<xsl:value-of select="cbc:ID"/>
													</td>
												</tr>
												<tr style="height:13px; ">
													<td align="left">
														<span style="font-weight:bold; ">İrsaliye Tarihi:</span>
													</td>
													<td align="left">
														<xsl:apply-templates select="cbc:IssueDate"/>
													</td>
												</tr>
											</xsl:for-each>
											<xsl:if test="$invoices/cac:OrderReference">
												<tr style="height:13px; ">
													<td align="left">
														<span style="font-weight:bold; ">Sipariş No:</span>
													</td>
													<td align="left">
														<xsl:value-of select="n1:Invoice/cac:OrderReference/cbc:ID"/>
													</td>
												</tr>
											</xsl:if>
											<xsl:if test="n1:Invoice/cac:OrderReference/cbc:IssueDate">
												<tr style="height:13px; ">
													<td align="left">
														<span style="font-weight:bold; ">Sipariş Tarihi:</span>
													</td>
													<td align="left">
														<xsl:apply-templates select="n1:Invoice/cac:OrderReference/cbc:IssueDate"/>
													</td>
												</tr>
											</xsl:if>
											<xsl:for-each select="n1:Invoice/cac:TaxRepresentativeParty/cac:PartyIdentification/cbc:ID[@schemeID='ARACIKURUMVKN']">
												<tr>
													<td style="width:105px;" align="left">
														<span style="font-weight:bold; ">Aracı Kurum VKN:</span>
													</td>
													<td style="width:110px;" align="left">
														<xsl:value-of select="."/>
													</td>
												</tr>
												<tr>
													<td style="width:105px;" align="left">
														<span style="font-weight:bold; ">Aracı Kurum Unvan:</span>
													</td>
													<td style="width:110px;" align="left">
														<xsl:value-of select="../../cac:PartyName/cbc:Name"/>
													</td>
												</tr>
											</xsl:for-each>
										</tbody>
									</table>
								</td>
							</tr>
						</tbody>
					</table>
					<div id="lineTableAligner">
						<span>&#160;</span>
					</div>
					<table border="1" id="lineTable" width="800">
						<tbody>
							<tr class="lineTableTr">
								<td class="lineTableTd" style="width:3%" align="center">
									<span style="font-weight:bold; ">Sıra No</span>
								</td>
								<td class="lineTableTd" style="width:20%" align="center">
									<span style="font-weight:bold; ">Mal Hizmet</span>
								</td>
								<td class="lineTableTd" style="width:7.4%" align="center">
									<span style="font-weight:bold; ">Miktar</span>
								</td>
								<td class="lineTableTd" style="width:9%" align="center">
									<span style="font-weight:bold; ">Birim Fiyat</span>
								</td>
								<td class="lineTableTd" style="width:7%" align="center">
									<span style="font-weight:bold; ">İskonto/ Arttırım Oranı</span>
								</td>
								<td class="lineTableTd" style="width:9%" align="center">
									<span style="font-weight:bold; ">İskonto/ Arttırım Tutarı</span>
								</td>
								<td class="lineTableTd" style="width:9%" align="center">
									<span style="font-weight:bold; ">İskonto/ Arttırım Nedeni</span>
								</td>
								<td class="lineTableTd" style="width:7%" align="center">
									<span style="font-weight:bold; ">KDV Oranı</span>
								</td>
								<td class="lineTableTd" style="width:10%" align="center">
									<span style="font-weight:bold; ">KDV Tutarı</span>
								</td>
								<td class="lineTableTd" style="width:17%" align="center">
									<span style="font-weight:bold; ">Diğer Vergiler</span>
								</td>
								<td class="lineTableTd" style="width:10.6%" align="center">
									<span style="font-weight:bold; ">Mal Hizmet Tutarı</span>
								</td>
								<xsl:if test="$isExportProfile">
									<td class="lineTableTd" style="width:10.6%" align="center">
										<span style="font-weight:bold; ">Teslim Şartı</span>
									</td>
									<td class="lineTableTd" style="width:10.6%" align="center">
										<span style="font-weight:bold; ">Eşya Kap Cinsi</span>
									</td>
									<td class="lineTableTd" style="width:10.6%" align="center">
										<span style="font-weight:bold; ">Kap No</span>
									</td>
									<td class="lineTableTd" style="width:10.6%" align="center">
										<span style="font-weight:bold; ">Kap Adet</span>
									</td>
									<td class="lineTableTd" style="width:10.6%" align="center">
										<span style="font-weight:bold; ">Teslim/Bedel Ödeme Yeri</span>
									</td>
									<td class="lineTableTd" style="width:10.6%" align="center">
										<span style="font-weight:bold; ">Gönderilme Şekli</span>
									</td>
									<td class="lineTableTd" style="width:10.6%" align="center">
										<span style="font-weight:bold; ">GTİP</span>
									</td>
									<td class="lineTableTd" style="width:10.6%" align="center">
										<span style="font-weight:bold; ">Byn. Edilen Kıymet Değeri</span>
									</td>
								</xsl:if>
							</tr>
							<!-- Twenty or more lines: one row each. Fewer: the lines, then empty rows up to
							     twenty, one for each position k that has no line. -->
							<xsl:apply-templates select="n1:Invoice/cac:InvoiceLine"/>
							<xsl:if test="$lineCount &lt; 1">
								<xsl:apply-templates select="n1:Invoice"/>
							</xsl:if>
							<xsl:if test="$lineCount &lt; 2">
								<xsl:apply-templates select="n1:Invoice"/>
							</xsl:if>
							<xsl:if test="$lineCount &lt; 3">
								<xsl:apply-templates select="n1:Invoice"/>
							</xsl:if>
							<xsl:if test="$lineCount &lt; 4">
								<xsl:apply-templates select="n1:Invoice"/>
							</xsl:if>
							<xsl:if test="$lineCount &lt; 5">
								<xsl:apply-templates select="n1:Invoice"/>
							</xsl:if>
							<xsl:if test="$lineCount &lt; 6">
								<xsl:apply-templates select="n1:Invoice"/>
							</xsl:if>
							<xsl:if test="$lineCount &lt; 7">
								<xsl:apply-templates select="n1:Invoice"/>
							</xsl:if>
							<xsl:if test="$lineCount &lt; 8">
								<xsl:apply-templates select="n1:Invoice"/>
							</xsl:if>
							<xsl:if test="$lineCount &lt; 9">
								<xsl:apply-templates select="n1:Invoice"/>
							</xsl:if>
							<xsl:if test="$lineCount &lt; 10">
								<xsl:apply-templates select="n1:Invoice"/>
							</xsl:if>
							<xsl:if test="$lineCount &lt; 11">
								<xsl:apply-templates select="n1:Invoice"/>
							</xsl:if>
							<xsl:if test="$lineCount &lt; 12">
								<xsl:apply-templates select="n1:Invoice"/>
							</xsl:if>
							<xsl:if test="$lineCount &lt; 13">
								<xsl:apply-templates select="n1:Invoice"/>
							</xsl:if>
							<xsl:if test="$lineCount &lt; 14">
								<xsl:apply-templates select="n1:Invoice"/>
							</xsl:if>
							<xsl:if test="$lineCount &lt; 15">
								<xsl:apply-templates select="n1:Invoice"/>
							</xsl:if>
							<xsl:if test="$lineCount &lt; 16">
								<xsl:apply-templates select="n1:Invoice"/>
							</xsl:if>
							<xsl:if test="$lineCount &lt; 17">
								<xsl:apply-templates select="n1:Invoice"/>
							</xsl:if>
							<xsl:if test="$lineCount &lt; 18">
								<xsl:apply-templates select="n1:Invoice"/>
							</xsl:if>
							<xsl:if test="$lineCount &lt; 19">
								<xsl:apply-templates select="n1:Invoice"/>
							</xsl:if>
							<xsl:if test="$lineCount &lt; 20">
								<xsl:apply-templates select="n1:Invoice"/>
							</xsl:if>
						</tbody>
					</table>
				</xsl:for-each>
				<!-- A non-zero charge total; without one the totals show as they always did. -->
				<xsl:variable name="chargeTotal" select="(n1:Invoice/cac:LegalMonetaryTotal/cbc:ChargeTotalAmount[number(.) &gt; 0 or number(.) &lt; 0])[1]"/>
				<table id="budgetContainerTable" width="800px">
					<tbody>
						<tr align="right">
							<td/>
							<td class="lineTableBudgetTd" style="width:200px" align="right">
								<span style="font-weight:bold; ">Mal Hizmet Toplam Tutarı</span>
							</td>
							<td class="lineTableBudgetTd" style="width:81px; " align="right">
								<xsl:for-each select="n1:Invoice/cac:LegalMonetaryTotal/cbc:LineExtensionAmount">
									<xsl:call-template name="Curr_Type"/>
								</xsl:for-each>
							</td>
						</tr>
						<xsl:for-each select="n1:Invoice/cac:TaxTotal/cac:TaxSubtotal[cac:TaxCategory/cac:TaxScheme/cbc:TaxTypeCode = '4171']">
							<tr align="right">
								<td/>
								<td class="lineTableBudgetTd" style="width:200px" align="right">
									<span style="font-weight:bold; ">Teslim Bedeli</span>
								</td>
								<td class="lineTableBudgetTd" style="width:81px; " align="right">
									<xsl:for-each select="/n1:Invoice/cac:LegalMonetaryTotal/cbc:LineExtensionAmount">
										<xsl:call-template name="Curr_Type"/>
									</xsl:for-each>
								</td>
							</tr>
						</xsl:for-each>
						<tr align="right">
							<td/>
							<td class="lineTableBudgetTd" style="width:200px" align="right">
								<span style="font-weight:bold; ">
									<xsl:choose>
										<xsl:when test="not($chargeTotal) and n1:Invoice/cac:AllowanceCharge/cbc:ChargeIndicator = 'true'">
											<xsl:text>Toplam Arttırım - </xsl:text>
											<xsl:for-each select="n1:Invoice/cac:AllowanceCharge">
												<xsl:value-of select="cbc:AllowanceChargeReason"/>
											</xsl:for-each>
										</xsl:when>
										<xsl:otherwise>Toplam İskonto</xsl:otherwise>
									</xsl:choose>
								</span>
							</td>
							<td class="lineTableBudgetTd" style="width:81px; " align="right">
								<xsl:for-each select="n1:Invoice/cac:LegalMonetaryTotal/cbc:AllowanceTotalAmount">
									<xsl:call-template name="Curr_Type"/>
								</xsl:for-each>
							</td>
						</tr>
						<!-- A document-level charge total of its own, beside the allowance total. -->
						<xsl:for-each select="$chargeTotal">
							<tr align="right">
								<td/>
								<td class="lineTableBudgetTd" style="width:200px" align="right">
									<span style="font-weight:bold; ">Toplam Arttırım</span>
								</td>
								<td class="lineTableBudgetTd" style="width:81px; " align="right">
									<xsl:call-template name="Curr_Type"/>
								</td>
							</tr>
						</xsl:for-each>
						<xsl:for-each select="n1:Invoice/cac:TaxTotal/cac:TaxSubtotal">
							<tr align="right">
								<td/>
								<td class="lineTableBudgetTd" style="width:211px" align="right">
									<span style="font-weight:bold; ">
										<xsl:text>Hesaplanan </xsl:text>
										<xsl:value-of select="cac:TaxCategory/cac:TaxScheme/cbc:Name"/>
										<xsl:if test="not(/n1:Invoice/cbc:InvoiceTypeCode = 'OZELMATRAH')">
											<xsl:text>(%</xsl:text>
											<xsl:value-of select="cbc:Percent"/>
											<xsl:text>)</xsl:text>
										</xsl:if>
									</span>
								</td>
								<td class="lineTableBudgetTd" style="width:82px; " align="right">
									<xsl:choose>
										<xsl:when test="/n1:Invoice/cbc:InvoiceTypeCode = 'OZELMATRAH'">
											<xsl:text> DAHİLDİR</xsl:text>
										</xsl:when>
										<xsl:otherwise>
											<xsl:for-each select="cbc:TaxAmount">
												<xsl:text> </xsl:text>
												<xsl:call-template name="Curr_Type"/>
											</xsl:for-each>
										</xsl:otherwise>
									</xsl:choose>
								</td>
							</tr>
						</xsl:for-each>
						<xsl:for-each select="n1:Invoice/cac:TaxTotal/cac:TaxSubtotal[cac:TaxCategory/cac:TaxScheme/cbc:TaxTypeCode = '4171']">
							<tr align="right">
								<td/>
								<td class="lineTableBudgetTd" style="width:200px" align="right">
									<span style="font-weight:bold; ">KDV Matrahı</span>
								</td>
								<td class="lineTableBudgetTd" style="width:81px; " align="right">
									<xsl:variable name="amount" select="format-number(sum(/n1:Invoice/cac:TaxTotal/cac:TaxSubtotal[cac:TaxCategory/cac:TaxScheme/cbc:TaxTypeCode = 15]/cbc:TaxableAmount), '###.##0,00', 'european')"/>
									<xsl:value-of select="$amount"/>
									<xsl:for-each select="/n1:Invoice/cac:LegalMonetaryTotal/cbc:TaxInclusiveAmount/@currencyID">
										<xsl:call-template name="Currency_Separator">
											<xsl:with-param name="amount" select="$amount"/>
											<xsl:with-param name="lira" select=". = 'TRL' or . = 'TRY'"/>
										</xsl:call-template>
										<xsl:choose>
											<xsl:when test=". = 'TRL' or . = 'TRY'">TL</xsl:when>
											<xsl:otherwise>
												<xsl:value-of select="."/>
											</xsl:otherwise>
										</xsl:choose>
									</xsl:for-each>
								</td>
							</tr>
							<tr align="right">
								<td/>
								<td class="lineTableBudgetTd" style="width:200px" align="right">
									<span style="font-weight:bold; ">Tevkifat Dahil Toplam Tutar</span>
								</td>
								<td class="lineTableBudgetTd" style="width:81px; " align="right">
									<xsl:for-each select="/n1:Invoice/cac:LegalMonetaryTotal/cbc:TaxInclusiveAmount">
										<xsl:call-template name="Curr_Type"/>
									</xsl:for-each>
								</td>
							</tr>
							<tr align="right">
								<td/>
								<td class="lineTableBudgetTd" style="width:200px" align="right">
									<span style="font-weight:bold; ">Tevkifat Hariç Toplam Tutar</span>
								</td>
								<td class="lineTableBudgetTd" style="width:81px; " align="right">
									<xsl:for-each select="/n1:Invoice/cac:LegalMonetaryTotal/cbc:PayableAmount">
										<xsl:call-template name="Curr_Type"/>
									</xsl:for-each>
								</td>
							</tr>
						</xsl:for-each>
						<xsl:for-each select="n1:Invoice/cac:WithholdingTaxTotal/cac:TaxSubtotal">
							<tr align="right">
								<td/>
								<td class="lineTableBudgetTd" style="width:211px" align="right">
									<span style="font-weight:bold; ">
										<xsl:text>Hesaplanan KDV Tevkifat(%</xsl:text>
										<xsl:value-of select="cbc:Percent"/>
										<xsl:text>)</xsl:text>
									</span>
								</td>
								<td class="lineTableBudgetTd" style="width:82px; " align="right">
									<xsl:for-each select="cbc:TaxAmount">
										<xsl:text> </xsl:text>
										<xsl:call-template name="Curr_Type"/>
									</xsl:for-each>
								</td>
							</tr>
						</xsl:for-each>
						<!-- Withholding given as a document tax subtotal of code 9015. The currency
						     follows the amounts directly; only "TRL" is written as TL here. -->
						<xsl:variable name="withholding9015Taxable" select="sum(n1:Invoice/cac:TaxTotal/cac:TaxSubtotal[cac:TaxCategory/cac:TaxScheme/cbc:TaxTypeCode = 9015]/cbc:TaxableAmount)"/>
						<xsl:if test="$withholding9015Taxable &gt; 0">
							<xsl:variable name="currency9015">
								<xsl:choose>
									<xsl:when test="n1:Invoice/cbc:DocumentCurrencyCode = 'TRL'">TL</xsl:when>
									<xsl:otherwise>
										<xsl:value-of select="n1:Invoice/cbc:DocumentCurrencyCode"/>
									</xsl:otherwise>
								</xsl:choose>
							</xsl:variable>
							<tr align="right">
								<td/>
								<td class="lineTableBudgetTd" style="width:211px" align="right">
									<span style="font-weight:bold; ">Tevkifata Tabi İşlem Tutarı</span>
								</td>
								<td class="lineTableBudgetTd" style="width:82px; " align="right">
									<xsl:value-of select="format-number(sum(n1:Invoice/cac:InvoiceLine[cac:TaxTotal/cac:TaxSubtotal/cac:TaxCategory/cac:TaxScheme/cbc:TaxTypeCode = 9015]/cbc:LineExtensionAmount), '###.##0,00', 'european')"/>
									<xsl:value-of select="$currency9015"/>
								</td>
							</tr>
							<tr align="right">
								<td/>
								<td class="lineTableBudgetTd" style="width:211px" align="right">
									<span style="font-weight:bold; ">Tevkifata Tabi İşlem Üzerinden Hes. KDV</span>
								</td>
								<td class="lineTableBudgetTd" style="width:82px; " align="right">
									<xsl:value-of select="format-number($withholding9015Taxable, '###.##0,00', 'european')"/>
									<xsl:value-of select="$currency9015"/>
								</td>
							</tr>
						</xsl:if>
						<!-- Withholding given on the lines. Each row shows its own sum only, also
						     when the invoice gives its withholding in both ways at once. -->
						<xsl:if test="n1:Invoice/cac:InvoiceLine/cac:WithholdingTaxTotal/cac:TaxSubtotal">
							<xsl:variable name="currencyLineWithholding">
								<xsl:choose>
									<xsl:when test="n1:Invoice/cbc:DocumentCurrencyCode = 'TRL' or n1:Invoice/cbc:DocumentCurrencyCode = 'TRY'">TL</xsl:when>
									<xsl:otherwise>
										<xsl:value-of select="n1:Invoice/cbc:DocumentCurrencyCode"/>
									</xsl:otherwise>
								</xsl:choose>
							</xsl:variable>
							<tr align="right">
								<td/>
								<td class="lineTableBudgetTd" style="width:211px" align="right">
									<span style="font-weight:bold; ">Tevkifata Tabi İşlem Tutarı</span>
								</td>
								<td class="lineTableBudgetTd" style="width:82px; " align="right">
									<xsl:value-of select="format-number(sum(n1:Invoice/cac:InvoiceLine[cac:WithholdingTaxTotal/cac:TaxSubtotal/cac:TaxCategory/cac:TaxScheme]/cbc:LineExtensionAmount), '###.##0,00', 'european')"/>
									<xsl:value-of select="$currencyLineWithholding"/>
								</td>
							</tr>
							<tr align="right">
								<td/>
								<td class="lineTableBudgetTd" style="width:211px" align="right">
									<span style="font-weight:bold; ">Tevkifata Tabi İşlem Üzerinden Hes. KDV</span>
								</td>
								<td class="lineTableBudgetTd" style="width:82px; " align="right">
									<xsl:value-of select="format-number(sum(n1:Invoice/cac:WithholdingTaxTotal/cac:TaxSubtotal[cac:TaxCategory/cac:TaxScheme]/cbc:TaxableAmount), '###.##0,00', 'european')"/>
									<xsl:value-of select="$currencyLineWithholding"/>
								</td>
							</tr>
						</xsl:if>
						<tr align="right">
							<td/>
							<td class="lineTableBudgetTd" style="width:200px" align="right">
								<span style="font-weight:bold; ">Vergiler Dahil Toplam Tutar</span>
							</td>
							<td class="lineTableBudgetTd" style="width:82px; " align="right">
								<xsl:for-each select="n1:Invoice/cac:LegalMonetaryTotal/cbc:TaxInclusiveAmount">
									<xsl:call-template name="Curr_Type"/>
								</xsl:for-each>
							</td>
						</tr>
						<tr align="right">
							<td/>
							<td class="lineTableBudgetTd" style="width:200px" align="right">
								<span style="font-weight:bold; ">Ödenecek Tutar</span>
							</td>
							<td class="lineTableBudgetTd" style="width:82px; " align="right">
								<xsl:for-each select="n1:Invoice/cac:LegalMonetaryTotal/cbc:PayableAmount">
									<xsl:call-template name="Curr_Type"/>
								</xsl:for-each>
							</td>
						</tr>
						<xsl:for-each select="n1:Invoice/cac:Delivery/cac:Shipment/cbc:DeclaredCustomsValueAmount">
							<tr align="right">
								<td/>
								<td class="lineTableBudgetTd" style="width:200px" align="right">
									<span style="font-weight:bold; ">Toplam Byn. Edl. Kıymet Değeri</span>
								</td>
								<td class="lineTableBudgetTd" style="width:82px; " align="right">
									<xsl:call-template name="Curr_Type"/>
								</td>
							</tr>
						</xsl:for-each>
						<xsl:variable name="exchangeRate" select="$invoices/cac:PricingExchangeRate/cbc:CalculationRate"/>
						<xsl:if test="$invoices/cbc:DocumentCurrencyCode != 'TRY' and $invoices/cbc:DocumentCurrencyCode != 'TRL'">
							<xsl:for-each select="n1:Invoice/cac:TaxTotal/cac:TaxSubtotal">
								<tr align="right">
									<td/>
									<td class="lineTableBudgetTd" style="width:200px" align="right">
										<span style="font-weight:bold; ">
											<xsl:text>Hesaplanan </xsl:text>
											<xsl:value-of select="cac:TaxCategory/cac:TaxScheme/cbc:Name"/>
											<xsl:text>(%</xsl:text>
											<xsl:value-of select="cbc:Percent"/>
											<xsl:text>) (TL)</xsl:text>
										</span>
									</td>
									<td class="lineTableBudgetTd" style="width:81px; " align="right">
										<xsl:variable name="amount" select="format-number(cbc:TaxAmount * $exchangeRate, '###.##0,00', 'european')"/>
										<xsl:value-of select="$amount"/>
										<xsl:call-template name="Currency_Separator">
											<xsl:with-param name="amount" select="$amount"/>
											<xsl:with-param name="lira" select="true()"/>
										</xsl:call-template>
										<xsl:text>TL</xsl:text>
									</td>
								</tr>
							</xsl:for-each>
						</xsl:if>
						<xsl:if test="n1:Invoice/cac:LegalMonetaryTotal/cbc:LineExtensionAmount/@currencyID != 'TRL' and n1:Invoice/cac:LegalMonetaryTotal/cbc:LineExtensionAmount/@currencyID != 'TRY'">
							<tr align="right">
								<td/>
								<td class="lineTableBudgetTd" style="width:200px" align="right">
									<span style="font-weight:bold; ">Mal Hizmet Toplam Tutarı(TL)</span>
								</td>
								<td class="lineTableBudgetTd" style="width:81px; " align="right">
									<xsl:variable name="amount" select="format-number(n1:Invoice/cac:LegalMonetaryTotal/cbc:LineExtensionAmount * $exchangeRate, '###.##0,00', 'european')"/>
									<xsl:value-of select="$amount"/>
									<xsl:call-template name="Currency_Separator">
										<xsl:with-param name="amount" select="$amount"/>
										<xsl:with-param name="lira" select="true()"/>
									</xsl:call-template>
									<xsl:text>TL</xsl:text>
								</td>
							</tr>
							<tr align="right">
								<td/>
								<td class="lineTableBudgetTd" style="width:200px" align="right">
									<span style="font-weight:bold; ">Vergiler Dahil Toplam Tutar(TL)</span>
								</td>
								<td class="lineTableBudgetTd" style="width:82px; " align="right">
									<xsl:variable name="amount" select="format-number(n1:Invoice/cac:LegalMonetaryTotal/cbc:TaxInclusiveAmount * $exchangeRate, '###.##0,00', 'european')"/>
									<xsl:value-of select="$amount"/>
									<xsl:call-template name="Currency_Separator">
										<xsl:with-param name="amount" select="$amount"/>
										<xsl:with-param name="lira" select="true()"/>
									</xsl:call-template>
									<xsl:text>TL</xsl:text>
								</td>
							</tr>
							<tr align="right">
								<td/>
								<td class="lineTableBudgetTd" style="width:200px" align="right">
									<span style="font-weight:bold; ">Ödenecek Tutar(TL)</span>
								</td>
								<td class="lineTableBudgetTd" style="width:82px; " align="right">
									<xsl:variable name="amount" select="format-number(n1:Invoice/cac:LegalMonetaryTotal/cbc:PayableAmount * $exchangeRate, '###.##0,00', 'european')"/>
									<xsl:value-of select="$amount"/>
									<xsl:call-template name="Currency_Separator">
										<xsl:with-param name="amount" select="$amount"/>
										<xsl:with-param name="lira" select="true()"/>
									</xsl:call-template>
									<xsl:text>TL</xsl:text>
								</td>
							</tr>
						</xsl:if>
					</tbody>
				</table>
				<br/>
				<xsl:variable name="returnedInvoiceCodes" select="$invoices/cac:BillingReference/cac:InvoiceDocumentReference/cbc:DocumentTypeCode[. = 'İADE' or . = 'IADE']"/>
				<xsl:if test="$returnedInvoiceCodes">
					<table id="lineTable" width="800">
						<thead>
							<tr>
								<td align="left">
									<span style="font-weight:bold; ">&#160;&#160;&#160;&#160;&#160;İadeye Konu Olan Faturalar</span>
								</td>
							</tr>
						</thead>
						<tbody>
							<tr class="lineTableTr" align="left">
								<td class="lineTableTd">
									<span style="font-weight:bold; ">&#160;&#160;&#160;&#160;&#160;Fatura No</span>
								</td>
								<td class="lineTableTd">
									<span style="font-weight:bold; ">&#160;&#160;&#160;&#160;&#160;Tarih</span>
								</td>
							</tr>
							<xsl:for-each select="$returnedInvoiceCodes">
								<tr class="lineTableTr" align="left">
									<td class="lineTableTd">
										<xsl:text>&#160;&#160;&#160;&#160;&#160;</xsl:text>
										<xsl:value-of select="../cbc:ID"/>
									</td>
									<td class="lineTableTd">
										<xsl:text>&#160;&#160;&#160;&#160;&#160;</xsl:text>
										<xsl:apply-templates select="../cbc:IssueDate"/>
									</td>
								</tr>
							</xsl:for-each>
						</tbody>
					</table>
				</xsl:if>
				<br/>
				<xsl:variable name="receiptCodes" select="$invoices/cac:BillingReference/cac:AdditionalDocumentReference/cbc:DocumentTypeCode[. = 'OKCBF']"/>
				<xsl:if test="$receiptCodes">
					<table border="1" id="lineTable" width="800">
						<thead>
							<tr>
								<th colspan="6">ÖKC Bilgileri</th>
							</tr>
						</thead>
						<tbody>
							<tr id="okcbfHeadTr" style="font-weight:bold;">
								<th style="width:20%">Fiş Numarası</th>
								<th style="width:10%" align="center">Fiş Tarihi</th>
								<th style="width:10%" align="center">Fiş Saati</th>
								<th style="width:40%" align="center">Fiş Tipi</th>
								<th style="width:10%" align="center">Z Rapor No</th>
								<th style="width:10%" align="center">ÖKC Seri No</th>
							</tr>
							<xsl:for-each select="$receiptCodes">
								<xsl:for-each select="..">
								<tr>
									<td>
										<xsl:value-of select="cbc:ID"/>
									</td>
									<td align="center">
										<xsl:value-of select="cbc:IssueDate"/>
									</td>
									<td align="center">
										<xsl:value-of select="substring(cac:ValidityPeriod/cbc:StartTime, 1, 5)"/>
									</td>
									<td align="center">
										<xsl:choose>
											<xsl:when test="cbc:DocumentDescription = 'AVANS'">Ön Tahsilat(Avans) Bilgi Fişi</xsl:when>
											<xsl:when test="cbc:DocumentDescription = 'YEMEK_FIS'">Yemek Fişi/Kartı ile Yapılan Tahsilat Bilgi Fişi</xsl:when>
											<xsl:when test="cbc:DocumentDescription = 'E-FATURA'">E-Fatura Bilgi Fişi</xsl:when>
											<xsl:when test="cbc:DocumentDescription = 'E-FATURA_IRSALIYE'">İrsaliye Yerine Geçen E-Fatura Bilgi Fişi</xsl:when>
											<xsl:when test="cbc:DocumentDescription = 'E-ARSIV'">E-Arşiv Bilgi Fişi</xsl:when>
											<xsl:when test="cbc:DocumentDescription = 'E-ARSIV_IRSALIYE'">İrsaliye Yerine Geçen E-Arşiv Bilgi Fişi</xsl:when>
											<xsl:when test="cbc:DocumentDescription = 'FATURA'">Faturalı Satış Bilgi Fişi</xsl:when>
											<xsl:when test="cbc:DocumentDescription = 'OTOPARK'">Otopark Giriş Bilgi Fişi</xsl:when>
											<xsl:when test="cbc:DocumentDescription = 'FATURA_TAHSILAT'">Fatura Tahsilat Bilgi Fişi</xsl:when>
											<xsl:when test="cbc:DocumentDescription = 'FATURA_TAHSILAT_KOMISYONLU'">Komisyonlu Fatura Tahsilat Bilgi Fişi</xsl:when>
											<xsl:otherwise>
												<xsl:text> </xsl:text>
											</xsl:otherwise>
										</xsl:choose>
									</td>
									<td align="center">
										<xsl:value-of select="cac:Attachment/cac:ExternalReference/cbc:URI"/>
									</td>
									<td align="center">
										<xsl:value-of select="cac:IssuerParty/cbc:EndpointID"/>
									</td>
								</tr>
								</xsl:for-each>
							</xsl:for-each>
						</tbody>
					</table>
					<br/>
				</xsl:if>
				<table id="notesTable" width="800" align="left">
					<tbody>
						<tr align="left">
							<td id="notesTableTd" height="100">
								<xsl:for-each select="$invoices/cac:TaxTotal/cac:TaxSubtotal[cac:TaxCategory/cbc:TaxExemptionReason]">
									<xsl:if test="cac:TaxCategory/cac:TaxScheme/cbc:TaxTypeCode = '0015' or ../../cbc:InvoiceTypeCode = 'OZELMATRAH'">
										<span style="font-weight:bold; ">&#160;&#160;&#160;&#160;&#160; Vergi İstisna Muafiyet Sebebi: </span>
										<xsl:value-of select="cac:TaxCategory/cbc:TaxExemptionReasonCode"/>
										<xsl:text>-</xsl:text>
										<xsl:value-of select="cac:TaxCategory/cbc:TaxExemptionReason"/>
										<br/>
									</xsl:if>
									<xsl:if test="starts-with(cac:TaxCategory/cac:TaxScheme/cbc:TaxTypeCode, '007')">
										<span style="font-weight:bold; ">&#160;&#160;&#160;&#160;&#160; ÖTV İstisna Muafiyet Sebebi: </span>
										<xsl:value-of select="cac:TaxCategory/cbc:TaxExemptionReasonCode"/>
										<xsl:text>-</xsl:text>
										<xsl:value-of select="cac:TaxCategory/cbc:TaxExemptionReason"/>
										<br/>
									</xsl:if>
								</xsl:for-each>
								<xsl:for-each select="$invoices/cac:WithholdingTaxTotal/cac:TaxSubtotal/cac:TaxCategory/cac:TaxScheme">
									<span style="font-weight:bold; ">&#160;&#160;&#160;&#160;&#160; Tevkifat Sebebi: </span>
									<xsl:value-of select="cbc:TaxTypeCode"/>
									<xsl:text>-</xsl:text>
									<xsl:value-of select="cbc:Name"/>
									<br/>
								</xsl:for-each>
								<xsl:for-each select="$invoices/cbc:Note">
									<span style="font-weight:bold; ">&#160;&#160;&#160;&#160;&#160; Not: </span>
									<xsl:value-of select="."/>
									<br/>
								</xsl:for-each>
								<xsl:if test="$invoices/cac:PaymentMeans/cbc:InstructionNote">
									<span style="font-weight:bold; ">&#160;&#160;&#160;&#160;&#160; Ödeme Notu: </span>
									<xsl:value-of select="$invoices/cac:PaymentMeans/cbc:InstructionNote"/>
									<br/>
								</xsl:if>
								<xsl:if test="$invoices/cac:PaymentMeans/cac:PayeeFinancialAccount/cbc:PaymentNote">
									<span style="font-weight:bold; ">&#160;&#160;&#160;&#160;&#160; Hesap Açıklaması: </span>
									<xsl:value-of select="$invoices/cac:PaymentMeans/cac:PayeeFinancialAccount/cbc:PaymentNote"/>
									<br/>
								</xsl:if>
								<xsl:if test="$invoices/cac:PaymentTerms/cbc:Note">
									<span style="font-weight:bold; ">&#160;&#160;&#160;&#160;&#160; Ödeme Koşulu: </span>
									<xsl:value-of select="$invoices/cac:PaymentTerms/cbc:Note"/>
									<br/>
								</xsl:if>
								<xsl:if test="$invoices/cac:BuyerCustomerParty/cac:Party/cac:PartyIdentification/cbc:ID[@schemeID = 'PARTYTYPE'] = 'TAXFREE' and $invoices/cac:TaxRepresentativeParty/cac:PartyTaxScheme/cbc:ExemptionReasonCode">
									<br/>
									<span style="font-weight:bold; ">&#160;&#160;&#160;&#160;&#160; VAT OFF - NO CASH REFUND </span>
								</xsl:if>
								<br/>
								<hr/>
								<pnlBanka></pnlBanka>
								<br/>
							</td>
						</tr>
					</tbody>
				</table>
				<table id="notesTable2" width="800" align="left" style="margin-top:2px">
					<tbody>
						<tr>
							<td style="color:#5a85a9" align="middle">Bu Fatura <a href="https://www.velkora.com.tr/">Velkora Yazılım</a> Tarafından Tasarlanmıştır</td>
						</tr>
					</tbody>
				</table>
			</body>
		</html>
	</xsl:template>
	<!-- The issue dates of the invoice and of its references print as DD-MM-YYYY. -->
	<xsl:template match="//cbc:IssueDate">
		<xsl:value-of select="substring(., 9, 2)"/>
		<xsl:text>-</xsl:text>
		<xsl:value-of select="substring(., 6, 2)"/>
		<xsl:text>-</xsl:text>
		<xsl:value-of select="substring(., 1, 4)"/>
	</xsl:template>
	<!-- One row of the line table. Only relative paths and the top-level variables are used here,
	     so a large invoice renders in time proportional to its size. -->
	<xsl:template match="//n1:Invoice/cac:InvoiceLine">
		<tr class="lineTableTr">
			<td class="lineTableTd" align="left">
				<xsl:text>&#160;</xsl:text>
				<xsl:value-of select="cbc:ID"/>
			</td>
			<td class="lineTableTd" align="left">
				<xsl:text>&#160;</xsl:text>
				<xsl:value-of select="cac:Item/cbc:Name"/>
			</td>
			<td class="lineTableTd" align="right">
				<xsl:text>&#160;</xsl:text>
				<xsl:value-of select="format-number(cbc:InvoicedQuantity, '###.###,####', 'european')"/>
				<xsl:for-each select="cbc:InvoicedQuantity/@unitCode">
					<xsl:text> </xsl:text>
					<xsl:choose>
						<xsl:when test=". = 'TNE'">ton</xsl:when>
						<xsl:when test=". = 'BX'">Kutu</xsl:when>
						<xsl:when test=". = 'LTR'">lt</xsl:when>
						<xsl:when test=". = 'C62'">Adet</xsl:when>
						<xsl:when test=". = 'KGM'">kg</xsl:when>
						<xsl:when test=". = 'KJO'">kJ</xsl:when>
						<xsl:when test=". = 'GRM'">g</xsl:when>
						<xsl:when test=". = 'MGM'">mg</xsl:when>
						<xsl:when test=". = 'NT'">Net Ton</xsl:when>
						<xsl:when test=". = 'GT'">Gross Ton</xsl:when>
						<xsl:when test=". = 'MTR'">m</xsl:when>
						<xsl:when test=". = 'MMT'">mm</xsl:when>
						<xsl:when test=". = 'KTM'">km</xsl:when>
						<xsl:when test=". = 'MLT'">ml</xsl:when>
						<xsl:when test=". = 'MMQ'">mm3</xsl:when>
						<xsl:when test=". = 'CLT'">cl</xsl:when>
						<xsl:when test=". = 'CMK'">cm2</xsl:when>
						<xsl:when test=". = 'CMQ'">cm3</xsl:when>
						<xsl:when test=". = 'CMT'">cm</xsl:when>
						<xsl:when test=". = 'MTK'">m2</xsl:when>
						<xsl:when test=". = 'MTQ'">m3</xsl:when>
						<xsl:when test=". = 'DAY'"><xsl:text> Gün</xsl:text></xsl:when>
						<xsl:when test=". = 'MON'"><xsl:text> Ay</xsl:text></xsl:when>
						<xsl:when test=". = 'PA'"><xsl:text> Paket</xsl:text></xsl:when>
						<xsl:when test=". = 'KWH'"><xsl:text> KWH</xsl:text></xsl:when>
						<xsl:when test=". = 'ANN'"><xsl:text> Yıl</xsl:text></xsl:when>
						<xsl:when test=". = 'HUR'"><xsl:text> Saat</xsl:text></xsl:when>
						<xsl:when test=". = 'D61'"><xsl:text> Dakika</xsl:text></xsl:when>
						<xsl:when test=". = 'D62'"><xsl:text> Saniye</xsl:text></xsl:when>
						<xsl:when test=". = 'CCT'"><xsl:text> Ton baş.taşıma kap.</xsl:text></xsl:when>
						<xsl:when test=". = 'D30'"><xsl:text> Brüt kalori</xsl:text></xsl:when>
						<xsl:when test=". = 'D40'"><xsl:text> 1000 lt</xsl:text></xsl:when>
						<xsl:when test=". = 'LPA'"><xsl:text> saf alkol lt</xsl:text></xsl:when>
						<xsl:when test=". = 'B32'"><xsl:text> kg.m2</xsl:text></xsl:when>
						<xsl:when test=". = 'NCL'"><xsl:text> hücre adet</xsl:text></xsl:when>
						<xsl:when test=". = 'PR'"><xsl:text> Çift</xsl:text></xsl:when>
						<xsl:when test=". = 'R9'"><xsl:text> 1000 m3</xsl:text></xsl:when>
						<xsl:when test=". = 'SET'"><xsl:text> Set</xsl:text></xsl:when>
						<xsl:when test=". = 'T3'"><xsl:text> 1000 adet</xsl:text></xsl:when>
					</xsl:choose>
				</xsl:for-each>
			</td>
			<td class="lineTableTd" align="right">
				<xsl:text>&#160;</xsl:text>
				<xsl:value-of select="format-number(cac:Price/cbc:PriceAmount, '###.##0,########', 'european')"/>
				<xsl:for-each select="cac:Price/cbc:PriceAmount/@currencyID">
					<xsl:text> </xsl:text>
					<xsl:choose>
						<xsl:when test=". = 'TRL' or . = 'TRY'">TL</xsl:when>
						<xsl:otherwise>
							<xsl:value-of select="."/>
						</xsl:otherwise>
					</xsl:choose>
				</xsl:for-each>
			</td>
			<td class="lineTableTd" align="right">
				<xsl:text>&#160;</xsl:text>
				<xsl:for-each select="cac:AllowanceCharge/cbc:MultiplierFactorNumeric">
					<xsl:text> %</xsl:text>
					<xsl:value-of select="format-number(. * 100, '###.##0,00', 'european')"/>
				</xsl:for-each>
			</td>
			<td class="lineTableTd" align="right">
				<xsl:text>&#160;</xsl:text>
				<xsl:for-each select="cac:AllowanceCharge/cbc:Amount">
					<xsl:call-template name="Curr_Type"/>
				</xsl:for-each>
			</td>
			<td class="lineTableTd" align="right">
				<xsl:text>&#160;</xsl:text>
				<xsl:for-each select="cac:AllowanceCharge/cbc:AllowanceChargeReason">
					<xsl:choose>
						<xsl:when test="../cbc:ChargeIndicator = 'true'">Arttırım - </xsl:when>
						<xsl:otherwise>İskonto - </xsl:otherwise>
					</xsl:choose>
					<xsl:value-of select="."/>
				</xsl:for-each>
			</td>
			<td class="lineTableTd" align="right">
				<xsl:text>&#160;</xsl:text>
				<xsl:for-each select="cac:TaxTotal/cac:TaxSubtotal/cac:TaxCategory/cac:TaxScheme[cbc:TaxTypeCode = '0015']">
					<xsl:text> </xsl:text>
					<xsl:if test="../../cbc:Percent">
						<xsl:text> %</xsl:text>
						<xsl:value-of select="format-number(../../cbc:Percent, '###.##0,00', 'european')"/>
					</xsl:if>
				</xsl:for-each>
			</td>
			<td class="lineTableTd" align="right">
				<xsl:text>&#160;</xsl:text>
				<xsl:for-each select="cac:TaxTotal/cac:TaxSubtotal/cac:TaxCategory/cac:TaxScheme[cbc:TaxTypeCode = '0015']">
					<xsl:text> </xsl:text>
					<xsl:for-each select="../../cbc:TaxAmount">
						<xsl:call-template name="Curr_Type"/>
					</xsl:for-each>
				</xsl:for-each>
			</td>
			<td class="lineTableTd" align="right">
				<xsl:text>&#160;</xsl:text>
				<span style="font-size:xx-small">
					<xsl:for-each select="cac:TaxTotal/cac:TaxSubtotal/cac:TaxCategory/cac:TaxScheme[not(cbc:TaxTypeCode = '0015')]">
						<xsl:text> </xsl:text>
						<xsl:value-of select="cbc:Name"/>
						<xsl:if test="../../cbc:Percent">
							<xsl:text> (%</xsl:text>
							<xsl:value-of select="format-number(../../cbc:Percent, '###.##0,00', 'european')"/>
							<xsl:text>)=</xsl:text>
						</xsl:if>
						<xsl:for-each select="../../cbc:TaxAmount">
							<xsl:call-template name="Curr_Type"/>
						</xsl:for-each>
					</xsl:for-each>
					<xsl:for-each select="cac:WithholdingTaxTotal/cac:TaxSubtotal/cac:TaxCategory/cac:TaxScheme">
						<xsl:text>KDV TEVKİFAT </xsl:text>
						<xsl:if test="../../cbc:Percent">
							<xsl:text> (%</xsl:text>
							<xsl:value-of select="format-number(../../cbc:Percent, '###.##0,00', 'european')"/>
							<xsl:text>)=</xsl:text>
						</xsl:if>
						<xsl:for-each select="../../cbc:TaxAmount">
							<xsl:call-template name="Curr_Type"/>
						</xsl:for-each>
						<xsl:text>&#10;</xsl:text>
					</xsl:for-each>
				</span>
			</td>
			<td class="lineTableTd" align="right">
				<xsl:text>&#160;</xsl:text>
				<xsl:for-each select="cbc:LineExtensionAmount">
					<xsl:call-template name="Curr_Type"/>
				</xsl:for-each>
			</td>
			<xsl:if test="$isExportProfile">
				<td class="lineTableTd" align="right">
					<xsl:text>&#160;</xsl:text>
					<xsl:for-each select="cac:Delivery/cac:DeliveryTerms/cbc:ID[@schemeID = 'INCOTERMS']">
						<xsl:text>&#160;</xsl:text>
						<xsl:value-of select="."/>
					</xsl:for-each>
				</td>
				<td class="lineTableTd" align="right">
					<xsl:text>&#160;</xsl:text>
					<xsl:for-each select="cac:Delivery/cac:Shipment/cac:TransportHandlingUnit/cac:ActualPackage/cbc:PackagingTypeCode">
						<xsl:text>&#160;</xsl:text>
						<xsl:call-template name="Packaging">
							<xsl:with-param name="PackagingType">
								<xsl:value-of select="."/>
							</xsl:with-param>
						</xsl:call-template>
					</xsl:for-each>
				</td>
				<td class="lineTableTd" align="right">
					<xsl:text>&#160;</xsl:text>
					<xsl:for-each select="cac:Delivery/cac:Shipment/cac:TransportHandlingUnit/cac:ActualPackage/cbc:ID">
						<xsl:text>&#160;</xsl:text>
						<xsl:value-of select="."/>
					</xsl:for-each>
				</td>
				<td class="lineTableTd" align="right">
					<xsl:text>&#160;</xsl:text>
					<xsl:for-each select="cac:Delivery/cac:Shipment/cac:TransportHandlingUnit/cac:ActualPackage/cbc:Quantity">
						<xsl:text>&#160;</xsl:text>
						<xsl:value-of select="."/>
					</xsl:for-each>
				</td>
				<td class="lineTableTd" align="right">
					<xsl:text>&#160;</xsl:text>
					<xsl:for-each select="cac:Delivery/cac:DeliveryAddress">
						<xsl:text>&#160;</xsl:text>
						<xsl:value-of select="."/>
					</xsl:for-each>
				</td>
				<td class="lineTableTd" align="right">
					<xsl:text>&#160;</xsl:text>
					<xsl:for-each select="cac:Delivery/cac:Shipment/cac:ShipmentStage/cbc:TransportModeCode">
						<xsl:text>&#160;</xsl:text>
						<xsl:call-template name="TransportMode">
							<xsl:with-param name="TransportModeType">
								<xsl:value-of select="."/>
							</xsl:with-param>
						</xsl:call-template>
					</xsl:for-each>
				</td>
				<td class="lineTableTd" align="right">
					<xsl:text>&#160;</xsl:text>
					<xsl:for-each select="cac:Delivery/cac:Shipment/cac:GoodsItem/cbc:RequiredCustomsID">
						<xsl:text>&#160;</xsl:text>
						<xsl:value-of select="."/>
					</xsl:for-each>
				</td>
				<td class="lineTableTd" align="right">
					<xsl:text>&#160;</xsl:text>
					<xsl:for-each select="cac:Delivery/cac:Shipment/cbc:DeclaredCustomsValueAmount">
						<xsl:call-template name="Curr_Type"/>
					</xsl:for-each>
				</td>
			</xsl:if>
		</tr>
	</xsl:template>
	<!-- An empty row of the line table, used to fill the table up to twenty rows. -->
	<xsl:template match="//n1:Invoice">
		<tr class="lineTableTr">
			<td class="lineTableTd">&#160;</td>
			<td class="lineTableTd">&#160;</td>
			<td class="lineTableTd" align="right">&#160;</td>
			<td class="lineTableTd" align="right">&#160;</td>
			<td class="lineTableTd" align="right">&#160;</td>
			<td class="lineTableTd" align="right">&#160;</td>
			<td class="lineTableTd" align="right">&#160;</td>
			<td class="lineTableTd" align="right">&#160;</td>
			<td class="lineTableTd" align="right">&#160;</td>
			<td class="lineTableTd" align="right">&#160;</td>
			<td class="lineTableTd" align="right">&#160;</td>
			<xsl:if test="$isExportProfile">
				<td class="lineTableTd" align="right">&#160;</td>
				<td class="lineTableTd" align="right">&#160;</td>
				<td class="lineTableTd" align="right">&#160;</td>
				<td class="lineTableTd" align="right">&#160;</td>
				<td class="lineTableTd" align="right">&#160;</td>
				<td class="lineTableTd" align="right">&#160;</td>
				<td class="lineTableTd" align="right">&#160;</td>
				<td class="lineTableTd" align="right">&#160;</td>
			</xsl:if>
		</tr>
	</xsl:template>
	<!-- An amount in the context node, formatted, with its currency (TRL and TRY print as TL). -->
	<xsl:template name="Curr_Type">
		<xsl:variable name="amount" select="format-number(., '###.##0,00', 'european')"/>
		<xsl:value-of select="$amount"/>
		<xsl:if test="@currencyID">
			<xsl:call-template name="Currency_Separator">
				<xsl:with-param name="amount" select="$amount"/>
				<xsl:with-param name="lira" select="@currencyID = 'TRL' or @currencyID = 'TRY'"/>
			</xsl:call-template>
			<xsl:choose>
				<xsl:when test="@currencyID = 'TRL' or @currencyID = 'TRY'">TL</xsl:when>
				<xsl:otherwise>
					<xsl:value-of select="@currencyID"/>
				</xsl:otherwise>
			</xsl:choose>
		</xsl:if>
	</xsl:template>
	<!-- What stands between a formatted amount and its currency: a space, but from 1.000.000,00 TL
	     and from 10.000,00 in another currency on, where amount and currency fill a totals cell, a
	     no-break space that keeps the currency beside the amount (the cell grows instead). -->
	<xsl:template name="Currency_Separator">
		<xsl:param name="amount"/>
		<xsl:param name="lira"/>
		<xsl:choose>
			<xsl:when test="string-length($amount) &gt;= 12 or (string-length($amount) &gt;= 9 and not($lira))">&#160;</xsl:when>
			<xsl:otherwise>
				<xsl:text> </xsl:text>
			</xsl:otherwise>
		</xsl:choose>
	</xsl:template>
	<!-- The three party templates serve the customer-party fragment; PartyType is TAXFREE, EXPORT
	     or OTHER. -->
	<xsl:template name="Party_Title">
		<xsl:param name="PartyType"/>
		<td style="width:469px; " align="left">
			<xsl:if test="cac:PartyName">
				<xsl:value-of select="cac:PartyName/cbc:Name"/>
				<br/>
			</xsl:if>
			<xsl:if test="cac:PartyLegalEntity">
				<xsl:text>Vergi No:</xsl:text>
				<xsl:value-of select="cac:PartyLegalEntity/cbc:CompanyID"/>
				<br/>
			</xsl:if>
			<xsl:for-each select="cac:Person">
				<xsl:for-each select="cbc:Title">
					<xsl:value-of select="."/>
					<xsl:text>&#160;</xsl:text>
				</xsl:for-each>
				<xsl:for-each select="cbc:FirstName">
					<xsl:value-of select="."/>
					<xsl:text>&#160;</xsl:text>
				</xsl:for-each>
				<xsl:for-each select="cbc:MiddleName">
					<xsl:value-of select="."/>
					<xsl:text>&#160; </xsl:text>
				</xsl:for-each>
				<xsl:for-each select="cbc:FamilyName">
					<xsl:value-of select="."/>
					<xsl:text>&#160;</xsl:text>
				</xsl:for-each>
				<xsl:value-of select="cbc:NameSuffix"/>
				<xsl:if test="$PartyType = 'TAXFREE'">
					<br/>
					<xsl:text>Pasaport No: </xsl:text>
					<xsl:value-of select="cac:IdentityDocumentReference/cbc:ID"/>
					<br/>
					<xsl:text>Ülkesi: </xsl:text>
					<xsl:for-each select="cbc:NationalityID">
						<xsl:call-template name="Country">
							<xsl:with-param name="CountryType">
								<xsl:value-of select="."/>
							</xsl:with-param>
						</xsl:call-template>
					</xsl:for-each>
				</xsl:if>
			</xsl:for-each>
		</td>
	</xsl:template>
	<xsl:template name="Party_Adress">
		<xsl:param name="PartyType"/>
		<td style="width:469px; " align="left">
			<xsl:for-each select="cac:PostalAddress">
				<xsl:value-of select="cbc:StreetName"/>
				<xsl:text>&#160;</xsl:text>
				<xsl:value-of select="cbc:BuildingName"/>
				<xsl:for-each select="cbc:BuildingNumber">
					<xsl:text> No:</xsl:text>
					<xsl:value-of select="."/>
					<xsl:text>&#160;</xsl:text>
				</xsl:for-each>
				<br/>
				<xsl:for-each select="cbc:Room">
					<xsl:text>Kapı No:</xsl:text>
					<xsl:value-of select="."/>
					<xsl:text>&#160;</xsl:text>
				</xsl:for-each>
				<br/>
				<xsl:value-of select="cbc:PostalZone"/>
				<xsl:text>&#160;</xsl:text>
				<xsl:for-each select="cbc:CitySubdivisionName">
					<xsl:value-of select="."/>
					<xsl:text>/ </xsl:text>
				</xsl:for-each>
				<xsl:value-of select="cbc:CityName"/>
				<xsl:text>&#160;</xsl:text>
				<xsl:if test="$PartyType != 'OTHER'">
					<br/>
					<xsl:value-of select="cac:Country/cbc:Name"/>
					<br/>
				</xsl:if>
			</xsl:for-each>
		</td>
	</xsl:template>
	<xsl:template name="Party_Other">
		<xsl:param name="PartyType"/>
		<xsl:for-each select="cbc:WebsiteURI">
			<tr align="left">
				<td>
					<xsl:text>Web Sitesi: </xsl:text>
					<xsl:value-of select="."/>
				</td>
			</tr>
		</xsl:for-each>
		<xsl:for-each select="cac:Contact/cbc:ElectronicMail">
			<tr align="left">
				<td>
					<xsl:text>E-Posta: </xsl:text>
					<xsl:value-of select="."/>
				</td>
			</tr>
		</xsl:for-each>
		<xsl:if test="$PartyType != 'TAXFREE' and not(starts-with($PartyType, 'EXPORT'))">
			<xsl:for-each select="cac:PartyTaxScheme/cac:TaxScheme/cbc:Name">
				<tr align="left">
					<td>
						<xsl:text>Vergi Dairesi: </xsl:text>
						<xsl:value-of select="."/>
					</td>
				</tr>
			</xsl:for-each>
			<xsl:for-each select="cac:PartyIdentification">
				<tr align="left">
					<td>
						<xsl:value-of select="cbc:ID/@schemeID"/>
						<xsl:text>: </xsl:text>
						<xsl:value-of select="cbc:ID"/>
					</td>
				</tr>
			</xsl:for-each>
		</xsl:if>
	</xsl:template>
	<!-- Code lists generated by tools/codelists/generate-codelists.mjs from tools/codelists/codelists-tr.tsv; edit the table, not these lines. -->
	<xsl:template name="TransportMode">
		<xsl:param name="TransportModeType"/>
		<xsl:choose>
			<xsl:when test="$TransportModeType=1">Denizyolu</xsl:when>
			<xsl:when test="$TransportModeType=2">Demiryolu</xsl:when>
			<xsl:when test="$TransportModeType=3">Karayolu</xsl:when>
			<xsl:when test="$TransportModeType=4">Havayolu</xsl:when>
			<xsl:when test="$TransportModeType=5">Posta</xsl:when>
			<xsl:when test="$TransportModeType=6">Çok araçlı</xsl:when>
			<xsl:when test="$TransportModeType=7">Sabit taşıma tesisleri</xsl:when>
			<xsl:when test="$TransportModeType=8">İç su taşımacılığı</xsl:when>
			<xsl:otherwise>
				<xsl:value-of select="$TransportModeType"/>
			</xsl:otherwise>
		</xsl:choose>
	</xsl:template>
	<xsl:template name="Packaging">
		<xsl:param name="PackagingType"/>
		<xsl:choose>
			<xsl:when test="$PackagingType='1A'">Çelik bidon</xsl:when>
			<xsl:when test="$PackagingType='1B'">Alüminyum bidon</xsl:when>
			<xsl:when test="$PackagingType='1D'">Kontraplak bidon</xsl:when>
			<xsl:when test="$PackagingType='1F'">Esnek ambalaj kutu</xsl:when>
			<xsl:when test="$PackagingType='1G'">Elyaflı silindir</xsl:when>
			<xsl:when test="$PackagingType='1W'">Ahşap silindir</xsl:when>
			<xsl:when test="$PackagingType='2C'">Ahşap varil</xsl:when>
			<xsl:when test="$PackagingType='3A'">Beş galonluk çelik bidon</xsl:when>
			<xsl:when test="$PackagingType='3H'">Beş galonluk plastik bidon</xsl:when>
			<xsl:when test="$PackagingType='43'">Torba, süper boy</xsl:when>
			<xsl:when test="$PackagingType='44'">Çoklu torba</xsl:when>
			<xsl:when test="$PackagingType='4A'">Çelik kutu</xsl:when>
			<xsl:when test="$PackagingType='4B'">Alüminyum kutu</xsl:when>
			<xsl:when test="$PackagingType='4C'">Doğal ahşap kutu</xsl:when>
			<xsl:when test="$PackagingType='4D'">Kontraplak kutu</xsl:when>
			<xsl:when test="$PackagingType='4F'">Yeniden üretilmiş ahşap kutu</xsl:when>
			<xsl:when test="$PackagingType='4G'">Elyaf tahta kutu</xsl:when>
			<xsl:when test="$PackagingType='4H'">Plastik kutu</xsl:when>
			<xsl:when test="$PackagingType='5H'">Plastik dokuma torba</xsl:when>
			<xsl:when test="$PackagingType='5L'">Kumaş torba</xsl:when>
			<xsl:when test="$PackagingType='5M'">Kağıt torba</xsl:when>
			<xsl:when test="$PackagingType='6H'">Kompozit ambalaj, plastik kap</xsl:when>
			<xsl:when test="$PackagingType='6P'">Kompozit ambalaj, cam kutu</xsl:when>
			<xsl:when test="$PackagingType='7A'">Araba kabı</xsl:when>
			<xsl:when test="$PackagingType='7B'">Ahşap kasa</xsl:when>
			<xsl:when test="$PackagingType='8A'">Ahşap palet</xsl:when>
			<xsl:when test="$PackagingType='8B'">Ahşap kasa</xsl:when>
			<xsl:when test="$PackagingType='8C'">Ahşap paketi</xsl:when>
			<xsl:when test="$PackagingType='AA'">Ortaboy sert plastik dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='AB'">Elyaf kap</xsl:when>
			<xsl:when test="$PackagingType='AC'">Kağıt kap</xsl:when>
			<xsl:when test="$PackagingType='AD'">Ahşap kap</xsl:when>
			<xsl:when test="$PackagingType='AE'">Aerosol</xsl:when>
			<xsl:when test="$PackagingType='AF'">Palet, modüler, yaka 80cms * 60cms</xsl:when>
			<xsl:when test="$PackagingType='AG'">Sarılmış palet</xsl:when>
			<xsl:when test="$PackagingType='AH'">Palet, 100 cms * 110 cms</xsl:when>
			<xsl:when test="$PackagingType='AI'">Çift çeneli kepçe</xsl:when>
			<xsl:when test="$PackagingType='AJ'">Koni</xsl:when>
			<xsl:when test="$PackagingType='AL'">Top</xsl:when>
			<xsl:when test="$PackagingType='AM'">Korumasız ampul</xsl:when>
			<xsl:when test="$PackagingType='AP'">Korumalı ampül</xsl:when>
			<xsl:when test="$PackagingType='AT'">Püskürteç</xsl:when>
			<xsl:when test="$PackagingType='AV'">Kapsül</xsl:when>
			<xsl:when test="$PackagingType='B4'">Kemer</xsl:when>
			<xsl:when test="$PackagingType='BA'">Varil</xsl:when>
			<xsl:when test="$PackagingType='BB'">Bobin</xsl:when>
			<xsl:when test="$PackagingType='BC'">Şişe kasası/rafı</xsl:when>
			<xsl:when test="$PackagingType='BD'">Tahta</xsl:when>
			<xsl:when test="$PackagingType='BE'">Bohça</xsl:when>
			<xsl:when test="$PackagingType='BF'">Balon, korunmasız</xsl:when>
			<xsl:when test="$PackagingType='BG'">Torba</xsl:when>
			<xsl:when test="$PackagingType='BH'">Demet</xsl:when>
			<xsl:when test="$PackagingType='BI'">Çöp kutusu</xsl:when>
			<xsl:when test="$PackagingType='BJ'">Kova</xsl:when>
			<xsl:when test="$PackagingType='BK'">Sepet</xsl:when>
			<xsl:when test="$PackagingType='BL'">Sıkıştırılmış balya</xsl:when>
			<xsl:when test="$PackagingType='BM'">Kase</xsl:when>
			<xsl:when test="$PackagingType='BN'">Sıkıştırılmamış balya</xsl:when>
			<xsl:when test="$PackagingType='BO'">Şişe, korunmasız, silindirik</xsl:when>
			<xsl:when test="$PackagingType='BP'">Balon, korunmasız</xsl:when>
			<xsl:when test="$PackagingType='BQ'">Şişe, korunmuş, silindirik</xsl:when>
			<xsl:when test="$PackagingType='BR'">Çubuk</xsl:when>
			<xsl:when test="$PackagingType='BS'">Şişe, korunmasız, soğanbiçim</xsl:when>
			<xsl:when test="$PackagingType='BT'">Sürgü</xsl:when>
			<xsl:when test="$PackagingType='BU'">İzmarit</xsl:when>
			<xsl:when test="$PackagingType='BV'">Şişe, korunmuş, soğanbiçim</xsl:when>
			<xsl:when test="$PackagingType='BW'">Sıvılar için kutu</xsl:when>
			<xsl:when test="$PackagingType='BX'">Kutu</xsl:when>
			<xsl:when test="$PackagingType='BY'">Tahta, paket halinde/demet</xsl:when>
			<xsl:when test="$PackagingType='BZ'">Çıbuklar, paket halinde/demet</xsl:when>
			<xsl:when test="$PackagingType='CA'">Dikdörtgen teneke</xsl:when>
			<xsl:when test="$PackagingType='CB'">Bira kasası</xsl:when>
			<xsl:when test="$PackagingType='CC'">Yayık</xsl:when>
			<xsl:when test="$PackagingType='CD'">Teneke ibrik</xsl:when>
			<xsl:when test="$PackagingType='CE'">Balık sepeti</xsl:when>
			<xsl:when test="$PackagingType='CF'">Sandık</xsl:when>
			<xsl:when test="$PackagingType='CG'">Kafes</xsl:when>
			<xsl:when test="$PackagingType='CH'">Sandık</xsl:when>
			<xsl:when test="$PackagingType='CI'">Teneke kutu</xsl:when>
			<xsl:when test="$PackagingType='CJ'">Tabut</xsl:when>
			<xsl:when test="$PackagingType='CK'">Fıçı</xsl:when>
			<xsl:when test="$PackagingType='CL'">Bobin</xsl:when>
			<xsl:when test="$PackagingType='CM'">Kart</xsl:when>
			<xsl:when test="$PackagingType='CN'">Konteyner</xsl:when>
			<xsl:when test="$PackagingType='CO'">Damacana, korumasız</xsl:when>
			<xsl:when test="$PackagingType='CP'">Damacana, korumalı</xsl:when>
			<xsl:when test="$PackagingType='CQ'">Kartuş</xsl:when>
			<xsl:when test="$PackagingType='CR'">Kasa</xsl:when>
			<xsl:when test="$PackagingType='CS'">Kutu</xsl:when>
			<xsl:when test="$PackagingType='CT'">Karton kutu</xsl:when>
			<xsl:when test="$PackagingType='CU'">Fincan</xsl:when>
			<xsl:when test="$PackagingType='CV'">Kapak</xsl:when>
			<xsl:when test="$PackagingType='CW'">Rulo kafes</xsl:when>
			<xsl:when test="$PackagingType='CX'">Silindirik teneke</xsl:when>
			<xsl:when test="$PackagingType='CY'">Silindir</xsl:when>
			<xsl:when test="$PackagingType='CZ'">Tuval</xsl:when>
			<xsl:when test="$PackagingType='DA'">Kasa, çok tabakalı, plastik</xsl:when>
			<xsl:when test="$PackagingType='DB'">Kasa, çok tabakalı, ahşap</xsl:when>
			<xsl:when test="$PackagingType='DC'">Kasa, çok tabakalı, karton</xsl:when>
			<xsl:when test="$PackagingType='DI'">Demir varil</xsl:when>
			<xsl:when test="$PackagingType='DJ'">Damacana</xsl:when>
			<xsl:when test="$PackagingType='DK'">Karton kasa</xsl:when>
			<xsl:when test="$PackagingType='DL'">Plastik dökme kasa</xsl:when>
			<xsl:when test="$PackagingType='DM'">Ahşap dökme kasa</xsl:when>
			<xsl:when test="$PackagingType='DN'">Sebil/dağıtıcı</xsl:when>
			<xsl:when test="$PackagingType='DP'">Damacana, korumalı</xsl:when>
			<xsl:when test="$PackagingType='DR'">Bidon</xsl:when>
			<xsl:when test="$PackagingType='DS'">Üst kapaksız plastik tepsi, tek tabaka</xsl:when>
			<xsl:when test="$PackagingType='DT'">Üst kapaksız ahşap tepsi, tek tabaka</xsl:when>
			<xsl:when test="$PackagingType='DU'">Üst kapaksız polistiren tepsi, tek tabaka</xsl:when>
			<xsl:when test="$PackagingType='DV'">Üst kapaksız karton tepsi, tek tabaka</xsl:when>
			<xsl:when test="$PackagingType='DW'">Üst kapaksız plastik tepsi, çift tabaka</xsl:when>
			<xsl:when test="$PackagingType='DX'"/>
			<xsl:when test="$PackagingType='DY'">Üst kapaksız karton tepsi, çift tabaka</xsl:when>
			<xsl:when test="$PackagingType='EC'">Plastik torba</xsl:when>
			<xsl:when test="$PackagingType='ED'">Kasa, palet tabanı ile</xsl:when>
			<xsl:when test="$PackagingType='EE'">Ahşap kasa, palet tabanı ile</xsl:when>
			<xsl:when test="$PackagingType='EF'">Karton kasa, palet tabanı ile</xsl:when>
			<xsl:when test="$PackagingType='EG'">Plastik kasa, palet tabanı ile</xsl:when>
			<xsl:when test="$PackagingType='EH'">Metal kasa, palet tabanı ile</xsl:when>
			<xsl:when test="$PackagingType='EI'">İzotermik kasa</xsl:when>
			<xsl:when test="$PackagingType='EN'">Zarf</xsl:when>
			<xsl:when test="$PackagingType='FB'">Plastik esnek torba</xsl:when>
			<xsl:when test="$PackagingType='FC'">Meyve kasası</xsl:when>
			<xsl:when test="$PackagingType='FD'">Çerçeveli kasa</xsl:when>
			<xsl:when test="$PackagingType='FE'">Plastik esnek depo</xsl:when>
			<xsl:when test="$PackagingType='FI'">Küçük fıçı</xsl:when>
			<xsl:when test="$PackagingType='FL'">Matara</xsl:when>
			<xsl:when test="$PackagingType='FO'">Küçük sandık</xsl:when>
			<xsl:when test="$PackagingType='FR'">Çerçeve</xsl:when>
			<xsl:when test="$PackagingType='FT'">Streçlenmiş yemek kabı</xsl:when>
			<xsl:when test="$PackagingType='FW'">Yanları üstü açık yük arabası</xsl:when>
			<xsl:when test="$PackagingType='FX'">Esnek torba</xsl:when>
			<xsl:when test="$PackagingType='GB'">Gaz şişesi</xsl:when>
			<xsl:when test="$PackagingType='GI'">Kiriş</xsl:when>
			<xsl:when test="$PackagingType='GL'">Konteyner, galon</xsl:when>
			<xsl:when test="$PackagingType='GR'">Cam kap</xsl:when>
			<xsl:when test="$PackagingType='GY'">Çul</xsl:when>
			<xsl:when test="$PackagingType='GZ'">Kiriş, demet/grup</xsl:when>
			<xsl:when test="$PackagingType='HA'">Saplı plastik sepet</xsl:when>
			<xsl:when test="$PackagingType='HB'">Saplı ahşap sepet</xsl:when>
			<xsl:when test="$PackagingType='HC'">Saplı karton sepet</xsl:when>
			<xsl:when test="$PackagingType='HG'">Büyük fıçı</xsl:when>
			<xsl:when test="$PackagingType='HN'">Askı</xsl:when>
			<xsl:when test="$PackagingType='HR'">Kapaklı sepet</xsl:when>
			<xsl:when test="$PackagingType='IA'">Ahşap sergi paketi</xsl:when>
			<xsl:when test="$PackagingType='IB'">Karton sergi paketi</xsl:when>
			<xsl:when test="$PackagingType='IC'">Plastik sergi paketi</xsl:when>
			<xsl:when test="$PackagingType='ID'">Metal sergi paketi</xsl:when>
			<xsl:when test="$PackagingType='IE'">Gösteri paketi</xsl:when>
			<xsl:when test="$PackagingType='IF'">Şeffaf oluklu paket</xsl:when>
			<xsl:when test="$PackagingType='IG'">Kağıt sarılı ambalaj</xsl:when>
			<xsl:when test="$PackagingType='IH'">Plastik bidon</xsl:when>
			<xsl:when test="$PackagingType='IK'">Şişe delikli karton paket</xsl:when>
			<xsl:when test="$PackagingType='IL'">Tepsi, katı, kapaklı istiflenebilir</xsl:when>
			<xsl:when test="$PackagingType='IN'">Külçe</xsl:when>
			<xsl:when test="$PackagingType='IZ'">Paket/grop halde külçe</xsl:when>
			<xsl:when test="$PackagingType='JB'">Jumbo boy torba</xsl:when>
			<xsl:when test="$PackagingType='JC'">Beş galonluk dikdörtgen bidon</xsl:when>
			<xsl:when test="$PackagingType='JG'">Sürahi</xsl:when>
			<xsl:when test="$PackagingType='JR'">Kavanoz</xsl:when>
			<xsl:when test="$PackagingType='JY'">Beş galonluk silindir bidon</xsl:when>
			<xsl:when test="$PackagingType='KI'">Takım</xsl:when>
			<xsl:when test="$PackagingType='LE'">Bagaj</xsl:when>
			<xsl:when test="$PackagingType='LG'">Kütük</xsl:when>
			<xsl:when test="$PackagingType='LT'">Pay</xsl:when>
			<xsl:when test="$PackagingType='LU'">Kulp</xsl:when>
			<xsl:when test="$PackagingType='LV'">Liftvan</xsl:when>
			<xsl:when test="$PackagingType='LZ'">Paket/grup kütükler</xsl:when>
			<xsl:when test="$PackagingType='MA'">Metal kasa</xsl:when>
			<xsl:when test="$PackagingType='MB'">Çoklu çanta</xsl:when>
			<xsl:when test="$PackagingType='MC'">Süt kasasu</xsl:when>
			<xsl:when test="$PackagingType='ME'">Metal konteyner</xsl:when>
			<xsl:when test="$PackagingType='MR'">Metal kap</xsl:when>
			<xsl:when test="$PackagingType='MS'">Çok duvarlı çuval</xsl:when>
			<xsl:when test="$PackagingType='MT'">Mat</xsl:when>
			<xsl:when test="$PackagingType='MW'">Plastik sarılmış kap</xsl:when>
			<xsl:when test="$PackagingType='MX'">Kibrit kutusu</xsl:when>
			<xsl:when test="$PackagingType='NE'">Ambalajsız</xsl:when>
			<xsl:when test="$PackagingType='NF'">Ambalajsız, tek ünite</xsl:when>
			<xsl:when test="$PackagingType='NG'">Ambalajsız, çok ünite</xsl:when>
			<xsl:when test="$PackagingType='NS'">Yuva</xsl:when>
			<xsl:when test="$PackagingType='NT'">Ağ</xsl:when>
			<xsl:when test="$PackagingType='NU'">Plastik ağ tüp</xsl:when>
			<xsl:when test="$PackagingType='NV'">Kumaş ağ tüp</xsl:when>
			<xsl:when test="$PackagingType='OA'">Palet, CHEP 40x60 cm</xsl:when>
			<xsl:when test="$PackagingType='OB'">Palet, CHEP 80x120 cm</xsl:when>
			<xsl:when test="$PackagingType='OC'">Palet, CHEP 100x120 cm</xsl:when>
			<xsl:when test="$PackagingType='OD'">Avustralya standart paleti</xsl:when>
			<xsl:when test="$PackagingType='OE'">Palet,  110x100 cm</xsl:when>
			<xsl:when test="$PackagingType='OF'">Nakliye platformu, belirtilmemiş ağırlık ve bıyut</xsl:when>
			<xsl:when test="$PackagingType='OK'">Blok</xsl:when>
			<xsl:when test="$PackagingType='OT'">Sekiz kenar kutu</xsl:when>
			<xsl:when test="$PackagingType='OU'">Dış konteyner</xsl:when>
			<xsl:when test="$PackagingType='P2'">Tava</xsl:when>
			<xsl:when test="$PackagingType='PA'">Küçük paket</xsl:when>
			<xsl:when test="$PackagingType='PB'">Kombine açık uçlu kutu ve palet</xsl:when>
			<xsl:when test="$PackagingType='PC'">Parsel</xsl:when>
			<xsl:when test="$PackagingType='PD'">Palet, modüler 80 x 100 cm</xsl:when>
			<xsl:when test="$PackagingType='PE'">Palet, modüler 80 x 120 cm</xsl:when>
			<xsl:when test="$PackagingType='PF'">Kalem</xsl:when>
			<xsl:when test="$PackagingType='PG'">Plaka</xsl:when>
			<xsl:when test="$PackagingType='PH'">Sürahi</xsl:when>
			<xsl:when test="$PackagingType='PI'">Boru</xsl:when>
			<xsl:when test="$PackagingType='PJ'">Meyve sepeti</xsl:when>
			<xsl:when test="$PackagingType='PK'">Paket</xsl:when>
			<xsl:when test="$PackagingType='PL'">Gerdel</xsl:when>
			<xsl:when test="$PackagingType='PN'">Kalas</xsl:when>
			<xsl:when test="$PackagingType='PO'">Destek</xsl:when>
			<xsl:when test="$PackagingType='PP'">Parça</xsl:when>
			<xsl:when test="$PackagingType='PR'">Plastik kap</xsl:when>
			<xsl:when test="$PackagingType='PT'">Demlik</xsl:when>
			<xsl:when test="$PackagingType='PU'">Tepsi</xsl:when>
			<xsl:when test="$PackagingType='PV'">Paket/grup boru</xsl:when>
			<xsl:when test="$PackagingType='PX'">Palet</xsl:when>
			<xsl:when test="$PackagingType='PY'">Paket/grup tabak</xsl:when>
			<xsl:when test="$PackagingType='PZ'">Paket/grup kalas</xsl:when>
			<xsl:when test="$PackagingType='QA'">Üstü açılmaz çelik bidon</xsl:when>
			<xsl:when test="$PackagingType='QB'">Üstü açılır çelik bidon</xsl:when>
			<xsl:when test="$PackagingType='QC'">Üstü açılmaz alüminyum bidon</xsl:when>
			<xsl:when test="$PackagingType='QD'">Üstü açılır alüminyum bidon</xsl:when>
			<xsl:when test="$PackagingType='QF'">Üstü açılmaz plastik bidon</xsl:when>
			<xsl:when test="$PackagingType='QG'">Üstü açılır plastik bidon</xsl:when>
			<xsl:when test="$PackagingType='QH'">Ahşap tıkaçlı varil</xsl:when>
			<xsl:when test="$PackagingType='QJ'">Üstü açılır ahşap varil</xsl:when>
			<xsl:when test="$PackagingType='QK'">Üstü açılmaz beş galonluk çelik bidon</xsl:when>
			<xsl:when test="$PackagingType='QL'">Üstü açılır beş galonluk çelik bidon</xsl:when>
			<xsl:when test="$PackagingType='QM'">Üstü açılmaz beş galonluk plastik bidon</xsl:when>
			<xsl:when test="$PackagingType='QN'">Üstü açılır beş galonluk plastik bidon</xsl:when>
			<xsl:when test="$PackagingType='QP'">Doğal ahşap kutu</xsl:when>
			<xsl:when test="$PackagingType='QQ'">Emniyet duvarlı doğal ahşap kutu</xsl:when>
			<xsl:when test="$PackagingType='QR'">Genişletilmiş plastik kutu</xsl:when>
			<xsl:when test="$PackagingType='QS'">Yekpare plastik kutu</xsl:when>
			<xsl:when test="$PackagingType='RD'">Çubuk</xsl:when>
			<xsl:when test="$PackagingType='RG'">Halka</xsl:when>
			<xsl:when test="$PackagingType='RJ'">Raf, elbise askısı</xsl:when>
			<xsl:when test="$PackagingType='RK'">Raf</xsl:when>
			<xsl:when test="$PackagingType='RL'">Makara</xsl:when>
			<xsl:when test="$PackagingType='RO'">Rulo</xsl:when>
			<xsl:when test="$PackagingType='RZ'">Paket/grup çubuk</xsl:when>
			<xsl:when test="$PackagingType='SA'">Çuval</xsl:when>
			<xsl:when test="$PackagingType='SB'">Levha</xsl:when>
			<xsl:when test="$PackagingType='SC'">Sığ kasa</xsl:when>
			<xsl:when test="$PackagingType='SD'">İğ</xsl:when>
			<xsl:when test="$PackagingType='SE'">Deniz sandığı</xsl:when>
			<xsl:when test="$PackagingType='SH'">Kesecik</xsl:when>
			<xsl:when test="$PackagingType='SI'">Kızak</xsl:when>
			<xsl:when test="$PackagingType='SK'">İskelet kasa</xsl:when>
			<xsl:when test="$PackagingType='SL'">Taşıma paleti</xsl:when>
			<xsl:when test="$PackagingType='SM'">Sac</xsl:when>
			<xsl:when test="$PackagingType='SO'">Tel/kablo/iplik makarası</xsl:when>
			<xsl:when test="$PackagingType='SP'">Plastik levha</xsl:when>
			<xsl:when test="$PackagingType='SS'">Çelik kasa</xsl:when>
			<xsl:when test="$PackagingType='ST'">Yaprak</xsl:when>
			<xsl:when test="$PackagingType='SU'">Bavul</xsl:when>
			<xsl:when test="$PackagingType='SV'">Çelik zarf</xsl:when>
			<xsl:when test="$PackagingType='SW'">Vakumlu ambalaj</xsl:when>
			<xsl:when test="$PackagingType='SX'">Set</xsl:when>
			<xsl:when test="$PackagingType='SY'">Kılıf</xsl:when>
			<xsl:when test="$PackagingType='SZ'">Paket/grup yaprak</xsl:when>
			<xsl:when test="$PackagingType='T1'">Tablet</xsl:when>
			<xsl:when test="$PackagingType='TB'">Küvet</xsl:when>
			<xsl:when test="$PackagingType='TC'">Çay sandığı</xsl:when>
			<xsl:when test="$PackagingType='TD'">Sıkılabilir tüp</xsl:when>
			<xsl:when test="$PackagingType='TE'">Lastik</xsl:when>
			<xsl:when test="$PackagingType='TG'">Genel tank konteynerı</xsl:when>
			<xsl:when test="$PackagingType='TI'"/>
			<xsl:when test="$PackagingType='TK'">Dikdörtgen tank</xsl:when>
			<xsl:when test="$PackagingType='TN'">Teneke</xsl:when>
			<xsl:when test="$PackagingType='TO'">Şarap fıçısı</xsl:when>
			<xsl:when test="$PackagingType='TR'">Gövde</xsl:when>
			<xsl:when test="$PackagingType='TS'">Bağ</xsl:when>
			<xsl:when test="$PackagingType='TU'">Tüp</xsl:when>
			<xsl:when test="$PackagingType='TV'">Enjektörlü tüp</xsl:when>
			<xsl:when test="$PackagingType='TY'">Silindirik tank</xsl:when>
			<xsl:when test="$PackagingType='TZ'">Paket/grup tüpler</xsl:when>
			<xsl:when test="$PackagingType='UN'">Birim</xsl:when>
			<xsl:when test="$PackagingType='VG'">Dökme gaz</xsl:when>
			<xsl:when test="$PackagingType='VI'">Küçük şişe</xsl:when>
			<xsl:when test="$PackagingType='VL'">Dökme sıvı</xsl:when>
			<xsl:when test="$PackagingType='VO'">Dökme katı</xsl:when>
			<xsl:when test="$PackagingType='VP'">Vakumlu</xsl:when>
			<xsl:when test="$PackagingType='VQ'">Dökme sıvılaştırılmış gaz</xsl:when>
			<xsl:when test="$PackagingType='VN'">Araç</xsl:when>
			<xsl:when test="$PackagingType='VR'">Dökme katı granül</xsl:when>
			<xsl:when test="$PackagingType='VS'">Dökme metal hurda</xsl:when>
			<xsl:when test="$PackagingType='VY'">Dökme ince parçacıklar</xsl:when>
			<xsl:when test="$PackagingType='WA'">Ortaboy dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='WB'">Hasırlı şişe</xsl:when>
			<xsl:when test="$PackagingType='WC'">Ortaboy çelik dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='WD'">Ortaboy alüminyum dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='WF'">Ortaboy metal dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='WK'">Sıvılar için ortaboy çelik dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='WL'">Sıvılar için ortaboy alümünyum dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='WM'">Sıvılar için ortaboy metal dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='WN'">Ortaboy iç astarsız örme plastik dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='WR'">Ortaboy iç astarlı örme plastik dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='WS'">Ortaboy plastik film dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='WT'">Ortaboy iç astarsız kumaş plastik dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='WU'">Ortaboy iç astarlı doğal ahşap dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='WX'">Ortaboy iç astarlı kumaş dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='WY'">Ortaboy iç astarlı kontraplak dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='WZ'">Ortaboy iç astarlı sunta dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='XA'">İç astarsız örme plastik torba</xsl:when>
			<xsl:when test="$PackagingType='XB'">Sızdırmaz örme plastik torba</xsl:when>
			<xsl:when test="$PackagingType='XC'">Su geçirmez örme plastik torba</xsl:when>
			<xsl:when test="$PackagingType='XD'">Plastik film torba</xsl:when>
			<xsl:when test="$PackagingType='XF'">İç astarsız kumaş torba</xsl:when>
			<xsl:when test="$PackagingType='XG'">Sızdırmaz kumaş torba</xsl:when>
			<xsl:when test="$PackagingType='XH'">Su geçirmez kumaş torba</xsl:when>
			<xsl:when test="$PackagingType='XJ'">Çok duvarlı kağıt torba</xsl:when>
			<xsl:when test="$PackagingType='XK'">Su geçirmez çok duvarlı kağıt torba</xsl:when>
			<xsl:when test="$PackagingType='YA'">Kompozit ambalaj, çelik bidon içindeki plastik kap</xsl:when>
			<xsl:when test="$PackagingType='YB'">Kompozit ambalaj, çelik kasa içindeki plastik kap</xsl:when>
			<xsl:when test="$PackagingType='YC'">Kompozit ambalaj, alüminyum bidon içindeki plastik kap</xsl:when>
			<xsl:when test="$PackagingType='YD'">Kompozit ambalaj, alüminyum kasa içindeki plastik kap</xsl:when>
			<xsl:when test="$PackagingType='YF'">Kompozit ambalaj, ahşap kutu içindeki plastik kap</xsl:when>
			<xsl:when test="$PackagingType='YG'">Kompozit ambalaj, kontraplak bidon içindeki plastik kap</xsl:when>
			<xsl:when test="$PackagingType='YH'">Kompozit ambalaj, kontraplak kasa içindeki plastik kap</xsl:when>
			<xsl:when test="$PackagingType='YJ'">Kompozit ambalaj, elyaf bidon içindeki plastik kap</xsl:when>
			<xsl:when test="$PackagingType='YK'">Kompozit ambalaj, elyaf levha kasa içindeki plastik kap</xsl:when>
			<xsl:when test="$PackagingType='YL'">Kompozit ambalaj, plastik bidon içindeki plastik kap</xsl:when>
			<xsl:when test="$PackagingType='YM'">Kompozit ambalaj, yekpare plastik kasa içindeki plastik kap</xsl:when>
			<xsl:when test="$PackagingType='YN'">Kompozit ambalaj, çelik bidon içindeki cam kap</xsl:when>
			<xsl:when test="$PackagingType='YP'">Kompozit ambalaj, elyaf levha kasa içindeki plastik kap</xsl:when>
			<xsl:when test="$PackagingType='YQ'">Kompozit ambalaj, alüminyum bidon içindeki cam kap</xsl:when>
			<xsl:when test="$PackagingType='YR'">Kompozit ambalaj, alüminyum kasa içindeki plastik kap</xsl:when>
			<xsl:when test="$PackagingType='YS'">Kompozit ambalaj, ahşap kasa içindeki cam kap</xsl:when>
			<xsl:when test="$PackagingType='YT'">Kompozit ambalaj, kontraplak bidon içindeki cam kap</xsl:when>
			<xsl:when test="$PackagingType='YV'">Kompozit ambalaj, hasır sepet içindeki cam kap</xsl:when>
			<xsl:when test="$PackagingType='YW'">Kompozit ambalaj, elyaf bidon içindeki cam kap</xsl:when>
			<xsl:when test="$PackagingType='YX'">Kompozit ambalaj, elyaf levha kasa içindeki cam kap</xsl:when>
			<xsl:when test="$PackagingType='YY'">Kompozit ambalaj, genişleyebilir plastik paket içindeki cam kap</xsl:when>
			<xsl:when test="$PackagingType='YZ'">Kompozit ambalaj, yekpare plastik paket içindeki cam kap</xsl:when>
			<xsl:when test="$PackagingType='ZA'">Ortaboy çok duvarlı kağıt dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='ZB'">Büyük boy torba</xsl:when>
			<xsl:when test="$PackagingType='ZC'">Ortaboy çok duvarlı su geçirmez kağıt dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='ZL'">Ortaboy kompozit yekpare sert plastik dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='ZM'">Ortaboy kompozit yekpare esnek plastik dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='ZN'">Ortaboy kompozit sıkıştırılmış sert plastik dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='ZP'">Ortaboy kompozit sıkıştırılmış esnek plastik dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='ZQ'">Sıvılar için ortaboy kompozit sert plastik dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='ZR'">Sıvılar için ortaboy kompozit esnek plastik dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='ZS'">Ortaboy kompozit dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='ZT'">Ortaboy elyaf levha dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='ZU'">Ortaboy esnek dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='ZW'">Ortaboy doğal ahşap dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='ZX'">Ortaboy kontraplak dolum konteynerı</xsl:when>
			<xsl:when test="$PackagingType='ZY'">Ortaboy sunta dolum konteynerı</xsl:when>
			<xsl:otherwise>
				<xsl:value-of select="$PackagingType"/>
			</xsl:otherwise>
		</xsl:choose>
	</xsl:template>
	<xsl:template name="Country">
		<xsl:param name="CountryType"/>
		<xsl:choose>
			<xsl:when test="$CountryType='AF'">Afganistan</xsl:when>
			<xsl:when test="$CountryType='DE'">Almanya</xsl:when>
			<xsl:when test="$CountryType='AD'">Andorra</xsl:when>
			<xsl:when test="$CountryType='AO'">Angola</xsl:when>
			<xsl:when test="$CountryType='AG'">Antigua ve Barbuda</xsl:when>
			<xsl:when test="$CountryType='AR'">Arjantin</xsl:when>
			<xsl:when test="$CountryType='AL'">Arnavutluk</xsl:when>
			<xsl:when test="$CountryType='AW'">Aruba</xsl:when>
			<xsl:when test="$CountryType='AU'">Avustralya</xsl:when>
			<xsl:when test="$CountryType='AT'">Avusturya</xsl:when>
			<xsl:when test="$CountryType='AZ'">Azerbaycan</xsl:when>
			<xsl:when test="$CountryType='BS'">Bahamalar</xsl:when>
			<xsl:when test="$CountryType='BH'">Bahreyn</xsl:when>
			<xsl:when test="$CountryType='BD'">Bangladeş</xsl:when>
			<xsl:when test="$CountryType='BB'">Barbados</xsl:when>
			<xsl:when test="$CountryType='EH'">Batı Sahra (MA)</xsl:when>
			<xsl:when test="$CountryType='BE'">Belçika</xsl:when>
			<xsl:when test="$CountryType='BZ'">Belize</xsl:when>
			<xsl:when test="$CountryType='BJ'">Benin</xsl:when>
			<xsl:when test="$CountryType='BM'">Bermuda</xsl:when>
			<xsl:when test="$CountryType='BY'">Beyaz Rusya</xsl:when>
			<xsl:when test="$CountryType='BT'">Bhutan</xsl:when>
			<xsl:when test="$CountryType='AE'">Birleşik Arap Emirlikleri</xsl:when>
			<xsl:when test="$CountryType='US'">Birleşik Devletler</xsl:when>
			<xsl:when test="$CountryType='GB'">Birleşik Krallık</xsl:when>
			<xsl:when test="$CountryType='BO'">Bolivya</xsl:when>
			<xsl:when test="$CountryType='BA'">Bosna-Hersek</xsl:when>
			<xsl:when test="$CountryType='BW'">Botsvana</xsl:when>
			<xsl:when test="$CountryType='BR'">Brezilya</xsl:when>
			<xsl:when test="$CountryType='BN'">Bruney</xsl:when>
			<xsl:when test="$CountryType='BG'">Bulgaristan</xsl:when>
			<xsl:when test="$CountryType='BF'">Burkina Faso</xsl:when>
			<xsl:when test="$CountryType='BI'">Burundi</xsl:when>
			<xsl:when test="$CountryType='TD'">Çad</xsl:when>
			<xsl:when test="$CountryType='KY'">Cayman Adaları</xsl:when>
			<xsl:when test="$CountryType='GI'">Cebelitarık (GB)</xsl:when>
			<xsl:when test="$CountryType='CZ'">Çek Cumhuriyeti</xsl:when>
			<xsl:when test="$CountryType='DZ'">Cezayir</xsl:when>
			<xsl:when test="$CountryType='DJ'">Cibuti</xsl:when>
			<xsl:when test="$CountryType='CN'">Çin</xsl:when>
			<xsl:when test="$CountryType='DK'">Danimarka</xsl:when>
			<xsl:when test="$CountryType='CD'">Demokratik Kongo Cumhuriyeti</xsl:when>
			<xsl:when test="$CountryType='TL'">Doğu Timor</xsl:when>
			<xsl:when test="$CountryType='DO'">Dominik Cumhuriyeti</xsl:when>
			<xsl:when test="$CountryType='DM'">Dominika</xsl:when>
			<xsl:when test="$CountryType='EC'">Ekvador</xsl:when>
			<xsl:when test="$CountryType='GQ'">Ekvator Ginesi</xsl:when>
			<xsl:when test="$CountryType='SV'">El Salvador</xsl:when>
			<xsl:when test="$CountryType='ID'">Endonezya</xsl:when>
			<xsl:when test="$CountryType='ER'">Eritre</xsl:when>
			<xsl:when test="$CountryType='AM'">Ermenistan</xsl:when>
			<xsl:when test="$CountryType='MF'">Ermiş Martin (FR)</xsl:when>
			<xsl:when test="$CountryType='EE'">Estonya</xsl:when>
			<xsl:when test="$CountryType='ET'">Etiyopya</xsl:when>
			<xsl:when test="$CountryType='FK'">Falkland Adaları</xsl:when>
			<xsl:when test="$CountryType='FO'">Faroe Adaları (DK)</xsl:when>
			<xsl:when test="$CountryType='MA'">Fas</xsl:when>
			<xsl:when test="$CountryType='FJ'">Fiji</xsl:when>
			<xsl:when test="$CountryType='CI'">Fildişi Sahili</xsl:when>
			<xsl:when test="$CountryType='PH'">Filipinler</xsl:when>
			<xsl:when test="$CountryType='FI'">Finlandiya</xsl:when>
			<xsl:when test="$CountryType='FR'">Fransa</xsl:when>
			<xsl:when test="$CountryType='GF'">Fransız Guyanası (FR)</xsl:when>
			<xsl:when test="$CountryType='PF'">Fransız Polinezyası (FR)</xsl:when>
			<xsl:when test="$CountryType='GA'">Gabon</xsl:when>
			<xsl:when test="$CountryType='GM'">Gambiya</xsl:when>
			<xsl:when test="$CountryType='GH'">Gana</xsl:when>
			<xsl:when test="$CountryType='GN'">Gine</xsl:when>
			<xsl:when test="$CountryType='GW'">Gine Bissau</xsl:when>
			<xsl:when test="$CountryType='GD'">Grenada</xsl:when>
			<xsl:when test="$CountryType='GL'">Grönland (DK)</xsl:when>
			<xsl:when test="$CountryType='GP'">Guadeloupe (FR)</xsl:when>
			<xsl:when test="$CountryType='GT'">Guatemala</xsl:when>
			<xsl:when test="$CountryType='GG'">Guernsey (GB)</xsl:when>
			<xsl:when test="$CountryType='ZA'">Güney Afrika</xsl:when>
			<xsl:when test="$CountryType='KR'">Güney Kore</xsl:when>
			<xsl:when test="$CountryType='GE'">Gürcistan</xsl:when>
			<xsl:when test="$CountryType='GY'">Guyana</xsl:when>
			<xsl:when test="$CountryType='HT'">Haiti</xsl:when>
			<xsl:when test="$CountryType='IN'">Hindistan</xsl:when>
			<xsl:when test="$CountryType='HR'">Hırvatistan</xsl:when>
			<xsl:when test="$CountryType='NL'">Hollanda</xsl:when>
			<xsl:when test="$CountryType='HN'">Honduras</xsl:when>
			<xsl:when test="$CountryType='HK'">Hong Kong (CN)</xsl:when>
			<xsl:when test="$CountryType='VG'">İngiliz Virjin Adaları</xsl:when>
			<xsl:when test="$CountryType='IQ'">Irak</xsl:when>
			<xsl:when test="$CountryType='IR'">İran</xsl:when>
			<xsl:when test="$CountryType='IE'">İrlanda</xsl:when>
			<xsl:when test="$CountryType='ES'">İspanya</xsl:when>
			<xsl:when test="$CountryType='IL'">İsrail</xsl:when>
			<xsl:when test="$CountryType='SE'">İsveç</xsl:when>
			<xsl:when test="$CountryType='CH'">İsviçre</xsl:when>
			<xsl:when test="$CountryType='IT'">İtalya</xsl:when>
			<xsl:when test="$CountryType='IS'">İzlanda</xsl:when>
			<xsl:when test="$CountryType='JM'">Jamaika</xsl:when>
			<xsl:when test="$CountryType='JP'">Japonya</xsl:when>
			<xsl:when test="$CountryType='JE'">Jersey (GB)</xsl:when>
			<xsl:when test="$CountryType='KH'">Kamboçya</xsl:when>
			<xsl:when test="$CountryType='CM'">Kamerun</xsl:when>
			<xsl:when test="$CountryType='CA'">Kanada</xsl:when>
			<xsl:when test="$CountryType='ME'">Karadağ</xsl:when>
			<xsl:when test="$CountryType='QA'">Katar</xsl:when>
			<xsl:when test="$CountryType='KZ'">Kazakistan</xsl:when>
			<xsl:when test="$CountryType='KE'">Kenya</xsl:when>
			<xsl:when test="$CountryType='CY'">Kıbrıs</xsl:when>
			<xsl:when test="$CountryType='KG'">Kırgızistan</xsl:when>
			<xsl:when test="$CountryType='KI'">Kiribati</xsl:when>
			<xsl:when test="$CountryType='CO'">Kolombiya</xsl:when>
			<xsl:when test="$CountryType='KM'">Komorlar</xsl:when>
			<xsl:when test="$CountryType='CG'">Kongo Cumhuriyeti</xsl:when>
			<xsl:when test="$CountryType='KV'">Kosova (RS)</xsl:when>
			<xsl:when test="$CountryType='CR'">Kosta Rika</xsl:when>
			<xsl:when test="$CountryType='CU'">Küba</xsl:when>
			<xsl:when test="$CountryType='KW'">Kuveyt</xsl:when>
			<xsl:when test="$CountryType='KP'">Kuzey Kore</xsl:when>
			<xsl:when test="$CountryType='LA'">Laos</xsl:when>
			<xsl:when test="$CountryType='LS'">Lesoto</xsl:when>
			<xsl:when test="$CountryType='LV'">Letonya</xsl:when>
			<xsl:when test="$CountryType='LR'">Liberya</xsl:when>
			<xsl:when test="$CountryType='LY'">Libya</xsl:when>
			<xsl:when test="$CountryType='LI'">Lihtenştayn</xsl:when>
			<xsl:when test="$CountryType='LT'">Litvanya</xsl:when>
			<xsl:when test="$CountryType='LB'">Lübnan</xsl:when>
			<xsl:when test="$CountryType='LU'">Lüksemburg</xsl:when>
			<xsl:when test="$CountryType='HU'">Macaristan</xsl:when>
			<xsl:when test="$CountryType='MG'">Madagaskar</xsl:when>
			<xsl:when test="$CountryType='MO'">Makao (CN)</xsl:when>
			<xsl:when test="$CountryType='MK'">Makedonya</xsl:when>
			<xsl:when test="$CountryType='MW'">Malavi</xsl:when>
			<xsl:when test="$CountryType='MV'">Maldivler</xsl:when>
			<xsl:when test="$CountryType='MY'">Malezya</xsl:when>
			<xsl:when test="$CountryType='ML'">Mali</xsl:when>
			<xsl:when test="$CountryType='MT'">Malta</xsl:when>
			<xsl:when test="$CountryType='IM'">Man Adası (GB)</xsl:when>
			<xsl:when test="$CountryType='MH'">Marshall Adaları</xsl:when>
			<xsl:when test="$CountryType='MQ'">Martinique (FR)</xsl:when>
			<xsl:when test="$CountryType='MU'">Mauritius</xsl:when>
			<xsl:when test="$CountryType='YT'">Mayotte (FR)</xsl:when>
			<xsl:when test="$CountryType='MX'">Meksika</xsl:when>
			<xsl:when test="$CountryType='FM'">Mikronezya</xsl:when>
			<xsl:when test="$CountryType='EG'">Mısır</xsl:when>
			<xsl:when test="$CountryType='MN'">Moğolistan</xsl:when>
			<xsl:when test="$CountryType='MD'">Moldova</xsl:when>
			<xsl:when test="$CountryType='MC'">Monako</xsl:when>
			<xsl:when test="$CountryType='MR'">Moritanya</xsl:when>
			<xsl:when test="$CountryType='MZ'">Mozambik</xsl:when>
			<xsl:when test="$CountryType='MM'">Myanmar</xsl:when>
			<xsl:when test="$CountryType='NA'">Namibya</xsl:when>
			<xsl:when test="$CountryType='NR'">Nauru</xsl:when>
			<xsl:when test="$CountryType='NP'">Nepal</xsl:when>
			<xsl:when test="$CountryType='NE'">Nijer</xsl:when>
			<xsl:when test="$CountryType='NG'">Nijerya</xsl:when>
			<xsl:when test="$CountryType='NI'">Nikaragua</xsl:when>
			<xsl:when test="$CountryType='NO'">Norveç</xsl:when>
			<xsl:when test="$CountryType='CF'">Orta Afrika Cumhuriyeti</xsl:when>
			<xsl:when test="$CountryType='UZ'">Özbekistan</xsl:when>
			<xsl:when test="$CountryType='PK'">Pakistan</xsl:when>
			<xsl:when test="$CountryType='PW'">Palau</xsl:when>
			<xsl:when test="$CountryType='PA'">Panama</xsl:when>
			<xsl:when test="$CountryType='PG'">Papua Yeni Gine</xsl:when>
			<xsl:when test="$CountryType='PY'">Paraguay</xsl:when>
			<xsl:when test="$CountryType='PE'">Peru</xsl:when>
			<xsl:when test="$CountryType='PL'">Polonya</xsl:when>
			<xsl:when test="$CountryType='PT'">Portekiz</xsl:when>
			<xsl:when test="$CountryType='PR'">Porto Riko (US)</xsl:when>
			<xsl:when test="$CountryType='RE'">Réunion (FR)</xsl:when>
			<xsl:when test="$CountryType='RO'">Romanya</xsl:when>
			<xsl:when test="$CountryType='RW'">Ruanda</xsl:when>
			<xsl:when test="$CountryType='RU'">Rusya</xsl:when>
			<xsl:when test="$CountryType='BL'">Saint Barthélemy (FR)</xsl:when>
			<xsl:when test="$CountryType='KN'">Saint Kitts ve Nevis</xsl:when>
			<xsl:when test="$CountryType='LC'">Saint Lucia</xsl:when>
			<xsl:when test="$CountryType='PM'">Saint Pierre ve Miquelon (FR)</xsl:when>
			<xsl:when test="$CountryType='VC'">Saint Vincent ve Grenadinler</xsl:when>
			<xsl:when test="$CountryType='WS'">Samoa</xsl:when>
			<xsl:when test="$CountryType='SM'">San Marino</xsl:when>
			<xsl:when test="$CountryType='ST'">São Tomé ve Príncipe</xsl:when>
			<xsl:when test="$CountryType='SN'">Senegal</xsl:when>
			<xsl:when test="$CountryType='SC'">Seyşeller</xsl:when>
			<xsl:when test="$CountryType='SL'">Sierra Leone</xsl:when>
			<xsl:when test="$CountryType='CL'">Şili</xsl:when>
			<xsl:when test="$CountryType='SG'">Singapur</xsl:when>
			<xsl:when test="$CountryType='RS'">Sırbistan</xsl:when>
			<xsl:when test="$CountryType='SK'">Slovakya Cumhuriyeti</xsl:when>
			<xsl:when test="$CountryType='SI'">Slovenya</xsl:when>
			<xsl:when test="$CountryType='SB'">Solomon Adaları</xsl:when>
			<xsl:when test="$CountryType='SO'">Somali</xsl:when>
			<xsl:when test="$CountryType='SS'">South Sudan</xsl:when>
			<xsl:when test="$CountryType='SJ'">Spitsbergen (NO)</xsl:when>
			<xsl:when test="$CountryType='LK'">Sri Lanka</xsl:when>
			<xsl:when test="$CountryType='SD'">Sudan</xsl:when>
			<xsl:when test="$CountryType='SR'">Surinam</xsl:when>
			<xsl:when test="$CountryType='SY'">Suriye</xsl:when>
			<xsl:when test="$CountryType='SA'">Suudi Arabistan</xsl:when>
			<xsl:when test="$CountryType='SZ'">Svaziland</xsl:when>
			<xsl:when test="$CountryType='TJ'">Tacikistan</xsl:when>
			<xsl:when test="$CountryType='TZ'">Tanzanya</xsl:when>
			<xsl:when test="$CountryType='TH'">Tayland</xsl:when>
			<xsl:when test="$CountryType='TW'">Tayvan</xsl:when>
			<xsl:when test="$CountryType='TG'">Togo</xsl:when>
			<xsl:when test="$CountryType='TO'">Tonga</xsl:when>
			<xsl:when test="$CountryType='TT'">Trinidad ve Tobago</xsl:when>
			<xsl:when test="$CountryType='TN'">Tunus</xsl:when>
			<xsl:when test="$CountryType='TR'">Türkiye</xsl:when>
			<xsl:when test="$CountryType='TM'">Türkmenistan</xsl:when>
			<xsl:when test="$CountryType='TC'">Turks ve Caicos</xsl:when>
			<xsl:when test="$CountryType='TV'">Tuvalu</xsl:when>
			<xsl:when test="$CountryType='UG'">Uganda</xsl:when>
			<xsl:when test="$CountryType='UA'">Ukrayna</xsl:when>
			<xsl:when test="$CountryType='OM'">Umman</xsl:when>
			<xsl:when test="$CountryType='JO'">Ürdün</xsl:when>
			<xsl:when test="$CountryType='UY'">Uruguay</xsl:when>
			<xsl:when test="$CountryType='VU'">Vanuatu</xsl:when>
			<xsl:when test="$CountryType='VA'">Vatikan</xsl:when>
			<xsl:when test="$CountryType='VE'">Venezuela</xsl:when>
			<xsl:when test="$CountryType='VN'">Vietnam</xsl:when>
			<xsl:when test="$CountryType='WF'">Wallis ve Futuna (FR)</xsl:when>
			<xsl:when test="$CountryType='YE'">Yemen</xsl:when>
			<xsl:when test="$CountryType='NC'">Yeni Kaledonya (FR)</xsl:when>
			<xsl:when test="$CountryType='NZ'">Yeni Zelanda</xsl:when>
			<xsl:when test="$CountryType='CV'">Yeşil Burun Adaları</xsl:when>
			<xsl:when test="$CountryType='GR'">Yunanistan</xsl:when>
			<xsl:when test="$CountryType='ZM'">Zambiya</xsl:when>
			<xsl:when test="$CountryType='ZW'">Zimbabve</xsl:when>
			<xsl:otherwise>
				<xsl:value-of select="$CountryType"/>
			</xsl:otherwise>
		</xsl:choose>
	</xsl:template>
	<!-- End of the generated code lists. -->
</xsl:stylesheet>
