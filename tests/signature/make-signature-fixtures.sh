#!/usr/bin/env bash
# Makes the signed documents the signature tests read: a throwaway root CA and two signing
# certificates under it whose subject serialNumber is the VKN of the built-in samples' suppliers,
# a certificate naming the invoice's supplier under another root (a forged signer),
# the built-in invoice and despatch advice signed with xmlsec1 (XAdES-BES: an enveloped reference
# to the whole document and a reference to the signed properties), and copies changed after
# signing. Every run makes new keys.
#
#   make-signature-fixtures.sh SAMPLES_DIR OUTPUT_DIR
set -euo pipefail
samples=$1
out=$2
rm -rf "$out"
mkdir -p "$out/keys" "$out/roots-ca" "$out/roots-ca-der" "$out/roots-other" "$out/roots-none"
cd "$out"
export LC_ALL=C.UTF-8

ca_subject="/C=TR/O=Brisolt Deneme/CN=Brisolt Deneme Kök Sertifikası"
invoice_vkn=1288331521   # AccountingSupplierParty of resources/samples/efatura.xml
despatch_vkn=1234567801  # DespatchSupplierParty of resources/samples/eirsaliye.xml

make_ca() { # name subject
  openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 -utf8 -subj "$2" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -keyout "keys/$1.key" -out "keys/$1.pem" 2>/dev/null
}
make_signer() { # name subject serial [key options of openssl req, RSA 2048 by default]
  # Issued by keys/$ca.pem: the throwaway root CA unless the caller sets ca=other.
  local name=$1 subject=$2 serial=$3 issuer=${ca:-ca}
  shift 3
  local key=(-newkey rsa:2048)
  (($# == 0)) || key=("$@")
  openssl req -new "${key[@]}" -nodes -utf8 -subj "$subject" \
    -keyout "keys/$name.key" -out "keys/$name.csr" 2>/dev/null
  printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,nonRepudiation\n' \
    >"keys/$name.ext"
  openssl x509 -req -sha256 -days 3650 -in "keys/$name.csr" -CA "keys/$issuer.pem" \
    -CAkey "keys/$issuer.key" \
    -set_serial "$serial" -extfile "keys/$name.ext" -out "keys/$name.pem" 2>/dev/null
}
make_ca ca "$ca_subject"
make_ca other "/C=TR/O=Başka Deneme/CN=Başka Kök"
make_signer invoice-signer "/C=TR/O=AAA Anonim Şirketi/serialNumber=$invoice_vkn/CN=AAA Anonim Şirketi" 4001
make_signer despatch-signer "/C=TR/O=Deneme Lojistik/serialNumber=$despatch_vkn/CN=Deneme Lojistik A.Ş." 4002
# The invoice supplier's name and VKN, certified by the other root: only the root tells it apart.
ca=other make_signer forged-signer "/C=TR/O=AAA Anonim Şirketi/serialNumber=$invoice_vkn/CN=AAA Anonim Şirketi" 4005
make_signer invoice-ec-signer "/C=TR/O=AAA Anonim Şirketi/serialNumber=$invoice_vkn/CN=AAA Anonim Şirketi" 4004 \
  -newkey ec -pkeyopt ec_paramgen_curve:P-256
cp keys/ca.pem roots-ca/
openssl x509 -in keys/ca.pem -outform DER -out roots-ca-der/ca.cer
cp keys/other.pem roots-other/
# A trusted-roots folder that holds no certificate.
echo "no certificate" >roots-none/readme.txt

# sign SAMPLE SIGNER SIGNING_TIME OUTPUT [no-properties|ecdsa]: puts a signature template into
# the sample's empty extension content and lets xmlsec1 compute the digests and the signature
# value. With no-properties the signed properties are left out of SignedInfo; ecdsa signs with
# ECDSA-SHA256 instead of RSA-SHA256.
sign() {
  local sample=$1 signer=$2 time=$3 output=$4 variant=${5:-}
  local method=http://www.w3.org/2001/04/xmldsig-more#rsa-sha256
  [[ $variant != ecdsa ]] || method=http://www.w3.org/2001/04/xmldsig-more#ecdsa-sha256
  local digest issuer serial
  digest=$(openssl x509 -in "keys/$signer.pem" -outform DER | openssl dgst -sha256 -binary | base64 -w0)
  issuer=$(openssl x509 -in "keys/$signer.pem" -noout -issuer -nameopt RFC2253,-esc_msb | sed 's/^issuer=//')
  serial=$(openssl x509 -in "keys/$signer.pem" -noout -serial | sed 's/^serial=//')
  serial=$((16#$serial))
  cat >"keys/signature-$signer.xml" <<XML
<ds:Signature xmlns:ds="http://www.w3.org/2000/09/xmldsig#" xmlns:xades="http://uri.etsi.org/01903/v1.3.2#" Id="Signature"><ds:SignedInfo><ds:CanonicalizationMethod Algorithm="http://www.w3.org/TR/2001/REC-xml-c14n-20010315"/><ds:SignatureMethod Algorithm="$method"/><ds:Reference URI=""><ds:Transforms><ds:Transform Algorithm="http://www.w3.org/2000/09/xmldsig#enveloped-signature"/></ds:Transforms><ds:DigestMethod Algorithm="http://www.w3.org/2001/04/xmlenc#sha256"/><ds:DigestValue/></ds:Reference><ds:Reference Type="http://uri.etsi.org/01903#SignedProperties" URI="#SignedProperties"><ds:DigestMethod Algorithm="http://www.w3.org/2001/04/xmlenc#sha256"/><ds:DigestValue/></ds:Reference></ds:SignedInfo><ds:SignatureValue/><ds:KeyInfo><ds:X509Data><ds:X509Certificate/></ds:X509Data></ds:KeyInfo><ds:Object><xades:QualifyingProperties Target="#Signature"><xades:SignedProperties Id="SignedProperties"><xades:SignedSignatureProperties><xades:SigningTime>$time</xades:SigningTime><xades:SigningCertificate><xades:Cert><xades:CertDigest><ds:DigestMethod Algorithm="http://www.w3.org/2001/04/xmlenc#sha256"/><ds:DigestValue>$digest</ds:DigestValue></xades:CertDigest><xades:IssuerSerial><ds:X509IssuerName>$issuer</ds:X509IssuerName><ds:X509SerialNumber>$serial</ds:X509SerialNumber></xades:IssuerSerial></xades:Cert></xades:SigningCertificate></xades:SignedSignatureProperties></xades:SignedProperties></xades:QualifyingProperties></ds:Object></ds:Signature>
XML
  if [[ $variant == no-properties ]]; then
    perl -0pi -e 's{<ds:Reference Type="[^"]*SignedProperties".*?</ds:Reference>}{}s or die' \
      "keys/signature-$signer.xml"
  fi
  SIGNATURE_FILE="keys/signature-$signer.xml" perl -0pe '
    BEGIN { local $/; open my $f, "<", $ENV{SIGNATURE_FILE} or die; $s = <$f>; chomp $s; }
    s{<n4:auto-generated_for_wildcard/>}{$s} or die "no empty extension content\n";
  ' "$sample" >"keys/template.xml"
  xmlsec1 --sign --privkey-pem "keys/$signer.key,keys/$signer.pem" \
    --id-attr:Id "http://uri.etsi.org/01903/v1.3.2#:SignedProperties" \
    --output "$output" keys/template.xml
}

# edit INPUT OUTPUT PERL_SUBSTITUTION: a copy changed after signing; fails when nothing changed.
edit() {
  perl -0pe "$3 or die \"no change made\\n\"" "$1" >"$2"
}

# A certificate for the despatch signer's key that names the invoice's supplier (made before the
# signing time, so only its name and digest differ from the real one).
openssl req -new -newkey rsa:2048 -nodes -utf8 \
  -subj "/C=TR/O=AAA Anonim Şirketi/serialNumber=$invoice_vkn/CN=AAA Anonim Şirketi" \
  -keyout keys/claimed.key -out keys/claimed.csr 2>/dev/null
openssl pkey -in keys/despatch-signer.key -pubout -out keys/despatch-signer.pub
openssl x509 -req -sha256 -days 3650 -in keys/claimed.csr -CA keys/ca.pem -CAkey keys/ca.key \
  -set_serial 4003 -force_pubkey keys/despatch-signer.pub -extfile keys/invoice-signer.ext \
  -out keys/claimed.pem 2>/dev/null
now=$(date -u +%Y-%m-%dT%H:%M:%SZ)
sign "$samples/efatura.xml" invoice-signer "$now" invoice-signed.xml
sign "$samples/eirsaliye.xml" despatch-signer "$now" despatch-signed.xml
# Signed by a certificate that is not the supplier's.
sign "$samples/efatura.xml" despatch-signer "$now" invoice-signed-by-other.xml
# Signed by the forged signer: valid, by the supplier's VKN, under the other root only.
sign "$samples/efatura.xml" forged-signer "$now" invoice-signed-forged.xml
# A signing time before the certificate was issued.
sign "$samples/efatura.xml" invoice-signer "2001-02-03T10:00:00+03:00" invoice-signed-before-certificate.xml
# The same with an ECDSA key.
sign "$samples/efatura.xml" invoice-ec-signer "$now" invoice-signed-ecdsa.xml ecdsa
# A plain enveloped signature whose SignedInfo does not cover the XAdES signed properties.
sign "$samples/efatura.xml" invoice-signer "$now" invoice-signed-without-properties.xml no-properties
# The supplier's identification with its scheme written in lower case ("vkn"), and the supplier
# named as the seller (SellerSupplierParty) instead of the accounting supplier: signed as changed.
perl -0pe 's{(<cac:AccountingSupplierParty>.*?schemeID=")VKN(")}{${1}vkn$2}s or die' \
  "$samples/efatura.xml" >keys/efatura-lower-case-scheme.xml
perl -0pe 's{cac:AccountingSupplierParty>}{cac:SellerSupplierParty>}g or die' \
  "$samples/efatura.xml" >keys/efatura-seller.xml
sign keys/efatura-lower-case-scheme.xml invoice-signer "$now" invoice-signed-lower-case-scheme.xml
sign keys/efatura-seller.xml invoice-signer "$now" invoice-signed-as-seller.xml

# One amount changed: the payable amount.
edit invoice-signed.xml invoice-amount-changed.xml \
  's{(<cbc:PayableAmount currencyID="TRY">)29755\.47<}{${1}39755.47<}'
# One delivered quantity changed.
edit despatch-signed.xml despatch-quantity-changed.xml \
  's{(<cbc:DeliveredQuantity unitCode="C62">)20<}{${1}21<}'
# The signing time changed inside the signed properties.
edit invoice-signed.xml invoice-signing-time-changed.xml \
  's{<xades:SigningTime>[^<]*<}{<xades:SigningTime>2020-01-01T00:00:00Z<}'
# The first character of the signature value changed.
edit invoice-signed.xml invoice-signature-value-changed.xml \
  's{(<ds:SignatureValue>\s*)(.)}{$1 . ($2 eq "A" ? "B" : "A")}e'
# The signer's certificate replaced by another one (the despatch signer's): the reported signer
# changes, but the signature does not verify with that certificate's key.
despatch_cert=$(openssl x509 -in keys/despatch-signer.pem -outform DER | base64 -w0)
DESPATCH_CERT=$despatch_cert edit invoice-signed.xml invoice-certificate-replaced.xml \
  's{<ds:X509Certificate>[^<]*<}{<ds:X509Certificate>$ENV{DESPATCH_CERT}<}'

# That certificate in place of the signer's in the invoice the despatch signer signed: the
# signature still verifies with its key, but the signed properties name another certificate.
claimed_cert=$(openssl x509 -in keys/claimed.pem -outform DER | base64 -w0)
CLAIMED_CERT=$claimed_cert edit invoice-signed-by-other.xml invoice-certificate-reissued.xml \
  's{<ds:X509Certificate>[^<]*<}{<ds:X509Certificate>$ENV{CLAIMED_CERT}<}'

touch fixtures.stamp
