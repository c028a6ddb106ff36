// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/runtime/error.h"

#include <cerrno>

// Success allocates nothing and drops any cause passed with it; every other code gets its own
// texts, with the subject still empty.
Status::Status(int code, std::string_view cause)
    : code_(code), texts_(code == kOk ? nullptr : new Texts{std::string(cause), ""}) {}

Status::Status(const Status& other)
    : code_(other.code_), texts_(other.texts_ ? new Texts(*other.texts_) : nullptr) {}

Status& Status::operator=(const Status& other) {
  // The copy is completed before this status changes, so a failed allocation leaves the old value
  // intact.
  if (this != &other) *this = Status(other);
  return *this;
}

// The view points into this status and must not outlive it.
std::string_view Status::cause() const {
  return texts_ ? std::string_view(texts_->cause) : std::string_view();
}

std::string_view Status::subject() const {
  return texts_ ? std::string_view(texts_->subject) : std::string_view();
}

Status Status::About(std::string_view subject) const {
  Status named = *this;
  // The first name given stays: About("a") followed by About("b") keeps "a", so the code nearest
  // the failure decides. A success has no texts and passes through unnamed.
  if (named.texts_ && named.texts_->subject.empty()) named.texts_->subject = subject;
  return named;
}

// Each text starts with ": " so that it can follow a file name or another text directly. Several
// errors share one code, and the text then tells them apart.
Status StatusFromErrno(int err) {
  switch (err) {
    case 0:
      return {};
    case ENOENT:
      return {kFileNotFound, ": not found"};
    case ENOTDIR:
      return {kPathNotFound, ": a part of the path is not a directory"};
    case ENAMETOOLONG:
      return {kPathNotFound, ": the name is too long"};
    case ELOOP:
      return {kPathNotFound, ": too many symbolic links"};
    case EMFILE:
      return {kTooManyOpenFiles, ": too many open files"};
    case ENFILE:
      return {kTooManyOpenFiles, ": too many open files in the system"};
    case EACCES:
      return {kAccessDenied, ": access denied"};
    case EPERM:
      return {kAccessDenied, ": operation not permitted"};
    case EROFS:
      return {kAccessDenied, ": the file system is read-only"};
    case EISDIR:
      return {kAccessDenied, ": is a directory"};
    case ETXTBSY:
    case EBUSY:
      return {kAccessDenied, ": the file is busy"};
    case EBADF:
      return {kInvalidHandle, ": invalid file handle"};
    case ENOMEM:
      return {kNotEnoughMemory, ": not enough memory"};
    case EEXIST:
      return {kFileExists, ": the file exists"};
    case ENOSPC:
      return {kShortWrite, ": no space left on the device"};
    case EDQUOT:
      return {kShortWrite, ": the disk quota is used up"};
    case EFBIG:
      return {kShortWrite, ": the file-size limit was reached"};
    case EPIPE:
      return {kShortWrite, ": the reader has gone (broken pipe)"};
    case EIO:
      return {kHardwareFailure, ": an input/output error"};
    default:
      return {kHardwareFailure, ": an operating-system error"};
  }
}

Status Because(std::string_view what, const Status& cause) {
  if (cause.ok()) return cause;
  std::string text(what);
  text.append(cause.cause());
  // The joined status starts without a subject, so the cause's is put back. With `what` as ":
  // cannot save" and a full disk, the text becomes ": cannot save: no space left on the device",
  // still under kShortWrite.
  return Status(cause.code(), text).About(cause.subject());
}

Status InPlaceButNotSynced(const Status& cause) {
  if (cause.ok()) return cause;
  // The cause's own code gives way to kNotSynced, so callers can tell this case from a file that
  // was never replaced; its text survives at the end of the message.
  return Because(": the new file is in place, but its directory could not be synced",
                 Status(kNotSynced, cause.cause()));
}
