<!-- Customer block: "SAYIN", then the shown party's name, address and contact rows. -->
<table id="customerPartyTable" align="left" border="0">
	<tbody>
		<tr style="height:71px">
			<td>
				<hr/>
				<table align="center" border="0">
					<tbody>
						<tr>
							<!-- One "SAYIN" cell per delivery customer. -->
							<xsl:for-each select="n1:DespatchAdvice/cac:DeliveryCustomerParty/cac:Party">
								<td style="width:469px" align="left">
									<b>
										<xsl:text>SAYIN</xsl:text>
									</b>
								</td>
							</xsl:for-each>
						</tr>
						<xsl:choose>
							<!-- A tax-free buyer is shown instead of the delivery customer, with passport and country. -->
							<xsl:when test="n1:DespatchAdvice/cac:BuyerCustomerParty/cac:Party/cac:PartyIdentification/cbc:ID[@schemeID='PARTYTYPE' and .='TAXFREE']">
								<tr>
									<xsl:for-each select="n1:DespatchAdvice/cac:BuyerCustomerParty/cac:Party">
										<xsl:call-template name="Party_Title">
											<xsl:with-param name="PartyType">TAXFREE</xsl:with-param>
										</xsl:call-template>
									</xsl:for-each>
								</tr>
								<xsl:for-each select="n1:DespatchAdvice/cac:BuyerCustomerParty/cac:Party">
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
							<!-- Otherwise the delivery customer, with its tax office and identification rows. -->
							<xsl:otherwise>
								<tr>
									<xsl:for-each select="n1:DespatchAdvice/cac:DeliveryCustomerParty/cac:Party">
										<xsl:call-template name="Party_Title">
											<xsl:with-param name="PartyType">OTHER</xsl:with-param>
										</xsl:call-template>
									</xsl:for-each>
								</tr>
								<xsl:for-each select="n1:DespatchAdvice/cac:DeliveryCustomerParty/cac:Party">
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