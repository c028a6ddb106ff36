// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The host machine as the programs see it: the files of the board directory by name, the
// environment and the command interpreter. Programs reach them only through a Host passed
// in; main builds the real one (platform/host/system_host.h), tests an in-memory one
// (testing/memory_host.h) that can hold a board as bytes and fail any chosen operation.
//
// A board file is named as it stands in the board directory; MatchFileName finds the name
// under which the board keeps it, or the one a new file gets. A name with a slash (a list
// form's FILE) is a path, relative to the board directory or absolute, and is used as given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/error.h"

// The rule by which a board file's name is found among the names of the board directory
// (Host::MatchFileName): the one name of `names` that equals `lowerName` without regard to
// ASCII case; when there is none, the name a new file gets, `lowerName` in upper case, as the
// board's DOS file system records every name. Two or more such names are refused before a
// run begins (OneNamePerBoardFile, platform/process/board_names.h); should a second appear
// during a run, the first of them in byte order is taken. A path (a name with a slash) names
// no file of the board directory and is given back as it is.
std::string MatchAmong(std::string_view lowerName, const std::vector<std::string>& names);

// Every name of `names` that equals `lowerName` without regard to ASCII case, in byte order.
std::vector<std::string> NamesAmong(std::string_view lowerName,
                                    const std::vector<std::string>& names);

// A file opened for reading, a stretch of it at a time.
// What tells one state of a file from another: which file it is, its size and when it last
// changed. Two stamps of a file that are equal saw the same bytes, as far as the file system
// can tell.
struct FileStamp {
  uint64_t device = 0, inode = 0, size = 0;
  int64_t changeSeconds = 0, changeNanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};

class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // The file's size in bytes as it is now.
  virtual Status Size(uint64_t& bytes) = 0;
  // The file's stamp as it is now.
  virtual Status Stamp(FileStamp& stamp) = 0;
  // Reads the bytes from `offset` on, at most `length` of them, and makes them readable at
  // `bytes`, in a buffer of the file's own; `got` is how many there are: fewer at the end of
  // the file, none past it. They stay readable, as they were read, until the next View or
  // until the file goes away, whatever happens to the file meanwhile.
  virtual Status View(uint64_t offset, size_t length, const uint8_t*& bytes, size_t& got) = 0;
  // A second reader of this very open file, with a view of its own, for another thread: it reads
  // the same file whatever the board renames over its name meanwhile, and each reader may be
  // used on its own thread at the same time as the other.
  virtual Status Another(std::unique_ptr<ReadableFile>& reader) = 0;
};

// A new version of a file, written while the old one stays as it was. Nothing of it can be
// seen under the file's name until Install puts it there whole, in one step; going away
// without an Install discards it and leaves nothing behind.
class Replacement {
 public:
  virtual ~Replacement() = default;
  // Writes all `size` bytes after those written so far, or fails.
  virtual Status Write(const char* data, size_t size) = 0;
  // Writes all `size` bytes at `offset` of the new version, over what stands there or past
  // its end (the bytes between, never written, are zeros), or fails. Write goes on after the
  // bytes it wrote itself. Two threads may each write at places of their own at the same time,
  // while nothing else is done to the new version.
  virtual Status WriteAt(const char* data, size_t size, uint64_t offset) = 0;
  // Takes room on the disk for the first `size` bytes of the new version at once, which is then
  // that long, zeros where nothing was written yet: a file written at many places is laid out
  // whole rather than a piece at each write. Only where the file system can; a failure changes
  // nothing of the file, and the writes then take their room as they always did.
  virtual Status Reserve(uint64_t size) = 0;
  // Makes what was written durable; the new version is then complete, still unseen, and only
  // Install remains. Once only. The slow half of Commit: several new versions can each be
  // made durable before any is put in place. The host may begin writing a large new version
  // out to the disk while it is still being written, so that less is left for Prepare to
  // wait for; a failure of that early write-out is returned here, by Prepare.
  virtual Status Prepare() = 0;
  // Puts the prepared new version in place of the old file (or under the name, when there was
  // none) in one step, and makes that step durable too. Once only, after Prepare.
  virtual Status Install() = 0;
  // Prepare, then Install. After a failure of either the old file is as it was and nothing
  // is left beside it.
  Status Commit() {
    Status prepared = Prepare();
    return prepared.ok() ? Install() : prepared;
  }
};

