#include "cli/ListRun.h"

#include "base/WorkThreads.h"
#include "cli/CliOutput.h"
#include "documents/DocumentInputs.h"
#include "documents/ReceivedDocument.h"
#include "ledger/LedgerRow.h"
#include "ledger/LedgerWriters.h"
#include "validation/DocumentValidation.h"
#include "validation/ValidationInWorker.h"
#include "worker/RenderService.h"

#include <QFileInfo>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace brisolt::cli {

namespace {

using validation::DocumentValidation;

// What one input of the run gave, kept until the rows are written in the order of the inputs.
struct Outcome {
    QList<LedgerRow> rows;
    QStringList failures; // lines for standard error: the input, or a document of it, unreadable
    QStringList skipped;  // lines for standard error: no UBL-TR document
};

// A document read into its row, with the root's name its check is found by.
struct ReadRow {
    LedgerRow row;
    QString rootName;
};

// Gives each row the verdict of its document's check. A whole input has one result; an
// envelope has one per document it carries (by root name and number, in order), unless its
// check stopped, which stands for every document of it.
void applyVerdicts(QList<ReadRow>& rows, const QList<DocumentValidation>& results)
{
    QList<bool> used(results.size(), false);
    const bool one = results.size() == 1 && (rows.size() == 1 || results.first().stopped());
    for (ReadRow& read : rows) {
        const DocumentValidation* match = one ? &results.first() : nullptr;
        for (qsizetype i = 0; !match && i < results.size(); ++i) {
            if (!used.at(i) && results.at(i).kind == read.rootName &&
                results.at(i).id == read.row.id) {
                used[i] = true;
                match = &results.at(i);
            }
        }
        if (match) {
            read.row.verdict = match->verdict();
            read.row.passes = match->passes();
        } else {
            read.row.verdict = QStringLiteral("Denetlenemedi");
            read.row.passes = false;
        }
    }
}

} // namespace

