// The node actions that the setup store records at each commit, as far as they are meant for this service. Needs no
// Windows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bootprep {

inline constexpr std::string_view kActionPrefix = "bootprepd:";
// The longest line that is read; the rest of a longer one is dropped.
inline constexpr std::size_t kActionLineLimit = 511;
// The room that the system configuration tool's command line leaves for the items.
inline constexpr std::size_t kItemTextLimit = 4000;

class NodeActions {
public:
    // Takes every line of an action file that begins with the prefix, in any case. Lines end in LF or CR LF.
    void add_file(std::string_view content);

    bool empty() const { return items_.empty(); }
    const std::vector<std::string>& items() const { return items_; }

    // The items, each followed by ";", split into texts of at most `limit` characters without cutting an item; an
    // item that is longer on its own makes a text of its own.
    std::vector<std::string> joined(std::size_t limit = kItemTextLimit) const;

private:
    void add(std::string item);

    std::vector<std::string> items_;  // the first form of each, compared without case
};

}  // namespace bootprep