// A new version of a directory of files (a form's DIR), written while the old one stays as it
// was. Nothing of it can be seen under the directory's name until Install puts it there whole,
// in one step: at every instant the name holds the whole old version or the whole new one.
// Going away without an Install discards it.
class DirectoryReplacement {
 public:
  virtual ~DirectoryReplacement() = default;
  // Begins the new file `base` (a name of its own, no slash) in the new version. `file` writes
  // it (Write, WriteAt), and its Prepare ends it: the file is made durable with the directory,
  // and goes in place with it, so its own Install does nothing. Only one at a time is open.
  virtual Status BeginFile(const std::string& base, std::unique_ptr<Replacement>& file) = 0;
  // Writes all `size` bytes at `offset` of the file `base`, begun and ended before.
  virtual Status WriteAt(const std::string& base, const char* data, size_t size,
                         uint64_t offset) = 0;
  // Makes every file of the new version durable, and the directory itself. Once only.
  virtual Status Prepare() = 0;
  // Puts the prepared new version in place of the old directory (or under the name, when
  // there was none) in one step, makes that step durable, and removes the old version. Once
  // only, after Prepare. Once in place, a parent directory that could not be synced is
  // InPlaceButNotSynced.
  virtual Status Install() = 0;
};

enum class Access { kRead, kReadWrite };

// Which file or directory of the machine: the same pair is the same one, by whatever path it
// is reached (a symbolic link, another name of a hard link, a bind mount).
struct FileId {
  uint64_t device = 0, inode = 0;
  bool operator==(const FileId&) const = default;
};

// Where a name leads (Host::Locate): the directory that holds what it names and the name
// there, told apart by identity, never by path text.
struct Location {
  FileId directory;  // the directory that holds it
  std::string base;  // its name in that directory
  bool exists = false;
  bool isDirectory = false;  // the name leads to a directory
  FileId file;               // of what it names, when it exists
  // The name leads into /dev or /proc (or another file system of devices or of processes),
  // where a file is a terminal, a pipe or a process's view of one, and no place for a board's
  // file; the walk ends there, and the other fields tell nothing.
  bool amongDevices = false;
};

// Whether `a` and `b` are one file: the same file on the disk (another name of it too), or the
// same name in the same directory.
bool SameFile(const Location& a, const Location& b);

// Whether `status` is the link rule's refusal of a symbolic link (kForeignLink, kSharedLink,
// kLinkInOpenDirectory).
bool RefusedByLinkRule(const Status& status);

// The link rule. A board directory may be writable by others, and a link planted there (or in
// any directory on the way to a file) must not turn a run, often root's, onto a file of
// someone else's choosing. So every symbolic link met while a board file's name is resolved,
// component by component, whether it is the name itself, a link a link points to or a
// directory on the way, is followed only when it belongs to the user running the program or
// to root, and has a single name: a second name, a hard link to the link, can be made by
// anyone who may write a directory on the same file system, so the owner of such a link says
// nothing about who put it there. Nor may anyone but that user and root be able to rename it
// into place: the directory that holds it belongs to one of them and no one else may write it
// (group or others' write, which an ACL's mask shows too), unless the sticky bit keeps each
// entry to its own owner. A link of another user fails with kForeignLink, one of more
// names with kSharedLink, one in a directory others may write with kLinkInOpenDirectory, about
// the link as it was met ("ZEVEZOD.DAT", "pub"). The rule holds for every file the host opens,
// creates or replaces.
//
// What a name resolves to must be a regular file: a directory, a device, a pipe or a socket is
// refused with kNotRegularFile from a look at it that opens nothing (O_PATH), so that no open
// with side effects (a tape that rewinds, a terminal) is ever made, and nothing waits.
class Host {
 public:
  virtual ~Host() = default;

  // The names in the board directory, in any order.
  virtual std::vector<std::string> BoardNames() = 0;

  // How many processors this program may run on, at least 1: whether work may be shared with
  // threads beside the program's own.
  virtual int Processors() = 0;

  // The board names its files in any case (FILEINFO.DAT) while the programs ask for them in
  // lower case ("fileinfo.dat"). Returns the name under which `lowerName` stands in the board
  // directory, or the one a new file gets (MatchAmong).
  std::string MatchFileName(std::string_view lowerName) {
    return MatchAmong(lowerName, BoardNames());
  }

  // Opens the existing file `name` for reading, asking for write access too with
  // Access::kReadWrite (the file is still only read), under the link rule. Only a regular file
  // opens.
  virtual Status Open(const std::string& name, Access access,
                      std::unique_ptr<ReadableFile>& file) = 0;

