#pragma once

#include <QByteArray>
#include <QString>

namespace brisolt::validation {

// What the XML signature of one received document says about it.
struct SignatureReport {
    enum class Status {
        Valid,        // every signed reference and the signature value verify
        Invalid,      // a digest or the signature value does not match: see reason
        Absent,       // the document carries no signature where its kind keeps one
        Unverifiable, // the document or its signature cannot be read or checked: see reason
    };
    Status status = Status::Absent;
    // Turkish. For Invalid, what failed: the document's digest ("belge imzalandıktan sonra
    // değiştirilmiş"), the signed XAdES properties, or the signature value. For Unverifiable,
    // why nothing could be checked. For Valid, empty or a note on the certificate's validity at
    // the signing time.
    QString reason;
    // The signer certificate's subject, "CN=..., O=..., C=TR" (RFC 2253 order, UTF-8 kept).
    QString signer;
    // The VKN/TCKN in the signer certificate subject's serialNumber.
    QString signerId;
    // signerId equals a VKN/TCKN identification of the party that issues the document (the
    // supplier of an invoice or despatch advice, the sender of a response or message). Not set
    // by verifySignature(), which reads the signature alone: the checks set it from the
    // document's issuing party (validation/DocumentValidation.h, signerIsIssuer()).
    bool matchesSupplier = false;
    // XAdES SigningTime as written in the signed properties.
    QString signingTime;
    // SigningTime falls within the signer certificate's notBefore..notAfter.
    bool certificateValidAtSigning = false;
    // The trusted-roots folder holds at least one certificate, so roots are configured and
    // `trusted` was checked against them. Set for a Valid signature only.
    bool rootsConfigured = false;
    // The certificate chain verifies up to a certificate of the trusted-roots folder (no
    // revocation check: there is no network). False when no roots are configured.
    bool trusted = false;
};

// Verifies the enveloped ds:Signature of one document: an Invoice, DespatchAdvice,
// ApplicationResponse or other UBL-TR root (signature in ext:UBLExtensions), or a user-account
// message (signature in oa:ApplicationArea/oa:Signature). `documentXml` is the document's own
// bytes; for an envelope the caller passes each contained document separately.
// `trustedRootsDir` holds trusted root certificates (PEM or DER files); empty, missing or a
// folder without a certificate means no roots are configured, and then `trusted` is false. No
// network is used: no OCSP, CRL or external reference. Safe to call from several threads at once.
SignatureReport verifySignature(const QByteArray& documentXml, const QString& trustedRootsDir = {});

// How many certificates the trusted-roots folder holds (files that do not read as certificates
// are passed over). Roots are configured when this is at least one.
int trustedRootCount(const QString& trustedRootsDir);

// The status as the lower-case English word used in machine-readable output: "valid",
// "invalid", "absent" or "unverifiable".
QString statusName(SignatureReport::Status status);

} // namespace brisolt::validation
