// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// A whole run of the list builder on a board made from the input (fuzz/board_input.h), held
// in memory, with a fixed clock and perhaps one failing host operation. Whichever way the run
// ends, the old list must be safe:
//   - a run that returns 0 has put a list in place that ends in its footer, with the count
//     of the entries it wrote;
//   - a run that returns kNoListBuilt (a notice) leaves an old list as it was, and where there
//     was none an empty list has taken the name;
//   - a run that ends through the run-time error routine leaves the list's name as it was
//     (an old list unchanged, or still no list), with an exit code that is neither of those
//     two.
// The run-time error routine and HaltOnBreak end the process; here their exit action throws
// RunEnded instead, caught around the run, so the fuzzer goes on with its next input in the
// process whose coverage it keeps. It is the one exception that crosses the kit's modules
// (ARCHITECTURE.md), and no program throws it.
#include <strings.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "filelist/file_list.h"
#include "fuzz/board_input.h"
#include "fuzz/fuzz_support.h"
#include "platform/runtime/halt.h"
#include "platform/screen/console.h"
#include "testing/fake_clock.h"
#include "testing/memory_host.h"

namespace {

// How a run ended when it did not return: the exit code RunError or HaltOnBreak would have
// ended the process with. Only this harness throws it, and only this harness catches it.
struct RunEnded {
  int exitCode;
};

void ThrowRunEnded(int exitCode) {
  throw RunEnded{exitCode};
}

constexpr HostOp kOperations[] = {
    HostOp::kOpen,  HostOp::kRead,  HostOp::kSize, HostOp::kWrite,
    HostOp::kClose, HostOp::kBegin, HostOp::kSync, HostOp::kRename,
};

bool IsListName(const std::string& name) {
  return strcasecmp(name.c_str(), "zevezod.dat") == 0;
}

// Every file that is a list by its name, with its bytes: what a run must leave alone when it
// builds no list.
std::map<std::string, std::string> Lists(const MemoryHost& host) {
  std::map<std::string, std::string> lists;
  for (const auto& [name, bytes] : host.files)
    if (IsListName(name)) lists[name] = *bytes;
  return lists;
}

std::string Describe(const std::map<std::string, std::string>& lists) {
  if (lists.empty()) return "no list";
  std::string text;
  for (const auto& [name, bytes] : lists) text += name + " \"" + Printable(bytes) + "\" ";
  return text;
}

struct Fault {
  HostOp op;
  int nth;
  int err;
};

// The board of `input` in `host`, and the fault it plans.
void PutBoard(const BoardInput& input, MemoryHost& host, Fault& fault) {
  const bool upper = input.files & BoardInput::kUpperCase;
  auto put = [&](uint8_t fileBit, uint8_t directoryBit, const char* lower, const char* dos,
                 const std::string& bytes) {
    const std::string name = upper ? dos : lower;
    if (input.directories & directoryBit) {
      host.notRegular.insert(name);
    } else if (input.files & fileBit) {
      host.Put(name, bytes);
    }
  };
  put(BoardInput::kConfig, BoardInput::kConfigDirectory, "configwc.bbs", "CONFIGWC.BBS",
      input.config);
  put(BoardInput::kFileInfo, BoardInput::kFileInfoDirectory, "fileinfo.dat", "FILEINFO.DAT",
      input.fileInfo);
  put(BoardInput::kPhone, BoardInput::kPhoneDirectory, "phone.dat", "PHONE.DAT", input.phone);
  const std::string listName =
      input.files & BoardInput::kListUpperCase ? "ZEVEZOD.DAT" : "zevezod.dat";
  if (input.files & BoardInput::kPreviousList) {
    host.Put(listName, input.previousList);
  } else if (input.directories & BoardInput::kListDirectory) {
    host.notRegular.insert(listName);
  }
  if (input.files & BoardInput::kFault) {
    fault.op = kOperations[input.faultOperation % std::size(kOperations)];
    fault.nth = 1 + input.faultNumber % 32;
    fault.err = kFaultErrors[input.faultError % std::size(kFaultErrors)];
    host.Fail(fault.op, fault.nth, fault.err);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  KeepStandardError();
  SetExitAction(ThrowRunEnded);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const BoardInput input = DecodeBoardInput(data, size);
  MemoryHost host;
  Fault fault{HostOp::kOpen, 0, 0};
  PutBoard(input, host, fault);
  // What the run must keep when it builds no list: the lists there are as it starts, less
  // those that went meanwhile by no doing of the run's own.
  std::map<std::string, std::string> kept = Lists(host);
  if (input.files & BoardInput::kDeleteCommand) {
    // The command interpreter deletes the old list, as the run asks it to.
    host.environment["COMSPEC"] = "C:\\COMMAND.COM";
    host.onProgram = [&kept](MemoryHost& board, const std::vector<std::string>& call) {
      if (call.size() != 4 || call[1] != "/C" || call[2] != "delete") return;
      for (auto at = board.files.begin(); at != board.files.end();) {
        at = strcasecmp(at->first.c_str(), call[3].c_str()) == 0 ? board.files.erase(at)
                                                                 : std::next(at);
      }
      kept = Lists(board);
    };
  }
  if (fault.err == ENOENT && fault.op == HostOp::kOpen) {
    // An open that finds no file: the file went just before it, as a file can while the
    // board runs. The host is made to agree, so that the run is judged on what it was told.
    host.before = [&kept, fault, opens = 0](MemoryHost& board, HostOp op, const std::string& file,
                                            int) mutable {
      if (op != HostOp::kOpen || ++opens != fault.nth) return;
      board.files.erase(file);
      kept.erase(file);
    };
  }

  int exitCode = -1;
  bool returned = false;
  int32_t listed = 0;
  std::string listName;
  {
    Console console;
    FakeClock clock(DateRecord{1994, 3, 5, 6}, TimeRecord{20, 7, 5, 9});
    FileList program(console, clock, host);
    try {
      exitCode = program.Run();
      returned = true;
    } catch (const RunEnded& ended) {
      exitCode = ended.exitCode;
    }
    listed = program.listedCount;
    listName = program.listFile.name();
  }  // The program's files go with it: a list not put in place is discarded here.

  FUZZ_CHECK(host.openReplacements == 0, "a new list outlived the run");
  const std::map<std::string, std::string> after = Lists(host);
  if (returned && exitCode == 0) {
    const std::string footer = "\r\ntotal: " + std::to_string(listed) + "\r\n";
    const std::string list = host.Get(listName);
    FUZZ_CHECK(list.ends_with(footer), "list " + listName + " ends \"" + Printable(list) +
                                           "\", not with \"" + Printable(footer) + "\"");
  } else if (returned && exitCode == kNoListBuilt) {
    std::map<std::string, std::string> expected = kept;
    if (kept.empty()) expected[listName] = "";
    FUZZ_CHECK(after == expected,
               "after a notice: " + Describe(after) + "; kept from before: " + Describe(kept));
  } else if (returned) {
    FuzzFailure("the run returned 0 or kNoListBuilt", "it returned " + std::to_string(exitCode));
  } else {
    FUZZ_CHECK(exitCode != 0 && exitCode != kNoListBuilt,
               "a run-time error ended the run with exit code " + std::to_string(exitCode));
    FUZZ_CHECK(after == kept, "after run-time error " + std::to_string(exitCode) + ": " +
                                  Describe(after) + "; kept from before: " + Describe(kept));
  }
  return 0;
}
