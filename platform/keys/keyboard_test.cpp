// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/keys/keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/runtime/error.h"
#include "platform/runtime/halt.h"
#include "platform/runtime/signals.h"
#include "testing/scripted_keys.h"

namespace {

using namespace std::string_literals;

void WriteAll(int fd, std::string_view bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Reads keys until the source fails; the failure's code goes to `end`.
std::vector<int> ReadAll(KeySource& keys, int& end) {
  return CodesUntilTheEnd([&](uint8_t& key, Status& failure) { return keys.ReadKey(key, failure); },
                          end);
}

// One key read from `keys`: the key in `key`, the failure's code (0 for a key) returned;
// an interruption gives -1.
int ReadOne(KeySource& keys, uint8_t& key) {
  Status failure;
  Wait result = keys.ReadKey(key, failure);
  if (result == Wait::kInterrupted) return -1;
  return result == Wait::kFailed ? failure.code() : 0;
}

// Sends `sig` to the calling thread after `delay`, from a thread of its own.
std::thread SignalLater(int sig, std::chrono::milliseconds delay) {
  pthread_t target = pthread_self();
  return std::thread([=] {
    std::this_thread::sleep_for(delay);
    pthread_kill(target, sig);
  });
}

class PipeKeysTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(fds_), 0); }
  void TearDown() override {
    CloseWriteEnd();
    close(fds_[0]);
  }
  void CloseWriteEnd() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }
  int readEnd() const { return fds_[0]; }
  int writeEnd() const { return fds_[1]; }

 private:
  int fds_[2] = {-1, -1};
};

TEST_F(PipeKeysTest, EveryByteIsAKeyCodeAsItStands) {
  // An escape sequence is not decoded here, and 127 and 10 stay what they are.
  WriteAll(writeEnd(), "5\0H\033[A\177\r\n\xff"s);
  CloseWriteEnd();
  PipeKeys keys(readEnd());
  int end = kOk;
  EXPECT_EQ(ReadAll(keys, end), (std::vector<int>{'5', 0, 'H', 27, '[', 'A', 127, 13, 10, 255}));
  EXPECT_EQ(end, kShortRead);
  uint8_t key;
  EXPECT_EQ(ReadOne(keys, key), kShortRead);
}

TEST_F(PipeKeysTest, WaitsForTheNextByte) {
  std::thread writer([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    WriteAll(writeEnd(), "7");
  });
  PipeKeys keys(readEnd());
  uint8_t key = 0;
  EXPECT_EQ(ReadOne(keys, key), kOk);
  EXPECT_EQ(key, '7');
  writer.join();
}

TEST(PipeKeys, AFailedReadGivesItsErrorCode) {
  int directory = open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  PipeKeys keys(directory);
  uint8_t key;
  EXPECT_EQ(ReadOne(keys, key), kAccessDenied);
  close(directory);
}

// A pseudo-terminal in the raw mode the programs run in: no echo, no line editing, signal
// keys kept.
class TerminalKeysTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    termios mode;
    ASSERT_EQ(tcgetattr(slave_, &mode), 0);
    cfmakeraw(&mode);
    mode.c_lflag |= ISIG;
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &mode), 0);
  }
  void TearDown() override {
    CloseMaster();
    close(slave_);
  }
  void CloseMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  void Type(std::string_view bytes) { WriteAll(master_, bytes); }
  // Waits until the terminal holds `count` bytes not read yet.
  void WaitUntilPending(int count) {
    int pending = -1;
    for (int i = 0; i < 5000 && pending != count; ++i) {
      ASSERT_EQ(ioctl(slave_, FIONREAD, &pending), 0);
      if (pending != count) usleep(1000);
    }
    ASSERT_EQ(pending, count);
  }
  int terminal() const { return slave_; }

 private:
  int master_ = -1, slave_ = -1;
};

