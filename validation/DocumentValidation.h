#pragma once

#include "authority/AuthorityRules.h"
#include "signature/SignatureVerification.h"
#include "validation/ArithmeticCheck.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct _xmlNode;

namespace brisolt::validation {

// What the checks found about one received document: the schema, the authority's rules, whether
// its amounts add up (ArithmeticCheck.h) and its signature. A document the rules reject is still a
// document: showing and converting it do not depend on this.
struct DocumentValidation {
    struct SchemaFinding {
        int line = 0;
        QString message;
    };
    struct RuleFinding {
        QString context; // the failing node, "/Invoice/cac:TaxTotal/cbc:TaxAmount"
        QString message; // the authority's text
    };

    QString input;    // the input's name (file, or archive and member)
    int position = 0; // in an envelope: the document's place in it (1, 2, ...); 0 otherwise
    QString kind;     // the document's root element ("Invoice", "ProcessUserAccount")
    QString id;       // its cbc:ID; empty for kinds without one
    RuleType ruleType = RuleType::EFatura; // the rules' `type` it was checked with

    QList<SchemaFinding> schemaErrors;
    QList<RuleFinding> ruleFailures;
    QString rulesError; // the rules could not be run on it (a finding of its own)
    // The document carries amounts to add up; false for a despatch advice, an application
    // response, a user-account message.
    bool arithmeticApplies = false;
    QList<RuleFinding> arithmeticFailures; // amounts that do not add up
    SignatureReport signature;
    // The checks were stopped before their end (a cap of the process that runs them, its
    // crash): why, in Turkish. Such a result is its one finding; nothing else in it is known.
    QString stopReason;

    bool stopped() const { return !stopReason.isEmpty(); }
    bool schemaValid() const { return schemaErrors.isEmpty() && !stopped(); }
    bool rulesValid() const { return ruleFailures.isEmpty() && rulesError.isEmpty() && !stopped(); }
    bool arithmeticValid() const { return arithmeticFailures.isEmpty() && !stopped(); }
    // A signature that did not verify (invalid, unverifiable), was made outside its
    // certificate's validity, by someone other than the document's issuer, or, when trusted
    // roots are configured, by a certificate whose chain does not reach one of them.
    bool signatureHasFinding() const;
    // Schema errors, rule failures, amounts that do not add up and a signature finding, each
    // one.
    int findingCount() const;
    // No finding, and a signature that verified.
    bool passes() const
    {
        return findingCount() == 0 && signature.status == SignatureReport::Status::Valid;
    }

    // The verdict in Turkish: "✓ Geçerli", "✗ 3 bulgu", "İmzasız" or, when stopped,
    // "Denetlenemedi".
    QString verdict() const;
    // The findings as Turkish lines, then a note on the signature ("İmza geçerli: ...;
    // güvenilen kök sertifika tanımlanmadı; zincir denetlenmedi").
    QStringList detailLines() const;
};

struct ValidationOptions {
    // The rules' `type`; none: "earchive" for an invoice of profile EARSIVFATURA, else "efatura".
    std::optional<RuleType> type;
    // Trusted root certificates for the signature's chain; empty, or a folder without a
    // certificate: none configured, and the chain is not checked.
    QString trustedRootsDir;
};

// Whether the signer's VKN/TCKN, as the signature reads it from the certificate, is one of the
// identifications of the party that issues the document whose root is `documentRoot`
// (readIssuingParty()). This is SignatureReport::matchesSupplier.
bool signerIsIssuer(const SignatureReport& signature, const _xmlNode* documentRoot);

enum class ValidationInput {
    Checked,  // a UBL-TR document, a user-account message or an envelope
    NotUblTr, // well-formed XML of another kind: nothing to check
};

// Checks the bytes of one input. An envelope gives one result per document in it (schema and
// rules run over the whole envelope, as the authority runs them; a finding outside its documents
// is reported with each of them). XML that is not well-formed gives one result whose schema
// error is the parser's. Thread-safe: the schemas and rules are compiled once per process.
QList<DocumentValidation> validateDocument(const QByteArray& bytes, const QString& inputName,
                                           const ValidationOptions& options,
                                           ValidationInput* outcome = nullptr);

} // namespace brisolt::validation
