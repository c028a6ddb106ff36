/*
 * Runs an external program on the terminal this program draws on and returns once it has ended.
 * The console lets go of the device before signals are suspended, and both steps are undone in
 * reverse order after the wait, even when the spawn failed.
 */
#include "platform/shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/signals.h"

extern char** environ;

namespace {

std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && line[at] == ' ') ++at;
    size_t end = at;
    while (end < line.size() && line[end] != ' ') ++end;
    if (end > at) words.emplace_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

}  // namespace

void RunCommandInterpreter(Console& console, std::string_view commandLine) {
  const char* comspec = std::getenv("COMSPEC");
  if (!comspec || !*comspec) return;

  std::vector<std::string> words = SplitWords(commandLine);
  // These pointers aim into the strings of words, which must stay unchanged until the spawn.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(comspec));
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  console.ReleaseDevice();
  SuspendSignalHandlers();

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // An ignored signal stays ignored across exec, so without this reset the child would be deaf to
  // Ctrl-C.
  sigset_t defaults = SignalsDefaultInChild();
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  if (posix_spawn(&child, comspec, nullptr, &attributes, argv.data(), environ) == 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  posix_spawnattr_destroy(&attributes);

  ResumeSignalHandlers();
  console.ReclaimDevice();
}
