#pragma once

#include <QString>

namespace brisolt {

// Where the program folder (the root of the folder record and of every working folder) comes
// from. The host application's own installation keeps the tool in its folder and lets it write
// there; an installed package lives in a folder its users cannot write.
enum class ProgramFolderSource {
    Option,     // given on the command line (--program-folder DIR)
    Executable, // the executable's folder: a portable copy
    UserData,   // the per-user data folder
};

struct ProgramFolderChoice {
    QString folder; // a folder path (native separators, ending with a separator)
    ProgramFolderSource source = ProgramFolderSource::Executable;
};

// The application's identity, shared by the window and brisolt-cli so both find the same
// per-user data folder. Call before the first userDataFolder().
void setApplicationIdentity();

// The per-user data folder (QStandardPaths::AppDataLocation): ~/.local/share/Velkora/Brisolt/ on
// Linux, %APPDATA%\Velkora\Brisolt\ on Windows; a folder path. Touches no folder.
QString userDataFolder();

// True when a file can be created in `folder`, tried with a temporary file that is removed at
// once. Permission bits do not tell this for root or for Windows access lists.
bool canCreateFilesIn(const QString& folder);

// True for an executable of an installation with desktop integration: `executableFolder` is the
// bin folder of a prefix holding the application's AppStream data. Such a copy serves every user
// of the machine, so it never works in its own folder, not even when run as root.
bool isInstalledCopy(const QString& executableFolder);

// The decision itself, without looking at the disk: the option when given; otherwise the
// executable's folder when it is usable (writable and not an installed copy); otherwise the
// per-user data folder.
ProgramFolderChoice chooseProgramFolder(const QString& option, const QString& executableFolder,
                                        bool executableFolderUsable, const QString& userDataFolder);

// The program folder of this run, for the `--program-folder` option's value (empty when not
// given) and the running executable.
ProgramFolderChoice programFolderInUse(const QString& option);

// The information log's line naming the program folder in use and why.
QString programFolderLogLine(const ProgramFolderChoice& choice);

} // namespace brisolt
