/*
 * Runs programs for tests and collects what they leave behind: output through pipes, files in a
 * temporary directory, or the screen of a detached tmux session. RunProgram feeds all the input,
 * optionally sends a signal, then reads to the end of output before reaping the child. A
 * TmuxSession instead keeps its program running between calls, each of which reaches the same
 * private server through the session's socket name. Helpers that find nothing return marker
 * strings such as "<missing>", so a failed comparison shows the cause.
 */
#include "tools/test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp overwrites the X's in place, so the pattern has to be
  // a writable string.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/kit-test-XXXXXX";
  char* made = mkdtemp(pattern.data());
  path_ = made ? made : "";
}

TempDir::~TempDir() {
  std::error_code ignored;
  // An empty path_ means that no directory was made. The error_code overload reports a failed
  // removal without throwing from the destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no specified order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

RunResult RunProgram(const std::string& program, const std::string& dir,
                     const RunOptions& options) {
  RunResult result;
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return result;
  pid_t child = fork();
  if (child == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(in[0]);
    // If the child kept this write end, the program would hold its own input open and never see
    // its end.
    close(in[1]);
    close(out[0]);
    close(out[1]);
    // The directory changes before execl, so a relative program path is resolved from `dir`. _exit
    // skips the parent's exit handlers and buffered output, which fork copied.
    if (chdir(dir.c_str()) != 0) _exit(126);
    for (const auto& name : options.unset) unsetenv(name.c_str());
    // Setting comes after unsetting, so a name in both lists ends up with its given value.
    for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  // Reading below ends only when every write end is closed, this copy included.
  close(out[1]);
  // The input is small enough for the pipe; closing it lets the program see its end.
  size_t written = 0;
  while (written < options.input.size()) {
    ssize_t n = write(in[1], options.input.data() + written, options.input.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  close(in[1]);
  if (options.signal != 0) {
    // The delay starts once the input has been closed, not when the program starts.
    usleep(static_cast<useconds_t>(options.signalDelayMs) * 1000);
    kill(child, options.signal);
  }
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, n);
  close(out[0]);
  int status = 0;
  // Waiting comes after reading: a child blocked on a full output pipe would never exit.
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  // Follows the shell's convention: SIGTERM (15) gives 143.
  if (WIFSIGNALED(status)) result.exitCode = 128 + WTERMSIG(status);
  return result;
}

// Each run appends one line to calls.txt in its working directory, with every argument in
// brackets: `a` and `b c` give [a][b c]. `then` is shell code run afterwards, so it can set the
// exit status.
std::string WriteRecordingInterpreter(const TempDir& dir, const std::string& then) {
  std::string script = dir.File("interpreter.sh");
  std::ofstream out(script, std::ios::trunc);
  out << "#!/bin/sh\n"
      << "for word in \"$@\"; do printf '[%s]' \"$word\" >> calls.txt; done\n"
      << "echo >> calls.txt\n"
      << then << "\n";
  out.close();
  chmod(script.c_str(), 0755);
  return script;
}

std::string KitProgram(const std::string& name) {
  return std::string(KIT_BIN_DIR) + "/" + name;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

bool WaitForFile(const std::string& path) {
  // 200 waits of 50 ms make about ten seconds.
  for (int i = 0; i < 200 && !FileExists(path); ++i) usleep(50000);
  return FileExists(path);
}

void ExpectTerminalSane(const std::string& dir) {
  // The leading space lets the first word match too, while the spaces in the searches keep "-echo"
  // from passing as "echo".
  std::string modes = " ";
  modes += ReadFileBytes(dir + "/stty.txt");
  EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
  EXPECT_NE(modes.find(" icanon "), std::string::npos) << modes;
}

std::string TranscriptLine(const std::string& output, int row) {
  std::istringstream lines(output);
  std::string line;
  // Rows count from 1; row 0 or one past the end gives the marker.
  for (int i = 1; i <= row && std::getline(lines, line); ++i) {
    if (i == row) return line;
  }
  return "<no line>";
}

namespace {

std::string Quote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string Capture(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  pclose(pipe);
  return output;
}

}  // namespace

TmuxSession::TmuxSession(const std::string& dir, const std::string& command, int columns,
                         int rows) {
  static int counter = 0;
  // The process id separates concurrent test programs, the counter the sessions within one.
  socket_ = "kit-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  // `dir` is quoted for the inner shell, then the whole command again for the outer one.
  std::string arguments = "new-session -d -x " + std::to_string(columns) + " -y " +
                          std::to_string(rows) + " -c " + Quote(dir) + " " +
                          Quote("cd " + Quote(dir) + " && " + command);
  Tmux(arguments);
  // The status line would take a row of the window; the board screen needs all 25.
  Tmux("set-option -g status off");
  Tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  // Tmux() drops exit statuses, so success is asked for separately.
  started_ = system(("tmux -L " + socket_ + " has-session 2>/dev/null").c_str()) == 0;
}

TmuxSession::~TmuxSession() {
  Tmux("kill-server");
}

std::string TmuxSession::Tmux(const std::string& arguments) {
  // -f /dev/null keeps the user's tmux configuration out. The :: picks the free function over the
  // member Capture(), which would hide it.
  return ::Capture("LANG=C.UTF-8 LC_ALL=C.UTF-8 tmux -u -L " + socket_ + " -f /dev/null " +
                   arguments + " 2>/dev/null");
}

void TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  std::string arguments = "send-keys -t 0";
  for (const std::string& key : keys) {
    arguments += ' ';
    arguments += Quote(key);
  }
  Tmux(arguments);
}

std::string TmuxSession::Capture() {
  return Tmux("capture-pane -p -t 0");
}

std::string TmuxSession::Cursor() {
  std::string position = Tmux("display-message -p -t 0 '#{cursor_x},#{cursor_y}'");
  while (!position.empty() && position.back() == '\n') position.pop_back();
  return position;
}

std::string TmuxSession::WaitFor(const std::string& text, double seconds) {
  std::string screen;
  // Only the sleeps count towards the limit, and zero seconds still captures once. On timeout the
  // last screen is returned, so callers must look for the text themselves.
  for (double waited = 0; waited <= seconds; waited += 0.05) {
    screen = Capture();
    if (screen.find(text) != std::string::npos) return screen;
    usleep(50000);
  }
  return screen;
}

std::string FrameWindowRow(const std::string& output, int row) {
  const std::string bar = "\u2551";  // the frame's vertical line
  // Row 0 is the transcript's second line.
  std::string line = TranscriptLine(output, row + 2);
  if (line.compare(0, bar.size(), bar) != 0) return "<no frame: " + line + ">";
  line.erase(0, bar.size());
  // Cutting at the last bar keeps any bar inside the row; without a right bar the rest of the line
  // stays.
  size_t right = line.rfind(bar);
  if (right != std::string::npos) line.erase(right);
  return line;
}
