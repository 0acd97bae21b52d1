#include "cfgstore/tree/reader.h"

#include <cstdio>
#include <optional>

#include "base/text.h"
#include "cfgstore/tree/classpath.h"

namespace vemo::cfgstore {
namespace {

void describe(setup_node& node, const std::string& name, std::string_view value) {
    if (name == "node_action") {
        node.node_action = make_text(value);
    } else if (name == "value") {
        node.committed[Layer::local] = make_text(value);
        set_attribute(node, "defaultvalue", value);
    } else {
        if (name == "runtime") node.runtime = is_true_word(value);
        if (name == "bkonly") node.bkonly = is_true_word(value);
        set_attribute(node, name, value);
    }
}

class Reader {
public:
    // Without a profile layer the text is a definition.
    Reader(NodeList& tree, std::optional<Layer> profile, Strictness strictness)
        : tree_(tree), profile_(profile), strict_(strictness == Strictness::stop_at_first_error) {}

    ReadResult read(ByteSource& source) {
        const ScanMode mode = strict_ ? ScanMode::definition : ScanMode::normal;
        for (Token token; tree_tokenizer(source, mode, token, &line_);) {
            if (!take(token)) return ReadResult::failed;
        }
        if (last_failed_) return ReadResult::failed;
        return flawed_ || !path_.empty() ? ReadResult::flawed : ReadResult::clean;
    }

private:
    // False ends the read.
    bool take(const Token& token) {
        switch (token.kind) {
            case TokenKind::open_tag:
                return note(open_class(token.name()), "Syntax error: line %d: cannot create class.\n");
            case TokenKind::close_tag:
                if (path_.empty()) return note(false, "Syntax error: line %d: no class is open.\n");
                return close_class(token.name()) || tolerant();
            case TokenKind::entry:
                return note(apply_entry(token), "Syntax error: line %d: cannot parse entry.\n") || tolerant();
            case TokenKind::error:
                std::fprintf(stderr, "Error: line %d: cannot read token.\n", line_);
                flawed_ = true;
                return !strict_;
            default:
                return true;
        }
    }

    [[nodiscard]] bool tolerant() const { return !strict_ && !profile_; }

    // The complaint is a format for the line number and the innermost class.
    bool note(bool succeeded, const char* complaint) {
        if (!succeeded) std::fprintf(stderr, complaint, line_, path_.empty() ? "" : path_.back().c_str());
        last_failed_ = !succeeded;
        flawed_ |= last_failed_;
        return succeeded;
    }

    setup_node* create_innermost() {
        const auto [node, created] = add_class(tree_, path_, profile_.has_value());
        if (created && profile_) node->instance_layer = *profile_;
        return node;
    }

    bool open_class(std::string_view written_name) {
        // No close tag can bear such a name, so the class would spoil every profile written from now on.
        if (profile_ && (written_name.starts_with('=') || written_name.starts_with('#'))) return false;
        path_.push_back(to_lower(written_name));
        return create_innermost() != nullptr;
    }

    bool close_class(std::string_view written_name) {
        const std::string name = to_lower(written_name);
        // A class that was opened as "name$" has been given a number in place of the "$".
        const bool numbered =
            !profile_ && name.ends_with('$') && path_.back().starts_with(name.substr(0, name.size() - 1));
        const bool matches = note(name == path_.back() || numbered, "Syntax error: line %d: expected: </%s>.\n");
        path_.pop_back();
        return matches;
    }

    bool apply_entry(const Token& token) {
        if (token.name().size() > kMaxNameLength) return false;
        const std::string name = to_lower(token.name());
        if (profile_) return set_parameter(name, *profile_, token.value());

        constexpr std::size_t kShortestEntry = 5;
        setup_node* node = resolve_classpath(tree_, path_);
        if (!node || token.text.size() < kShortestEntry) return false;
        describe(*node, name, token.value());
        return true;
    }

    bool set_parameter(const std::string& name, Layer layer, std::string_view value) {
        path_.push_back(name);
        setup_node* node = create_innermost();
        path_.pop_back();
        if (node) node->committed[layer] = make_text(value);
        return node != nullptr;
    }

    NodeList& tree_;
    const std::optional<Layer> profile_;
    const bool strict_;
    ClassPath path_;
    int line_ = 1;
    bool flawed_ = false;
    bool last_failed_ = false;
};

}  // namespace

ReadResult read_tree_text(ByteSource& source, NodeList& tree, Strictness strictness) {
    return Reader(tree, std::nullopt, strictness).read(source);
}

ReadResult parse_profile(ByteSource& source, NodeList& tree, Layer layer) {
    return Reader(tree, layer, Strictness::go_on_after_errors).read(source);
}

}  // namespace vemo::cfgstore
