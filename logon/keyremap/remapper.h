// Turns the last key of Ctrl+Alt+Del into another one. Needs no Windows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace vemo::logon {

using ScanCode = std::uint16_t;
constexpr ScanCode kNoSubstitute = 0, kInsert = 0x52, kEnd = 0x4F;

// As the keyboard driver hands it over.
struct KeyStroke {
    ScanCode code;
    std::uint16_t state;
    std::uint32_t information;
};
static_assert(sizeof(KeyStroke) == 8);

class Remapper {
public:
    // Takes every stroke in order, and changes its code where it completes the combination.
    void remap(KeyStroke& stroke, ScanCode substitute);

private:
    static constexpr std::uint16_t kUp = 1, kExtended = 2;

    struct Key {
        ScanCode code;
        std::uint16_t down_state;
        bool held = false;
        // Set while it is down as the third key. It repeats and is released as it was pressed, so nothing sticks.
        std::optional<ScanCode> pressed_as;
    };

    // Left Ctrl, left Alt, and the Delete key beside the arrows.
    std::array<Key, 3> keys_{{{0x1D, 0}, {0x38, 0}, {0x53, kExtended}}};
};

}  // namespace vemo::logon
