/*
 * Runs the validate command. It first checks the trusted-roots folder and compiles the checks once
 * in a first worker. It then spreads the collected input documents over job threads, which claim
 * indices from a shared atomic counter and share a memory budget. Each thread writes only its
 * document's Outcome slot. After every job has returned, the outcomes are read in input order to
 * print text or JSON, messages and a summary, and to choose the exit code.
 */
#include "cli/ValidateRun.h"

#include "base/WorkThreads.h"
#include "cli/CliOutput.h"
#include "documents/DocumentInputs.h"
#include "validation/DocumentValidation.h"
#include "validation/ValidationInWorker.h"
#include "worker/RenderService.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <atomic>
#include <optional>
#include <vector>

namespace brisolt::cli {

namespace {

using validation::DocumentValidation;
using validation::SignatureReport;

// What one document of the inputs gave.
struct Outcome {
    // One input can yield several validations, one per document it holds; empty when the input
    // failed or was skipped.
    QList<DocumentValidation> results;
    QString failure; // the input could not be read
    // Set when the worker reported that the bytes are not a UBL-TR document; such an input is
    // named on the messages stream, but it does not fail the run.
    bool skipped = false;
};

// Builds the name shown after the verdict: the input, its position when above zero, then the kind
// and the id, each only if not empty.
QString label(const DocumentValidation& r)
{
    QString text = r.input;
    if (r.position > 0)
        text += QStringLiteral(" (zarf, %1. belge)").arg(r.position);
    if (!r.kind.isEmpty())
        text += QStringLiteral(" — ") + r.kind; // a stopped check knows no kind
    if (!r.id.isEmpty())
        text += u' ' + r.id;
    return text;
}

// JSON text of a string: quoted and escaped.
QString jsonString(const QString& value)
{
    // Serialising a one-element array lets QJsonDocument do the quoting and escaping. Cutting the
    // first and last byte removes the brackets, so a"b becomes ["a\"b"] and then "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString jsonBool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// One document as a JSON object, its members in the documented order.
QString toJson(const DocumentValidation& r)
{
    QStringList errors;
    for (const DocumentValidation::SchemaFinding& e : r.schemaErrors)
        errors << QStringLiteral("        {\"line\": %1, \"message\": %2}")
                      .arg(e.line)
                      .arg(jsonString(e.message));
    QStringList failures;
    for (const DocumentValidation::RuleFinding& f : r.ruleFailures)
        failures << QStringLiteral("        {\"context\": %1, \"message\": %2}")
                        .arg(jsonString(f.context), jsonString(f.message));
    // A failure of the rule check as a whole is listed as one more rule failure with the context
    // "/". That keeps the JSON shape the same whether rules failed one by one or could not run.
    if (!r.rulesError.isEmpty())
        failures << QStringLiteral("        {\"context\": \"/\", \"message\": %1}")
                        .arg(jsonString(r.rulesError));
    QStringList arithmetic;
    for (const DocumentValidation::RuleFinding& f : r.arithmeticFailures)
        arithmetic << QStringLiteral("        {\"context\": %1, \"message\": %2}")
                          .arg(jsonString(f.context), jsonString(f.message));
    // Empty lists print as [] on the same line. Others open on that line and close with "]"
    // indented under the member's key.
    auto list = [](const QStringList& items) {
        return items.isEmpty() ? QStringLiteral("[]")
                               : QStringLiteral("[\n") + items.join(QStringLiteral(",\n")) +
                                     QStringLiteral("\n      ]");
    };
    const SignatureReport& s = r.signature;
    QString text;
    text += QStringLiteral("  {\n");
    text += QStringLiteral("    \"input\": %1,\n").arg(jsonString(r.input));
    text += QStringLiteral("    \"id\": %1,\n").arg(jsonString(r.id));
    text += QStringLiteral("    \"kind\": %1,\n").arg(jsonString(r.kind));
    text += QStringLiteral("    \"error\": %1,\n").arg(jsonString(r.stopReason));
    text += QStringLiteral("    \"schema\": {\"valid\": %1, \"errors\": %2},\n")
                .arg(jsonBool(r.schemaValid()), list(errors));
    text += QStringLiteral("    \"rules\": {\"valid\": %1, \"failures\": %2},\n")
                .arg(jsonBool(r.rulesValid()), list(failures));
    text += QStringLiteral("    \"arithmetic\": {\"valid\": %1, \"failures\": %2},\n")
                .arg(jsonBool(r.arithmeticValid()), list(arithmetic));
    text += QStringLiteral("    \"signature\": {\n");
    text +=
        QStringLiteral("      \"status\": %1,\n").arg(jsonString(validation::statusName(s.status)));
    text += QStringLiteral("      \"reason\": %1,\n").arg(jsonString(s.reason));
    text += QStringLiteral("      \"signer\": %1,\n").arg(jsonString(s.signer));
    text += QStringLiteral("      \"signer_id\": %1,\n").arg(jsonString(s.signerId));
    text += QStringLiteral("      \"matches_supplier\": %1,\n").arg(jsonBool(s.matchesSupplier));
    text += QStringLiteral("      \"signing_time\": %1,\n").arg(jsonString(s.signingTime));
    text += QStringLiteral("      \"certificate_valid_at_signing\": %1,\n")
                .arg(jsonBool(s.certificateValidAtSigning));
    text += QStringLiteral("      \"trusted\": %1\n").arg(jsonBool(s.trusted));
    text += QStringLiteral("    }\n  }");
    return text;
}

} // namespace

int runValidate(const ValidateRequest& request, FILE* out, FILE* messages)
{
    // An empty trustedRoots means none were asked for; only a given path is checked, and it must
    // be a folder.
    if (!request.trustedRoots.isEmpty() && !QFileInfo(request.trustedRoots).isDir()) {
        printText(messages, QStringLiteral("brisolt-cli: --trusted-roots: klasör bulunamadı: %1\n")
                                .arg(request.trustedRoots));
        return kExitUsage;
    }
    // Roots were asked for: a folder without one would leave every chain unchecked.
    if (!request.trustedRoots.isEmpty() &&
        validation::trustedRootCount(request.trustedRoots) == 0) {
        printText(messages,
                  QStringLiteral("brisolt-cli: --trusted-roots: klasörde kök sertifika yok: %1\n")
                      .arg(request.trustedRoots));
        return kExitUsage;
    }
    // The checks run in render workers, one per job thread, under the workers' caps. The
    // first compiles the schemas and the rules before the others start, so a broken build of
    // them is one message; the others compile theirs at their first document.
    RenderService firstService(WorkerProgram::Check);
    // Compiling in this one worker before any thread starts means a broken schema or rule set
    // fails once, with a single message, instead of once per thread.
    const QString setupError = validation::prepareValidationInWorker(firstService);
    if (!setupError.isEmpty()) {
        printText(messages, QStringLiteral("brisolt-cli: %1\n").arg(setupError));
        return kExitError;
    }

    // Any other type string leaves options.type at its default.
    validation::ValidationOptions options;
    if (request.type == u"efatura")
        options.type = validation::RuleType::EFatura;
    else if (request.type == u"earchive")
        options.type = validation::RuleType::EArchive;
    options.trustedRootsDir = request.trustedRoots;

    const InputCollection inputs = collectInputs(request.inputs);
    // One slot per document, written only by the thread that claimed that index. Printing in index
    // order therefore keeps the input order whatever order the threads finish in.
    std::vector<Outcome> outcomes(size_t(inputs.documents.size()));
    std::atomic<qsizetype> next{0};
    // What the documents being checked at once may take together (README: the memory of a run).
    validation::MemoryBudget budget;
    auto work = [&](RenderService& service) {
        for (;;) {
            // The post-increment hands each index to exactly one thread. A thread returns once the
            // counter passes the last document, so surplus jobs end at once.
            const qsizetype i = next++;
            if (i >= inputs.documents.size())
                return;
            const InputDocument& document = inputs.documents.at(i);
            Outcome& outcome = outcomes[size_t(i)];
            // A file's size is known before it is read; a member's once it is inflated.
            const qint64 knownSize =
                document.isArchiveMember() ? 0 : QFileInfo(document.filePath).size();
            std::optional<validation::MemoryBudget::Reservation> reservation;
            reservation.emplace(budget.reserve(validation::MemoryBudget::estimate(knownSize)));
            Result<QByteArray> loaded = loadInputDocument(document);
            // The reservation is released as the loop moves on, so a failed load holds no budget.
            if (!loaded) {
                outcome.failure = loaded.error();
                continue;
            }
            const QByteArray bytes = std::move(loaded).value();
            const qint64 needed = validation::MemoryBudget::estimate(bytes.size());
            if (needed > reservation->bytes()) {
                // Resetting first releases the smaller reservation before the larger one is asked
                // for, so a document never holds both at once.
                reservation.reset();
                reservation.emplace(budget.reserve(needed));
            }
            validation::ValidationInput kind;
            outcome.results =
                validation::validateInWorker(service, bytes, document.displayName, options, &kind);
            outcome.skipped = kind == validation::ValidationInput::NotUblTr;
        }
    };
    // The first job runs here with the service made above; each other job makes its own in a
    // thread of its own (a RenderService, its worker's pipes, belongs to the thread that made it).
    runJobs(commandJobCount(request.jobs, inputs.documents.size()), [&](int index) {
        // Job 0 reuses the service whose worker already compiled the checks, and the other jobs
        // compile theirs at their first document.
        if (index == 0) {
            work(firstService);
            return;
        }
        RenderService service(WorkerProgram::Check);
        work(service);
    });

    // Unreadable inputs fail the run; skipped inputs only produce a message.
    bool allPass = inputs.failures.isEmpty();
    for (const InputProblem& p : inputs.failures)
        printText(messages, QStringLiteral("brisolt-cli: %1: %2\n").arg(p.displayName, p.reason));
    for (const InputProblem& p : inputs.skipped)
        printText(messages,
                  QStringLiteral("brisolt-cli: atlandı: %1: %2\n").arg(p.displayName, p.reason));

    QStringList objects;
    QString text;
    int documents = 0;
    int passed = 0;
    int unsigned_ = 0;
    // Runs after runJobs has returned, so every slot is final. Read failures and skips are
    // reported here per document, in input order.
    for (qsizetype i = 0; i < inputs.documents.size(); ++i) {
        const Outcome& outcome = outcomes[size_t(i)];
        const QString name = inputs.documents.at(i).displayName;
        if (!outcome.failure.isEmpty()) {
            allPass = false;
            printText(messages, QStringLiteral("brisolt-cli: %1\n").arg(outcome.failure));
            continue;
        }
        if (outcome.skipped) {
            printText(messages,
                      QStringLiteral("brisolt-cli: atlandı: %1: UBL-TR belgesi değil\n").arg(name));
            continue;
        }
        for (const DocumentValidation& r : outcome.results) {
            ++documents;
            if (r.passes())
                ++passed;
            else
                allPass = false;
            // Counted as unsigned only when the document has no findings and no signature at all.
            // A document with findings counts as having findings even when it is unsigned.
            if (r.findingCount() == 0 && r.signature.status == SignatureReport::Status::Absent)
                ++unsigned_;
            if (request.json) {
                objects.append(toJson(r));
            } else {
                text += r.verdict() + QStringLiteral(": ") + label(r) + u'\n';
                for (const QString& line : r.detailLines())
                    text += QStringLiteral("    ") + line + u'\n';
            }
        }
    }
    // The result list is written even when it is empty ("[]" in JSON), before the check for zero
    // documents below.
    if (request.json)
        printText(out, objects.isEmpty()
                           ? QStringLiteral("[]\n")
                           : QStringLiteral("[\n") + objects.join(QStringLiteral(",\n")) +
                                 QStringLiteral("\n]\n"));
    else
        printText(out, text);
    // Finding nothing to validate is an error even if every input was read, for example when all
    // of them were skipped.
    if (documents == 0) {
        printText(messages, QStringLiteral("brisolt-cli: doğrulanacak belge bulunamadı\n"));
        return kExitError;
    }
    // The last count is derived, not counted. For example, 5 documents with 3 passing and 1
    // unsigned print 1 with findings.
    printText(messages, QStringLiteral("%1 belge: %2 geçerli, %3 imzasız, %4 bulgulu\n")
                            .arg(documents)
                            .arg(passed)
                            .arg(unsigned_)
                            .arg(documents - passed - unsigned_));
    // allPass stays true only if no input failed to load and every validated document passed.
    return allPass ? kExitOk : kExitError;
}

} // namespace brisolt::cli
