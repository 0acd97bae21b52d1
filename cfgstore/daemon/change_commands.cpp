// The requests of a transaction. They fill in pending values and change flags, which the commit applies.
#include <utility>

#include "base/text.h"
#include "cfgstore/daemon/commands.h"
#include "cfgstore/daemon/commit.h"
#include "cfgstore/tree/classpath.h"

namespace vemo::cfgstore {
namespace {

constexpr char kIdMissing[] = "Transaction ID is missing";
constexpr char kNoParameter[] = "Parameter not found";

void require_transaction(const Request& request) {
    if (request.session.transaction_id.empty()) throw Refusal{"No transaction active"};
}

void require_arguments(const Request& request, const char* otherwise) {
    if (!request.arguments.more()) throw Refusal{otherwise};
}

// Reads the last argument, which has to name the open transaction.
void read_transaction_id(const Request& request, const char* missing = kIdMissing) {
    const std::string id = request.arguments.read_last_word(kMaxIdLength, "Invalid transaction ID: too long");
    if (id.empty()) throw Refusal{missing};
    if (id != request.session.transaction_id) throw Refusal{"Invalid transaction ID: " + id};
}

std::string read_bracketed_path_and_id(const Request& request, const char* usage) {
    require_arguments(request, usage);
    std::string dotted = request.arguments.read_bracketed_value(kMaxWordLength, "Bad classpath");
    read_transaction_id(request);
    return dotted;
}

std::string accepted(const Request& request) {
    request.session.sets_saved_layer |= is_saved(request.layer);
    return ack(request.session.transaction_id);
}

bool is_runtime_parameter(const setup_node* exact, const setup_node* pattern) {
    for (const setup_node* node : {exact, pattern}) {
        if (const std::string* runtime = node ? find_attribute(*node, "runtime") : nullptr)
            return is_true_word(*runtime);
    }
    return true;
}

bool passes_through_instance(const NodeList& tree, ClassPathView path) {
    for (; !path.empty(); path = path.first(path.size() - 1)) {
        const setup_node* node = resolve_classpath(tree, path);
        if (node && node->template_link) return true;
    }
    return false;
}

void stage(setup_node& node, Layer layer, const std::string* value) {
    node.pending.set(layer, value ? make_text(*value) : nullptr);
    node.change.changed[layer] = true;
}

void unstage(setup_node& node, Layer layer) {
    node.pending.set(layer, nullptr);
    node.change.changed[layer] = false;
}

// Null when the value was taken, else the reason why not.
const char* stage_value(NodeList& tree, const ClassPath& path, Layer layer, const std::string& value) {
    const ClassPath template_path = template_classpath(tree, path);
    const setup_node* pattern = resolve_classpath(tree, template_path);
    setup_node* node = resolve_classpath(tree, path);
    if (!node && !pattern) return kNoParameter;
    if (!is_runtime_parameter(node, pattern)) return "Parameter is no runtime parameter";

    if (layer == Layer::local && pattern && (!node || !node->committed[layer])) {
        const std::string* inherited =
            pattern->committed[layer] ? pattern->committed[layer].get() : default_value(*pattern);
        if (!inherited) return "Parameter invalid";
        if (*inherited == value) {
            if (node) unstage(*node, layer);
            return nullptr;
        }
    }
    if (!node) {
        materialize_instance_path(tree, path, template_path, layer);
        node = resolve_classpath(tree, path);
        if (!node) return "Invalid instance number";
    }
    if (path != template_path && !passes_through_instance(tree, path)) return "Invalid instance";

    // The value outlives a clean-up that came before it.
    node->change.cleared[layer] = false;
    if (node->committed[layer] && *node->committed[layer] == value) {
        unstage(*node, layer);
    } else {
        stage(*node, layer, &value);
    }
    return nullptr;
}

std::string tran_start(const Request& request) {
    std::string& id = request.session.transaction_id;
    request.arguments.skip_rest_of_line();
    if (!id.empty()) return nak("Active transaction: " + id);
    id = request.session.store.next_transaction_id();
    request.session.sets_saved_layer = false;
    return ack("Transaction ID: " + id);
}

std::string tran_discard(const Request& request) {
    drop_pending_values(request.session.store.lock().tree);
    return ack(std::exchange(request.session.transaction_id, {}));
}

std::string tran_commit(const Request& request) {
    const auto unsaved = commit(request.session.store.lock().tree, request.session);
    request.session.store.host().after_commit();
    const std::string id = std::exchange(request.session.transaction_id, {});
    if (!unsaved) return ack(id);
    return nak(*unsaved == Layer::local ? "Cannot write local profile" : "Cannot write group profile");
}

}  // namespace

std::string cmd_tran(const Request& request) {
    constexpr char kUsage[] = "Use tran with start, discard or commit";
    constexpr char kIdRequired[] = "Transaction ID Required";
    require_arguments(request, "Command start or commit or discard missing");
    const std::string step = to_lower(request.arguments.read_word(kMaxWordLength, kUsage));
    if (step == "start") return tran_start(request);

    require_arguments(request, kIdRequired);
    if (step != "commit" && step != "discard") return nak(kUsage);
    require_transaction(request);
    read_transaction_id(request, kIdRequired);
    return step == "commit" ? tran_commit(request) : tran_discard(request);
}

std::string set_layer_value(const Request& request) {
    require_transaction(request);
    require_arguments(request, "Missing arguments for set");
    const std::string dotted = request.arguments.read_word(kMaxWordLength, "Bad classpath");
    if (dotted.empty() || dotted.starts_with('<') || !request.arguments.more()) return nak("Classpath is missing");
    const std::string value = request.arguments.read_bracketed_value(kMaxValueLength, "Bad value");
    read_transaction_id(request);

    try {
        const ClassPath path = parse_classpath(dotted).value_or(ClassPath());
        const char* refused = stage_value(request.session.store.lock().tree, path, request.layer, value);
        if (refused == kNoParameter) return undefined(dotted, refused);
        return refused ? nak(refused) : accepted(request);
    } catch (const std::bad_alloc&) {
        return nak("Not enough memory for new value");
    }
}

std::string reset_layer_value(const Request& request) {
    require_transaction(request);
    require_arguments(request, "Missing arguments for unset");
    const std::string dotted = request.arguments.read_word(kMaxWordLength, "Bad classpath");
    if (dotted.empty()) return nak("Classpath is missing");
    read_transaction_id(request);

    const auto [lock, tree] = request.session.store.lock();
    setup_node* node = resolve_classpath(tree, dotted);
    if (!node) return undefined(dotted, kNoParameter);
    if (!is_runtime_parameter(node, nullptr)) return nak("Parameter is no runtime parameter");
    try {
        stage(*node, request.layer, request.layer == Layer::local ? default_value(*node) : nullptr);
    } catch (const std::bad_alloc&) {
        return nak("Not enough memory for new value");
    }
    return accepted(request);
}

std::string new_layer_instance(const Request& request) {
    const std::string dotted = read_bracketed_path_and_id(request, "Usage: newinstance <classpath> transaction-id ");
    if (!is_template_name(dotted)) return nak("Class is no template class");

    const auto [lock, tree] = request.session.store.lock();
    const auto [siblings, template_class] = locate(tree, dotted);
    if (!template_class) return undefined(dotted, "Class not found");

    const std::size_t count = count_instances(*siblings, *template_class, InstanceScope::all);
    std::string name = siblings->free_name(template_prefix(template_class->name), count);
    if (name.size() > kMaxNameLength) return nak("Bad classpath");

    setup_node& instance = siblings->add_first(std::move(name));
    instance.added = true;
    instance.change.created = true;
    instance.template_link = template_class;
    instance.instance_layer = request.layer;
    add_uuid(instance, request.session.store.host().new_guid());
    return ack(instance_number(instance));
}

std::string cmd_delinstance(const Request& request) {
    const std::string dotted = read_bracketed_path_and_id(request, "Usage: delinstance <classpath> transaction-id ");

    const auto [lock, tree] = request.session.store.lock();
    setup_node* node = resolve_classpath(tree, dotted);
    if (!node) return nak("Class not found");
    if (!node->added) return nak("Class can not be deleted");
    node->change.removed = true;
    return accepted(request);
}

std::string clean_up_layer(const Request& request) {
    require_arguments(request, kIdMissing);
    require_transaction(request);
    read_transaction_id(request);

    for_each_node(request.session.store.lock().tree, [layer = request.layer](setup_node& node) {
        if (node.template_link && node.instance_layer == layer) node.change.removed = true;
        if (!node.committed[layer] && !node.pending[layer]) return;
        node.pending.set(layer, nullptr);
        (is_saved(layer) ? node.change.changed : node.change.cleared)[layer] = true;
    });
    return accepted(request);
}

}  // namespace vemo::cfgstore
