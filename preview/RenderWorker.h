#pragma once

#include <QString>
#include <QStringList>

namespace brisolt {

// The render worker: the process in which RenderService has documents transformed. Its main()
// is runRenderWorker(); everything both sides must agree on is here.

// How the worker ends when a cap stops it (other ends are a crash or a kill from outside).
constexpr int kWorkerExitCpuLimit = 71;
constexpr int kWorkerExitMemoryLimit = 72;
constexpr int kWorkerExitSetupFailed = 73;
constexpr int kWorkerExitBrokenInput = 74;

// The command line of a worker with these caps.
QStringList workerArguments(qint64 addressSpaceBytes, qint64 xmlMemoryBytes);

// Why a worker ended, in Turkish, for the error page of the job it was doing.
QString describeWorkerEnd(int exitCode, bool crashed, int cpuSeconds, qint64 addressSpaceMib);

// The worker's main(): installs the XML memory budget and the process caps named on the command
// line, then answers jobs read from standard input until it closes (RenderProtocol.h). Standard
// output carries only the answers: whatever the libraries print goes to standard error. Returns
// the process exit code.
int runRenderWorker(int argc, char** argv);

} // namespace brisolt
