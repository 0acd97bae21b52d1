// Stops exceptions where they may not go on: at exports, COM methods, window procedures and service entries.
#pragma once

#include <type_traits>

namespace vemo {

// The result of `body`, or `failure` when it throws.
template <class Body> std::invoke_result_t<Body> guarded(std::invoke_result_t<Body> failure, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

template <class Body> void guarded(Body&& body) noexcept {
    guarded(false, [&] { return body(), true; });
}

}  // namespace vemo
