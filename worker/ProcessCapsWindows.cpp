#include "worker/ProcessCaps.h"

#include <windows.h>

#include <psapi.h>

namespace brisolt::ProcessCaps {

namespace {

// The failure of the system call `what`, with the code GetLastError() gives.
Failure failed(const char* what)
{
    return Failure(QStringLiteral("%1 failed (error %2)")
                       .arg(QLatin1String(what))
                       .arg(qulonglong(::GetLastError())));
}

// The job object of this process: created and entered on first use, kept open for the life of
// the process (closing the last handle would end the limits, and with KILL_ON_JOB_CLOSE the
// process).
HANDLE g_job = nullptr;
JOBOBJECT_EXTENDED_LIMIT_INFORMATION g_limits{};

Result<void> ensureJob()
{
    if (g_job)
        return {};
    HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    if (!job)
        return failed("CreateJobObject");
    g_limits = JOBOBJECT_EXTENDED_LIMIT_INFORMATION{};
    // No error boxes that would wait for a click; the process just ends.
    g_limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION | JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &g_limits,
                                   sizeof g_limits)) {
        ::CloseHandle(job);
        return failed("SetInformationJobObject");
    }
    // A process may be in several (nested) jobs since Windows 8; every job's limits apply.
    if (!::AssignProcessToJobObject(job, ::GetCurrentProcess())) {
        ::CloseHandle(job);
        return failed("AssignProcessToJobObject");
    }
    g_job = job;
    return {};
}

Result<void> applyLimits()
{
    if (!::SetInformationJobObject(g_job, JobObjectExtendedLimitInformation, &g_limits,
                                   sizeof g_limits))
        return failed("SetInformationJobObject");
    return {};
}

qint64 fileTimeTo100ns(const FILETIME& t)
{
    ULARGE_INTEGER value;
    value.LowPart = t.dwLowDateTime;
    value.HighPart = t.dwHighDateTime;
    return qint64(value.QuadPart);
}

qint64 userTime100ns()
{
    FILETIME creation, exit, kernel, user;
    if (!::GetProcessTimes(::GetCurrentProcess(), &creation, &exit, &kernel, &user))
        return 0;
    return fileTimeTo100ns(user);
}

} // namespace

Result<void> limitMemory(qint64 bytes)
{
    if constexpr (!kMemoryCapHolds)
        return {};
    if (Result<void> joined = ensureJob(); !joined)
        return joined;
    g_limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    g_limits.ProcessMemoryLimit = SIZE_T(bytes);
    return applyLimits();
}

Result<void> limitCpuTimeFromNow(int seconds)
{
    if (Result<void> joined = ensureJob(); !joined)
        return joined;
    // The per-process time limit counts user time since the process started.
    g_limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_TIME;
    g_limits.BasicLimitInformation.PerProcessUserTimeLimit.QuadPart =
        userTime100ns() + qint64(seconds) * 10'000'000;
    return applyLimits();
}

qint64 cpuTimeUsedMs()
{
    return userTime100ns() / 10'000;
}

qint64 peakResidentBytes()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters))
        return 0;
    return qint64(counters.PeakWorkingSetSize);
}

} // namespace brisolt::ProcessCaps
