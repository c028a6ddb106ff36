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
//                               file that is no regular file, a symbolic link that may not be
//                               followed, and a new version that would be more open than the
//                               old one)
//   6  invalid file handle     (EBADF; also an operation on a file that is not open)
//   8  not enough memory       (ENOMEM)
//  80  file exists             (EEXIST)
// 100  disk read error: a record read found less than one whole record, or a file shorter
//      than it was when its reading began; the keyboard input ended
// 101  disk write error: a write stored fewer bytes than asked (ENOSPC, EDQUOT, EFBIG, and
//      EPIPE: an output whose reader has gone)
// 160  device write fault: a new version is in place, but its directory could not be synced,
//      so a power loss may still bring the old one back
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
  kNotSynced = 160,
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

// A failure of a step of the kit's own whose reason is `cause` (a status of StatusFromErrno):
// the cause's code, the text `what` and then the cause's text, as in ": a new file cannot be
// made in this directory: access denied". Success stays success.
Status Because(std::string_view what, const Status& cause);

// A new version put in place whose directory could not then be synced, for `cause`: code
// kNotSynced, with a text that says the new version is in place.
Status InPlaceButNotSynced(const Status& cause);

// Statuses the kit makes itself.
inline const Status kRecordCutShort{kShortRead, " ends inside a record"};
// A file read from start to end that was not the same at its end as at its start, each time.
inline const Status kChangedWhileRead{kShortRead, ": changed while it was read"};
inline const Status kInputEnded{kShortRead, " ended"};
inline const Status kWriteCutShort{kShortWrite, ": a write stored fewer bytes than asked"};
inline const Status kNotOpen{kInvalidHandle, ": is not open"};
inline const Status kNotRegularFile{kAccessDenied, ": is not a regular file"};
inline const Status kNotDirectory{kAccessDenied, ": is not a directory"};
inline const Status kForeignLink{kAccessDenied,
                                 ": is a symbolic link of another user, not followed"};
// A symbolic link with more names than one: anyone may have made the other names, whoever
// owns the link, so its owner says nothing about who put it here.
inline const Status kSharedLink{kAccessDenied,
                                ": is a symbolic link with more than one name, not followed"};
// A symbolic link in a directory that users other than the running one and root may write:
// any of them may have renamed it there from another name, whoever owns the link.
inline const Status kLinkInOpenDirectory{
    kAccessDenied, ": is a symbolic link in a directory others may write, not followed"};
// A new version that would let more users at it than the old one did.
inline const Status kMoreOpen{
    kAccessDenied,
    ": the old file's owner, group or permissions could not be kept, and the new "
    "one would be more open"};
