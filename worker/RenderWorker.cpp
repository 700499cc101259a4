#include "worker/RenderWorker.h"

#include "worker/ProcessCaps.h"
#include "worker/RenderProtocol.h"
#include "xml/XmlMemoryBudget.h"

#include <QtEndian>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace brisolt {

namespace {

constexpr qint64 kMiB = qint64{1024} * 1024;

#ifdef Q_OS_WIN
int readSome(int fd, char* data, qint64 size)
{
    return ::_read(fd, data, unsigned(std::min<qint64>(size, 1 << 30)));
}
int writeSome(int fd, const char* data, qint64 size)
{
    return ::_write(fd, data, unsigned(std::min<qint64>(size, 1 << 30)));
}
#else
qint64 readSome(int fd, char* data, qint64 size)
{
    qint64 n;
    do {
        n = ::read(fd, data, size_t(size));
    } while (n < 0 && errno == EINTR);
    return n;
}
qint64 writeSome(int fd, const char* data, qint64 size)
{
    qint64 n;
    do {
        n = ::write(fd, data, size_t(size));
    } while (n < 0 && errno == EINTR);
    return n;
}
#endif

// Reads exactly `size` bytes; false at the end of the input or on an error.
bool readExactly(int fd, char* data, qint64 size)
{
    while (size > 0) {
        const qint64 n = readSome(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const qint64 n = writeSome(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// The answers go to a private copy of standard output; the descriptor itself then points at
// standard error, so a library that prints cannot corrupt the answers.
int takeStandardOutput()
{
#ifdef Q_OS_WIN
    ::_setmode(0, _O_BINARY);
    const int own = ::_dup(1);
    if (own < 0)
        return -1;
    ::_setmode(own, _O_BINARY);
    ::_dup2(2, 1);
    return own;
#else
    const int own = ::dup(STDOUT_FILENO);
    if (own < 0)
        return -1;
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    return own;
#endif
}

[[noreturn]] void endForMemory()
{
    std::_Exit(kWorkerExitMemoryLimit);
}

#ifndef Q_OS_WIN
extern "C" void onCpuLimit(int)
{
    std::_Exit(kWorkerExitCpuLimit);
}
#endif

// A failed allocation outside the XML libraries (a copy of a huge page, say) ends the worker
// with the memory code: the service reports the cap and starts a fresh worker.
void onTerminate()
{
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::bad_alloc&) {
            endForMemory();
        } catch (...) {
        }
    }
    std::abort();
}

bool parseSize(const char* text, qint64* value)
{
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (!end || *end || v <= 0)
        return false;
    *value = v;
    return true;
}

RenderResult runJob(const RenderProtocol::JobMessage& m, ValidationJobHandler validate)
{
    switch (m.job.kind) {
    case RenderJob::Kind::Validate:
        if (validate)
            return validate(m.job);
        break;
    case RenderJob::Kind::DocumentFile:
        return renderDocumentFile(m.job.xmlPath);
    case RenderJob::Kind::WithStylesheet:
        return renderWithStylesheet(m.job.xmlPath, m.job.stylesheetPath);
    case RenderJob::Kind::Bytes:
        return transformBytes(m.job.xml, m.job.stylesheet, m.job.stylesheetPath, m.job.limits,
                              m.job.qrPicture);
    }
    return errorPageResult(QStringLiteral("Bilinmeyen %1 işi.").arg(m.job.taskName().toLower()));
}

} // namespace

QStringList workerArguments(qint64 addressSpaceBytes, qint64 xmlMemoryBytes)
{
    return {QStringLiteral("--address-space-mib"), QString::number(addressSpaceBytes / kMiB),
            QStringLiteral("--xml-memory-mib"), QString::number(xmlMemoryBytes / kMiB)};
}

QString describeWorkerEnd(int exitCode, bool crashed, int cpuSeconds, qint64 addressSpaceMib,
                          const QString& task)
{
    if (!crashed) {
        switch (exitCode) {
        case kWorkerExitCpuLimit:
            return QStringLiteral("%1 %2 saniyelik işlemci süresi sınırını aştığı için "
                                  "durduruldu.")
                .arg(task)
                .arg(cpuSeconds);
        case kWorkerExitMemoryLimit:
            return QStringLiteral("%1 %2 MiB bellek sınırını aştığı için durduruldu.")
                .arg(task)
                .arg(addressSpaceMib);
        case kWorkerExitSetupFailed:
            return QStringLiteral("%1 işlemi güvenlik sınırlarını kuramadığı için "
                                  "başlatılmadı.")
                .arg(task);
        default:
            return QStringLiteral("%1 işlemi beklenmedik biçimde sona erdi (çıkış kodu %2).")
                .arg(task)
                .arg(exitCode);
        }
    }
#ifndef Q_OS_WIN
    if (exitCode == SIGXCPU)
        return describeWorkerEnd(kWorkerExitCpuLimit, false, cpuSeconds, addressSpaceMib, task);
    if (exitCode == SIGKILL || exitCode == SIGTERM || exitCode == SIGINT)
        return task + QStringLiteral(" işlemi durduruldu.");
#endif
    return QStringLiteral("%1 işlemi çöktü (sinyal %2).").arg(task).arg(exitCode);
}

int runRenderWorker(int argc, char** argv, ValidationJobHandler validate)
{
    qint64 addressSpace = 2048 * kMiB;
    qint64 xmlMemory = 1024 * kMiB;
    for (int i = 1; i + 1 < argc; i += 2) {
        qint64 value = 0;
        if (!parseSize(argv[i + 1], &value)) {
            std::fprintf(stderr, "brisolt-render-worker: bad value for %s\n", argv[i]);
            return kWorkerExitSetupFailed;
        }
        if (std::strcmp(argv[i], "--address-space-mib") == 0)
            addressSpace = value * kMiB;
        else if (std::strcmp(argv[i], "--xml-memory-mib") == 0)
            xmlMemory = value * kMiB;
        else {
            std::fprintf(stderr, "brisolt-render-worker: unknown option %s\n", argv[i]);
            return kWorkerExitSetupFailed;
        }
    }

    // First of all, before libxml2 allocates anything.
    installXmlMemoryBudget(xmlMemory);
    std::set_new_handler(&endForMemory);
    std::set_terminate(&onTerminate);
#ifndef Q_OS_WIN
    struct sigaction action {
    };
    action.sa_handler = &onCpuLimit;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGXCPU, &action, nullptr);
    // A closed pipe is reported by write(), not by a signal.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    if (const Result<void> capped = ProcessCaps::limitMemory(addressSpace); !capped) {
        std::fprintf(stderr, "brisolt-render-worker: %s\n",
                     capped.error().toLocal8Bit().constData());
        return kWorkerExitSetupFailed;
    }
    const int out = takeStandardOutput();
    if (out < 0)
        return kWorkerExitSetupFailed;

