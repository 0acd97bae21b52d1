#include "cfgstore/vlist/text.h"

#include <algorithm>
#include <cstdint>

#include "base/text.h"
#include "cfgstore/tree/error_log.h"
#include "cfgstore/tree/text_writer.h"

namespace vemo {
namespace {

using cfg::Layer;
using cfgstore::Token;
using cfgstore::TokenKind;

struct LayerWords {
    Layer layer;
    std::string_view entry;
    std::string_view node_type;
};

constexpr LayerWords kLayerWords[] = {
    {Layer::local, "value", ""},
    {Layer::group, "groupvalue", "group"},
    {Layer::user, "uservalue", "user"},
    {Layer::usergroup, "usergroupvalue", "usergroup"},
};

const LayerWords& words_of(Layer layer) { return kLayerWords[static_cast<size_t>(layer)]; }

bool fail(const std::string& message) {
    cfgstore::log_error(message.c_str());
    return false;
}

void take_flags(vlist_node& node, std::string_view name, std::string_view value) {
    if (name == "runtime") node.runtime = vlist_is_true(value);
    if (name == "machinespecific") node.machinespecific = vlist_is_true(value);
    if (name == "system_setting") node.system_setting = vlist_is_true(value);
    if (name == "deletable") node.deletable = vlist_is_true(value);
    if (name == "runtime" || name == "type" || name.starts_with("displayname") || name.starts_with("tooltip")) {
        node.is_parameter = true;
    }
}

void take_entry(vlist_node& node, std::string_view name, std::string_view value) {
    for (const LayerWords& words : kLayerWords) {
        if (name == words.entry) {
            node.text(words.layer) = value;
            return;
        }
        if (name == "nodetype" && value == words.node_type) node.node_type = words.layer;
    }
    if (vlist_set_attribute(node, name, value)) take_flags(node, name, value);
}

// Ends the text after its first `limit` bytes, and remembers that it did.
class BoundedSource final : public cfgstore::ByteSource {
public:
    BoundedSource(cfgstore::ByteSource& inner, size_t limit) : inner_(inner), left_(limit) {}

    int next_byte() override {
        if (left_ == 0) {
            cut_ = true;
            return kEnd;
        }
        --left_;
        return inner_.next_byte();
    }
    [[nodiscard]] bool cut() const { return cut_; }

private:
    cfgstore::ByteSource& inner_;
    size_t left_;
    bool cut_ = false;
};

class Parser {
public:
    Parser(int flags, vlist_list& tree, size_t node_limit, const BoundedSource* bounded = nullptr)
        : flags_(flags), tree_(tree), nodes_left_(node_limit), bounded_(bounded) {}

    [[nodiscard]] bool too_many_nodes() const { return too_many_nodes_; }

    bool read(cfgstore::ByteSource& source) {
        int line = 1;
        for (Token token; cfgstore::tree_tokenizer(source, cfgstore::ScanMode::agent, token, &line);) {
            if (!take(token)) return false;
            if ((flags_ & VLIST_FIRST_CLASS) && token.kind == TokenKind::close_tag && open_.empty()) return true;
        }
        // Taken for whole, a cut-off settings tree would reset every setting behind the cut. A text that we cut
        // ourselves is the caller's to report.
        if (bounded_ && bounded_->cut()) return false;
        return open_.empty() || fail("Syntax error: Class <" + open_.back()->name + "> is not closed\n");
    }

private:
    static std::string name_of(const Token& token) {
        return to_lower(token.name().substr(0, cfgstore::kMaxNameLength));
    }

    bool count_node() {
        if (nodes_left_ == 0) return !(too_many_nodes_ = true);
        --nodes_left_;
        return true;
    }

    bool take(const Token& token) {
        if ((token.kind == TokenKind::open_tag || token.kind == TokenKind::entry) && !count_node()) return false;
        switch (token.kind) {
            case TokenKind::open_tag:
                return open(name_of(token));
            case TokenKind::close_tag:
                return close(name_of(token));
            case TokenKind::entry:
                return entry(name_of(token), token.value());
            case TokenKind::blank:
                return count_keepalive();
            case TokenKind::too_long:
                return fail("WARNING: buffer size exceeded!\n");
            case TokenKind::error:
                return !(flags_ & VLIST_STOP_AT_ERROR);
            default:
                return true;
        }
    }

