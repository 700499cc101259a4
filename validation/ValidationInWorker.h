#pragma once

#include "validation/DocumentValidation.h"

#include <QMutex>
#include <QWaitCondition>

namespace brisolt {
class RenderService;
struct RenderJob;
struct RenderResult;
} // namespace brisolt

namespace brisolt::validation {

// The checks of received documents run in the render worker (worker/RenderService.h), under
// the worker's caps: 2 GiB of address space, 60 s of CPU time per document, 1 GiB for the XML
// libraries, 130 s of wall-clock time. A document whose checks cross a cap, or crash the
// worker, gives one result that says so in Turkish (DocumentValidation::stopReason) and the next
// document gets a fresh worker; the program that asked goes on. A worker compiles the schemas
// and the rules at its first document and keeps them for the next ones.

// validateDocument() in the check worker of `service` (WorkerProgram::Check; it belongs to the
// calling thread; the call blocks it). The results are those of validateDocument(); a stopped check
// gives one result named `inputName` whose stopReason is why.
QList<DocumentValidation> validateInWorker(RenderService& service, const QByteArray& bytes,
                                           const QString& inputName,
                                           const ValidationOptions& options,
                                           ValidationInput* outcome = nullptr);

// Has the worker of `service` compile the schemas and the rules now (a worker that is to check
// documents next needs them anyway). Returns why they cannot be used, empty when they can.
QString prepareValidationInWorker(RenderService& service);

// The result of an input whose checks did not run to their end, and why.
DocumentValidation stoppedValidation(const QString& inputName, const QString& reason);

// The worker's side: answers a RenderJob::Kind::Validate job (worker/main.cpp hands it to
// runRenderWorker()).
RenderResult runValidationJob(const RenderJob& job);

// The results as the worker sends them, and back (exposed for the tests of the format).
QByteArray encodeValidationResults(const QList<DocumentValidation>& results,
                                   ValidationInput outcome, const QString& setupError);
bool decodeValidationResults(const QByteArray& bytes, QList<DocumentValidation>* results,
                             ValidationInput* outcome, QString* setupError);

// The memory that documents being checked at once may take together, in bytes, shared by the
// threads of a run (`brisolt-cli validate --jobs N`). Each document reserves an estimate of what
// its checks take before they start and gives it back after; a reservation waits while the
// budget is spent by others, and one reservation alone is always granted, whatever its size, so
// every document gets checked.
class MemoryBudget
{
public:
    // What `validate` allows its documents at once: 3 GiB.
    static constexpr qint64 kRunBudgetBytes = 3ll * 1024 * 1024 * 1024;

    // What checking a document of `documentBytes` takes at most: 128 MiB and 32 times its size
    // (its bytes in this program, read and sent, and in the worker the compiled schemas and
    // rules, the parsed tree, the rules' report and the signature's own parse), never more than
    // the worker may hold (WorkerCaps::addressSpaceBytes).
    static qint64 estimate(qint64 documentBytes);

    explicit MemoryBudget(qint64 totalBytes = kRunBudgetBytes) : m_total(totalBytes) {}

    // Holds a reservation until destroyed.
    class Reservation
    {
    public:
        Reservation(Reservation&& other) noexcept;
        Reservation& operator=(Reservation&&) = delete;
        ~Reservation();
        qint64 bytes() const { return m_bytes; }

    private:
        friend class MemoryBudget;
        Reservation(MemoryBudget* budget, qint64 bytes) : m_budget(budget), m_bytes(bytes) {}
        MemoryBudget* m_budget;
        qint64 m_bytes;
    };

    // Waits until `bytes` fit beside what is reserved (or nothing is), then reserves them.
    Reservation reserve(qint64 bytes);

    qint64 total() const { return m_total; }
    qint64 reserved() const;

private:
    void release(qint64 bytes);

    const qint64 m_total;
    mutable QMutex m_mutex;
    QWaitCondition m_freed;
    qint64 m_reserved = 0;
    int m_holders = 0;
};

} // namespace brisolt::validation