TEST_F(TerminalKeysTest, DecodesWhatTheTerminalSends) {
  TerminalKeys keys(terminal());
  Type(
      "\033[A\033OP\033[1;5C\033[3~x\033"
      "b\r\n\177");
  std::vector<int> codes;
  uint8_t key;
  for (int i = 0; i < 13; ++i) {
    ASSERT_EQ(ReadOne(keys, key), kOk);
    codes.push_back(key);
  }
  EXPECT_EQ(codes, (std::vector<int>{0, 72, 0, 59, 0, 77, 0, 83, 'x', 0, 48, 13, 8}));
}

TEST_F(TerminalKeysTest, ALoneEscIsDeliveredAfterTheEscapeWait) {
  constexpr int kWaitMs = 80;
  TerminalKeys keys(terminal(), kWaitMs);
  Type("\033");
  auto start = std::chrono::steady_clock::now();
  uint8_t key = 0;
  ASSERT_EQ(ReadOne(keys, key), kOk);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(key, 27);
  EXPECT_GE(waited, std::chrono::milliseconds(kWaitMs));
  // A letter typed after the wait is that letter, not Alt with it.
  Type("q");
  ASSERT_EQ(ReadOne(keys, key), kOk);
  EXPECT_EQ(key, 'q');
}

// The time a TerminalBytes under test is told.
long long fakeNow = 0;
long long FakeNow() {
  return fakeNow;
}

TEST_F(TerminalKeysTest, BytesOfOneReadOrOfReadsAFewMillisecondsApartCameTogether) {
  TerminalBytes bytes(terminal(), FakeNow);
  struct Step {
    long long at;  // when the bytes are read, in milliseconds
    std::string typed;
    std::vector<bool> together;
  };
  for (const Step& step : {
           Step{1000, "\033[A", {false, true, true}},  // the first read: apart from nothing
           Step{1000 + kTogetherMs, "x", {true}},      // the next piece of the same write
           Step{1040, "\033", {false}},                // a key typed
           Step{1070, "y", {false}},                   // ... and another, fast
       }) {
    fakeNow = step.at;
    Type(step.typed);
    WaitUntilPending(static_cast<int>(step.typed.size()));
    for (size_t i = 0; i < step.typed.size(); ++i) {
      Arrival arrival;
      Status failure;
      ASSERT_EQ(bytes.ReadByte(-1, arrival, failure), Wait::kDone);
      EXPECT_EQ(arrival.byte, static_cast<uint8_t>(step.typed[i]));
      EXPECT_EQ(arrival.together, step.together[i]) << "byte " << i << " of " << step.at;
    }
  }
}

