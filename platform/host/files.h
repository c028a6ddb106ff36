// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// Files of the board: files of fixed-size records, and the text file of the download list,
// both reached through the Host (platform/host/host.h).
//
// Every operation returns a Status about the file as it is named in the board directory;
// kShortRead is a record read that found less than a whole record (kFileChanged one that found
// the file shorter than it was), kShortWrite a write that stored fewer bytes than asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/host.h"

// A file that became shorter than the end its reader took: the board rewrote it in place, or
// cut it, while it was being read.
inline const Status kFileChanged{kShortRead, " changed during the run: it became shorter"};

// Where a rewound record file ends (RecordFile::Rewind).
enum class End {
  kKept,      // where it was taken last: every pass reads the same records
  kTakenAnew  // at the file's size as it is now
};

// A file of fixed-size records, read one record at a time from the start, or written as a new
// version of the file one record at a time. Records are read in place from views of the file
// (ReadableFile::View), a stretch of it at a time, so streaming a large file costs few calls of
// the host and no copy of a record.
//
// A reader sees the file up to the end it took: records appended after it are not read, and a
// file found shorter than that end fails with kFileChanged. A record rewritten in place is
// read as it stands when it is read.
class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens the existing board file `lowerName` (matched by Host::MatchFileName) at record 0,
  // its end taken at its size.
  Status Open(Host& host, std::string_view lowerName, size_t recordSize, Access access);
  // Back to record 0 of the file already open, with its end kept or taken anew. The file stays
  // the one that was opened, however the board renames files around it.
  Status Rewind(End end = End::kKept);
  // A reader of the same open file (ReadableFile::Another) in `section`, for another thread: from
  // record `first` to this one's end, or to record `last` where that comes first. Rewinding it
  // (End::kKept) takes it back to `first`. Each of the two may then be read on a thread of its
  // own.
  Status Share(RecordFile& section, uint64_t first, uint64_t last = UINT64_MAX);
  // The whole records up to the end the reader took.
  uint64_t Records() const { return recordSize_ ? size_ / recordSize_ : 0; }
  // The open file's stamp as it is now (ReadableFile::Stamp).
  Status Stamp(FileStamp& stamp);
  // Whether the file is open for reading: also after an Open whose file opened and whose
  // size then could not be taken.
  bool IsOpen() const { return reader_ != nullptr; }
  // True when the read position has reached the file's end (Open, Rewind). A trailing piece
  // shorter than a record is not the end.
  bool AtEnd() const { return position_ >= size_; }
  // Reads the next record, exactly recordSize bytes, into `record`. kShortRead when the file
  // ends inside the record.
  Status Read(uint8_t* record);
  // Reads the next records without a copy: `count` of them, at least one and at most `most`,
  // one after another from `records` on, valid until the next read, rewind or close. They are
  // the records that lie whole in the view, none past the end that AtEnd sees; a record that
  // lies across two views comes alone. Streaming a large file is mostly this call, so a pass
  // can look at a view's records in a loop of its own and only the next view is a call.
  Status ReadInPlace(const uint8_t*& records, size_t& count, uint64_t most = UINT64_MAX) {
    const size_t held = static_cast<size_t>(viewEnd_ - viewAt_);
    if (held < recordSize_) {
      count = 1;
      return NextView(records);
    }
    // Up to the end the pass sees, a trailing piece included: it is read like any record. A
    // read at that end still reads one record, as Read does.
    const uint64_t left =
        position_ < size_ ? (size_ - position_ + recordSize_ - 1) / recordSize_ : 1;
    count = held / recordSize_;
    if (count > left) count = static_cast<size_t>(left);
    if (count > most) count = static_cast<size_t>(most);
    records = viewAt_;
    viewAt_ += count * recordSize_;
    position_ += count * recordSize_;
    return {};
  }

  // Begins a new version of the board file `lowerName` (Host::BeginReplacement) for writing
  // records; the old file stays exactly as it was until Install.
  Status BeginReplacing(Host& host, std::string_view lowerName, size_t recordSize);
  // Writes one record of recordSize bytes into the new version.
  Status Write(const uint8_t* record);
  // Makes the new version durable (Replacement::Prepare), then puts it in place of the old
  // file (Replacement::Install). After a failure of either the old file is as it was.
  Status Prepare();
  Status Install();
  // Discards the new version, if any: the old file stays exactly as it was.
  void Abandon();

  // Closes the file and discards a new version not put in place; closing a file that is not
  // open does nothing.
  void Close();
  // The file's name as it stands in the board directory (after Open or BeginReplacing).
  const std::string& name() const { return name_; }

 private:
  // Hands out the record that begins at the end of the view, in the next view or pieced
  // together across the two.
  Status NextView(const uint8_t*& record);
  Status Named(const Status& status) const { return status.About(name_); }

  std::string name_;
  size_t recordSize_ = 0;
  std::unique_ptr<ReadableFile> reader_;
  std::unique_ptr<Replacement> writer_;
  uint64_t size_ = 0;   // the end the reader took
  uint64_t start_ = 0;  // where a rewind goes: 0 but for a section (Share)
  uint64_t position_ = 0;
  // The part of the current view not yet handed out.
  const uint8_t* viewAt_ = nullptr;
  const uint8_t* viewEnd_ = nullptr;
  // A record that lies across two views, pieced together.
  std::unique_ptr<uint8_t[]> pieced_;
  size_t piecedSize_ = 0;
};