    while (true) {
        char lengthBytes[4];
        if (!readExactly(0, lengthBytes, 4))
            return 0; // the service closed our input: done
        const quint64 length = qFromLittleEndian<quint32>(lengthBytes);
        if (length > RenderProtocol::kMaxJobFrame)
            return kWorkerExitBrokenInput;
        QByteArray payload(qsizetype(length), Qt::Uninitialized);
        if (!readExactly(0, payload.data(), qint64(length)))
            return kWorkerExitBrokenInput;
        const std::optional<RenderProtocol::JobMessage> message =
            RenderProtocol::decodeJob(payload);
        if (!message)
            return kWorkerExitBrokenInput;
        payload = QByteArray();

        if (message->cpuSeconds > 0) {
            if (const Result<void> capped = ProcessCaps::limitCpuTimeFromNow(message->cpuSeconds);
                !capped) {
                std::fprintf(stderr, "brisolt-render-worker: %s\n",
                             capped.error().toLocal8Bit().constData());
                return kWorkerExitSetupFailed;
            }
        }
        RenderResult result;
        try {
            result = runJob(*message, validate);
        } catch (const std::bad_alloc&) {
            endForMemory();
        }
        result.peakMemoryBytes = ProcessCaps::peakResidentBytes();
        const QByteArray header = RenderProtocol::encodeResultHeader(message->id, result);
        const QByteArray pageLength = RenderProtocol::pageFrameLength(quint64(result.html.size()));
        if (!writeAll(out, header.constData(), header.size()) ||
            !writeAll(out, pageLength.constData(), pageLength.size()) ||
            !writeAll(out, result.html.constData(), result.html.size()))
            return 0; // the service is gone
    }
}

} // namespace brisolt