TEST_F(TerminalKeysTest, EscAndAKeyTypedRightAfterItAreTwoKeys) {
  TerminalKeys keys(terminal());
  // The key comes 30 ms after the Esc has been read, as fast as a person types; whether the
  // decoder's wait has run out by then or not, the two are two keys.
  std::thread typist([this] {
    Type("\033");
    WaitUntilPending(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    Type("n");
  });
  uint8_t first = 0, second = 0;
  EXPECT_EQ(ReadOne(keys, first), kOk);
  EXPECT_EQ(ReadOne(keys, second), kOk);
  typist.join();
  EXPECT_EQ(first, 27);
  EXPECT_EQ(second, 'n') << "not Alt+N, the digit 1 to a PC program";
}

TEST_F(TerminalKeysTest, AHungUpTerminalEndsTheInput) {
  TerminalKeys keys(terminal());
  CloseMaster();
  uint8_t key;
  EXPECT_EQ(ReadOne(keys, key), kShortRead);
}

// Shows what the screen would show; a console device is the one outside part ReadKey uses.
class RecordingDevice : public ConsoleDevice {
 public:
  explicit RecordingDevice(Status result) : result_(result) {}
  Status Present(const Console&) override {
    ++presents;
    return result_;
  }
  Status Finish(const Console&) override { return {}; }
  int presents = 0;

 private:
  Status result_;
};

TEST(ReadKey, BringsTheScreenUpToDateAndHandsOnEachCode) {
  RecordingDevice device{Status()};
  Console console(kLightGreyOnBlack, &device);
  ScriptedKeys keys{'1', 0, 72};
  std::vector<int> codes;
  uint8_t key;
  Status result;
  while ((result = ReadKey(console, keys, key)).ok()) codes.push_back(key);
  EXPECT_EQ(codes, (std::vector<int>{'1', 0, 72}));
  EXPECT_EQ(result.code(), kShortRead);
  EXPECT_EQ(device.presents, 4);
}

TEST(ReadKey, AFailedScreenUpdateIsReturnedBeforeAnyKeyIsTaken) {
  RecordingDevice device(StatusFromErrno(ENOSPC));
  Console console(kLightGreyOnBlack, &device);
  ScriptedKeys keys{'1'};
  uint8_t key;
  EXPECT_EQ(ReadKey(console, keys, key).code(), kShortWrite);
  EXPECT_EQ(keys.Remaining(), 1u);
}

// Where the key of ReadKeyWaitsOnAfterASignalThatIsNoBreak comes from: the signal's own
// handler types it, so the key is there only once the signal has come.
int keyAfterSignalFd = -1;
void TypeAKey(int) {
  (void)!write(keyAfterSignalFd, "k", 1);
}

// A screen that counts its updates: ReadKey brings the screen up to date before it waits and
// again after each interruption of the wait, so two updates mean the wait was interrupted.
class CountingDevice : public ConsoleDevice {
 public:
  Status Present(const Console&) override {
    ++presents;
    return {};
  }
  Status Finish(const Console&) override { return {}; }
  std::atomic<int> presents = 0;
};

TEST(ReadKey, WaitsOnAfterASignalThatIsNoBreak) {
  struct sigaction typing = {}, old;
  typing.sa_handler = TypeAKey;  // without SA_RESTART, as the break handler
  sigemptyset(&typing.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &typing, &old), 0);
  // The signal must come while the read waits. It is sent once the screen has been brought up
  // to date and a little later, but a slow machine may still send it before the wait begins;
  // then the key is simply read, the path is not taken, and the test tries again.
  bool interrupted = false;
  for (int attempt = 0; attempt < 20 && !interrupted; ++attempt) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    keyAfterSignalFd = fds[1];
    CountingDevice device;
    Console console(kLightGreyOnBlack, &device);
    PipeKeys keys(fds[0]);
    std::thread signaller([&device, target = pthread_self()] {
      while (device.presents == 0) std::this_thread::yield();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      pthread_kill(target, SIGUSR1);
    });
    uint8_t key = 0;
    EXPECT_TRUE(ReadKey(console, keys, key).ok());
    EXPECT_EQ(key, 'k');
    signaller.join();
    interrupted = device.presents == 2;
    close(fds[0]);
    close(fds[1]);
  }
  sigaction(SIGUSR1, &old, nullptr);
  EXPECT_TRUE(interrupted) << "the signal never came while the read waited";
}

TEST_F(PipeKeysTest, AResizeBeforeTheWaitInterruptsItOnce) {
  InstallSignalHandlers();
  WriteAll(writeEnd(), "ab");
  raise(SIGWINCH);  // before the source exists: the screen's business, no interruption
  PipeKeys keys(readEnd());
  uint8_t key = 0;
  ASSERT_EQ(ReadOne(keys, key), kOk);
  ASSERT_EQ(key, 'a');
  raise(SIGWINCH);
  EXPECT_EQ(ReadOne(keys, key), -1) << "the screen is due an update before the wait";
  EXPECT_EQ(ReadOne(keys, key), kOk);
  EXPECT_EQ(key, 'b');
}

// A screen that types a key into `fd` once it has been brought up to date `presents` times.
class TypingDevice : public ConsoleDevice {
 public:
  TypingDevice(int fd, int presents) : fd_(fd), presents_(presents) {}
  Status Present(const Console&) override {
    if (++seen == presents_) {
      WriteAll(fd_, "k");
      typed = true;
    }
    return {};
  }
  Status Finish(const Console&) override { return {}; }
  std::atomic<int> seen = 0;
  std::atomic<bool> typed = false;