  // Begins a new version of `name` (see Replacement). When `name` is a symbolic link the file
  // it points to is the one replaced, and the link stays; links are followed under the link
  // rule. Fails as a plain create would when the old file exists and may not be written, and
  // for anything but a regular file; a failure to make the new file in its directory is
  // reported about the directory. The new file gets the old one's permission bits (never a
  // set-user-ID, set-group-ID or sticky bit) and POSIX access ACL (those of a new file when
  // there is none), and its owner and group where the process may set them; where what could
  // not be kept would leave it more open than the old one, it fails with kMoreOpen. Once put in
  // place, a directory that could not be synced is InPlaceButNotSynced.
  virtual Status BeginReplacement(const std::string& name, std::unique_ptr<Replacement>& file) = 0;

  // Where `name` leads, by the very walk Open and BeginReplacement make, under the link rule,
  // without opening or making anything: what a check of a name before the run finds is what
  // the run then reads or replaces. A missing last component is where a new file would be
  // made; a name that ends in "/", "." or ".." must lead to a directory; "." is the board
  // directory itself. The walk holds each directory on the way, never its path, so a name is
  // located at any depth below the root. Fails as Open would for the way (a directory that is
  // missing or may not be searched, a link the rule refuses); a name that leads among the
  // devices stops there, with `amongDevices`.
  virtual Status Locate(const std::string& name, Location& where) = 0;

  // Begins a new version of the directory `name` (see DirectoryReplacement), made beside it.
  // Links on the way, and `name` itself, are followed under the link rule; when `name` is a
  // link, the directory it points to is the one replaced, and the link stays. Fails for
  // anything but a directory, and as a plain create would where the old one may not be
  // written; a failure to make the new one beside it is reported about the directory it is
  // in. The new version gets the old one's permission bits (never a set-user-ID bit), its
  // owner and group where the process may set them, and its access and default ACLs (those
  // of a new directory when there was none); where what could not be kept would leave it
  // more open than the old one, it fails with kMoreOpen. What earlier runs that were killed
  // left beside the directory is reclaimed first.
  virtual Status BeginDirectoryReplacement(const std::string& name,
                                           std::unique_ptr<DirectoryReplacement>& directory) = 0;

  // The value of environment variable `name`; unset reads as empty.
  virtual std::string Environment(const char* name) = 0;

  // Runs the program at `path` with `arguments` after its name, directly and never through
  // a shell, and waits for it to end. A `path` without a slash is looked up in PATH as a shell
  // does, except that entries naming the current directory (empty ones, "." and every relative
  // one) are skipped: the board directory may be writable by others, and a program planted
  // there must not run. Whether it could be started and how it ended are not examined. The
  // caller hands the terminal over first (Console::ReleaseDevice).
  virtual void RunProgram(const std::string& path, const std::vector<std::string>& arguments) = 0;

  // Whether `name` is a regular file of the board directory itself: neither missing nor a
  // symbolic link (which is not followed) nor anything else. A name that cannot be looked at
  // is none.
  virtual bool IsPlainFile(const std::string& name) = 0;

  // Gives the plain file `name` of the board directory (IsPlainFile) a second, hidden name in
  // it, so that the file stays reachable while a command that may delete `name` runs. Until
  // ReturnSecondName, every abnormal end of the program (a signal, a run-time error,
  // Ctrl-Break) gives the file its name again where the name is gone; the second name is
  // locked against other runs while this one lives. Fails where no second name can be made (a
  // file system without hard links): the command must then not run. One at a time.
  virtual Status KeepSecondName(const std::string& name) = 0;
  // Ends KeepSecondName: where the file's name is gone it is given back (never replacing what
  // now has the name, such as a new version put in place), and the second name is removed.
  // Fails when the name could not be given back: the file then keeps its second name, which
  // the failure names.
  virtual Status ReturnSecondName() = 0;
  // Gives back their names to the board files that a run which could not end in order (SIGKILL,
  // a power loss) left under a second name only, and removes the second names no live run
  // holds. A program calls it first, before anything else looks at the board.
  virtual void RestoreSecondNames() = 0;

  // Takes this run's hold on the board (a lock on the board directory itself, so that nothing
  // is left behind), without waiting; `busy` tells that another run holds it. The hold lasts
  // as long as the program. Where the file system keeps no locks it is taken without one.
  virtual Status LockBoard(bool& busy) = 0;

  // The board directory's path, as messages name it.
  virtual std::string BoardDirectory() = 0;

  // One line about the board for the operator's logs (standard error, after the program's
  // name and the board directory: "filelist: /srv/board: `line`"), `line` without its line
  // end. Nothing is reported back: a log that cannot be written is no reason to end a run.
  virtual void LogLine(std::string_view line) = 0;
};
