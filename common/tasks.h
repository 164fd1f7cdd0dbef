// Process and file helpers over the Processes seam (platform/os/seams.h).
// Names are the Windows file names the system uses ("mobil.exe"); a process
// matches when its executable's file name equals the name ignoring the case
// of a..z, with or without ".exe".
#pragma once

#include <QString>
#include <QStringList>

// Ends every running process of that name (this program's own name ends this
// program too). Returns how many were ended; 0 when none matched.
int KillTask(const QString& exeFileName);
// KillTask of each name with one look at the running processes: how many
// were ended per name, in the order given.
QList<int> KillTasks(const QStringList& exeFileNames);
bool IsTaskRunning(const QString& exeFileName);

// Deletes the files of folder whose names match mask ("aa_v3.*", "*.log";
// "*" and "?" wildcards, case ignored). Folders, and files that can not be
// deleted, are skipped; a mask with a path in it or an empty mask deletes
// nothing. Returns how many files were deleted.
int DeleteFilesByMask(const QString& folder, const QString& mask);

// Where an auxiliary program lives: the current directory first, then the
// program's folder. Empty when neither has it.
QString findAuxProgram(const QString& exeFileName);
// The file of that name in the program's folder (whether it exists or not).
QString programFolderFile(const QString& fileName);
