// The requests that are answered with one value.
#include "cfgstore/daemon/commands.h"
#include "cfgstore/tree/classpath.h"
#include "cfgstore/tree/error_log.h"

namespace vemo::cfgstore {
namespace {

std::string read_only_argument(RequestReader& arguments, const char* usage) {
    if (!arguments.more()) throw Refusal{usage};
    std::string dotted = arguments.read_last_word(kMaxWordLength, "Bad classpath");
    if (dotted.empty()) throw Refusal{"Classpath is missing"};
    return dotted;
}

const std::string* find_entry(const setup_node& node, std::string_view name) {
    for (const Layer layer : kLayers) {
        if (name == kValueNames[layer]) return node.committed[layer].get();
    }
    return find_attribute(node, name);
}

}  // namespace

std::string undefined(std::string_view dotted, std::string_view reason) {
    log_error(("Setting " + std::string(dotted) + " is not defined (" + std::string(reason) + ")\n").c_str());
    return nak(reason);
}

std::string cmd_get(const Request& request) {
    const std::string dotted = read_only_argument(request.arguments, "Usage: get <classpath>");
    const ClassPath path = parse_classpath(dotted).value_or(ClassPath());

    const auto [lock, tree] = request.session.store.lock();
    const setup_node* node = resolve_classpath(tree, path, request.session.view());
    if (!node || !effective_value(*node)) node = resolve_template_path(tree, path);
    if (!node) return undefined(dotted, "No value available");

    const std::string* value = request.session.store.emergency() ? default_value(*node) : effective_value(*node);
    if (!value) return nak("No value available");
    const std::string* translation = *value == "###LOC_DEFAULT###" ? localized_default_text(tree, dotted) : nullptr;
    return ack(translation ? *translation : *value);
}

std::string cmd_vget(const Request& request) {
    const std::string dotted = read_only_argument(request.arguments, "Usage: get <classpath>");
    auto path = parse_classpath(dotted);
    if (!path) return nak("No value available");
    const std::string entry = path->back();
    path->pop_back();
    if (entry.empty()) return nak("Entryname is missing");

    const auto [lock, tree] = request.session.store.lock();
    const setup_node* exact = resolve_classpath(tree, *path, request.session.view());
    if (const std::string* value = exact ? find_entry(*exact, entry) : nullptr) return ack(*value);

    const setup_node* pattern = resolve_template_path(tree, *path);
    if (!pattern) return undefined(dotted, "No value available");
    const std::string* value = find_entry(*pattern, entry);
    return value ? ack(*value) : nak("Value not found");
}

std::string cmd_numinstances(const Request& request) {
    const std::string dotted = read_only_argument(request.arguments, "Usage: numinstances classpath");
    if (!is_template_name(dotted)) return nak("Class is no template class");

    const View view = request.session.view();
    const auto [lock, tree] = request.session.store.lock();
    const auto [siblings, template_class] = locate(tree, dotted, view);
    if (!template_class) return undefined(dotted, "Class not found");
    const InstanceScope scope = request.session.store.counted_instances(view);
    return ack(std::to_string(count_instances(*siblings, *template_class, scope)));
}

std::string cmd_getinstancenr(const Request& request) {
    RequestReader& arguments = request.arguments;
    if (!arguments.more()) return nak("Usage: getinstancenr <classpath> <uuid>");
    const std::string dotted = arguments.read_word(kMaxWordLength, "Bad classpath");
    if (!arguments.more()) return nak("UUID is missing");
    if (!is_template_name(dotted)) return nak("Class is no template class");
    const std::string uuid = arguments.read_last_word(kMaxIdLength, "Unknown UUID");
    if (uuid.empty()) return nak("UUID is missing");

    const View view = request.session.view();
    const auto [lock, tree] = request.session.store.lock();
    const auto [siblings, template_class] = locate(tree, dotted, view);
    if (!template_class) return undefined(dotted, "Template class not found");
    const setup_node* instance = find_instance_by_uuid(*siblings, *template_class, uuid, view);
    return instance ? ack(instance_number(*instance)) : nak("Unknown UUID");
}

}  // namespace vemo::cfgstore