 private:
  int fd_, presents_;
};

TEST_F(PipeKeysTest, AResizeDuringTheWaitBringsTheScreenUpToDateAtOnce) {
  InstallSignalHandlers();
  TypingDevice device(writeEnd(), 2);  // the update after the resize types the key
  Console console(kLightGreyOnBlack, &device);
  PipeKeys keys(readEnd());
  std::thread signaller([&device, fd = writeEnd(), target = pthread_self()] {
    while (device.seen == 0) std::this_thread::yield();
    pthread_kill(target, SIGWINCH);
    // Should the resize go unanswered, a key ends the wait all the same and the test fails.
    for (int i = 0; i < 500 && !device.typed; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!device.typed) WriteAll(fd, "x");
  });
  uint8_t key = 0;
  EXPECT_TRUE(ReadKey(console, keys, key).ok());
  EXPECT_EQ(key, 'k');
  EXPECT_EQ(device.seen, 2);
  signaller.join();
}

// On the way out through Ctrl-Break: the top row of the console, where "^C" must stand.
void ShowTopRow(void* console) {
  std::fprintf(stderr, "[%s]\n", static_cast<Console*>(console)->RowText(1).c_str());
}

using KeyboardDeathTest = PipeKeysTest;

TEST_F(KeyboardDeathTest, ABreakBeforeTheReadEndsTheProgram) {
  EXPECT_EXIT(
      {
        InstallSignalHandlers();
        Console console;
        HaltHook show(ShowTopRow, &console);
        ScriptedKeys keys{'x'};
        raise(SIGINT);
        uint8_t key;
        (void)ReadKey(console, keys, key);
      },
      testing::ExitedWithCode(255), "\\[\\^C +\\]");
}

TEST_F(KeyboardDeathTest, ABreakDuringTheWaitEndsTheProgram) {
  EXPECT_EXIT(
      {
        InstallSignalHandlers();
        Console console;
        HaltHook show(ShowTopRow, &console);
        PipeKeys keys(readEnd());
        std::thread signaller = SignalLater(SIGINT, std::chrono::milliseconds(50));
        signaller.detach();
        uint8_t key;
        (void)ReadKey(console, keys, key);
      },
      testing::ExitedWithCode(255), "\\[\\^C +\\]");
}

TEST_F(KeyboardDeathTest, ABreakThatCameBeforeTheWaitInterruptsItOnce) {
  // The break lands between the caller's look at it and the wait: the source must not sit
  // in the wait, and must not report the same break for ever.
  WriteAll(writeEnd(), "a");
  EXPECT_EXIT(
      {
        InstallSignalHandlers();
        raise(SIGINT);
        PipeKeys keys(readEnd());
        uint8_t key = 0;
        int first = ReadOne(keys, key);
        int second = ReadOne(keys, key);
        std::fprintf(stderr, "%d %d %d\n", first, second, key);
        std::exit(first == -1 && second == kOk && key == 'a' ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

using TerminalKeysDeathTest = TerminalKeysTest;

TEST_F(TerminalKeysDeathTest, CtrlCSentAsAKeySequenceIsCtrlBreak) {
  // The key before it is read as it was typed; the one after it never is.
  Type("5\033[27;5;99~6");
  EXPECT_EXIT(
      {
        InstallSignalHandlers();
        alarm(10);  // a break taken for a key leaves the loop waiting for more
        Console console;
        HaltHook show(ShowTopRow, &console);
        TerminalKeys keys(terminal());
        uint8_t key;
        while (ReadKey(console, keys, key).ok()) std::fprintf(stderr, "%d ", key);
        std::exit(0);
      },
      testing::ExitedWithCode(255), "^53 \\[\\^C +\\]");
}

}  // namespace
