// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The host machine as the programs see it: the files of the board directory by name, the
// environment and the command interpreter. Programs reach them only through a Host passed
// in; main builds the real one (platform/host/system_host.h), tests an in-memory one
// (testing/memory_host.h) that can hold a board as bytes and fail any chosen operation.
//
// Names are given as they stand in the board directory, without a path; MatchFileName finds
// the name under which the board keeps a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/error.h"

// The rule by which a board file's name is found among the names of the board directory
// (Host::MatchFileName): `lowerName` itself when it is among `names`, else the first of
// `names` in byte order that equals it without regard to ASCII case, else `lowerName`.
std::string MatchAmong(std::string_view lowerName, const std::vector<std::string>& names);

// A file opened for reading, a stretch of it at a time.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // The file's size in bytes as it is now.
  virtual Status Size(uint64_t& bytes) = 0;
  // Reads the bytes from `offset` on, at most `length` of them, and makes them readable at
  // `bytes`, in a buffer of the file's own; `got` is how many there are: fewer at the end of
  // the file, none past it. They stay readable, as they were read, until the next View or
  // until the file goes away, whatever happens to the file meanwhile.
  virtual Status View(uint64_t offset, size_t length, const uint8_t*& bytes, size_t& got) = 0;
};

// A file opened for writing, from its first byte on. Going away closes it, unchecked.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  // Writes all `size` bytes, or fails.
  virtual Status Write(const char* data, size_t size) = 0;
  virtual Status Close() = 0;
};

// A new version of a file, written while the old one stays as it was. Nothing of it can be
// seen under the file's name until Install puts it there whole, in one step; going away
// without an Install discards it and leaves nothing behind.
class Replacement {
 public:
  virtual ~Replacement() = default;
  // Writes all `size` bytes, or fails.
  virtual Status Write(const char* data, size_t size) = 0;
  // Makes what was written durable; the new version is then complete, still unseen, and only
  // Install remains. Once only. The slow half of Commit: several new versions can each be
  // made durable before any is put in place.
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

enum class Access { kRead, kReadWrite };

// Which symbolic links an open follows. A board directory may be writable by others; a link
// planted there must not turn a run (often by root) onto a file of someone else's choosing.
enum class Links {
  kAny,   // every link, as for any file that is only read
  kOwned  // only links that belong to the user running the program or to root; a link of
          // another user fails with kForeignLink
};

class Host {
 public:
  virtual ~Host() = default;

  // The board names its files in any case (FILEINFO.DAT) while the programs ask for them in
  // lower case ("fileinfo.dat"). Returns the name under which `lowerName` stands in the board
  // directory: the lower-case name itself when it exists, else the first name (in byte
  // order) that equals it without regard to ASCII case, else `lowerName`.
  virtual std::string MatchFileName(std::string_view lowerName) = 0;

  // Opens the existing file `name` for reading, asking for write access too with
  // Access::kReadWrite (the file is still only read). Only a regular file opens (anything
  // else fails with kNotRegularFile), and the open never waits for a device or a pipe's
  // writer.
  virtual Status Open(const std::string& name, Access access, Links links,
                      std::unique_ptr<ReadableFile>& file) = 0;

  // Creates `name` empty for writing, truncating an existing regular file; follows only owned
  // links (Links::kOwned). Anything but a regular file fails with kNotRegularFile.
  virtual Status Create(const std::string& name, std::unique_ptr<WritableFile>& file) = 0;

  // Begins a new version of `name` (see Replacement). When `name` is a symbolic link the file
  // it points to is the one replaced, and the link stays; only owned links are followed. Fails
  // as a plain create would when the old file exists and may not be written, and for anything
  // but a regular file. The new file gets the old one's permission bits (those of a new file
  // when there is none), and its owner and group where the process may set them.
  virtual Status BeginReplacement(const std::string& name, std::unique_ptr<Replacement>& file) = 0;

  // The value of environment variable `name`; unset reads as empty.
  virtual std::string Environment(const char* name) = 0;

  // Runs the program at `path` with `arguments` after its name, directly and never through
  // a shell, and waits for it to end. Whether it could be started and how it ended are not
  // examined. The caller hands the terminal over first (Console::ReleaseDevice).
  virtual void RunProgram(const std::string& path, const std::vector<std::string>& arguments) = 0;

  // Whether `name` is a regular file of the board directory itself: neither missing nor a
  // symbolic link (which is not followed) nor anything else. A name that cannot be looked at
  // is none.
  virtual bool IsPlainFile(const std::string& name) = 0;

  // The board directory's path, as messages name it.
  virtual std::string BoardDirectory() = 0;

  // One line for the operator's logs (standard error, after the program's name), `line`
  // without its line end. Nothing is reported back: a log that cannot be written is no
  // reason to end a run.
  virtual void LogLine(std::string_view line) = 0;
};
