// SPDX-FileCopyrightText: 2026 the board kit authors
// SPDX-License-Identifier: MIT
// The helper threads of a run (the host's write-out, the ZIP form's deflating): each made with
// every signal blocked, which it keeps, so that Ctrl-Break and every signal reach the program's
// own thread and its handlers, as they would in a run without threads.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <vector>

// Starts up to `count` threads, each running `body(context)` on a stack of `stackBytes`, with
// every signal blocked; the calling thread's own mask is back afterwards. The threads that
// started are added to `started`; returns how many that was (fewer than asked when the system
// refused one: the caller goes on with those, or without).
int StartSignalFreeThreads(int count, size_t stackBytes, void* (*body)(void*), void* context,
                           std::vector<pthread_t>& started);

// One such thread, into `thread`; false when it could not be made.
bool StartSignalFreeThread(pthread_t& thread, size_t stackBytes, void* (*body)(void*),
                           void* context);
