/*
 * Checks one received XML input and reports, per document, its schema errors, authority rule
 * failures, arithmetic findings and signature, then turns each report into a Turkish verdict and
 * detail lines. validateDocument parses the bytes once, chooses the rule type, and runs the shared
 * schema set and rules over the whole tree. An ancestor lookup then maps each finding to the
 * envelope document that holds it, or to every result when it lies outside them all. Arithmetic
 * and signature checks then run document by document. The DocumentValidation members read only the
 * fields those passes filled in.
 */
#include "validation/DocumentValidation.h"

#include "authority/SchemaValidation.h"
#include "documents/Envelope.h"
#include "documents/IssuingParty.h"
#include "xml/SafeXml.h"
#include "xml/UblTree.h"

#include <QHash>
#include <QRegularExpression>

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

namespace brisolt::validation {

namespace {

// The name the parser puts before its messages, as in "belge.xml:12: ..."; parseFailure's patterns
// strip this prefix back off.
constexpr char kParseUrl[] = "belge.xml";

using Status = SignatureReport::Status;

// Empty for roots that are not UBL documents, so kinds without a cbc:ID get an empty id.
QString idOf(const xmlNode* document)
{
    return ubl::isUblDocument(document) ? ubl::content(ubl::child(document, ubl::kCbc, "ID"))
                                        : QString();
}

// An explicit type wins; otherwise the first Invoice among the documents decides. For an envelope
// holding a despatch advice and then an invoice with ProfileID EARSIVFATURA, the result is
// EArchive. With no invoice at all, the result is EFatura.
RuleType ruleTypeFor(const QList<xmlNode*>& documents, const ValidationOptions& options)
{
    if (options.type)
        return *options.type;
    for (const xmlNode* d : documents) {
        if (ubl::namespaceOf(d) ==
            QLatin1String("urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"))
            return ubl::content(ubl::child(d, ubl::kCbc, "ProfileID")) == u"EARSIVFATURA"
                       ? RuleType::EArchive
                       : RuleType::EFatura;
    }
    return RuleType::EFatura;
}

// The line of the parser's first message ("belge.xml:12: ..."), and its text. A document the
// parser refused for one of its caps is reported in the parser's own words, which say why.
DocumentValidation::SchemaFinding parseFailure(const QString& error, bool refusedByCap)
{
    if (refusedByCap) {
        static const QRegularExpression place(QStringLiteral("^[^\\n]*?(?::(\\d+))?: (Belge "
                                                             "okunamadı: [^\\n]*)"));
        const QRegularExpressionMatch m = place.match(error);
        if (m.hasMatch())
            return {m.captured(1).toInt(), m.captured(2).trimmed()};
        return {0, error.section(u'\n', 0, 0).trimmed()};
    }
    static const QRegularExpression located(QStringLiteral("^[^\\n]*?:(\\d+): ([^\\n]*)"));
    const QRegularExpressionMatch m = located.match(error);
    DocumentValidation::SchemaFinding f;
    if (m.hasMatch()) {
        f.line = m.captured(1).toInt();
        f.message = QStringLiteral("XML iyi biçimli değil: ") + m.captured(2).trimmed();
    } else {
        f.message =
            QStringLiteral("XML iyi biçimli değil: ") + error.section(u'\n', 0, 0).trimmed();
    }
    return f;
}

// An enum value outside these four cases yields an empty string.
QString statusText(Status status)
{
    switch (status) {
    case Status::Valid:
        return QStringLiteral("geçerli");
    case Status::Invalid:
        return QStringLiteral("geçersiz");
    case Status::Absent:
        return QStringLiteral("yok");
    case Status::Unverifiable:
        return QStringLiteral("doğrulanamadı");
    }
    return QString();
}

} // namespace

// An empty signer id never matches, even if the issuer lists an empty identification.
bool signerIsIssuer(const SignatureReport& signature, const _xmlNode* documentRoot)
{
    return !signature.signerId.isEmpty() &&
           readIssuingParty(documentRoot).identifiers.contains(signature.signerId);
}

bool DocumentValidation::signatureHasFinding() const
{
    // Invalid and Unverifiable are always findings. Absent is none here; verdict shows it as
    // "İmzasız" instead.
    switch (signature.status) {
    case Status::Invalid:
    case Status::Unverifiable:
        return true;
    case Status::Valid:
        // A chain that does not reach a root counts only when roots are configured; with none
        // configured, the chain is not held against the signature.
        return !signature.certificateValidAtSigning || !signature.matchesSupplier ||
               (signature.rootsConfigured && !signature.trusted);
    case Status::Absent:
        return false;
    }
    return false;
}

int DocumentValidation::findingCount() const
{
    // A stopped result counts as exactly one finding, whatever its other fields hold.
    if (stopped())
        return 1;
    // Lists count per entry; a rules error and a signature finding count once each. Two schema
    // errors, one rule failure and an invalid signature give 4.
    return int(schemaErrors.size() + ruleFailures.size() + arithmeticFailures.size()) +
           (rulesError.isEmpty() ? 0 : 1) + (signatureHasFinding() ? 1 : 0);
}

QString DocumentValidation::verdict() const
{
    if (stopped())
        return QStringLiteral("Denetlenemedi");
    const int count = findingCount();
    if (count > 0)
        return QStringLiteral("✗ %1 bulgu").arg(count);
    // Reached only when nothing counted, so an unsigned document with findings shows the count
    // rather than "İmzasız".
    if (signature.status == Status::Absent)
        return QStringLiteral("İmzasız");
    return QStringLiteral("✓ Geçerli");
}

QStringList DocumentValidation::detailLines() const
{
    // SkipEmptyParts drops blank lines, such as those left by a trailing newline in the reason.
    if (stopped())
        return stopReason.split(u'\n', Qt::SkipEmptyParts);
    QStringList lines;
    for (const SchemaFinding& e : schemaErrors)
        lines << (e.line > 0 ? QStringLiteral("Şema, satır %1: %2").arg(e.line).arg(e.message)
                             : QStringLiteral("Şema: %1").arg(e.message));
    for (const RuleFinding& f : ruleFailures)
        lines << QStringLiteral("Kural, %1: %2").arg(f.context, f.message);
    // Only the first line of the rules error is shown.
    if (!rulesError.isEmpty())
        lines << QStringLiteral("Kurallar: %1").arg(rulesError.section(u'\n', 0, 0));
    for (const RuleFinding& f : arithmeticFailures)
        lines << QStringLiteral("Aritmetik, %1: %2").arg(f.context, f.message);

    const SignatureReport& s = signature;
    // An absent signature has no signer, time or chain to describe, so only its reason follows.
    if (s.status == Status::Absent) {
        lines << QStringLiteral("İmza yok") +
                     (s.reason.isEmpty() ? QString() : QStringLiteral(": ") + s.reason);
        return lines;
    }
    QStringList parts;
    if (!s.reason.isEmpty())
        parts << s.reason;
    if (!s.signer.isEmpty())
        parts << QStringLiteral("imzalayan %1").arg(s.signer);
    if (!s.signerId.isEmpty())
        parts << QStringLiteral("VKN/TCKN %1 (%2)")
                     .arg(s.signerId, s.matchesSupplier
                                          ? QStringLiteral("belgeyi düzenleyenle aynı")
                                          : QStringLiteral("belgeyi düzenleyen değil"));
    if (!s.signingTime.isEmpty())
        parts << QStringLiteral("imza zamanı %1 (%2)")
                     .arg(s.signingTime, s.certificateValidAtSigning
                                             ? QStringLiteral("sertifika o an geçerli")
                                             : QStringLiteral("sertifika o an geçerli değil"));
    // The chain note is added only for a verified signature; for Invalid or Unverifiable, the
    // chain fields are not shown.
    if (s.status == Status::Valid) {
        if (!s.rootsConfigured)
            parts << QStringLiteral("güvenilen kök sertifika tanımlanmadı; zincir denetlenmedi");
        else if (s.trusted)
            parts << QStringLiteral("sertifika zinciri güvenilir bir köke ulaşıyor");
        else
            parts << QStringLiteral("imzacının sertifikası güvenilen bir köke bağlanmıyor");
    }
    lines << QStringLiteral("İmza %1").arg(statusText(s.status)) +
                 (parts.isEmpty() ? QString()
                                  : QStringLiteral(": ") + parts.join(QStringLiteral("; ")));
    return lines;
}

QList<DocumentValidation> validateDocument(const QByteArray& bytes, const QString& inputName,
                                           const ValidationOptions& options,
                                           ValidationInput* outcome)
{
    // Set first, so a result for unparseable XML still reports Checked.
    if (outcome)
        *outcome = ValidationInput::Checked;
    QString parseError;
    bool refused = false;
    // Read as the renderer reads it: entities expanded within the same budget, so that neither
    // the schema, the rules nor the signature can walk into gigabytes of repeated text.
    XmlDoc doc = parseXmlSafely(bytes, QString::fromLatin1(kParseUrl), receivedDocumentOptions(),
                                &parseError, nullptr, &refused);
    // Unparseable bytes give one result carrying the parser's message; its signature is marked
    // unverifiable because there is no tree to verify.
    if (!doc) {
        DocumentValidation broken;
        broken.input = inputName;
        broken.schemaErrors.append(parseFailure(parseError, refused));
        broken.signature.status = Status::Unverifiable;
        broken.signature.reason = QStringLiteral("belge okunamadı");
        return {broken};
    }
    xmlNode* root = xmlDocGetRootElement(doc.get());
    const bool envelope = isEnvelope(doc.get());
    // Anything but an envelope, a UBL document or a root in the ubl::kHrXml namespace is
    // well-formed but foreign, and yields no results.
    if (!root || (!envelope && !ubl::isUblDocument(root) &&
                  ubl::namespaceOf(root) != QLatin1String(ubl::kHrXml))) {
        if (outcome)
            *outcome = ValidationInput::NotUblTr;
        return {};
    }

    QList<xmlNode*> documents = envelope ? envelopeElements(doc.get()) : QList<xmlNode*>{root};
    if (documents.isEmpty())
        documents.append(root); // an envelope without documents is checked as itself
    const RuleType type = ruleTypeFor(documents, options);

    QList<DocumentValidation> results;
    for (qsizetype i = 0; i < documents.size(); ++i) {
        DocumentValidation r;
        r.input = inputName;
        // Positions are 1-based inside an envelope; a document that is the root itself, including
        // an envelope checked as itself, gets 0.
        r.position = envelope && documents.at(i) != root ? int(i + 1) : 0;
        r.kind = ubl::text(documents.at(i)->name);
        r.id = idOf(documents.at(i));
        r.ruleType = type;
        results.append(r);
    }
    // The result a finding on `node` belongs to; -1: every one (the envelope's own part). Found
    // by the node's ancestors, so a finding costs the depth of its node, not the envelope's
    // number of documents.
    QHash<const xmlNode*, qsizetype> documentIndex;
    for (qsizetype i = 0; i < documents.size(); ++i)
        documentIndex.insert(documents.at(i), i);
    auto owner = [&](const xmlNode* node) -> qsizetype {
        // With a single document, every finding belongs to it, even one whose node is null or lies
        // outside it.
        if (documents.size() == 1)
            return 0;
        for (const xmlNode* n = node; n; n = n->parent) {
            const auto found = documentIndex.constFind(n);
            if (found != documentIndex.constEnd())
                return *found;
        }
        // A null node, or one above every document, gives -1.
        return -1;
    };
    auto contextOf = [&](const xmlNode* node, qsizetype index) {
        if (!node)
            return QString();
        // Paths are made relative to an envelope document; for the root, readablePath gets null.
        return readablePath(node, index >= 0 && documents.at(index) != root ? documents.at(index)
                                                                            : nullptr);
    };

    // Schema validation runs once over the whole tree, and each error is copied to its owner, or
    // to all results when the owner is -1.
    for (const SchemaError& e : SchemaSet::shared().validate(doc.get())) {
        const qsizetype index = owner(e.node);
        for (qsizetype i = 0; i < results.size(); ++i) {
            if (index < 0 || index == i)
                results[i].schemaErrors.append({e.line, e.message});
        }
    }

    const Result<QList<RuleFailure>> rules = AuthorityRules::shared().check(doc.get(), type);
    // When the rules cannot run, every result gets the same error, and the failure list below
    // stays empty.
    if (!rules) {
        for (DocumentValidation& r : results)
            r.rulesError = rules.error();
    }
    const QList<RuleFailure> failures = rules ? rules.value() : QList<RuleFailure>();
    for (const RuleFailure& f : failures) {
        // A failure without a node applies to every result, and its location text stands as its
        // context.
        const qsizetype index = f.node ? owner(f.node) : -1;
        const QString context = f.node ? contextOf(f.node, index) : f.location;
        for (qsizetype i = 0; i < results.size(); ++i) {
            if (index < 0 || index == i)
                results[i].ruleFailures.append({context, f.message});
        }
    }

    for (qsizetype i = 0; i < results.size(); ++i) {
        // Arithmetic runs per document element, never over the envelope as a whole.
        const ArithmeticReport arithmetic = checkArithmetic(documents.at(i));
        results[i].arithmeticApplies = arithmetic.applies;
        for (const ArithmeticFinding& f : arithmetic.failures)
            results[i].arithmeticFailures.append({f.context, f.message});
    }

    for (qsizetype i = 0; i < results.size(); ++i) {
        // The root is verified from the input's bytes as received; each envelope document is
        // verified from standaloneXml of its element.
        const QByteArray own = documents.at(i) == root ? bytes : standaloneXml(documents.at(i));
        results[i].signature = verifySignature(own, options.trustedRootsDir);
        // Overwrites whatever verifySignature put in matchesSupplier, comparing the signer against
        // the issuer of this particular document.
        results[i].signature.matchesSupplier =
            signerIsIssuer(results[i].signature, documents.at(i));
    }
    return results;
}

} // namespace brisolt::validation
