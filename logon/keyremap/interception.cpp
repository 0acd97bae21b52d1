#include "logon/keyremap/interception.h"

namespace vemo::logon {

Interception::operator bool() const {
    return create_context_ && destroy_context_ && is_keyboard_ && set_filter_ && wait_ && receive_ && send_;
}

void Interception::filter_keystrokes(const std::function<void(KeyStroke&)>& edit) const {
    const Context context = create_context_();
    if (!context) return;
    const ScopeExit destroy([&] { destroy_context_(context); });

    constexpr WORD kAllKeyStates = 0xFFFF;
    set_filter_(context, is_keyboard_, kAllKeyStates);
    for (;;) {
        const Device device = wait_(context);
        KeyStroke stroke{};
        if (receive_(context, device, &stroke, 1) < 1) return;
        edit(stroke);
        send_(context, device, &stroke, 1);
    }
}

}  // namespace vemo::logon
