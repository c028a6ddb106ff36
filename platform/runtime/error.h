// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The kit's error codes and the outcome of every platform operation.
//
// Every failure the platform reports carries one of these numbers; they follow the DOS family
// so that a run-time error report reads as operators know it.
//
//   2  file not found          (ENOENT)
//   3  path not found          (ENOTDIR, ENAMETOOLONG, ELOOP)
//   4  too many open files     (EMFILE, ENFILE)
//   5  access denied           (EACCES, EPERM, EROFS, EISDIR, ETXTBSY, EBUSY; also a board
//                               file that is no regular file, and a symbolic link of another
//                               user)
//   6  invalid file handle     (EBADF; also an operation on a file that is not open)
//   8  not enough memory       (ENOMEM)
//  80  file exists             (EEXIST)
// 100  disk read error: a record read found less than one whole record; the keyboard input
//      ended
// 101  disk write error: a write stored fewer bytes than asked (ENOSPC, EDQUOT, EFBIG, and
//      EPIPE: an output whose reader has gone)
// 162  hardware failure: any other operating-system error (EIO and the rest)
#pragma once

#include <memory>
#include <string>
#include <string_view>

enum ErrorCode : int {
  kOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kNotEnoughMemory = 8,
  kFileExists = 80,
  kShortRead = 100,
  kShortWrite = 101,
  kHardwareFailure = 162,
};

// Success, or an error code with its cause in plain words and the file or device it concerns.
// A status owns its texts, so it can be kept and reported long after whatever failed is gone.
// Success carries no text at all and costs a word to make and copy; only a failure, which is
// rare, holds its two texts.
class [[nodiscard]] Status {
 public:
  Status() = default;
  // `cause` is the text that follows the subject's name in a report, with its own separator:
  // ": no space left on the device", " ends inside a record".
  Status(int code, std::string_view cause);
  Status(const Status& other);
  Status& operator=(const Status& other);
  Status(Status&&) noexcept = default;
  Status& operator=(Status&&) noexcept = default;

  bool ok() const { return code_ == kOk; }
  int code() const { return code_; }
  // Empty for success.
  std::string_view cause() const;
  // What failed: a file's name as it stands on the disk, "standard output"; empty when the
  // failure names nothing.
  std::string_view subject() const;

  // The same status, now about `subject`, unless it already names one (the innermost name is
  // the most exact).
  Status About(std::string_view subject) const;

 private:
  struct Texts {
    std::string cause;
    std::string subject;
  };
  int code_ = kOk;
  std::unique_ptr<Texts> texts_;  // null for success
};

// The one place where an operating-system errno becomes a status (table above).
Status StatusFromErrno(int err);

// Statuses the kit makes itself.
inline const Status kRecordCutShort{kShortRead, " ends inside a record"};
inline const Status kInputEnded{kShortRead, " ended"};
inline const Status kWriteCutShort{kShortWrite, ": a write stored fewer bytes than asked"};
inline const Status kNotOpen{kInvalidHandle, ": is not open"};
inline const Status kNotRegularFile{kAccessDenied, ": is not a regular file"};
inline const Status kForeignLink{kAccessDenied,
                                 ": is a symbolic link of another user, not followed"};