// The download list: a text file written through a buffer, lines ended by CR LF, as a new
// version of the board file that takes the old one's place in one step (Host::Replacement).
class TextFile {
 public:
  // The size of the download list's own write buffer.
  static constexpr size_t kListBuffer = 256 * 1024;
  // Writes reach the host `bufferSize` bytes at a time.
  explicit TextFile(size_t bufferSize = kListBuffer);
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Begins a new version of the board file `lowerName`; until Commit the old one is as it
  // was, and a run that ends any other way leaves it so.
  Status BeginReplacing(Host& host, std::string_view lowerName);
  // The same for the file `name` exactly as it is named, a path relative to the board
  // directory or an absolute one, with no matching of case: a file the operator named.
  Status BeginReplacingNamed(Host& host, std::string name);

  // The same for the file `base` of the new version of a directory (NewDirectory::BeginFile),
  // `name` in messages. Its Prepare ends it; it goes in place with the directory.
  Status BeginInDirectory(DirectoryReplacement& directory, const std::string& base,
                          std::string name);

  Status Write(char character);
  Status Write(std::string_view text);
  // Ends the line: CR LF.
  Status WriteLine();
  // Room for up to `size` bytes (at most the buffer's size) in the buffer, at `at`, for a
  // writer that puts its text there itself; what is in the buffer is written out first when
  // less is left. Used then tells how many of them it wrote; nothing else may come between.
  Status Room(size_t size, char*& at) {
    if (!failure_.ok() || !replacement_ || size_ - used_ < size) return MakeRoom(size, at);
    at = buffer_.get() + used_;
    return {};
  }
  void Used(size_t size) { used_ += size; }

  // Where in the new version the next byte written goes: its bytes so far, skipped ones
  // included.
  uint64_t Offset() const { return offset_ + used_; }
  // Leaves the next `bytes` bytes of the new version to WriteAt: what is written next goes
  // after them. Until the first Skip the buffer's bytes are written one after another
  // (Replacement::Write), from then on each at its place (Replacement::WriteAt). The bytes
  // already in the buffer stay there, each run of them kept for its place, until the buffer
  // is written out: a file laid out by Skip can have its room reserved (Reserve) before any
  // byte of it reaches the disk.
  Status Skip(uint64_t bytes);
  // Writes `bytes` at `offset` of the new version, at once and past the buffer, into a
  // stretch that Skip left. A failure is kept, as a failed write is. Two threads may write so at
  // the same time, each at places of its own, while nothing else is done to the file.
  Status WriteAt(uint64_t offset, std::string_view bytes);
  // Room on the disk for the new version's first `size` bytes at once (Replacement::Reserve),
  // for a file whose whole size is known before it is written at its places. A failure is not
  // kept: the writes take their room as they always did.
  Status Reserve(uint64_t size);

  // Writes out the buffer, makes the new version durable and puts it in place of the old.
  // A failure, also of an earlier write, is returned and leaves the old file as it was.
  Status Commit();
  // The two halves of Commit, for several files put in place together: Prepare writes out
  // the buffer and makes the new version durable, Install then puts it in place.
  Status Prepare();
  Status Install();
  // Discards the new version: the old file stays exactly as it was.
  void Abandon();
  // The file's name as it stands in the board directory.
  const std::string& name() const { return name_; }

 private:
  Status Put(const char* data, size_t size);
  Status MakeRoom(size_t size, char*& at);
  // Writes `size` bytes at offset_ and moves it on.
  Status Send(const char* data, size_t size);
  // Writes the held runs of the buffer at their places, then the rest of it.
  Status SendHeld();
  Status WriteOut();
  Status Named(const Status& status) const { return status.About(name_); }

  std::string name_;
  std::unique_ptr<Replacement> replacement_;
  Status failure_;           // the first failed write; later writes report it again
  std::mutex writeAtMutex_;  // guards failure_ while two threads WriteAt
  std::unique_ptr<char[]> buffer_;
  size_t size_;
  size_t used_ = 0;
  // Where the buffer's bytes go in the new version: its byte `i` at offset_ + i, or, for
  // those before heldEnd_, at the place of the held run they are in.
  uint64_t offset_ = 0;
  bool skipped_ = false;  // a stretch was left to WriteAt
  // A run of the buffer's bytes that a Skip ended: from `start` to the next run's start (or
  // heldEnd_), written at `at`, one after another when no Skip came before it.
  struct HeldRun {
    size_t start;
    uint64_t at;
    bool inTurn;
  };
  std::vector<HeldRun> held_;
  size_t heldEnd_ = 0;
};

// A directory of files written as a new version of the directory a form's DIR names
// (Host::BeginDirectoryReplacement): its files, each a TextFile begun in it in turn, stay unseen
// until Install puts the whole directory in place of the old one in one step.
class NewDirectory {
 public:
  // Begins the new version of the directory `name`, exactly as it is named.
  Status BeginReplacingNamed(Host& host, std::string name);
  // Begins its file `base` on `file`; a failure of the file is about "NAME/BASE".
  Status BeginFile(TextFile& file, const std::string& base);
  // Writes `bytes` at `offset` of its file `base`, begun and prepared before.
  Status WriteAt(const std::string& base, uint64_t offset, std::string_view bytes);
  // Makes every file and the directory durable, then puts it in place (see TextFile).
  Status Prepare();
  Status Install();
  // Discards the new version: the old directory stays exactly as it was.
  void Abandon() { replacement_.reset(); }
  // The directory's name as the command line gave it.
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::unique_ptr<DirectoryReplacement> replacement_;
};
