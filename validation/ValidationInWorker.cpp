/*
 * Carries document checks between the program and the check worker process. validateInWorker
 * encodes the options into a validate RenderJob. In the worker, runValidationJob decodes them,
 * compiles the schemas and rules once per process, runs validateDocument, and returns the encoded
 * results in the html field of a RenderResult. Every failure on the way, from a refused job to an
 * undecodable reply or a setup error, becomes one stopped DocumentValidation for the caller.
 * MemoryBudget estimates a check's memory from the document's size and makes reservations against
 * a shared total, blocking callers until enough is released.
 */
#include "validation/ValidationInWorker.h"

#include "authority/AuthorityRules.h"
#include "authority/SchemaValidation.h"
#include "base/WorkThreads.h"
#include "worker/RenderService.h"
#include "xml/XmlMemoryBudget.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>

namespace brisolt::validation {

namespace {

// Checked on decode, so bytes laid out any other way are rejected before any field is trusted.
constexpr quint32 kOptionsMagic = 0x42525631; // "BRV1"
constexpr quint32 kResultsMagic = 0x42525633; // "BRV3"
constexpr char kResultsMime[] = "application/x-brisolt-validation";
constexpr qint64 kMiB = qint64{1024} * 1024;
// More results than an envelope within the document size limit could hold: a reply claiming
// more is broken.
constexpr qint32 kMaxResults = 10'000'000;

// Both ends call this, so the version and byte order always agree between writer and reader.
void setUp(QDataStream& stream)
{
    stream.setVersion(QDataStream::Qt_6_0);
    stream.setByteOrder(QDataStream::LittleEndian);
}

struct JobOptions {
    ValidationOptions options;
    bool prepareOnly = false; // compile the schemas and the rules, check nothing
};

// The field order must match decodeOptions exactly. An absent type is written as EFatura, and the
// hasType flag tells the two apart.
QByteArray encodeOptions(const JobOptions& o)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    setUp(out);
    out << kOptionsMagic << o.options.type.has_value()
        << qint32(o.options.type.value_or(RuleType::EFatura)) << o.options.trustedRootsDir
        << o.prepareOnly;
    return bytes;
}

bool decodeOptions(const QByteArray& bytes, JobOptions* o)
{
    QDataStream in(bytes);
    setUp(in);
    quint32 magic = 0;
    bool hasType = false;
    qint32 type = 0;
    in >> magic >> hasType >> type >> o->options.trustedRootsDir >> o->prepareOnly;
    // The type must lie within the RuleType range before it is cast; it is stored only when
    // hasType was written as true.
    if (in.status() != QDataStream::Ok || magic != kOptionsMagic || type < 0 ||
        type > int(RuleType::EArchive))
        return false;
    if (hasType)
        o->options.type = RuleType(type);
    return true;
}

// Each list is preceded by its count; read must consume the fields in this same order.
void write(QDataStream& out, const DocumentValidation& r)
{
    out << r.input << qint32(r.position) << r.kind << r.id << qint32(r.ruleType);
    out << qint32(r.schemaErrors.size());
    for (const DocumentValidation::SchemaFinding& e : r.schemaErrors)
        out << qint32(e.line) << e.message;
    out << qint32(r.ruleFailures.size());
    for (const DocumentValidation::RuleFinding& f : r.ruleFailures)
        out << f.context << f.message;
    out << r.rulesError << r.stopReason;
    out << r.arithmeticApplies << qint32(r.arithmeticFailures.size());
    for (const DocumentValidation::RuleFinding& f : r.arithmeticFailures)
        out << f.context << f.message;
    const SignatureReport& s = r.signature;
    out << qint32(s.status) << s.reason << s.signer << s.signerId << s.matchesSupplier
        << s.signingTime << s.certificateValidAtSigning << s.trusted << s.rootsConfigured;
}

bool read(QDataStream& in, DocumentValidation* r)
{
    qint32 position = 0, ruleType = 0, count = 0, status = 0;
    in >> r->input >> position >> r->kind >> r->id >> ruleType >> count;
    // The enum is range-checked before the cast, and a negative count rejects the whole result.
    if (in.status() != QDataStream::Ok || ruleType < 0 || ruleType > int(RuleType::EArchive) ||
        count < 0)
        return false;
    r->position = position;
    r->ruleType = RuleType(ruleType);
    // The loop stops at the first stream error; the next status check then rejects the result.
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        DocumentValidation::SchemaFinding e;
        qint32 line = 0;
        in >> line >> e.message;
        e.line = line;
        r->schemaErrors.append(e);
    }
    in >> count;
    if (in.status() != QDataStream::Ok || count < 0)
        return false;
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        DocumentValidation::RuleFinding f;
        in >> f.context >> f.message;
        r->ruleFailures.append(f);
    }
    in >> r->rulesError >> r->stopReason;
    in >> r->arithmeticApplies >> count;
    if (in.status() != QDataStream::Ok || count < 0)
        return false;
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        DocumentValidation::RuleFinding f;
        in >> f.context >> f.message;
        r->arithmeticFailures.append(f);
    }
    SignatureReport& s = r->signature;
    in >> status >> s.reason >> s.signer >> s.signerId >> s.matchesSupplier >> s.signingTime >>
        s.certificateValidAtSigning >> s.trusted >> s.rootsConfigured;
    // The signature status must lie within Valid..Unverifiable before it is cast.
    if (in.status() != QDataStream::Ok || status < 0 ||
        status > int(SignatureReport::Status::Unverifiable))
        return false;
    s.status = SignatureReport::Status(status);
    return true;
}

