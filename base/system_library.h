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

// The result type of a system function.
template <class Function> struct ResultOf;
template <class Result, class... Args> struct ResultOf<Result(WINAPI*)(Args...)> { using type = Result; };

// What a COM call answers when its function is missing: the last error as an HRESULT.
struct LastErrorAsHresult {};
inline constexpr LastErrorAsHresult kLastErrorAsHresult;

// A function of a system library, looked up at its first call and kept from then on. When the library or the
// function is missing nothing runs: the call returns the failure that its binding names, the value that a failed
// call of the function returns, and leaves the last error set to why. Each binding names its own, since a type says
// nothing of it: in 32 bits an LRESULT is the same type as an HRESULT.
template <class Function> class SystemFunction {
    using Result = typename ResultOf<Function>::type;
    struct NoResult {};
    using Failure = std::conditional_t<std::is_void_v<Result>, NoResult, Result>;

public:
    // For a function without a result.
    constexpr SystemFunction(const wchar_t* library, const char* name) : library_(library), name_(name) {
        static_assert(std::is_void_v<Result>, "a function with a result names its failure");
    }
    constexpr SystemFunction(const wchar_t* library, const char* name, Failure failure)
        : library_(library), name_(name), failure_(failure) {
        static_assert(!std::is_void_v<Result>, "a function without a result has no failure");
    }
    constexpr SystemFunction(const wchar_t* library, const char* name, LastErrorAsHresult)
        : library_(library), name_(name), hresult_of_last_error_(true) {
        static_assert(std::is_same_v<Result, HRESULT>, "only an HRESULT can carry the last error");
    }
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

    template <class... Args> Result operator()(Args&&... args) const {
        if (const Function function = get()) return function(std::forward<Args>(args)...);
        if constexpr (std::is_same_v<Result, HRESULT>) {
            if (hresult_of_last_error_) return HRESULT_FROM_WIN32(GetLastError());
        }
        if constexpr (!std::is_void_v<Result>) return failure_;
    }

private:
    const wchar_t* library_;
    const char* name_;
    [[no_unique_address]] Failure failure_{};
    bool hresult_of_last_error_ = false;
    mutable std::atomic<Function> function_{};
};

}  // namespace vemo
