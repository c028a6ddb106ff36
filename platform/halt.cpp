#include "platform/halt.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

struct HookEntry {
  HaltHook hook;
  void* context;
};

constexpr int kMaxHooks = 8;
HookEntry hooks[kMaxHooks];
int hookCount = 0;

void RunHooks() {
  // A hook that itself ends in Halt must not run the rest twice.
  while (hookCount > 0) {
    HookEntry entry = hooks[--hookCount];
    entry.hook(entry.context);
  }
}

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n <= 0) return;  // nothing more can be said on a broken standard output
    data += n;
    size -= static_cast<size_t>(n);
  }
}

}  // namespace

void AddHaltHook(HaltHook hook, void* context) {
  if (hookCount < kMaxHooks) hooks[hookCount++] = {hook, context};
}

void RemoveHaltHook(HaltHook hook, void* context) {
  for (int i = hookCount - 1; i >= 0; --i) {
    if (hooks[i].hook == hook && hooks[i].context == context) {
      for (int j = i; j + 1 < hookCount; ++j) hooks[j] = hooks[j + 1];
      --hookCount;
      return;
    }
  }
}

void Halt(int exitCode) {
  RunHooks();
  std::fflush(nullptr);
  _exit(exitCode & 0xFF);
}

std::string ErrorPlace(const std::source_location& where) {
  const char* path = where.file_name();
  const char* base = std::strrchr(path, '/');
  base = base ? base + 1 : path;
  // FNV-1a folded to 16 bits: the same file name always gives the same group.
  uint32_t hash = 2166136261u;
  for (const char* p = base; *p; ++p) {
    hash ^= static_cast<unsigned char>(*p);
    hash *= 16777619u;
  }
  unsigned module = (hash >> 16) ^ (hash & 0xFFFF);
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", module & 0xFFFF, where.line() & 0xFFFF);
  return text;
}

void RunError(int code, const std::source_location& where) {
  RunHooks();
  std::fflush(nullptr);
  char report[64];
  int n = std::snprintf(report, sizeof report, "Runtime error %03d at %s.\r\n", code & 0xFF,
                        ErrorPlace(where).c_str());
  WriteAll(STDOUT_FILENO, report, static_cast<size_t>(n));
  _exit(code & 0xFF);
}
