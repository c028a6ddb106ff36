// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The one errno table: each system error's code and the words that say it.
#include "platform/runtime/error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(StatusFromErrno, FollowsTheDosFamilyAndSaysWhy) {
  struct Case {
    int err, code;
    const char* cause;
  };
  for (Case c :
       {Case{ENOENT, 2, ": not found"}, Case{ENOTDIR, 3, nullptr},
        Case{EMFILE, 4, ": too many open files"}, Case{ENFILE, 4, nullptr},
        Case{EACCES, 5, ": access denied"}, Case{EROFS, 5, nullptr}, Case{EISDIR, 5, nullptr},
        Case{EBADF, 6, nullptr}, Case{ENOSPC, 101, ": no space left on the device"},
        Case{EDQUOT, 101, ": the disk quota is used up"},
        Case{EFBIG, 101, ": the file-size limit was reached"}, Case{EPIPE, 101, nullptr},
        Case{EIO, 162, ": an input/output error"}, Case{0, 0, ""}}) {
    Status status = StatusFromErrno(c.err);
    EXPECT_EQ(status.code(), c.code) << "errno " << c.err;
    if (c.cause) {
      EXPECT_EQ(status.cause(), c.cause) << "errno " << c.err;
    }
    if (c.err != 0) {
      EXPECT_FALSE(status.cause().empty()) << "errno " << c.err;
    }
  }
}

}  // namespace