// The schemas and the rules of this process, compiled side by side on first use; why they
// cannot be used, empty when they can.
QString compileChecks()
{
    // The static is initialised once per process, and C++ makes that thread-safe, so concurrent
    // jobs wait for a single compilation. The schema error is reported before the rules' error,
    // and the cached error stands for the life of the process.
    static const QString error = [] {
        runJobs(2, [](int index) {
            if (index == 0)
                SchemaSet::shared();
            else
                AuthorityRules::shared();
        });
        const SchemaSet& schemas = SchemaSet::shared();
        if (!schemas.isUsable())
            return schemas.error();
        if (!AuthorityRules::shared().isUsable())
            return AuthorityRules::shared().error();
        return QString();
    }();
    return error;
}

// The encoded results travel in the html field, marked by kResultsMime.
RenderResult answer(const QByteArray& payload)
{
    RenderResult r;
    r.ok = true;
    r.kind = RenderKind::Transformed;
    r.mimeType = kResultsMime;
    r.html = payload;
    return r;
}

// Reports the job itself as failed; the caller turns its error into a stopped result.
RenderResult stopped(const QString& reason)
{
    RenderResult r;
    r.ok = false;
    r.kind = RenderKind::Error;
    r.failure = RenderFailure::Input;
    r.error = reason;
    return r;
}

} // namespace

QByteArray encodeValidationResults(const QList<DocumentValidation>& results,
                                   ValidationInput outcome, const QString& setupError)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    setUp(out);
    // Header order: magic, setup error, outcome, count; decodeValidationResults reads the same
    // order.
    out << kResultsMagic << setupError << qint32(outcome) << qint32(results.size());
    for (const DocumentValidation& r : results)
        write(out, r);
    return bytes;
}

bool decodeValidationResults(const QByteArray& bytes, QList<DocumentValidation>* results,
                             ValidationInput* outcome, QString* setupError)
{
    QDataStream in(bytes);
    setUp(in);
    quint32 magic = 0;
    qint32 kind = 0, count = 0;
    in >> magic >> *setupError >> kind >> count;
    // The count is capped at kMaxResults, so a broken reply cannot claim a huge list.
    if (in.status() != QDataStream::Ok || magic != kResultsMagic || kind < 0 ||
        kind > int(ValidationInput::NotUblTr) || count < 0 || count > kMaxResults)
        return false;
    *outcome = ValidationInput(kind);
    results->clear();
    for (qint32 i = 0; i < count; ++i) {
        DocumentValidation r;
        if (!read(in, &r))
            return false;
        results->append(std::move(r));
    }
    // Trailing bytes after the last result also reject the reply.
    return in.status() == QDataStream::Ok && in.atEnd();
}

// The signature is marked unverifiable so that passes() is false; findingCount gives 1.
DocumentValidation stoppedValidation(const QString& inputName, const QString& reason)
{
    DocumentValidation r;
    r.input = inputName;
    r.stopReason = reason;
    r.signature.status = SignatureReport::Status::Unverifiable;
    r.signature.reason = QStringLiteral("belge denetlenemedi");
    return r;
}

RenderResult runValidationJob(const RenderJob& job)
{
    JobOptions o;
    if (!decodeOptions(job.options, &o))
        return stopped(QStringLiteral("Doğrulama işi okunamadı."));
    // This first call's result is discarded, so the check after the job reflects only this job.
    takeXmlMemoryBudgetExceeded();
    const QString setupError = compileChecks();
    QList<DocumentValidation> results;
    ValidationInput outcome = ValidationInput::Checked;
    // A setup error does not fail the job here. It travels in the payload with no results, and
    // validateInWorker turns it into a stopped result.
    if (setupError.isEmpty() && !o.prepareOnly)
        results = validateDocument(job.xml, job.xmlPath, o.options, &outcome);
    // A refused allocation leaves the checks incomplete, whatever they made of it.
    if (takeXmlMemoryBudgetExceeded())
        return stopped(QStringLiteral("Doğrulama %1 MiB bellek sınırını aştığı için durduruldu.")
                           .arg(xmlMemoryBudget() / kMiB));
    return answer(encodeValidationResults(results, outcome, setupError));
}

