// Owning types for Windows handles and heap blocks. Their clean-up keeps the thread's last error.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <memory>
#include <utility>

namespace vemo {

class KeepLastError {
public:
    KeepLastError() = default;
    KeepLastError(const KeepLastError&) = delete;
    KeepLastError& operator=(const KeepLastError&) = delete;
    ~KeepLastError() { SetLastError(error_); }

private:
    DWORD error_ = GetLastError();
};

// Owns a handle that `Close` releases. Null and INVALID_HANDLE_VALUE both mean none; get() then gives null.
template <class Handle, auto Close> class Unique {
public:
    Unique() = default;
    explicit Unique(Handle handle) : handle_(is_none(handle) ? Handle() : handle) {}
    Unique(Unique&& other) noexcept : handle_(other.release()) {}
    Unique& operator=(Unique&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~Unique() { reset(); }

    explicit operator bool() const { return !is_none(handle_); }
    Handle get() const { return *this ? handle_ : Handle(); }
    Handle release() { return std::exchange(handle_, Handle()); }

    // For an out parameter.
    Handle* put() {
        reset();
        return &handle_;
    }

    void reset(Handle handle = Handle()) {
        const Handle old = std::exchange(handle_, handle);
        if (is_none(old)) return;
        const KeepLastError keep;
        Close(old);
    }

private:
    static bool is_none(Handle handle) { return !handle || (INT_PTR)handle == -1; }

    Handle handle_{};
};

using UniqueHandle = Unique<HANDLE, CloseHandle>;
using UniqueKey = Unique<HKEY, RegCloseKey>;
using UniqueFind = Unique<HANDLE, FindClose>;
using UniqueService = Unique<SC_HANDLE, CloseServiceHandle>;
using UniqueModule = Unique<HMODULE, FreeLibrary>;
using UniqueSid = Unique<PSID, FreeSid>;

// A std::unique_ptr deleter that calls `Free`.
template <auto Free> struct Deleter {
    template <class T> void operator()(T* block) const {
        const KeepLastError keep;
        Free(block);
    }
};

inline void free_on_process_heap(void* block) { HeapFree(GetProcessHeap(), 0, block); }

template <class T> using HeapPtr = std::unique_ptr<T, Deleter<free_on_process_heap>>;
template <class T> using LocalPtr = std::unique_ptr<T, Deleter<LocalFree>>;
template <class T> using MallocPtr = std::unique_ptr<T, Deleter<std::free>>;

// Runs an action at the end of the scope, for clean-up that has no type of its own.
template <class Action> class ScopeExit {
public:
    explicit ScopeExit(Action action) : action_(std::move(action)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;
    ~ScopeExit() {
        const KeepLastError keep;
        action_();
    }

private:
    Action action_;
};

// An export of `module` as the function pointer type `Function`, or null.
template <class Function> Function find_export(HMODULE module, const char* name) {
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// An unnamed event that stays set until it is reset.
inline UniqueHandle make_event() { return UniqueHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr)); }

// Whether the object is signalled, or becomes so within the time: the pause that a stop event can end.
inline bool is_signalled(HANDLE object, DWORD within_ms = 0) {
    return WaitForSingleObject(object, within_ms) == WAIT_OBJECT_0;
}

}  // namespace vemo