int runList(const ListRequest& request, FILE* out, FILE* messages)
{
    // With --validate the checks run in check workers, one per job thread, as validate runs them;
    // the first compiles the schemas and rules before the others start.
    std::unique_ptr<RenderService> firstService;
    if (request.validate) {
        firstService = std::make_unique<RenderService>(WorkerProgram::Check);
        const QString setupError = validation::prepareValidationInWorker(*firstService);
        if (!setupError.isEmpty()) {
            printText(messages, QStringLiteral("brisolt-cli: %1\n").arg(setupError));
            return kExitError;
        }
    }
    const validation::ValidationOptions options;

    const InputCollection inputs = collectInputs(request.inputs);
    std::vector<Outcome> outcomes(size_t(inputs.documents.size()));
    std::atomic<qsizetype> next{0};
    // What the documents being checked at once may take together, as for validate.
    validation::MemoryBudget budget;
    auto work = [&](RenderService* service) {
        for (;;) {
            const qsizetype i = next++;
            if (i >= inputs.documents.size())
                return;
            const InputDocument& input = inputs.documents.at(i);
            Outcome& outcome = outcomes[size_t(i)];
            std::optional<validation::MemoryBudget::Reservation> reservation;
            if (service) {
                const qint64 knownSize =
                    input.isArchiveMember() ? 0 : QFileInfo(input.filePath).size();
                reservation.emplace(budget.reserve(validation::MemoryBudget::estimate(knownSize)));
            }
            const LoadedInput loaded = loadInput(input);
            if (loaded.status == Status::Failed) {
                outcome.failures << loaded.reason;
                continue;
            }
            if (loaded.status == Status::Skipped) {
                outcome.skipped << QStringLiteral("%1: %2").arg(input.displayName, loaded.reason);
                continue;
            }
            QList<ReadRow> rows;
            for (const LoadedDocument& document : loaded.documents) {
                ReceivedDocument::Outcome read = ReceivedDocument::Outcome::Broken;
                QString reason;
                QString lead;
                const std::unique_ptr<ReceivedDocument> received = ReceivedDocument::read(
                    document.bytes, document.input.filePath, &read, &reason, &lead);
                if (received) {
                    rows.append({ledgerRowOf(*received, document.input.displayName),
                                 received->summary().rootName});
                } else if (read == ReceivedDocument::Outcome::NotUblTr) {
                    outcome.skipped
                        << QStringLiteral("%1: %2").arg(document.input.displayName, lead);
                } else {
                    outcome.failures
                        << QStringLiteral("%1: %2").arg(document.input.displayName, lead);
                }
            }
            if (service && !rows.isEmpty()) {
                const QByteArray& bytes =
                    loaded.isEnvelope ? loaded.bytes : loaded.documents.first().bytes;
                const qint64 needed = validation::MemoryBudget::estimate(bytes.size());
                if (needed > reservation->bytes()) {
                    reservation.reset();
                    reservation.emplace(budget.reserve(needed));
                }
                applyVerdicts(rows, validation::validateInWorker(*service, bytes, input.displayName,
                                                                 options));
            }
            for (ReadRow& read : rows)
                outcome.rows.append(std::move(read.row));
        }
    };
    // The first job runs here (with the service made above); each other job in a thread of its
    // own, with a service of its own when it checks (a RenderService belongs to its thread).
    runJobs(commandJobCount(request.jobs, inputs.documents.size()), [&](int index) {
        if (!request.validate) {
            work(nullptr);
        } else if (index == 0) {
            work(firstService.get());
        } else {
            RenderService service(WorkerProgram::Check);
            work(&service);
        }
    });

    bool allGood = inputs.failures.isEmpty();
    for (const InputProblem& p : inputs.failures)
        printText(messages, QStringLiteral("brisolt-cli: %1: %2\n")
                                .arg(escapedName(p.displayName), oneLine(p.reason)));
    for (const InputProblem& p : inputs.skipped)
        printText(messages, QStringLiteral("brisolt-cli: atlandı: %1: %2\n")
                                .arg(escapedName(p.displayName), oneLine(p.reason)));
    QList<LedgerRow> rows;
    int passed = 0;
    for (const Outcome& outcome : outcomes) {
        for (const QString& failure : outcome.failures) {
            allGood = false;
            printText(messages, QStringLiteral("brisolt-cli: %1\n").arg(escapedName(failure)));
        }
        for (const QString& skipped : outcome.skipped)
            printText(messages,
                      QStringLiteral("brisolt-cli: atlandı: %1\n").arg(escapedName(skipped)));
        for (const LedgerRow& row : outcome.rows) {
            if (row.passes.value_or(true))
                ++passed;
            else
                allGood = false;
            rows.append(row);
        }
    }
    if (rows.isEmpty()) {
        printText(messages, QStringLiteral("brisolt-cli: listelenecek belge bulunamadı\n"));
        return kExitError;
    }
    if (request.out.isEmpty()) {
        const Result<QByteArray> bytes = ledgerBytes(rows, request.format);
        if (!bytes) {
            printText(messages, QStringLiteral("brisolt-cli: %1\n").arg(bytes.error()));
            return kExitError;
        }
        std::fwrite(bytes.value().constData(), 1, size_t(bytes.value().size()), out);
        std::fflush(out);
    } else if (const Result<void> written = writeLedger(rows, request.format, request.out);
               !written) {
        printText(messages, QStringLiteral("brisolt-cli: %1\n").arg(oneLine(written.error())));
        return kExitError;
    }
    if (request.validate)
        printText(messages, QStringLiteral("%1 belge listelendi: %2 geçerli, %3 geçmedi\n")
                                .arg(rows.size())
                                .arg(passed)
                                .arg(rows.size() - passed));
    else
        printText(messages, QStringLiteral("%1 belge listelendi\n").arg(rows.size()));
    return allGood ? kExitOk : kExitError;
}

} // namespace brisolt::cli
