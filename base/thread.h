// Threads of the system's own. Under load, threads of the C++ run time sometimes never began under Wine, so the
// programs start theirs here.
#pragma once

#include <functional>

#include "base/handles.h"

namespace vemo {

// Runs `body` on a new thread. The handle is empty when none could be made; `body` then never runs.
UniqueHandle start_thread(std::function<void()> body);

// start_thread for a thread that nobody waits for. False when none could be made.
inline bool start_detached(std::function<void()> body) { return static_cast<bool>(start_thread(std::move(body))); }

// Waits for the end of a thread that start_thread made; an empty handle is no thread.
inline void join_thread(const UniqueHandle& thread) {
    if (thread) WaitForSingleObject(thread.get(), INFINITE);
}

}  // namespace vemo
