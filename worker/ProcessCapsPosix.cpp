#include "worker/ProcessCaps.h"

#include <cerrno>
#include <cstring>

#include <sys/resource.h>
#include <sys/time.h>

namespace brisolt::ProcessCaps {

namespace {

// The failure of the system call `what`, with the reason errno gives.
Failure failed(const char* what)
{
    return Failure(QStringLiteral("%1: %2").arg(QLatin1String(what),
                                                QString::fromLocal8Bit(std::strerror(errno))));
}

} // namespace

Result<void> limitMemory(qint64 bytes)
{
    if constexpr (!kMemoryCapHolds)
        return {};
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0)
        return failed("getrlimit(RLIMIT_AS)");
    rlim_t wanted = rlim_t(bytes);
    // Never above a cap the process was given already.
    if (limit.rlim_max != RLIM_INFINITY && wanted > limit.rlim_max)
        wanted = limit.rlim_max;
    limit.rlim_cur = wanted;
    limit.rlim_max = wanted;
    if (::setrlimit(RLIMIT_AS, &limit) != 0)
        return failed("setrlimit(RLIMIT_AS)");
    return {};
}

Result<void> limitCpuTimeFromNow(int seconds)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_CPU, &limit) != 0)
        return failed("getrlimit(RLIMIT_CPU)");
    // The soft limit moves with every task; the hard one stays, since lowering it could not be
    // undone for the next task. Rounded up, so a task never starts with less than `seconds`.
    rlim_t wanted = rlim_t((cpuTimeUsedMs() + 999) / 1000 + seconds);
    if (limit.rlim_max != RLIM_INFINITY && wanted > limit.rlim_max)
        wanted = limit.rlim_max;
    limit.rlim_cur = wanted;
    if (::setrlimit(RLIMIT_CPU, &limit) != 0)
        return failed("setrlimit(RLIMIT_CPU)");
    return {};
}

qint64 cpuTimeUsedMs()
{
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    const auto ms = [](const timeval& t) { return qint64(t.tv_sec) * 1000 + t.tv_usec / 1000; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

qint64 peakResidentBytes()
{
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
#ifdef Q_OS_MACOS
    return qint64(usage.ru_maxrss); // bytes there
#else
    return qint64(usage.ru_maxrss) * 1024; // kilobytes on Linux and the BSDs
#endif
}

} // namespace brisolt::ProcessCaps
