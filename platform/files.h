// Files of the board: files of fixed-size records, and the text file of the download list.
//
// Every operation returns 0 or an error code of platform/error.h; 100 is a record read that
// found less than a whole record, 101 a write that stored fewer bytes than asked.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

enum class Access { kReadOnly, kReadWrite };

// The board names its files in any case (FILEINFO.DAT) while the kit asks for them in lower
// case ("fileinfo.dat"). Returns the name under which `lowerName` stands in the current
// directory: the lower-case name itself when it exists, else the first name (in byte order)
// that equals it without regard to ASCII case, else `lowerName`.
std::string MatchFileName(std::string_view lowerName);

// A file of fixed-size records, read one record at a time from the start. Reads are buffered
// below the records, so streaming a large file costs few system calls.
class RecordFile {
 public:
  RecordFile();
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens the existing file `name` (used as given) at record 0.
  int Open(std::string_view name, size_t recordSize, Access access);
  // Closes the file and opens it afresh by the same name, at record 0.
  int Reopen();
  // True when the read position has reached the file's size (as it was when opened). A
  // trailing piece shorter than a record is not the end.
  bool AtEnd() const { return position_ >= size_; }
  // Reads the next record, exactly recordSize bytes, into `record`. kShortRead when the file
  // ends inside the record.
  int Read(uint8_t* record);
  // The same without the copy: `record` is pointed at the record inside the file's buffer,
  // valid until the next read, reopen or close. Streaming a large file is mostly this call,
  // so a record already in the buffer is handed out here and only a refill is a call.
  int ReadInPlace(const uint8_t*& record) {
    if (static_cast<size_t>(dataEnd_ - dataStart_) < recordSize_ || fd_ < 0) {
      int result = Refill();
      if (result != 0) return result;
    }
    record = dataStart_;
    dataStart_ += recordSize_;
    position_ += static_cast<off_t>(recordSize_);
    return 0;
  }
  // Creates `name` empty (truncating an existing file) and opens it for writing records.
  int Create(std::string_view name, size_t recordSize);
  // Writes one record of recordSize bytes. kShortWrite when fewer were stored.
  int Write(const uint8_t* record);
  // Closes the file; closing a file that is not open does nothing.
  int Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int OpenDescriptor();
  // Reads until the buffer holds a whole record.
  int Refill();

  int fd_ = -1;
  std::string name_;
  size_t recordSize_ = 0;
  Access access_ = Access::kReadOnly;
  off_t size_ = 0;
  off_t position_ = 0;
  struct FreeBuffer {
    void operator()(uint8_t* buffer) const;
  };
  // Reads land in a page-aligned chunk at whole-chunk file offsets, which the kernel copies
  // fastest; the piece of a record left over from the previous chunk is moved just in front
  // of it, so a record always lies in one piece.
  std::unique_ptr<uint8_t, FreeBuffer> buffer_;
  uint8_t* dataStart_ = nullptr;
  uint8_t* dataEnd_ = nullptr;
};

// A text file written through a buffer, lines ended by CR LF.
class TextFile {
 public:
  TextFile();
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Opens the existing file `name` for reading only, to learn whether it exists.
  int OpenForReading(std::string_view name);
  // Creates `name` empty for writing, truncating an existing file.
  int Create(std::string_view name);
  // Prepares a new version of `name`: fails as a plain Create would when `name` exists and
  // may not be written, else writes to a new file beside it (created exclusively, with the
  // permissions a plain create would give) that Close moves over `name` in one step. Until
  // then `name` is untouched, and an abnormal end of the program (run-time error, Ctrl-Break,
  // SIGTERM, SIGHUP) removes the new file.
  int CreateReplacing(std::string_view name);

  int Write(char character);
  int Write(std::string_view text);
  // Writes `value` in decimal, right-aligned in `width` characters; a wider number is written
  // in full.
  int WriteNumber(long long value, int width = 0);
  // Ends the line: CR LF.
  int WriteLine();

  // Writes out the buffer and closes the file; a file made by CreateReplacing then takes the
  // place of its target. Returns the first failure. Closing a file that is not open does
  // nothing.
  int Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int Put(const char* data, size_t size);
  int FlushBuffer();
  void Discard();
  static void OnHalt(void* self);

  int fd_ = -1;
  bool writing_ = false;
  int failure_ = 0;  // the first failed write; later writes report it again
  std::string target_;
  std::string temporary_;  // non-empty while a replacing file is being written
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
};
