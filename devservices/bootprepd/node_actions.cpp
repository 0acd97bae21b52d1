#include "devservices/bootprepd/node_actions.h"

#include <algorithm>
#include <utility>

#include "base/text.h"

namespace bootprep {

void NodeActions::add_file(std::string_view content) {
    while (!content.empty()) {
        const std::size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
        line = line.substr(0, kActionLineLimit);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (vemo::starts_with_nocase(line, kActionPrefix)) add(std::string(line.substr(kActionPrefix.size())));
    }
}

void NodeActions::add(std::string item) {
    const auto same = [&item](const std::string& known) { return vemo::equals_nocase(known, item); };
    if (std::ranges::none_of(items_, same)) items_.push_back(std::move(item));
}

std::vector<std::string> NodeActions::joined(std::size_t limit) const {
    std::vector<std::string> texts;
    std::string text;
    for (const std::string& item : items_) {
        if (!text.empty() && text.size() + item.size() + 1 > limit) texts.push_back(std::exchange(text, {}));
        text += item + ";";
    }
    if (!text.empty()) texts.push_back(std::move(text));
    return texts;
}

}  // namespace bootprep
