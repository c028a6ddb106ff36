// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// A host for tests: a board directory held as bytes in memory, an environment of its own, a
// command interpreter that only records its calls, and faults on demand.
//
// Files: `files` maps a name, as it stands in the board directory, to its bytes. An open file
// reads the bytes of the version it opened, as an operating system's open file does: Shrink
// changes that version where it stands (its readers see the file end earlier), Put gives the name a
// new version (readers of the old one go on reading it). A name in `notRegular` is a directory, a
// pipe or a device: it exists but never opens. A name in `symbolicLinks` is a symbolic link
// whose target's bytes stand under its name: it opens and is replaced like a file, but
// IsPlainFile does not take it for one.
//
// The board may change under a run: see `before`.
//
// Faults: Fail(op, nth, errno) makes the nth operation of that kind (counted from 1 since the
// host was made, over every file, or over one file's when `file` is given) fail with the
// status of that errno. Count tells how many of each kind were made (testing/fault_sweep.h).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/runtime/halt.h"

enum class HostOp {
  kOpen,    // Open
  kRead,    // ReadableFile::View
  kSize,    // ReadableFile::Size
  kWrite,   // Replacement::Write and WriteAt
  kClose,   // the close of the new file in Replacement::Install
  kBegin,   // BeginReplacement
  kSync,    // the write-out to the disk, Replacement::Prepare
  kRename,  // the step of Replacement::Install that puts the new version in place
  kLook,    // IsPlainFile; a failed look finds no plain file
  // The early write-out of a new version, every writeBackBytes written (Replacement::Write and
  // WriteAt), as the real host makes it while the run goes on: its failure comes from Prepare.
  kWriteBack,
  kSecondName,  // KeepSecondName, and ReturnSecondName's giving back
  kStamp,       // ReadableFile::Stamp
};

// Every kind, in the order above.
inline constexpr HostOp kHostOps[] = {
    HostOp::kOpen,  HostOp::kRead,      HostOp::kSize,       HostOp::kWrite,
    HostOp::kClose, HostOp::kBegin,     HostOp::kSync,       HostOp::kRename,
    HostOp::kLook,  HostOp::kWriteBack, HostOp::kSecondName, HostOp::kStamp,
};
// The operation's name in messages: "open", "read" ...
const char* HostOpName(HostOp op);

class MemoryHost : public Host {
 public:
  using Bytes = std::string;

  // The board directory. Only the names in it (and in notRegular) exist.
  std::map<std::string, std::shared_ptr<Bytes>> files;
  std::set<std::string> notRegular;
  std::set<std::string> symbolicLinks;
  std::string directory = "/srv/board";  // BoardDirectory
  // How many looks at the board's hold find it held by another run (LockBoard), and how many
  // were made.
  int busyLooks = 0;
  int boardLooks = 0;
  // What the run wrote for the logs, a line each, with its line end.
  std::string log;
  std::map<std::string, std::string> environment;
  // Each program run: its path, then its arguments.
  std::vector<std::vector<std::string>> programsRun;
  // Runs in place of a started program, after it was recorded (e.g. a delete command).
  std::function<void(MemoryHost&, const std::vector<std::string>&)> onProgram;
  // Called before every operation on a file with the operation, the file's name and the
  // operation's number among that file's operations of that kind (from 1); may change the
  // board, e.g. shrink a file between two reads or rename a new version over it.
  std::function<void(MemoryHost&, HostOp, const std::string&, int)> before;
  // Every write to a new version that was made (Replacement::Write and WriteAt), in turn.
  struct Written {
    std::string file;
    uint64_t offset;
    size_t size;
  };
  std::vector<Written> writes;
  // The room each new version reserved last (Replacement::Reserve), by its file's name.
  std::map<std::string, uint64_t> reserved;
  // How many writes each new version had had when it reserved its room, by its file's name: a
  // file system places the blocks of bytes written before it elsewhere.
  std::map<std::string, size_t> writtenBeforeReserve;
  // Replacements that were begun and not (yet) committed.
  int openReplacements = 0;
  // How many processors the run may use (Host::Processors).
  int processors = 1;
  // Held by every operation on a file, so that a run's threads may use the host at once; `before`
  // runs under it.
  mutable std::recursive_mutex mutex;
  // How many bytes written to a new version make an early write-out (HostOp::kWriteBack): far
  // fewer than the real host's, so that boards of a test's size have some.
  size_t writeBackBytes = 64 * 1024;

  // A new version of `name` holding `bytes`.
  void Put(const std::string& name, const Bytes& bytes);
  // The bytes of `name`, or "<missing>".
  Bytes Get(const std::string& name) const;
  // Cuts the version of `name` that is open now to its first `size` bytes.
  void Shrink(const std::string& name, size_t size);

  void Fail(HostOp op, int nth, int err, const std::string& file = "");
  // How many operations of kind `op` were made so far.
  int Count(HostOp op) const;

  std::vector<std::string> BoardNames() override;
  Status Open(const std::string& name, Access access, std::unique_ptr<ReadableFile>& file) override;
  Status BeginReplacement(const std::string& name, std::unique_ptr<Replacement>& file) override;
  // By the names alone, "." and ".." taken as they stand: the directories are the board and
  // those that hold a name of `files` or `notRegular` ("www" for "www/list.txt"), the file of
  // a name is its bytes (a second name shares them), and a path in /dev or /proc leads among
  // the devices. A name in a directory that holds nothing is not found.
  Status Locate(const std::string& name, Location& where) override;
  // A directory is its name in `notRegular` and its files "DIR/BASE" in `files`; Install puts
  // the new ones there in place of every old one. Its files' operations are about "DIR/BASE",
  // the directory's own (kBegin, kSync, kRename) about DIR.
  Status BeginDirectoryReplacement(const std::string& name,
                                   std::unique_ptr<DirectoryReplacement>& version) override;
  std::string Environment(const char* name) override;
  void RunProgram(const std::string& path, const std::vector<std::string>& arguments) override;
  bool IsPlainFile(const std::string& name) override;
  // The second name is ".NAME.kept"; a run-time error or Ctrl-Break gives the name back (a
  // halt hook), as a signal would on the real host.
  // Busy for the first `busyLooks` looks.
  Status LockBoard(bool& busy) override;
  Status KeepSecondName(const std::string& name) override;
  Status ReturnSecondName() override;
  void RestoreSecondNames() override;
  std::string BoardDirectory() override { return directory; }
  void LogLine(std::string_view line) override;
  int Processors() override { return processors; }

  // Counts the operation and returns the fault planned for it, if any. For the host's files.
  Status Operation(HostOp op, const std::string& file);

 private:
  struct Fault {
    HostOp op;
    int nth;
    int err;
    std::string file;
  };
  // Gives the kept file its name again where it is gone; true when it has it.
  bool GiveNameBack();

  std::vector<Fault> faults_;
  std::string kept_;  // the name of the file kept under a second name; empty for none
  std::unique_ptr<HaltHook> keptHook_;
  std::map<HostOp, int> counts_;
  std::map<std::pair<HostOp, std::string>, int> fileCounts_;
};
