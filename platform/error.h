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
// Cheap to copy: the texts are not owned. The cause is a literal; the subject is the name kept
// by the object that failed (a file's name as it stands on the disk, "standard output"), so a
// status is reported while that object still lives, as the run-time error routine does.
class [[nodiscard]] Status {
 public:
  constexpr Status() = default;
  // `cause` is the text that follows the subject's name in a report, with its own separator:
  // ": no space left on the device", " ends inside a record".
  constexpr Status(int code, const char* cause) : code_(code), cause_(cause) {}

  bool ok() const { return code_ == kOk; }
  int code() const { return code_; }
  const char* cause() const { return cause_; }
  const char* subject() const { return subject_; }

  // The same status, now about `subject`, unless it already names one (the innermost name is
  // the most exact).
  Status About(const char* subject) const {
    Status named = *this;
    if (!ok() && !*named.subject_) named.subject_ = subject;
    return named;
  }

 private:
  int code_ = kOk;
  const char* cause_ = "";
  const char* subject_ = "";
};

// The one place where an operating-system errno becomes a status (table above).
Status StatusFromErrno(int err);

// Statuses the kit makes itself.
inline constexpr Status kRecordCutShort{kShortRead, " ends inside a record"};
inline constexpr Status kInputEnded{kShortRead, " ended"};
inline constexpr Status kWriteCutShort{kShortWrite, ": a write stored fewer bytes than asked"};
inline constexpr Status kNotOpen{kInvalidHandle, ": is not open"};
inline constexpr Status kNotRegularFile{kAccessDenied, ": is not a regular file"};
inline constexpr Status kForeignLink{kAccessDenied,
                                     ": is a symbolic link of another user, not followed"};
