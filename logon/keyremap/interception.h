// Our layer over interception.dll, the library of the keyboard filter driver that a device brings.
#pragma once

#include <functional>

#include "base/files.h"
#include "base/handles.h"
#include "logon/keyremap/remapper.h"

namespace vemo::logon {

class Interception {
public:
    // False when the library, or one of its functions, is missing.
    explicit operator bool() const;

    // Holds back every keystroke of the device, lets `edit` change it and passes it on, until the driver gives no more.
    void filter_keystrokes(const std::function<void(KeyStroke&)>& edit) const;

private:
    using Context = void*;
    using Device = int;
    using Predicate = int (*)(Device);

    template <class Function> Function* find(const char* name) const {
        return find_export<Function*>(library_.get(), name);
    }

    // The driver's library comes with the program, in its folder.
    UniqueModule library_{LoadLibraryW(join_path(folder_of(module_path()), L"interception.dll").c_str())};
    Context (*create_context_)() = find<Context()>("interception_create_context");
    void (*destroy_context_)(Context) = find<void(Context)>("interception_destroy_context");
    Predicate is_keyboard_ = find<int(Device)>("interception_is_keyboard");
    void (*set_filter_)(Context, Predicate, WORD) = find<void(Context, Predicate, WORD)>("interception_set_filter");
    Device (*wait_)(Context) = find<Device(Context)>("interception_wait");
    int (*receive_)(Context, Device, void*, UINT) = find<int(Context, Device, void*, UINT)>("interception_receive");
    int (*send_)(Context, Device, void*, UINT) = find<int(Context, Device, void*, UINT)>("interception_send");
};

}  // namespace vemo::logon
