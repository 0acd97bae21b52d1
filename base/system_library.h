// Functions of system libraries that are bound at their first call instead of at the program's start. Under Wine the
// window libraries take a good part of a program's start, and most programs that use the helper library never show
// a window, so those libraries load only when one of their functions is first wanted.
#pragma once

#include <windows.h>

#include <atomic>
#include <type_traits>
#include <utility>

#include "base/handles.h"

namespace vemo {

// A library of the system folder, loaded by its full path and never through the search path. A caller that does not
// free it keeps it loaded for the life of the process. Null, with the thread's last error set, when it cannot be
// loaded.
HMODULE load_system_library(const wchar_t* name);

// A function of a system library, looked up at its first call and kept from then on. When the library or the
// function is missing nothing runs: the call returns the result type's failure (null, FALSE or 0, or for an HRESULT
// the last error as one) and leaves the last error set to why.
template <class Function> class SystemFunction {
public:
    constexpr SystemFunction(const wchar_t* library, const char* name) : library_(library), name_(name) {}
    SystemFunction(const SystemFunction&) = delete;
    SystemFunction& operator=(const SystemFunction&) = delete;

    // The function, or null with the last error set.
    Function get() const {
        Function function = function_.load(std::memory_order_acquire);
        if (function) return function;
        function = find_export<Function>(load_system_library(library_), name_);
        if (function) function_.store(function, std::memory_order_release);
        return function;
    }

    template <class... Args> auto operator()(Args&&... args) const {
        using Result = decltype(std::declval<Function>()(std::forward<Args>(args)...));
        if (const Function function = get()) return function(std::forward<Args>(args)...);
        if constexpr (std::is_void_v<Result>) {
            return;
        } else if constexpr (std::is_same_v<Result, HRESULT>) {
            return HRESULT_FROM_WIN32(GetLastError());
        } else {
            return Result{};
        }
    }

private:
    const wchar_t* library_;
    const char* name_;
    mutable std::atomic<Function> function_{};
};

}  // namespace vemo
