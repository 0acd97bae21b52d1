#include "base/thread.h"

#include <exception>
#include <memory>

namespace vemo {
namespace {

using Body = std::function<void()>;

DWORD WINAPI run_body(void* parameter) {
    const std::unique_ptr<Body> body(static_cast<Body*>(parameter));
    try {
        (*body)();
    } catch (...) {
        // As with std::thread: nothing above a thread's body could handle it.
        std::terminate();
    }
    return 0;
}

}  // namespace

UniqueHandle start_thread(std::function<void()> body) {
    auto owned = std::make_unique<Body>(std::move(body));
    UniqueHandle thread(CreateThread(nullptr, 0, run_body, owned.get(), 0, nullptr));
    if (thread) owned.release();
    return thread;
}

}  // namespace vemo
