#pragma once

#include <QString>
#include <QStringList>

namespace brisolt {

struct RenderJob;
struct RenderResult;

// The render worker: the process in which RenderService has documents transformed. Its main()
// is runRenderWorker(); everything both sides must agree on is here.

// How the worker ends when a cap stops it (other ends are a crash or a kill from outside).
constexpr int kWorkerExitCpuLimit = 71;
constexpr int kWorkerExitMemoryLimit = 72;
constexpr int kWorkerExitSetupFailed = 73;
constexpr int kWorkerExitBrokenInput = 74;

// The command line of a worker with these caps.
QStringList workerArguments(qint64 addressSpaceBytes, qint64 xmlMemoryBytes);

// Why a worker ended, in Turkish, for the error page of the job it was doing; `task` is that
// job's RenderJob::taskName() ("Dönüştürme", "Doğrulama").
QString describeWorkerEnd(int exitCode, bool crashed, int cpuSeconds, qint64 addressSpaceMib,
                          const QString& task = QStringLiteral("Dönüştürme"));

// Answers a RenderJob::Kind::Validate job in the worker. The worker's own program supplies it
// (worker/main.cpp): the checks live above this room.
using ValidationJobHandler = RenderResult (*)(const RenderJob& job);

// The worker's main(): installs the XML memory budget and the process caps named on the command
// line, then answers jobs read from standard input until it closes (RenderProtocol.h). Standard
// output carries only the answers: whatever the libraries print goes to standard error. Returns
// the process exit code.
// `validate` answers the validation jobs; without it they get an error result.
int runRenderWorker(int argc, char** argv, ValidationJobHandler validate = nullptr);

} // namespace brisolt
