#include "worker/ProcessCaps.h"

#include <windows.h>

#include <psapi.h>

namespace brisolt::ProcessCaps {

namespace {

bool fail(QString* error, const char* what)
{
    if (error)
        *error = QStringLiteral("%1 failed (error %2)")
                     .arg(QLatin1String(what))
                     .arg(qulonglong(::GetLastError()));
    return false;
}

// The job object of this process: created and entered on first use, kept open for the life of
// the process (closing the last handle would end the limits, and with KILL_ON_JOB_CLOSE the
// process).
HANDLE g_job = nullptr;
JOBOBJECT_EXTENDED_LIMIT_INFORMATION g_limits{};

bool ensureJob(QString* error)
{
    if (g_job)
        return true;
    HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    if (!job)
        return fail(error, "CreateJobObject");
    g_limits = JOBOBJECT_EXTENDED_LIMIT_INFORMATION{};
    // No error boxes that would wait for a click; the process just ends.
    g_limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION | JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &g_limits,
                                   sizeof g_limits)) {
        ::CloseHandle(job);
        return fail(error, "SetInformationJobObject");
    }
    // A process may be in several (nested) jobs since Windows 8; every job's limits apply.
    if (!::AssignProcessToJobObject(job, ::GetCurrentProcess())) {
        ::CloseHandle(job);
        return fail(error, "AssignProcessToJobObject");
    }
    g_job = job;
    return true;
}

bool applyLimits(QString* error)
{
    if (!::SetInformationJobObject(g_job, JobObjectExtendedLimitInformation, &g_limits,
                                   sizeof g_limits))
        return fail(error, "SetInformationJobObject");
    return true;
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

bool limitMemory(qint64 bytes, QString* error)
{
    if constexpr (!kMemoryCapHolds)
        return true;
    if (!ensureJob(error))
        return false;
    g_limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    g_limits.ProcessMemoryLimit = SIZE_T(bytes);
    return applyLimits(error);
}

bool limitCpuTimeFromNow(int seconds, QString* error)
{
    if (!ensureJob(error))
        return false;
    // The per-process time limit counts user time since the process started.
    g_limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_TIME;
    g_limits.BasicLimitInformation.PerProcessUserTimeLimit.QuadPart =
        userTime100ns() + qint64(seconds) * 10'000'000;
    return applyLimits(error);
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
