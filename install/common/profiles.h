// The user profiles of the device.
#pragma once

#include <string>
#include <vector>

namespace vemo {

struct Profile {
    std::wstring sid;
    std::wstring path;  // with its variables expanded

    // The last part of the path.
    [[nodiscard]] std::wstring name() const;
    // Whether the path is that of one of Windows' own accounts.
    [[nodiscard]] bool is_of_service() const;
};

// As the 64-bit registry view or the program's own lists them; empty when the list cannot be read.
[[nodiscard]] std::vector<Profile> list_profiles(bool x64);

}  // namespace vemo
