#pragma once

#include <cstddef>
#include <vector>

#include "tray/network/adapter.h"

namespace tray {

// Asks Windows for its network adapters, and keeps its buffer from one call to the next.
class AdapterQuery {
public:
    // Empty after a failure, which is logged.
    std::vector<Adapter> list();

private:
    bool grow(size_t size);

    std::vector<std::byte> buffer_;
};

}  // namespace tray
