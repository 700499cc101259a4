<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="2.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform" xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2" xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2" xmlns:ccts="urn:un:unece:uncefact:documentation:2" xmlns:clm54217="urn:un:unece:uncefact:codelist:specification:54217:2001" xmlns:clm5639="urn:un:unece:uncefact:codelist:specification:5639:1988" xmlns:clm66411="urn:un:unece:uncefact:codelist:specification:66411:2001" xmlns:clmIANAMIMEMediaType="urn:un:unece:uncefact:codelist:specification:IANAMIMEMediaType:2003" xmlns:fn="http://www.w3.org/2005/xpath-functions" xmlns:link="http://www.xbrl.org/2003/linkbase" xmlns:n1="urn:oasis:names:specification:ubl:schema:xsd:DespatchAdvice-2" xmlns:qdt="urn:oasis:names:specification:ubl:schema:xsd:QualifiedDatatypes-2" xmlns:udt="urn:un:unece:uncefact:data:specification:UnqualifiedDataTypesSchemaModule:2" xmlns:xbrldi="http://xbrl.org/2006/xbrldi" xmlns:xbrli="http://www.xbrl.org/2003/instance" xmlns:xdt="http://www.w3.org/2005/xpath-datatypes" xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" exclude-result-prefixes="cac cbc ccts clm54217 clm5639 clm66411 clmIANAMIMEMediaType fn link n1 qdt udt xbrldi xbrli xdt xlink xs xsd xsi">
	<!-- Control characters 128-159 are dropped from the page by processors that know character maps. -->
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
	<!-- A missing or non-numeric amount prints as nothing. -->
	<xsl:decimal-format name="european" decimal-separator="," grouping-separator="." NaN=""/>
	<xsl:output method="html" version="4.0" indent="no" encoding="UTF-8" doctype-public="-//W3C//DTD HTML 4.01 Transitional//EN" doctype-system="http://www.w3.org/TR/html4/loose.dtd" use-character-maps="a"/>
	<xsl:variable name="XML" select="/"/>
	<xsl:template match="/">
		<html>
			<head>
				<!--|QRCod Script|-->
				<script type="text/javascript"><![CDATA[/*@QRCODEJS@*/]]></script>
				<!--|QrKodHead|-->
				<style type="text/css">
					body {
						background-color: #FFFFFF;
						font-family: 'Tahoma', "Times New Roman", Times, serif;
						font-size: 11px;
						color: #666666;
					}
					h1 {
						font-family: Arial, Helvetica, sans-serif;
						font-size: 1.4em;
						padding-top: 3px;
						padding-bottom: 3px;
						margin-bottom: 5px;
						text-transform: none;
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
						font-size: 11px;
						border-color: gray;
					}
					#customerPartyTable {
						border-width: 0px;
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
						background-color: white;
					}
					td.lineTableBudgetTd {
						border-width: 2px;
						border-style: inset;
						border-color: black;
						padding: 1px;
						background-color: white;
					}
					#budgetContainerTable {
						border-width: 0px;
						border-collapse: collapse;
					}
					#notesTable {
						border-width: 2px;
						border-style: inset;
						border-color: black;
						border-collapse: collapse;
					}
					#notesTableTd {
						border-width: 0px;
						vertical-align: top;
					}
				</style>
				<title>e-İrsaliye</title>
			</head>
			<body style="margin-left: 0.6in; margin-right: 0.6in; margin-top: 0.79in; margin-bottom: 0.79in">
				<xsl:for-each select="$XML">
					<!-- The QR code encodes this text; the QR block written into a QR place reads $qrCodeData. -->
					<xsl:variable name="qrCodeDataText">{
"vkntckn":"<xsl:value-of select="n1:DespatchAdvice/cac:DespatchSupplierParty/cac:Party/cac:PartyIdentification/cbc:ID[@schemeID='TCKN' or @schemeID='VKN']"/>",
"avkntckn":"<xsl:value-of select="n1:DespatchAdvice/cac:DeliveryCustomerParty/cac:Party/cac:PartyIdentification/cbc:ID[@schemeID='TCKN' or @schemeID='VKN']"/>",
"senaryo":"<xsl:value-of select="n1:DespatchAdvice/cbc:ProfileID"/>",
"tip":"<xsl:value-of select="n1:DespatchAdvice/cbc:DespatchAdviceTypeCode"/>",
"tarih":"<xsl:value-of select="n1:DespatchAdvice/cbc:IssueDate"/>",
"no":"<xsl:value-of select="n1:DespatchAdvice/cbc:ID"/>",
"ettn":"<xsl:value-of select="n1:DespatchAdvice/cbc:UUID"/>",
"sevktarihi":"<xsl:value-of select="n1:DespatchAdvice/cac:Shipment/cac:Delivery/cac:Despatch/cbc:ActualDespatchDate"/>",
"sevkzamani":"<xsl:value-of select="n1:DespatchAdvice/cac:Shipment/cac:Delivery/cac:Despatch/cbc:ActualDespatchTime"/>",
"tasiyicivkn":"<xsl:value-of select="n1:DespatchAdvice/cac:Shipment/cac:Delivery/cac:CarrierParty/cac:PartyIdentification/cbc:ID[@schemeID='TCKN' or @schemeID='VKN']"/>"
}</xsl:variable>
					<xsl:variable name="qrCodeData" select="translate(normalize-space($qrCodeDataText), '&#9;&#10;', '')"/>
					<table width="800" border="0" cellspacing="0" cellpadding="0">
						<tr valign="top">
							<td width="40%">
								<pnlLogo_sol></pnlLogo_sol>
								<br/>
								<hr/>
								<table align="center" border="0" width="100%">
									<xsl:for-each select="n1:DespatchAdvice/cac:DespatchSupplierParty/cac:Party">
										<tr align="left">
											<td align="left">
												<xsl:if test="cac:PartyName">
													<xsl:value-of select="cac:PartyName/cbc:Name"/>
													<br/>
												</xsl:if>
											</td>
										</tr>
										<tr align="left">
											<td align="left">
												<xsl:for-each select="cac:PostalAddress">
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
												</xsl:for-each>
											</td>
										</tr>
										<xsl:if test="cac:Contact/cbc:Telephone or cac:Contact/cbc:Telefax">
											<tr align="left">
												<td align="left">
													<xsl:for-each select="cac:Contact">
														<xsl:if test="cbc:Telephone">
															<xsl:text>Tel: </xsl:text>
															<xsl:value-of select="cbc:Telephone"/>
														</xsl:if>
														<xsl:if test="cbc:Telefax">
															<xsl:text> Fax: </xsl:text>
															<xsl:value-of select="cbc:Telefax"/>
														</xsl:if>
														<xsl:text>&#160;</xsl:text>
													</xsl:for-each>
												</td>
											</tr>
										</xsl:if>
										<xsl:for-each select="cbc:WebsiteURI">
											<tr align="left">
												<td align="left">
													<xsl:text>Web Sitesi: </xsl:text>
													<xsl:value-of select="."/>
												</td>
											</tr>
										</xsl:for-each>
										<xsl:for-each select="cac:Contact/cbc:ElectronicMail">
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
												<xsl:for-each select="cac:PartyTaxScheme">
													<xsl:value-of select="cac:TaxScheme/cbc:Name"/>
													<xsl:text>&#160; </xsl:text>
												</xsl:for-each>
											</td>
										</tr>
										<xsl:for-each select="cac:PartyIdentification">
											<tr align="left">
												<td align="left">
													<xsl:value-of select="cbc:ID/@schemeID"/>
													<xsl:text>: </xsl:text>
													<xsl:value-of select="cbc:ID"/>
												</td>
											</tr>
										</xsl:for-each>
									</xsl:for-each>
								</table>
								<pnlAliciInfo_sol></pnlAliciInfo_sol>
								<table id="ettnTable" align="left" valign="top">
									<tr>
										<td align="left" valign="top">
											<b>ETTN:&#160;</b>
											<xsl:value-of select="n1:DespatchAdvice/cbc:UUID"/>
										</td>
									</tr>
								</table>
								<hr/>
							</td>
							<td width="20%" align="center" valign="top">
								<br/>
								<br/>
								<img style="width:91px;" align="middle" alt="E-Fatura Logo" src="data:image/jpeg;base64,@EMBLEM_BASE64@"/>
								<h1 align="center">
									<b>e-İRSALİYE</b>
								</h1>
								<!--KAREKOD BURAYA GELECEK-->
								<pnlImza></pnlImza>
								<pnlKareKod_orta></pnlKareKod_orta>
							</td>
							<td width="40%">
								<!--	LOGO BURAYA GELECEK-->
								<pnlKareKod_sag></pnlKareKod_sag>
								<pnlLogo_sag></pnlLogo_sag>
								<pnlAliciInfo_sag></pnlAliciInfo_sag>
								<br/>
								<table id="despatchTable" border="1" width="100%">
									<tr>
										<td align="left" style="width:105px">
											<b>Özelleştirme No:</b>
										</td>
										<td align="left" style="width:110px">
											<xsl:value-of select="n1:DespatchAdvice/cbc:CustomizationID"/>
										</td>
									</tr>
									<tr style="height:13px">
										<td align="left">
											<b>Senaryo:</b>
										</td>
										<td align="left">
											<xsl:value-of select="n1:DespatchAdvice/cbc:ProfileID"/>
										</td>
									</tr>
									<tr style="height:13px">
										<td align="left">
											<b>İrsaliye Tipi:</b>
										</td>
										<td align="left">
											<xsl:value-of select="n1:DespatchAdvice/cbc:DespatchAdviceTypeCode"/>
										</td>
									</tr>
									<tr style="height:13px">
										<td align="left">
											<b>İrsaliye No:</b>
										</td>
										<td align="left">
											<xsl:value-of select="n1:DespatchAdvice/cbc:ID"/>
										</td>
									</tr>
									<tr style="height:13px">
										<td align="left">
											<b>İrsaliye Tarihi:</b>
										</td>
										<td align="left">
											<xsl:apply-templates select="n1:DespatchAdvice/cbc:IssueDate[1]"/>
										</td>
									</tr>
									<tr style="height:13px">
										<td align="left">
											<b>İrsaliye Zamanı:</b>
										</td>
										<td align="left">
											<xsl:value-of select="n1:DespatchAdvice/cbc:IssueTime"/>
										</td>
									</tr>
									<tr style="height:13px">
										<td align="left">
											<b>Sevk Tarihi:</b>
										</td>
										<td align="left">
											<xsl:apply-templates select="(n1:DespatchAdvice/cac:Shipment/cac:Delivery/cac:Despatch/cbc:ActualDespatchDate)[1]"/>
										</td>
									</tr>
									<tr style="height:13px">
										<td align="left">
											<b>Sevk Zamanı:</b>
										</td>
										<td align="left">
											<xsl:value-of select="n1:DespatchAdvice/cac:Shipment/cac:Delivery/cac:Despatch/cbc:ActualDespatchTime"/>
										</td>
									</tr>
									<xsl:if test="n1:DespatchAdvice/cac:OrderReference">
										<tr style="height:13px">
											<td align="left">
												<b>Sipariş No:</b>
											</td>
											<td align="left">
												<xsl:value-of select="n1:DespatchAdvice/cac:OrderReference/cbc:ID"/>
											</td>
										</tr>
									</xsl:if>
									<xsl:if test="n1:DespatchAdvice/cac:OrderReference/cbc:IssueDate">
										<tr style="height:13px">
											<td align="left">
												<b>Sipariş Tarihi:</b>
											</td>
											<td align="left">
												<xsl:apply-templates select="(n1:DespatchAdvice/cac:OrderReference/cbc:IssueDate)[1]"/>
											</td>
										</tr>
									</xsl:if>
								</table>
							</td>
						</tr>
					</table>
					<div id="lineTableAligner">
						<span>&#160;</span>
					</div>
					<table id="lineTable" border="1" width="800">
						<tbody>
							<tr class="lineTableTr">
								<td class="lineTableTd" style="width:5%" align="center">
									<b>Sıra No</b>
								</td>
								<td class="lineTableTd" style="width:35%" align="center">
									<b>Mal</b>
								</td>
								<td class="lineTableTd" style="width:10%" align="center">
									<b>Miktar</b>
								</td>
								<td class="lineTableTd" style="width:10%" align="center">
									<b>Birim Fiyat</b>
								</td>
								<td class="lineTableTd" style="width:20%" align="center">
									<b>Sonra Gönderilecek Miktar</b>
								</td>
								<td class="lineTableTd" style="width:20%" align="center">
									<b>Tutar</b>
								</td>
							</tr>
							<!-- One row per line; short despatch advices are padded with empty rows up to ten. -->
							<xsl:variable name="lineCount" select="count(n1:DespatchAdvice/cac:DespatchLine)"/>
							<xsl:apply-templates select="n1:DespatchAdvice/cac:DespatchLine"/>
							<xsl:if test="$lineCount &lt; 10">
								<xsl:call-template name="addLine">
									<xsl:with-param name="count" select="10 - $lineCount"/>
								</xsl:call-template>
							</xsl:if>
						</tbody>
					</table>
				</xsl:for-each>
				<table id="budgetContainerTable" width="800px">
					<tr align="right">
						<td></td>
						<td class="lineTableBudgetTd" align="right" width="156px">
							<b>Toplam Tutar</b>
						</td>
						<td class="lineTableBudgetTd" align="right" width="156px">
							<xsl:for-each select="n1:DespatchAdvice/cac:Shipment/cac:GoodsItem/cbc:ValueAmount">
								<xsl:call-template name="Curr_Type"/>
							</xsl:for-each>
						</td>
					</tr>
				</table>
				<br/>
				<xsl:variable name="relatedDocuments" select="//n1:DespatchAdvice/cac:AdditionalDocumentReference"/>
				<xsl:if test="$relatedDocuments">
					<table id="lineTable" width="800">
						<tbody>
							<tr align="left">
								<td align="left">
									<b>&#160;&#160;&#160;&#160;&#160;İlgili Dokümanlar</b>
								</td>
								<td align="left">
									<b>&#160;&#160;&#160;&#160;&#160;</b>
								</td>
								<td align="left">
									<b>&#160;&#160;&#160;&#160;&#160;</b>
								</td>
								<td align="left">
									<b>&#160;&#160;&#160;&#160;&#160;</b>
								</td>
							</tr>
							<tr class="lineTableTr" align="left">
								<td class="lineTableTd">&#160;&#160;&#160;&#160;&#160;<b>Doküman No</b>
								</td>
								<td class="lineTableTd">&#160;&#160;&#160;&#160;&#160;<b>Tarih</b>
								</td>
								<td class="lineTableTd">&#160;&#160;&#160;&#160;&#160;<b>Doküman Tipi</b>
								</td>
								<td class="lineTableTd">&#160;&#160;&#160;&#160;&#160;<b>Açıklama</b>
								</td>
							</tr>
							<xsl:for-each select="$relatedDocuments">
								<tr class="lineTableTr" align="left">
									<td class="lineTableTd">
										<xsl:text>&#160;&#160;&#160;&#160;&#160;</xsl:text>
										<xsl:value-of select="cbc:ID"/>
									</td>
									<td class="lineTableTd">
										<xsl:text>&#160;&#160;&#160;&#160;&#160;</xsl:text>
										<xsl:apply-templates select="cbc:IssueDate[1]"/>
									</td>
									<td class="lineTableTd">
										<xsl:text>&#160;&#160;&#160;&#160;&#160;</xsl:text>
										<xsl:value-of select="cbc:DocumentType"/>
									</td>
									<td class="lineTableTd">
										<xsl:text>&#160;&#160;&#160;&#160;&#160;</xsl:text>
										<xsl:value-of select="cbc:DocumentDescription"/>
									</td>
								</tr>
							</xsl:for-each>
						</tbody>
					</table>
				</xsl:if>
				<br/>
				<table id="notesTable" width="800" align="left">
					<tbody>
						<tr align="left">
							<td align="left">
								<b>&#160;&#160;&#160;&#160;&#160;Açıklamalar</b>
							</td>
							<td align="left">
								<b>&#160;&#160;&#160;&#160;&#160;Taşıyıcı Bilgileri</b>
							</td>
						</tr>
						<tr align="left">
							<td id="notesTableTd" height="100">
								<xsl:for-each select="//n1:DespatchAdvice/cbc:Note">
									<xsl:text>&#160;&#160;&#160;&#160;&#160;&#160;</xsl:text>
									<b>Not: </b>
									<xsl:value-of select="."/>
									<br/>
								</xsl:for-each>
								<xsl:for-each select="//cac:SellerSupplierParty">
									<xsl:text>&#160;&#160;&#160;&#160;&#160;&#160;</xsl:text>
									<b>Asıl Satıcı VKN: </b>
									<xsl:value-of select="cac:Party/cac:PartyIdentification/cbc:ID"/>
									<br/>
									<xsl:text>&#160;&#160;&#160;&#160;&#160;&#160;</xsl:text>
									<b>Asıl Satıcı Ünvan: </b>
									<xsl:value-of select="cac:Party/cac:PartyName/cbc:Name"/>
									<br/>
								</xsl:for-each>
								<xsl:for-each select="//cac:BuyerCustomerParty">
									<xsl:text>&#160;&#160;&#160;&#160;&#160;&#160;</xsl:text>
									<b>Asıl Alıcı VKN: </b>
									<xsl:value-of select="cac:Party/cac:PartyIdentification/cbc:ID"/>
									<br/>
									<xsl:text>&#160;&#160;&#160;&#160;&#160;&#160;</xsl:text>
									<b>Asıl Alıcı Ünvan: </b>
									<xsl:value-of select="cac:Party/cac:PartyName/cbc:Name"/>
									<br/>
								</xsl:for-each>
								<xsl:for-each select="//cac:OriginatorCustomerParty">
									<xsl:text>&#160;&#160;&#160;&#160;&#160;&#160;</xsl:text>
									<b>İşlemleri Başlatan Alıcı VKN: </b>
									<xsl:value-of select="cac:Party/cac:PartyIdentification/cbc:ID"/>
									<br/>
									<xsl:text>&#160;&#160;&#160;&#160;&#160;&#160;</xsl:text>
									<b>İşlemleri Başlatan Alıcı Ünvan: </b>
									<xsl:value-of select="cac:Party/cac:PartyName/cbc:Name"/>
									<br/>
								</xsl:for-each>
								<xsl:for-each select="//cac:DespatchSupplierParty/cac:Party/cac:Person[cbc:FirstName]">
									<xsl:text>&#160;&#160;&#160;&#160;&#160; </xsl:text>
									<b>Teslim Eden: </b>
									<xsl:value-of select="cbc:Title"/>
									<xsl:text>&#160;</xsl:text>
									<xsl:value-of select="cbc:FirstName"/>
									<xsl:text>&#160;</xsl:text>
									<xsl:value-of select="cbc:MiddleName"/>
									<xsl:text>&#160;</xsl:text>
									<xsl:value-of select="cbc:FamilyName"/>
									<xsl:text>&#160;</xsl:text>
									<xsl:value-of select="cbc:NameSuffix"/>
									<br/>
								</xsl:for-each>
							</td>
							<td id="notesTableTd" height="100">
								<xsl:for-each select="//cac:CarrierParty">
									<xsl:text>&#160;&#160;&#160;&#160;&#160;&#160; </xsl:text>
									<b>Taşıyıcı Firma: </b>
									<xsl:text>VKN: </xsl:text>
									<xsl:value-of select="cac:PartyIdentification/cbc:ID"/>
									<xsl:text>, </xsl:text>
									<xsl:value-of select="cac:PartyName/cbc:Name"/>
									<br/>
								</xsl:for-each>
								<xsl:for-each select="//cac:ShipmentStage/cac:TransportMeans/cac:RoadTransport/cbc:LicensePlateID">
									<xsl:text>&#160;&#160;&#160;&#160;&#160;&#160; </xsl:text>
									<b>Araç plaka numarası: </b>
									<xsl:value-of select="."/>
									<br/>
								</xsl:for-each>
								<xsl:for-each select="//cac:TransportHandlingUnit/cac:TransportEquipment/cbc:ID[@schemeID='DORSEPLAKA']">
									<xsl:text>&#160;&#160;&#160;&#160;&#160;&#160; </xsl:text>
									<b>Dorse plaka numarası: </b>
									<xsl:value-of select="."/>
									<br/>
								</xsl:for-each>
								<xsl:for-each select="//cac:ShipmentStage/cac:DriverPerson[cbc:FirstName]">
									<xsl:text>&#160;&#160;&#160;&#160;&#160;&#160; </xsl:text>
									<b>Şoför: </b>
									<xsl:value-of select="cbc:Title"/>
									<xsl:text>&#160;</xsl:text>
									<xsl:value-of select="cbc:FirstName"/>
									<xsl:text>&#160;</xsl:text>
									<xsl:value-of select="cbc:MiddleName"/>
									<xsl:text>&#160;</xsl:text>
									<xsl:value-of select="cbc:FamilyName"/>
									<xsl:text>&#160;</xsl:text>
									<xsl:text>, TCKN: </xsl:text>
									<xsl:value-of select="cbc:NationalityID"/>
									<br/>
								</xsl:for-each>
							</td>
						</tr>
					</tbody>
					<tfoot style="border: 1px solid">
						<tr>
							<td colspan="2">
								<table width="100%">
									<tr>
										<!--|Not|-->
										<!--|Not|-->
									</tr>
									<tr>
										<td>
											<!--|BANKA BİLGİSİ|-->
											<hr/>
											<pnlBanka></pnlBanka>
											<!--|*BANKA BİLGİSİ SON*|-->
										</td>
									</tr>
								</table>
							</td>
						</tr>
						<tr>
							<td colspan="2" align="center" style="color:#5a85a9">
								<br/>
								<xsl:text>Bu İrsaliye </xsl:text>
								<a href="https://www.velkora.com.tr/">Velkora Yazılım</a>
								<xsl:text> tarafından tasarlanmıştır.</xsl:text>
								<br/>
								<xsl:text>...</xsl:text>
							</td>
						</tr>
					</tfoot>
				</table>
			</body>
		</html>
	</xsl:template>
	<!-- One row of the despatch lines table. -->
	<xsl:template match="//n1:DespatchAdvice/cac:DespatchLine">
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
				<xsl:for-each select="cbc:DeliveredQuantity[1]">
					<xsl:value-of select="format-number(., '###.###,####', 'european')"/>
					<xsl:if test="@unitCode">
						<xsl:text> </xsl:text>
						<xsl:choose>
							<xsl:when test="@unitCode = '26'"><xsl:text>ton</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'BX'"><xsl:text>Kutu</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'LTR'"><xsl:text>lt</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'C62'"><xsl:text>Adet</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'NIU'"><xsl:text>Adet</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'KGM'"><xsl:text>kg</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'KJO'"><xsl:text>kJ</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'GRM'"><xsl:text>g</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'MGM'"><xsl:text>mg</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'NT'"><xsl:text>Net Ton</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'GT'"><xsl:text>Gross Ton</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'MTR'"><xsl:text>m</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'MMT'"><xsl:text>mm</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'KTM'"><xsl:text>km</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'MLT'"><xsl:text>ml</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'MMQ'"><xsl:text>mm3</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'CLT'"><xsl:text>cl</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'CMK'"><xsl:text>cm2</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'CMQ'"><xsl:text>cm3</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'CMT'"><xsl:text>cm</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'MTK'"><xsl:text>m2</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'MTQ'"><xsl:text>m3</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'DAY'"><xsl:text> Gün</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'MON'"><xsl:text> Ay</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'PA'"><xsl:text> Paket</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'KWH'"><xsl:text> KWH</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'ANN'"><xsl:text> Yıl</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'HUR'"><xsl:text> Saat</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'D61'"><xsl:text> Dakika</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'D62'"><xsl:text> Saniye</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'CCT'"><xsl:text> Ton baş.taşıma kap.</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'D30'"><xsl:text> Brüt kalori</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'D40'"><xsl:text> 1000 lt</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'LPA'"><xsl:text> saf alkol lt</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'B32'"><xsl:text> kg.m2</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'NCL'"><xsl:text> hücre adet</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'PR'"><xsl:text> Çift</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'R9'"><xsl:text> 1000 m3</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'SET'"><xsl:text> Set</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'T3'"><xsl:text> 1000 adet</xsl:text></xsl:when>
						</xsl:choose>
					</xsl:if>
				</xsl:for-each>
			</td>
			<td class="lineTableTd" align="right">
				<xsl:text>&#160;</xsl:text>
				<xsl:for-each select="(cac:Shipment/cac:GoodsItem/cac:InvoiceLine/cac:Price/cbc:PriceAmount)[1]">
					<xsl:value-of select="format-number(., '###.##0,########', 'european')"/>
					<xsl:if test="@currencyID">
						<xsl:text> </xsl:text>
						<xsl:choose>
							<xsl:when test="@currencyID = 'TRL' or @currencyID = 'TRY'">TL</xsl:when>
							<xsl:otherwise>
								<xsl:value-of select="@currencyID"/>
							</xsl:otherwise>
						</xsl:choose>
					</xsl:if>
				</xsl:for-each>
			</td>
			<td class="lineTableTd" align="right">
				<xsl:text>&#160;</xsl:text>
				<xsl:for-each select="cbc:OutstandingQuantity[1]">
					<xsl:value-of select="format-number(., '###.###,####', 'european')"/>
					<xsl:if test="@unitCode">
						<xsl:text> </xsl:text>
						<xsl:choose>
							<xsl:when test="@unitCode = '26'"><xsl:text>ton</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'BX'"><xsl:text>Kutu</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'LTR'"><xsl:text>lt</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'C62'"><xsl:text>Adet</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'NIU'"><xsl:text>Adet</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'KGM'"><xsl:text>kg</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'KJO'"><xsl:text>kJ</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'GRM'"><xsl:text>g</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'MGM'"><xsl:text>mg</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'NT'"><xsl:text>Net Ton</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'GT'"><xsl:text>Gross Ton</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'MTR'"><xsl:text>m</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'MMT'"><xsl:text>mm</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'KTM'"><xsl:text>km</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'MLT'"><xsl:text>ml</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'MMQ'"><xsl:text>mm3</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'CLT'"><xsl:text>cl</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'CMK'"><xsl:text>cm2</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'CMQ'"><xsl:text>cm3</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'CMT'"><xsl:text>cm</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'MTK'"><xsl:text>m2</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'MTQ'"><xsl:text>m3</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'DAY'"><xsl:text> Gün</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'MON'"><xsl:text> Ay</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'PA'"><xsl:text> Paket</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'KWH'"><xsl:text> KWH</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'ANN'"><xsl:text> Yıl</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'HUR'"><xsl:text> Saat</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'D61'"><xsl:text> Dakika</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'D62'"><xsl:text> Saniye</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'CCT'"><xsl:text> Ton baş.taşıma kap.</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'D30'"><xsl:text> Brüt kalori</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'D40'"><xsl:text> 1000 lt</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'LPA'"><xsl:text> saf alkol lt</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'B32'"><xsl:text> kg.m2</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'NCL'"><xsl:text> hücre adet</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'PR'"><xsl:text> Çift</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'R9'"><xsl:text> 1000 m3</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'SET'"><xsl:text> Set</xsl:text></xsl:when>
							<xsl:when test="@unitCode = 'T3'"><xsl:text> 1000 adet</xsl:text></xsl:when>
						</xsl:choose>
					</xsl:if>
				</xsl:for-each>
			</td>
			<td class="lineTableTd" align="right">
				<xsl:text>&#160;</xsl:text>
				<xsl:for-each select="(cac:Shipment/cac:GoodsItem/cac:InvoiceLine/cbc:LineExtensionAmount)[1]">
					<xsl:value-of select="format-number(., '###.##0,########', 'european')"/>
					<xsl:if test="@currencyID">
						<xsl:text> </xsl:text>
						<xsl:choose>
							<xsl:when test="@currencyID = 'TRL' or @currencyID = 'TRY'">TL</xsl:when>
							<xsl:otherwise>
								<xsl:value-of select="@currencyID"/>
							</xsl:otherwise>
						</xsl:choose>
					</xsl:if>
				</xsl:for-each>
			</td>
		</tr>
	</xsl:template>
	<!-- Dates print as DD-MM-YYYY. -->
	<xsl:template match="//cbc:IssueDate">
		<xsl:value-of select="substring(., 9, 2)"/>-<xsl:value-of select="substring(., 6, 2)"/>-<xsl:value-of select="substring(., 1, 4)"/>
	</xsl:template>
	<xsl:template match="//cbc:ActualDespatchDate">
		<xsl:value-of select="substring(., 9, 2)"/>-<xsl:value-of select="substring(., 6, 2)"/>-<xsl:value-of select="substring(., 1, 4)"/>
	</xsl:template>
	<!-- Writes `count` empty rows of the despatch lines table. -->
	<xsl:template name="addLine">
		<xsl:param name="count" select="5"/>
		<xsl:if test="$count &gt; 0">
			<tr class="lineTableTr">
				<td class="lineTableTd">&#160;</td>
				<td class="lineTableTd">&#160;</td>
				<td class="lineTableTd" align="right">&#160;</td>
				<td class="lineTableTd" align="right">&#160;</td>
				<td class="lineTableTd" align="right">&#160;</td>
				<td class="lineTableTd" align="right">&#160;</td>
			</tr>
			<xsl:call-template name="addLine">
				<xsl:with-param name="count" select="$count - 1"/>
			</xsl:call-template>
		</xsl:if>
	</xsl:template>
	<!-- The amount in the context node, always with two decimals, then its currency. -->
	<xsl:template name="Curr_Type">
		<xsl:value-of select="format-number(., '###.##0,00', 'european')"/>
		<xsl:if test="@currencyID">
			<xsl:text> </xsl:text>
			<xsl:choose>
				<xsl:when test="@currencyID = 'TRL' or @currencyID = 'TRY'">TL</xsl:when>
				<xsl:otherwise>
					<xsl:value-of select="@currencyID"/>
				</xsl:otherwise>
			</xsl:choose>
		</xsl:if>
	</xsl:template>
	<!-- The three party templates below are called by the customer block, when one is inserted. -->
	<xsl:template name="Party_Title">
		<xsl:param name="PartyType"/>
		<td style="width:469px" align="left">
			<xsl:if test="cac:PartyName">
				<xsl:value-of select="cac:PartyName/cbc:Name"/>
				<br/>
			</xsl:if>
			<xsl:for-each select="cac:Person">
				<xsl:value-of select="cbc:Title"/>
				<xsl:text>&#160;</xsl:text>
				<xsl:value-of select="cbc:FirstName"/>
				<xsl:text>&#160;</xsl:text>
				<xsl:value-of select="cbc:MiddleName"/>
				<xsl:text>&#160; </xsl:text>
				<xsl:value-of select="cbc:FamilyName"/>
				<xsl:text>&#160;</xsl:text>
				<xsl:value-of select="cbc:NameSuffix"/>
				<xsl:if test="$PartyType = 'TAXFREE'">
					<br/>
					<xsl:text>Pasaport No: </xsl:text>
					<xsl:value-of select="cac:IdentityDocumentReference/cbc:ID"/>
					<br/>
					<xsl:text>Ülkesi: </xsl:text>
					<xsl:value-of select="cbc:NationalityID"/>
				</xsl:if>
			</xsl:for-each>
		</td>
	</xsl:template>
	<xsl:template name="Party_Adress">
		<xsl:param name="PartyType"/>
		<td style="width:469px" align="left">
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
				<xsl:value-of select="cbc:CitySubdivisionName"/>
				<xsl:text>/ </xsl:text>
				<xsl:value-of select="cbc:CityName"/>
				<xsl:text>&#160;</xsl:text>
				<xsl:if test="$PartyType = 'TAXFREE'">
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
				<td style="width:469px" align="left">
					<xsl:text>Web Sitesi: </xsl:text>
					<xsl:value-of select="."/>
				</td>
			</tr>
		</xsl:for-each>
		<xsl:for-each select="cac:Contact/cbc:ElectronicMail">
			<tr align="left">
				<td style="width:469px" align="left">
					<xsl:text>E-Posta: </xsl:text>
					<xsl:value-of select="."/>
				</td>
			</tr>
		</xsl:for-each>
		<xsl:for-each select="cac:Contact[cbc:Telephone or cbc:Telefax]">
			<tr align="left">
				<td style="width:469px" align="left">
					<xsl:for-each select="cbc:Telephone">
						<xsl:text>Tel: </xsl:text>
						<xsl:value-of select="."/>
					</xsl:for-each>
					<xsl:for-each select="cbc:Telefax">
						<xsl:text> Fax: </xsl:text>
						<xsl:value-of select="."/>
					</xsl:for-each>
					<xsl:text>&#160;</xsl:text>
				</td>
			</tr>
		</xsl:for-each>
		<xsl:if test="$PartyType != 'TAXFREE'">
			<xsl:for-each select="cac:PartyTaxScheme/cac:TaxScheme/cbc:Name">
				<tr align="left">
					<td style="width:469px" align="left">
						<xsl:text>Vergi Dairesi: </xsl:text>
						<xsl:value-of select="."/>
					</td>
				</tr>
			</xsl:for-each>
			<xsl:for-each select="cac:PartyIdentification">
				<tr align="left">
					<td style="width:469px" align="left">
						<xsl:value-of select="cbc:ID/@schemeID"/>
						<xsl:text>: </xsl:text>
						<xsl:value-of select="cbc:ID"/>
					</td>
				</tr>
			</xsl:for-each>
		</xsl:if>
	</xsl:template>
</xsl:stylesheet>
