#include "cfgstore/compiler/ranges.h"

#include <cctype>
#include <cstdio>
#include <optional>

#include "base/text.h"

namespace vemo::cfgstore {
namespace {

// Nothing for a malformed text, which is reported.
std::optional<int> count_items(const std::string& path, const std::string& name, const std::string& text) {
    const auto complain = [&](const std::string& complaint) {
        std::fprintf(stderr, "%s%s\n%s=<%s>\n\n", complaint.c_str(), path.c_str(), name.c_str(), text.c_str());
        return std::nullopt;
    };
    int items = 0;
    bool in_item = false;
    for (int position = 0; const unsigned char character : text) {
        if (character == '[' || character == ']') {
            if (in_item == (character == '['))
                return complain(format("Error: Syntax error at position %i in range of ", position));
            if (in_item) ++items;
            in_item = !in_item;
        } else if (!in_item && std::isalnum(character) && !text.starts_with('!')) {
            return complain(
                format("Error: Syntax error (out of band characters) at position %i detected in range of ", position));
        }
        ++position;
    }
    if (in_item) return complain("Error: Unterminated range item in range of ");
    return items;
}

bool has_valid_ranges(const setup_node& node, const std::string& path) {
    const std::string* range = find_attribute(node, "range");
    if (!range) return true;

    const std::optional<int> wanted = count_items(path, "range", *range);
    bool valid = wanted.has_value();
    for (const auto& [attribute, text] : node.attributes) {
        if (!attribute.starts_with("range[")) continue;
        const std::string name(attribute);
        const std::optional<int> items = count_items(path, name, text);
        if (items && wanted && items != wanted) {
            std::fprintf(stderr, "The following range has invalid number of elements (has %i and should have %i):%s",
                         *items, *wanted, path.c_str());
            std::fprintf(stderr, "\nrange=<%s>\n%s=<%s>\n\n", range->c_str(), name.c_str(), text.c_str());
        }
        valid = valid && items == wanted;
    }
    return valid;
}

int count_invalid(const NodeList& list, const std::string& prefix) {
    int invalid = 0;
    for (const setup_node& node : list) {
        const std::string path = prefix + node.name;
        if (!has_valid_ranges(node, path)) ++invalid;
        invalid += count_invalid(node.children, path + ".");
    }
    return invalid;
}

}  // namespace

int check_ranges(const NodeList& tree) { return count_invalid(tree, ""); }

}  // namespace vemo::cfgstore
