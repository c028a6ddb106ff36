// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The real host: the board directory is the current directory of the process, files are the
// operating system's, the command interpreter a child process. Only main builds one.
#pragma once

#include "platform/host/host.h"

class SystemHost : public Host {
 public:
  // With `unnamedNewVersions` false, new versions are always the named hidden files that file
  // systems without unnamed files get; that form can then be tried anywhere.
  explicit SystemHost(bool unnamedNewVersions = true) : unnamedNewVersions_(unnamedNewVersions) {}

  std::string MatchFileName(std::string_view lowerName) override;
  Status Open(const std::string& name, Access access, Links links,
              std::unique_ptr<ReadableFile>& file) override;
  Status Create(const std::string& name, std::unique_ptr<WritableFile>& file) override;
  // The new version is a file without a name in the old file's directory (O_TMPFILE), given a
  // name only by Install, just before it is renamed over the old one, so a killed run or a
  // power loss leaves nothing behind. Where the file system refuses such files, it is a
  // hidden file named ".NAME.PID-N.tmp" beside the old one, removed on every way out a
  // process can take itself. Unfinished files of that form whose process is gone (a run
  // killed in the instant between the two steps of Install, or a named one killed by SIGKILL)
  // are removed first, from the board directory and from the old file's.
  Status BeginReplacement(const std::string& name, std::unique_ptr<Replacement>& file) override;
  std::string Environment(const char* name) override;
  // The child gets the dispositions this program found at start-up for the signals it
  // handles or ignores; this program ignores Ctrl-C and Ctrl-\ while it waits, as system()
  // does.
  void RunProgram(const std::string& path, const std::vector<std::string>& arguments) override;
  bool IsPlainFile(const std::string& name) override;
  // The current directory; "." when it cannot be told.
  std::string BoardDirectory() override;
  void LogLine(std::string_view line) override;

 private:
  bool unnamedNewVersions_;
};
