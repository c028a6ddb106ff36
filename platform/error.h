// The kit's error codes. Every failure the platform reports carries one of these numbers;
// they follow the DOS family so that a run-time error report reads as operators know it.
//
//   2  file not found          (ENOENT)
//   3  path not found          (ENOTDIR, ENAMETOOLONG, ELOOP)
//   4  too many open files     (EMFILE, ENFILE)
//   5  access denied           (EACCES, EPERM, EROFS, EISDIR, ETXTBSY, EBUSY)
//   6  invalid file handle     (EBADF; also an operation on a file that is not open)
//   8  not enough memory       (ENOMEM)
//  80  file exists             (EEXIST)
// 100  disk read error: a record read found less than one whole record
// 101  disk write error: a write stored fewer bytes than asked (ENOSPC, EDQUOT, EFBIG too)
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

// The one place where an operating-system errno becomes a kit error code (table above).
int CodeFromErrno(int err);
