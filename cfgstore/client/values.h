// Setting values: their layers, their wire form and their truth. Needs no Windows.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "base/text.h"

namespace vemo::cfg {

enum class Layer { local, group, user, usergroup };

// The five characters that structure a tree text travel as "&" and two or three letters.
struct Escape {
    char plain;
    std::string_view wire;
};

inline constexpr Escape kEscapes[] = {{'&', "&amp"}, {'<', "&lt"}, {'>', "&gt"}, {'[', "&lb"}, {']', "&rb"}};

inline std::string escape_value(std::string_view plain) {
    std::string wire;
    wire.reserve(plain.size());
    for (const char c : plain) {
        const Escape* escape = std::ranges::find(kEscapes, c, &Escape::plain);
        wire += escape != std::end(kEscapes) ? escape->wire : std::string_view(&c, 1);
    }
    return wire;
}

// An "&" that begins none of the five forms stays as it is.
inline std::string unescape_value(std::string_view wire) {
    std::string plain;
    plain.reserve(wire.size());
    while (!wire.empty()) {
        const Escape* escape =
            std::ranges::find_if(kEscapes, [&](const Escape& e) { return wire.starts_with(e.wire); });
        const bool escaped = escape != std::end(kEscapes);
        plain += escaped ? escape->plain : wire.front();
        wire.remove_prefix(escaped ? escape->wire.size() : 1);
    }
    return plain;
}

inline bool is_true_word(std::string_view text) {
    constexpr std::string_view kTrueWords[] = {"true", "t", "yes", "y", "1", "ja", "j", "wahr", "w"};
    return std::ranges::any_of(kTrueWords, [&](std::string_view word) { return equals_nocase(text, word); });
}

}  // namespace vemo::cfg
