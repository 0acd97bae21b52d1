#include "logon/keyremap/remapper.h"

#include <algorithm>

namespace vemo::logon {

void Remapper::remap(KeyStroke& stroke, ScanCode substitute) {
    const auto key = std::ranges::find_if(keys_, [&](const Key& tracked) {
        return tracked.code == stroke.code && tracked.down_state == (stroke.state & ~kUp);
    });
    if (key == keys_.end()) return;

    const bool down = !(stroke.state & kUp);
    const bool is_third = down && !key->held && std::ranges::count_if(keys_, &Key::held) == 2;
    if (is_third && !key->pressed_as) key->pressed_as = substitute == kNoSubstitute ? key->code : substitute;

    if (key->pressed_as) {
        stroke.code = *key->pressed_as;
        if (!down) key->pressed_as.reset();
    } else {
        key->held = down;
    }
}

}  // namespace vemo::logon
