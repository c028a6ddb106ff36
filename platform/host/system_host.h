// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The real host: the board directory is the current directory of the process, files are the
// operating system's, the command interpreter a child process. Only main builds one.
#pragma once

#include "platform/host/host.h"
#include "platform/runtime/descriptors.h"

// Makes `directory` the board directory, the current directory of the process, taken in the
// current one when relative (`-C DIR`). The first call remembers first the directory the
// program started in, from which RunProgram takes a program path that is relative.
Status EnterDirectory(const std::string& directory);

class SystemHost : public Host {
 public:
  // With `unnamedNewVersions` false, new versions are always the named hidden files that file
  // systems without unnamed files get; that form can then be tried anywhere. The current
  // directory is the board from now on, and every line of the report names it
  // (platform/runtime/report.h).
  // With `exchangeNames` false, a directory's new version goes in place as it does on file
  // systems that cannot exchange two names (BeginDirectoryReplacement).
  explicit SystemHost(bool unnamedNewVersions = true, bool exchangeNames = true);

  std::vector<std::string> BoardNames() override;
  // Names are resolved one component at a time from the board directory, each symbolic link
  // looked at through a descriptor of its own (so its owner, its link count and its target
  // are read from the same link even while someone renames others over it) and each
  // directory held open while the next component is looked up in it, so that nothing on the
  // way can be swapped for a link after it was examined; the file itself is opened in the
  // directory it was found in, never following a link.
  Status Open(const std::string& name, Access access, std::unique_ptr<ReadableFile>& file) override;
  // The new version is a file without a name in the old file's directory (O_TMPFILE), given a
  // name only by Install, just before it is renamed over the old one, so a killed run or a
  // power loss leaves nothing behind. Where the file system refuses such files, it is a
  // hidden file named ".NAME.PID-RANDOM.tmp" beside the old one (64 random bits: a name no
  // one can take first by guessing the process id), removed on every way out a
  // process can take itself. While it has a name, the run that makes it holds a lock on it
  // (flock); unfinished files of that form that no one holds a lock on (a run killed in the
  // instant between the two steps of Install, or a named one killed by SIGKILL) are removed
  // first, from the board directory and from the old file's. A process id names a process
  // only on its own machine and in its own PID namespace; a lock is seen by every run that
  // shares the file.
  Status BeginReplacement(const std::string& name, std::unique_ptr<Replacement>& file) override;
  // The walk of Open and BeginReplacement; the way leads among the devices where it enters
  // /dev, /proc (by identity: a bind mount of either is either) or a directory of a file
  // system of processes or of terminals.
  Status Locate(const std::string& name, Location& where) override;
  // The new version is a hidden directory beside the old one, ".NAME.PID-RANDOM.new", locked
  // (flock) while the run makes it; Install exchanges the two names in one step
  // (renameat2 RENAME_EXCHANGE) and removes the old version, now under the hidden name. Where
  // the file system cannot exchange names, Install renames the old directory to
  // ".NAME.PID-RANDOM.old" and the new one to its name, two steps between which the name is
  // missing for an instant; a run killed between them leaves the old version there, and the
  // next run gives it its name back. Hidden directories of either kind that no run holds a lock
  // on are reclaimed first: removed, or given back their name where it is missing. A run
  // ended by a run-time error or Ctrl-Break removes its own; one ended by a signal leaves it
  // for the next run to reclaim.
  Status BeginDirectoryReplacement(const std::string& name,
                                   std::unique_ptr<DirectoryReplacement>& directory) override;
  std::string Environment(const char* name) override;
  // A `path` with a slash that is relative is taken in the directory the program started in,
  // whatever directory EnterDirectory entered since (where the board's users may have planted
  // a program of that name); when that directory cannot be told, nothing runs.
  // The child gets the dispositions this program found at start-up for the signals it
  // handles or ignores; this program ignores Ctrl-C and Ctrl-\ while it waits, as system()
  // does. PATH unset reads as the system's default path (confstr _CS_PATH).
  void RunProgram(const std::string& path, const std::vector<std::string>& arguments) override;
  bool IsPlainFile(const std::string& name) override;
  // The second name is ".NAME.PID-RANDOM.kept" beside it, a hard link, with a lock (flock)
  // held on it while the run lives.
  // flock on the board directory, opened for reading.
  Status LockBoard(bool& busy) override;
  Status KeepSecondName(const std::string& name) override;
  Status ReturnSecondName() override;
  void RestoreSecondNames() override;
  // The current directory, at any depth; "." when it cannot be told.
  std::string BoardDirectory() override;
  // The line goes to the report (platform/runtime/report.h).
  void LogLine(std::string_view line) override;
  int Processors() override;

 private:
  bool unnamedNewVersions_;
  bool exchangeNames_;
  std::string keptName_, secondName_;  // empty while no file is kept
  Descriptor keptLock_;
  Descriptor boardLock_;
};
