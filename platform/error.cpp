/*
 * Translates an errno value into the kit's code through one stateless switch. Only 0 gives kOk; a
 * value without its own case becomes kHardwareFailure, so an unfamiliar error is still reported as
 * a failure.
 */
#include "platform/error.h"

#include <cerrno>

int CodeFromErrno(int err) {
  switch (err) {
    case 0:
      return kOk;
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
      return kAccessDenied;
    case EBADF:
      return kInvalidHandle;
    case ENOMEM:
      return kNotEnoughMemory;
    case EEXIST:
      return kFileExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kShortWrite;
    default:
      return kHardwareFailure;
  }
}
