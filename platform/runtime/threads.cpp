// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
#include "platform/runtime/threads.h"

#include <signal.h>

// Creates POSIX threads that inherit a fully blocked signal mask: the caller's mask is swapped for
// a full one around the creation loop and then put back, and the single-thread form runs the same
// loop with a count of one.
int StartSignalFreeThreads(int count, size_t stackBytes, void* (*body)(void*), void* context,
                           std::vector<pthread_t>& started) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return 0;
  (void)pthread_attr_setstacksize(&attributes, stackBytes);
  // A thread takes the mask of the thread that makes it.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  int made = 0;
  for (; made < count; ++made) {
    pthread_t thread;
    // A refusal leaves by break, not return, so the caller's mask is still restored below.
    if (pthread_create(&thread, &attributes, body, context) != 0) break;
    started.push_back(thread);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  pthread_attr_destroy(&attributes);
  return made;
}

bool StartSignalFreeThread(pthread_t& thread, size_t stackBytes, void* (*body)(void*),
                           void* context) {
  std::vector<pthread_t> started;
  if (StartSignalFreeThreads(1, stackBytes, body, context, started) != 1) return false;
  thread = started.front();
  return true;
}