QList<DocumentValidation> validateInWorker(RenderService& service, const QByteArray& bytes,
                                           const QString& inputName,
                                           const ValidationOptions& options,
                                           ValidationInput* outcome)
{
    // Only the check worker answers these jobs; the render worker has no checks in it.
    Q_ASSERT(service.program() == WorkerProgram::Check);
    // Set before the job runs, and replaced only by a reply that decoded cleanly.
    if (outcome)
        *outcome = ValidationInput::Checked;
    JobOptions o;
    o.options = options;
    const RenderResult result =
        service.render(RenderJob::validate(bytes, inputName, encodeOptions(o)));
    // The worker's error, trimmed, becomes the single stopped result.
    if (!result.ok)
        return {stoppedValidation(inputName, result.error.trimmed())};
    QList<DocumentValidation> results;
    ValidationInput kind = ValidationInput::Checked;
    QString setupError;
    if (!decodeValidationResults(result.html, &results, &kind, &setupError))
        return {stoppedValidation(
            inputName, QStringLiteral("Doğrulama işleminden anlaşılmayan bir yanıt geldi."))};
    if (!setupError.isEmpty())
        return {stoppedValidation(inputName, setupError)};
    if (outcome)
        *outcome = kind;
    return results;
}

QString prepareValidationInWorker(RenderService& service)
{
    Q_ASSERT(service.program() == WorkerProgram::Check);
    JobOptions o;
    o.prepareOnly = true;
    // Empty bytes and name: prepareOnly makes the worker compile its checks and run none.
    const RenderResult result = service.render(RenderJob::validate({}, {}, encodeOptions(o)));
    if (!result.ok)
        return result.error.trimmed();
    QList<DocumentValidation> results;
    ValidationInput kind = ValidationInput::Checked;
    QString setupError;
    if (!decodeValidationResults(result.html, &results, &kind, &setupError))
        return QStringLiteral("Doğrulama işleminden anlaşılmayan bir yanıt geldi.");
    // Empty when the worker's schemas and rules compiled.
    return setupError;
}

qint64 MemoryBudget::estimate(qint64 documentBytes)
{
    // Measured with `brisolt-cli validate` on the signed sample invoice grown to more lines: a
    // worker with its compiled checks holds about 78 MB; at their peak the checks of 1,000
    // lines (1.1 MB) took it to 81 MB, of 3,000 lines (3.4 MB) to 121 MB, of 20,000 lines
    // (22 MB) to 567 MB: up to 25 times the document's size for its tree, the rules' run over
    // it, the signature's own parse and the bytes on their way. This program holds the bytes
    // up to three times meanwhile. The estimate keeps a margin over both.
    const qint64 estimate = 128 * kMiB + 32 * std::max<qint64>(0, documentBytes);
    // 128 MiB plus 32 times the size, with negative sizes taken as 0. A 1 MiB document gives 160
    // MiB, and the result never exceeds the worker's address-space cap.
    return std::min(estimate, WorkerCaps().addressSpaceBytes);
}

MemoryBudget::Reservation::Reservation(Reservation&& other) noexcept
    : m_budget(other.m_budget), m_bytes(other.m_bytes)
{
    // Clearing the source's budget means only the moved-to reservation releases the bytes.
    other.m_budget = nullptr;
}

MemoryBudget::Reservation::~Reservation()
{
    if (m_budget)
        m_budget->release(m_bytes);
}

MemoryBudget::Reservation MemoryBudget::reserve(qint64 bytes)
{
    bytes = std::max<qint64>(0, bytes);
    QMutexLocker lock(&m_mutex);
    // Waits only while others hold reservations. With no holders, any request proceeds even beyond
    // the total. With a total of 1000 and one holder at 700, a request of 400 waits; a request of
    // 1500 with no holders goes ahead.
    while (m_holders > 0 && m_reserved + bytes > m_total)
        m_freed.wait(&m_mutex);
    m_reserved += bytes;
    ++m_holders;
    return Reservation(this, bytes);
}

qint64 MemoryBudget::reserved() const
{
    QMutexLocker lock(&m_mutex);
    return m_reserved;
}

void MemoryBudget::release(qint64 bytes)
{
    {
        QMutexLocker lock(&m_mutex);
        // Every reservation, including one of zero bytes, counts as a holder until it is released.
        m_reserved -= bytes;
        --m_holders;
    }
    // Woken outside the lock; every waiter re-checks its condition in reserve's loop.
    m_freed.wakeAll();
}

} // namespace brisolt::validation
