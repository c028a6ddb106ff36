// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "testing/fault_sweep.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <strings.h>
#include <unistd.h>

#include "platform/runtime/signals.h"

namespace {

// Repeats one program run on the in-memory host, once for each planned fault or Ctrl-Break, and
// checks what the run leaves of the board. The constructor makes a clean run in this process; its
// counts set how many runs a sweep makes, and its files supply the label "new" and one of the two
// accepted states of the other files. Each swept run executes in a forked child, whose host
// changes the parent cannot see, so the child flattens its outcome with Tell and the parent
// rebuilds it with Read.
constexpr char kField = '\x1f';  // between the fields of a told outcome

// Copies the bytes out from behind the shared pointers, so a snapshot keeps its value when Shrink
// later cuts a version in place.
std::map<std::string, std::string> Contents(const MemoryHost& host) {
  std::map<std::string, std::string> contents;
  for (const auto& [name, bytes] : host.files) contents[name] = *bytes;
  return contents;
}

// The order of the fields is a contract with Read, which takes them by position. The log goes last
// because it is free text.
std::string Tell(const SweepOutcome& o) {
  return o.file + kField + (o.othersKept ? "1" : "0") + kField + std::to_string(o.deleteCommands) +
         kField + std::to_string(o.openReplacements) + kField + (o.caretShown ? "1" : "0") +
         kField + o.log;
}

SweepOutcome Read(const std::string& state) {
  std::vector<std::string> fields(1);
  for (char c : state) {
    // Only the first five separators split; a separator inside the log stays part of the sixth
    // field.
    if (c == kField && fields.size() < 6) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  SweepOutcome o;
  // The child ended before it told a complete outcome. The text put in `file` equals none of
  // "old", "new" and "none", so a comparison with those fails and shows what did arrive.
  if (fields.size() < 6) {
    o.file = "nothing told: " + state;
    return o;
  }
  o.file = fields[0];
  o.othersKept = fields[1] == "1";
  o.deleteCommands = std::stoi(fields[2]);
  o.openReplacements = std::stoi(fields[3]);
  o.caretShown = fields[4] == "1";
  o.log = fields[5];
  return o;
}

// Whether operation `op` comes after the last look at a pending Ctrl-Break of a run: the look
// at the old file before the delete command, the second name it keeps meanwhile, and the steps
// of putting the new version in place.
bool IsALastStep(HostOp op) {
  return op == HostOp::kLook || op == HostOp::kSecondName || op == HostOp::kClose ||
         op == HostOp::kRename;
}

}  // namespace

FaultSweep::FaultSweep(std::function<std::unique_ptr<SweptRun>()> make, std::string lowerName,
                       std::string name, std::vector<std::pair<std::string, std::string>> labels)
    : make_(std::move(make)),
      lowerName_(std::move(lowerName)),
      name_(std::move(name)),
      labels_(std::move(labels)) {
  std::unique_ptr<SweptRun> clean = make_();
  // Taken ahead of Go, which changes this same host.
  before_ = Contents(clean->Host());
  EXPECT_EQ(clean->Go(), 0) << "the clean run";
  cleanAfter_ = Contents(clean->Host());
  for (HostOp op : kHostOps) counts_[op] = clean->Host().Count(op);
  // "new" goes in front of the caller's labels because Run takes the first label whose bytes
  // match: a new version identical to the old one is reported as "new".
  for (const auto& [fileName, bytes] : clean->Host().files)
    if (strcasecmp(fileName.c_str(), lowerName_.c_str()) == 0)
      labels_.insert(labels_.begin(), {"new", *bytes});
}

// A kind made 3 times by the clean run gives 3 * 8 + 1 = 25 faults; a kind it never made gives
// just the one past the end, at number 1.
std::vector<SweptFault> FaultSweep::Faults() const {
  std::vector<SweptFault> faults;
  for (HostOp op : kHostOps) {
    for (int err : kSweptErrors)
      for (int nth = 1; nth <= Count(op); ++nth) faults.push_back({op, nth, err});
    faults.push_back({op, Count(op) + 1, kSweptErrors[0]});
  }
  return faults;
}

std::pair<ForkedRun, SweepOutcome> FaultSweep::RunWith(const SweptFault& fault) const {
  return Run([&](MemoryHost& host) { host.Fail(fault.op, fault.nth, fault.err); });
}

std::pair<ForkedRun, SweepOutcome> FaultSweep::RunWithBreakBefore(HostOp op, int nth) const {
  return Run([op, nth](MemoryHost& host) {
    // After whatever the run itself does before each operation (a board that changes).
    host.before = [op, nth, seen = 0, earlier = host.before](
                      MemoryHost& disk, HostOp made, const std::string& name, int ofFile) mutable {
      if (earlier) earlier(disk, made, name, ofFile);
      // To the process, as a terminal sends it: the operation may be made on a thread of the
      // run's that takes no signal, and the program's own thread then sees the break.
      if (made == op && ++seen == nth) kill(getpid(), SIGINT);
    };
  });
}

std::pair<ForkedRun, SweepOutcome> FaultSweep::Run(
    const std::function<void(MemoryHost&)>& plan) const {
  std::unique_ptr<SweptRun> run = make_();
  MemoryHost& host = run->Host();
  // Planned before the fork, so that the child inherits the host with its faults and hook in
  // place.
  plan(host);
  auto isFile = [&](const std::string& fileName) {
    return strcasecmp(fileName.c_str(), lowerName_.c_str()) == 0;
  };
  ForkedRun end = RunForked(
      [&] {
        InstallSignalHandlers();  // Ctrl-Break as in a real run
        return run->Go();
      },
      [&] {
        SweepOutcome o;
        // All three sets lose the swept file before they are compared, so its loss or renaming
        // shows in `file` alone.
        std::map<std::string, std::string> others = Contents(host), othersBefore = before_,
                                           othersAfter = cleanAfter_;
        for (auto* files : {&others, &othersBefore, &othersAfter})
          std::erase_if(*files, [&](const auto& file) { return isFile(file.first); });
        o.othersKept = others == othersBefore || others == othersAfter;
        o.file = "none";
        for (const auto& [fileName, bytes] : host.files) {
          if (!isFile(fileName)) continue;
          o.file = "other";
          for (const auto& [label, expected] : labels_) {
            if (*bytes != expected) continue;
            o.file = label;
            break;
          }
          if (fileName != name_) o.file += " under another name";
        }
        o.deleteCommands = static_cast<int>(host.programsRun.size());
        o.openReplacements = host.openReplacements;
        for (int row = 1; row <= kScreenRows; ++row)
          o.caretShown |= run->Screen().RowText(row).find("^C") != std::string::npos;
        o.log = host.log;
        return Tell(o);
      });
  return {end, Read(end.state)};
}

// Takes the last word of the recorded call as the name and ignores the words before it. RunProgram
// puts the path first, so the call is never empty.
void DeleteAsAsked(MemoryHost& host) {
  host.onProgram = [](MemoryHost& board, const std::vector<std::string>& call) {
    std::erase_if(board.files, [&](const auto& file) {
      return strcasecmp(file.first.c_str(), call.back().c_str()) == 0;
    });
  };
}

void FaultSweep::ExpectEveryRunToKeep(const SweepPromise& promise) const {
  ExpectEveryFaultToKeep(promise);
  ExpectEveryCtrlBreakToKeep(promise);
}

void FaultSweep::ExpectEveryFaultToKeep(const SweepPromise& promise) const {
  const std::string previous = promise.oldFile ? "old" : "none";
  for (const SweptFault& f : Faults()) {
    SCOPED_TRACE(std::string(HostOpName(f.op)) + " " + std::to_string(f.nth) +
                 " fails with errno " + std::to_string(f.err));
    auto [end, o] = RunWith(f);
    EXPECT_LE(o.deleteCommands, promise.oldFile ? 1 : 0);
    // A failure is no stop: it says its own cause.
    EXPECT_EQ(end.errors.find(promise.inPlaceNote), std::string::npos) << end.errors;
    EXPECT_EQ(end.errors.find(promise.stoppedNote), std::string::npos) << end.errors;
    if (promise.otherEnd && promise.otherEnd(f, end, o)) continue;
    if (end.exitCode == 0) {
      EXPECT_EQ(o.file, "new");
      EXPECT_TRUE(o.othersKept);
      EXPECT_EQ(o.openReplacements, 0);
      continue;
    }
    EXPECT_LE(f.nth, Count(f.op)) << "no fault, yet the run failed";
    EXPECT_TRUE(o.othersKept);
    // A delete command that took the old file's name never costs it: it comes back.
    const bool inInstall = f.op == HostOp::kClose || f.op == HostOp::kRename;
    EXPECT_EQ(o.file, previous) << "exit code " << end.exitCode;
    // The delete command runs only once the new version is complete, just before it is put
    // in place.
    if (o.deleteCommands) {
      EXPECT_TRUE(inInstall) << end.errors;
    }
    EXPECT_NE(end.exitCode, 255);
    EXPECT_TRUE(end.output.starts_with("Runtime error ")) << end.output;
    EXPECT_NE(end.errors.find(" (run-time error "), std::string::npos) << end.errors;
  }
}

void FaultSweep::ExpectEveryCtrlBreakToKeep(const SweepPromise& promise) const {
  for (HostOp op : kHostOps) {
    for (int nth = 1; nth <= Count(op); ++nth) {
      SCOPED_TRACE(std::string("Ctrl-Break before ") + HostOpName(op) + " " + std::to_string(nth));
      auto [end, o] = RunWithBreakBefore(op, nth);
      EXPECT_EQ(end.exitCode, 255);
      EXPECT_TRUE(o.othersKept);
      EXPECT_TRUE(o.caretShown);
      const bool others =
          (op == HostOp::kClose || op == HostOp::kRename) && nth <= promise.othersFirst;
      const bool late = IsALastStep(op) && !others;
      EXPECT_EQ(o.file, late ? "new" : promise.oldFile ? "old" : "none");
      const std::string& note = late     ? promise.inPlaceNote
                                : others ? promise.othersInPlaceNote
                                         : promise.stoppedNote;
      const size_t at = end.errors.find(note);
      EXPECT_NE(at, std::string::npos) << end.errors;
      EXPECT_EQ(end.errors.find(note, at + 1), std::string::npos) << "said twice: " << end.errors;
      EXPECT_EQ(o.deleteCommands, late && promise.oldFile ? 1 : 0);
    }
  }
}