    bool open(const std::string& name) {
        if (open_.size() == cfgstore::kMaxTreeDepth) {
            std::fprintf(stderr, "Syntax error: unexpected <%s>\n", name.c_str());
            return false;
        }
        open_.push_back(&(open_.empty() ? tree_ : open_.back()->children).add(name));
        return true;
    }

    bool close(const std::string& name) {
        const std::string innermost = open_.empty() ? "" : open_.back()->name;
        if (name != innermost) return fail("Syntax error: Class <" + innermost + "> meets <" + name + ">\n");
        open_.pop_back();
        return true;
    }

    bool entry(const std::string& name, std::string_view value) {
        if (open_.empty()) return false;
        if (flags_ & VLIST_ENTRIES_AS_NODES) {
            open_.back()->children.add(name).value = value;
        } else {
            take_entry(*open_.back(), name, value);
        }
        return true;
    }

    bool count_keepalive() {
        constexpr int kSecondsPerBlank = 15;
        constexpr int kLongestWait = 180;
        if (flags_ & VLIST_COUNT_KEEPALIVES) seconds_waited_ += kSecondsPerBlank;
        return seconds_waited_ <= kLongestWait || fail("Parse timeout, too many keepalive symbols from RM server.\n");
    }

    int flags_;
    vlist_list& tree_;
    size_t nodes_left_;
    const BoundedSource* bounded_;
    bool too_many_nodes_ = false;
    std::vector<vlist_node*> open_;
    int seconds_waited_ = 0;
};

void write_wire(cfgstore::TextWriter& out, const vlist_list& list) {
    for (const vlist_node& node : list) {
        out.open(node.name);
        write_wire(out, node.children);
        for (const LayerWords& words : kLayerWords) {
            if (const vlist_text& text = node.text(words.layer)) out.entry(words.entry, *text);
        }
        if (node.node_type != Layer::local) out.entry("nodetype", words_of(node.node_type).node_type);
        for (const auto& [name, value] : node.attributes) out.entry(name, value);
        out.close(node.name);
    }
}

void write_indented(std::string& out, const vlist_list& list, size_t depth, VlistDetail detail) {
    const bool everything = detail == VlistDetail::everything;
    const auto entry = [&](std::string_view name, const std::string& value) {
        out.append(depth + 1, '\t').append(name).append("=<").append(value).append(">\n");
    };
    for (const vlist_node& node : list) {
        out.append(depth, '\t').append("<" + node.name + ">\n");
        write_indented(out, node.children, depth + 1, detail);
        for (const Layer layer : {Layer::local, Layer::user, Layer::group, Layer::usergroup}) {
            const vlist_text& text = node.text(layer);
            if (text && (everything || layer == Layer::local)) entry(words_of(layer).entry, *text);
        }
        if (node.system_setting) out += "system_setting=<true>\n";
        if (everything) {
            for (const auto& [name, value] : node.attributes) entry(name, value);
        }
        out.append(depth, '\t').append("</" + node.name + ">\n");
    }
}

}  // namespace

int vlist_parse(cfgstore::ByteSource& source, int flags, vlist_list& tree) {
    if (!(flags & VLIST_ENTRIES_AS_NODES)) tree = {};
    return Parser(flags, tree, SIZE_MAX).read(source) ? 0 : -1;
}

int vlist_parse(cfgstore::ByteSource& source, int flags, vlist_list& tree, const VlistLimits& limits) {
    if (!(flags & VLIST_ENTRIES_AS_NODES)) tree = {};
    BoundedSource bounded(source, limits.bytes);
    Parser parser(flags, tree, limits.nodes, &bounded);
    if (parser.read(bounded)) return 0;
    return bounded.cut() || parser.too_many_nodes() ? kVlistTooLarge : -1;
}

std::string vlist_to_text(const vlist_list& list) {
    cfgstore::TextWriter out("", "");
    write_wire(out, list);
    return out.take();
}

bool vlist_write_file(std::FILE* file, const vlist_list& list, size_t depth, VlistDetail detail) {
    std::string text;
    write_indented(text, list, depth, detail);
    return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

}  // namespace vemo
