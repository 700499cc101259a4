#pragma once

#include "settings/ProgramFolder.h"

class QCommandLineParser;

namespace brisolt {

class TfrmBrisolt;

// The window's command line: --help, --version, its own options and the documents to open.
void setUpWindowCommandLine(QCommandLineParser& parser);

// Answers --help and --version before anything needs a display (a shell, a package check, a
// remote session): when the command line asks for either, prints the text on standard output and
// returns the exit code; otherwise returns -1 and the start goes on. Call first in main(), before
// any application object exists.
int answerInformationOptions(int argc, char* argv[], const QString& version);

// What the window's process settles before the application object exists: the application's
// identity (for the per-user data folder) and, run as root, the web engine's start without its
// sandbox, said in a line on standard error. Returns false after one line on standard error
// saying how to start the window when there is no display to show it on (instead of Qt's abort
// in its platform plug-in).
bool prepareWindowProcess();

// The window's own options: --program-folder DIR. Positional arguments are left to the caller.
void addWindowOptions(QCommandLineParser& parser);

// The program folder for the parsed command line: the option's folder, the executable's folder
// when it is writable, or the per-user data folder.
ProgramFolderChoice programFolderFor(const QCommandLineParser& parser);

// Names the program folder in use in the shown window's information log.
void logProgramFolder(TfrmBrisolt& window, const ProgramFolderChoice& choice);

} // namespace brisolt
