#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tray/network/adapter.h"

namespace tray {

// Asks Windows for its network adapters, and keeps its buffer from one call to the next.
class AdapterQuery {
public:
    // The gateway lookup ends its messages with a line end of their own.
    explicit AdapterQuery(std::wstring_view messageEnd = L"") : messageEnd_(messageEnd) {}

    // Empty after a failure, which is logged.
    std::vector<Adapter> list();

private:
    bool grow(size_t size);

    std::wstring messageEnd_;
    std::vector<std::byte> buffer_;
};

}  // namespace tray
