// The parsers of outside input, as the fuzzers drive them. Each aborts when the input breaks one of its promises.
#pragma once

#include <cstdlib>
#include <string_view>

namespace vemo::fuzz {

void readers(std::string_view input);
void requests(std::string_view input);
void vlist(std::string_view input);
void devices(std::string_view input);
// The reading of an agent command, up to its deadline, from a peer that closes after the input.
void commands(std::string_view input);

inline void require(bool promise_kept) {
    if (!promise_kept) std::abort();
}

}  // namespace vemo::fuzz
