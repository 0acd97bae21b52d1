// libFuzzer's way in. scripts/fuzz.sh compiles it once for each target.
#include <cstdint>

#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vemo::fuzz::FUZZ_TARGET({reinterpret_cast<const char*>(data), size});
    return 0;
}
