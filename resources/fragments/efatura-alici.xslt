<!-- Customer block of the invoice. The design application inserts this text whole at one of the
     two customer marker places of the invoice stylesheet. It runs there with the document root as
     context node and uses the stylesheet's prefixes (xsl, n1, cac, cbc) and its templates
     Party_Title, Party_Adress and Party_Other. The shown party is the buyer party for a tax-free
     or export buyer, the accounting customer otherwise. PartyType tells the templates which rows
     to show: a tax-free buyer gets passport and nationality rows, and neither a tax-free nor an
     export buyer gets tax office or identification rows. -->
<table id="customerPartyTable" align="left" border="0">
	<tbody>
		<tr style="height:71px; ">
			<td>
				<hr/>
				<table align="center" border="0">
					<tbody>
						<tr>
							<xsl:for-each select="n1:Invoice/cac:AccountingCustomerParty/cac:Party">
								<td style="width:469px; " align="left">
									<span style="font-weight:bold; ">
										<xsl:text>SAYIN</xsl:text>
									</span>
								</td>
							</xsl:for-each>
						</tr>
						<xsl:choose>
							<xsl:when test="n1:Invoice/cac:BuyerCustomerParty/cac:Party/cac:PartyIdentification/cbc:ID[@schemeID='PARTYTYPE']
								= 'TAXFREE'">
								<xsl:for-each select="n1:Invoice/cac:BuyerCustomerParty/cac:Party">
									<tr>
										<xsl:call-template name="Party_Title">
											<xsl:with-param name="PartyType">TAXFREE</xsl:with-param>
										</xsl:call-template>
									</tr>
									<tr>
										<xsl:call-template name="Party_Adress">
											<xsl:with-param name="PartyType">TAXFREE</xsl:with-param>
										</xsl:call-template>
									</tr>
									<xsl:call-template name="Party_Other">
										<xsl:with-param name="PartyType">TAXFREE</xsl:with-param>
									</xsl:call-template>
								</xsl:for-each>
							</xsl:when>
							<xsl:when test="starts-with(n1:Invoice/cac:BuyerCustomerParty/cac:Party/cac:PartyIdentification/cbc:ID[@schemeID='PARTYTYPE'],
								'EXPORT')">
								<xsl:for-each select="n1:Invoice/cac:BuyerCustomerParty/cac:Party">
									<tr>
										<xsl:call-template name="Party_Title">
											<xsl:with-param name="PartyType">EXPORT</xsl:with-param>
										</xsl:call-template>
									</tr>
									<tr>
										<xsl:call-template name="Party_Adress">
											<xsl:with-param name="PartyType">EXPORT</xsl:with-param>
										</xsl:call-template>
									</tr>
									<xsl:call-template name="Party_Other">
										<xsl:with-param name="PartyType">EXPORT</xsl:with-param>
									</xsl:call-template>
								</xsl:for-each>
							</xsl:when>
							<xsl:otherwise>
								<xsl:for-each select="n1:Invoice/cac:AccountingCustomerParty/cac:Party">
									<tr>
										<xsl:call-template name="Party_Title">
											<xsl:with-param name="PartyType">OTHER</xsl:with-param>
										</xsl:call-template>
									</tr>
									<tr>
										<xsl:call-template name="Party_Adress">
											<xsl:with-param name="PartyType">OTHER</xsl:with-param>
										</xsl:call-template>
									</tr>
									<xsl:call-template name="Party_Other">
										<xsl:with-param name="PartyType">OTHER</xsl:with-param>
									</xsl:call-template>
								</xsl:for-each>
							</xsl:otherwise>
						</xsl:choose>
					</tbody>
				</table>
				<hr/>
			</td>
		</tr>
	</tbody>
</table>