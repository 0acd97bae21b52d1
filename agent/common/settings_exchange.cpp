#include "agent/common/settings_exchange.h"

#include <functional>

#include "agent/common/messages.h"
#include "base/encoding.h"
#include "base/handles.h"
#include "cfgstore/client/session.h"
#include "cfgstore/vlist/instances.h"
#include "cfgstore/vlist/stream.h"
#include "hostutil/logging.h"
#include "hostutil/scrambler.h"

namespace vemo::agent {
namespace {

using cfg::Layer;
using cfgstore::ClassPath;

// Settings that belong to the device alone, whatever the server holds.
constexpr const char* kExcluded[] = {"x.drivers.currentdriver", "x.drivers.currentconnectors",
                                     "sessions.pnlogin0.settings.lastusername",
                                     "sessions.pnlogin0.settings.lastdomain"};

void remove_excluded(vlist_list& tree) {
    for (const char* path : kExcluded) {
        if (const vlist_node* node = vlist_find(tree, std::string("vlist.") + path)) vlist_delete(tree, *node);
    }
}

// Walks the tree with each node's path from the root. `visit` returns whether to descend.
using Visitor = std::function<bool(vlist_node&, vlist_list&, const ClassPath&)>;
void walk(vlist_list& list, ClassPath& path, const Visitor& visit) {
    for (vlist_node& node : list) {
        path.push_back(node.name);
        if (visit(node, list, path)) walk(node.children, path, visit);
        path.pop_back();
    }
}
void walk(vlist_list& tree, const Visitor& visit) {
    ClassPath path;
    walk(tree, path, visit);
}

// The layer of an instance and the text of its uuid in that layer.
Layer instance_layer(const vlist_node& instance, const vlist_node& uuid) {
    Layer layer = instance.node_type;
    if (uuid.groupvalue) layer = Layer::group;
    if (uuid.usergroupvalue) layer = Layer::usergroup;
    if (uuid.uservalue) layer = Layer::user;
    return layer;
}

vlist_text uuid_text(const vlist_node& instance, Layer* layer_out = nullptr) {
    const vlist_node* uuid = instance.children.find("uuid");
    if (!uuid) return std::nullopt;
    const Layer layer = instance_layer(instance, *uuid);
    if (layer_out) *layer_out = layer;
    const vlist_text& text = uuid->text(layer);
    return text && !text->empty() ? text : std::nullopt;
}

// The first instance name of the template that no sibling bears yet.
std::string free_instance_name(vlist_list& siblings, const vlist_node& template_class, int& number) {
    number = static_cast<int>(vlist_count_instances(siblings, template_class));
    std::string name = vlist_instance_name(template_class.name, number);
    while (siblings.find(name)) name = vlist_instance_name(template_class.name, ++number);
    return name;
}

void add_device_instance(vlist_list& siblings, const vlist_node& template_class, vlist_node& server_instance,
                         vlist_list& server_siblings, Layer layer, const std::string& uuid) {
    int number = 0;
    const std::string name = free_instance_name(siblings, template_class, number);
    vlist_node& added = siblings.add(name, false);
    constexpr std::pair<Layer, std::uint16_t> kSetMarks[] = {{Layer::local, MARK_SET_VALUE},
                                                             {Layer::user, MARK_SET_USER},
                                                             {Layer::usergroup, MARK_SET_USERGROUP},
                                                             {Layer::group, MARK_SET_GROUP}};
    for (const auto& [each, mark] : kSetMarks) {
        if (server_instance.text(each)) {
            added.text(each) = server_instance.text(each);
            added.marks |= mark;
        }
    }
    added.marks |= MARK_NEW_INSTANCE;
    added.node_type = layer;
    added.instance_number = number;
    vlist_node& id = added.children.add("uuid", false);
    id.text(layer) = uuid;
    id.instance_number = number;
    id.node_type = layer;
    server_siblings.rename(server_instance, name);
    server_instance.instance_number = number;
}

void match_server_instances(vlist_list& server, vlist_list& device) {
    walk(server, [&](vlist_node& instance, vlist_list& server_siblings, const ClassPath& path) {
        if (instance.instance_number < 0) return true;
        Layer layer = Layer::local;
        const vlist_text uuid = uuid_text(instance, &layer);
        if (!instance.children.find("uuid")) return false;
        if (!uuid) {
            xplogErrA("Warning: (ADD_RMINST) Instance without serial found -> ignored\n");
            return false;
        }
        vlist_node* template_class = vlist_resolve(device, vlist_template_path(device, path));
        if (!template_class || template_class->name.empty() || template_class->name.back() != '%') return false;
        if (template_class->system_setting && (layer == Layer::user || layer == Layer::usergroup)) return false;
        vlist_list& siblings = *vlist_list_of(device, *template_class);
        // A device instance of another layer is another instance, even with the same uuid.
        if (vlist_node* pair = vlist_find_instance_by_uuid(siblings, *template_class, *uuid, layer);
            pair && pair->node_type == layer) {
            const int number = pair->instance_number;
            server_siblings.rename(instance, pair->name);
            instance.instance_number = number;
            return false;
        }
        add_device_instance(siblings, *template_class, instance, server_siblings, layer, *uuid);
        return false;
    });
}

bool server_keeps(vlist_list& server, const ClassPath& path, const std::string& uuid, Layer layer) {
    const ClassPath mapped = vlist_template_path(server, path);
    vlist_node* template_class = vlist_resolve(server, mapped);
    if (!template_class || template_class->name.empty() || template_class->name.back() != '%') return false;
    vlist_list& siblings = *vlist_list_of(server, *template_class);
    const vlist_node* pair = vlist_find_instance_by_uuid(siblings, *template_class, uuid, layer);
    if (!pair) return false;
    Layer pair_layer = Layer::local;
    uuid_text(*pair, &pair_layer);
    return pair_layer == layer;
}

void mark_deletions(vlist_list& server, vlist_list& device) {
    walk(device, [&](vlist_node& instance, vlist_list&, const ClassPath& path) {
        if (instance.instance_number < 0 || !instance.deletable ||
            (instance.node_type != Layer::local && instance.node_type != Layer::group))
            return true;
        const vlist_node* uuid = instance.children.find("uuid");
        if (!uuid) return false;
        const vlist_text& text = uuid->text(instance.node_type);
        if (text && !text->empty() && server_keeps(server, path, *text, instance.node_type)) return false;
        instance.marks |= MARK_DELETE_INSTANCE;
        if (!text || text->empty()) xplogErrA("Warning: Instance without serial found -> marked for deletion\n");
        return false;
    });
}

void compare_node_values(vlist_list& server, vlist_list& device) {
    walk(device, [&](vlist_node& node, vlist_list&, const ClassPath& path) {
        if (!node.value && node.attributes.empty()) return true;
        const vlist_node* theirs = vlist_resolve(server, path);
        if (theirs) {
            if (theirs->value && node.value != theirs->value) {
                node.value = theirs->value;
                node.marks |= MARK_SET_VALUE;
            }
            if (theirs->groupvalue && node.groupvalue != theirs->groupvalue) {
                node.groupvalue = theirs->groupvalue;
                node.marks |= MARK_SET_GROUP;
            } else if (!theirs->groupvalue && node.groupvalue) {
                node.marks |= MARK_RESET_GROUP;
            }
        } else {
            const std::string* fallback = vlist_find_attribute(node, "defaultvalue");
            if (node.value && (!fallback || *fallback != *node.value)) node.marks |= MARK_RESET_VALUE;
            if (node.groupvalue) node.marks |= MARK_RESET_GROUP;
        }
        return true;
    });
}

void take_user_values(vlist_list& server, vlist_list& device) {
    walk(server, [&](vlist_node& node, vlist_list&, const ClassPath& path) {
        if (!node.uservalue && !node.usergroupvalue) return true;
        vlist_node* mine = vlist_resolve(device, path);
        if (!mine || mine->system_setting) return true;
        if (node.uservalue) {
            mine->uservalue = node.uservalue;
            mine->marks |= MARK_SET_USER;
        }
        if (node.usergroupvalue) {
            mine->usergroupvalue = node.usergroupvalue;
            mine->marks |= MARK_SET_USERGROUP;
        }
        return true;
    });
}

int set_value(getsetup_t* store, const std::string& path, Layer layer, const std::string& plain) {
    switch (layer) {
        case Layer::local:
            return getsetup_setvalueA(store, path.c_str(), plain.c_str());
        case Layer::group:
            return getsetup_setgroupvalueA(store, path.c_str(), plain.c_str());
        case Layer::user:
            return getsetup_setuservalueA(store, path.c_str(), plain.c_str());
        case Layer::usergroup:
            return getsetup_setusergroupvalueA(store, path.c_str(), plain.c_str());
    }
    return GETSETUP_ERR_SYSTEM;
}

int apply_set_value(getsetup_t* store, vlist_node& node, const std::string& path, Layer layer) {
    if (!node.value) return 0;
    const vlist_text& text = node.text(layer);
    return set_value(store, path, layer, vlist_unescape(text.value_or("")));
}

int apply_new_instance(getsetup_t* store, vlist_node& node, const std::string& parent_path, std::string& path,
                       vlist_list& siblings) {
    const vlist_node* uuid = node.children.find("uuid");
    if (!uuid || !uuid->text(node.node_type)) return 0;
    const vlist_node* template_class = vlist_template_of(siblings, node.name);
    if (!template_class) return -1;
    const std::string template_path =
        parent_path.empty() ? template_class->name : parent_path + "." + template_class->name;
    int number = -1;
    int result = GETSETUP_ERR_SYSTEM;
    switch (node.node_type) {
        case Layer::local:
            result = getsetup_newinstance(store, template_path.c_str(), &number);
            break;
        case Layer::group:
            result = getsetup_newgroupinstance(store, template_path.c_str(), &number);
            break;
        case Layer::user:
            result = getsetup_newuserinstance(store, template_path.c_str(), &number);
            break;
        case Layer::usergroup:
            result = getsetup_newusergroupinstance(store, template_path.c_str(), &number);
            break;
    }
    if (result != 0) return -1;
    if (number != node.instance_number) {
        const std::string name = vlist_instance_name(template_class->name, static_cast<size_t>(number));
        path = parent_path.empty() ? name : parent_path + "." + name;
        node.instance_number = number;
    }
    return set_value(store, path + ".uuid", node.node_type, vlist_unescape(*uuid->text(node.node_type)));
}

int apply_list(getsetup_t* store, vlist_list& list, const std::string& parent_path) {
    for (vlist_node& node : list) {
        std::string path = parent_path.empty() ? node.name : parent_path + "." + node.name;
        int result = 0;
        if (node.marks & MARK_RESET_VALUE) result = getsetup_resetvalueA(store, path.c_str());
        if (result == 0 && (node.marks & MARK_RESET_GROUP)) result = getsetup_resetgroupvalueA(store, path.c_str());
        if (result == 0 && (node.marks & MARK_DELETE_INSTANCE)) result = getsetup_delinstance(store, path.c_str());
        if (result == 0 && (node.marks & MARK_NEW_INSTANCE))
            result = apply_new_instance(store, node, parent_path, path, list);
        constexpr std::pair<std::uint16_t, Layer> kSets[] = {{MARK_SET_VALUE, Layer::local},
                                                             {MARK_SET_GROUP, Layer::group},
                                                             {MARK_SET_USER, Layer::user},
                                                             {MARK_SET_USERGROUP, Layer::usergroup}};
        for (const auto& [mark, layer] : kSets) {
            if (result == 0 && (node.marks & mark)) result = apply_set_value(store, node, path, layer);
        }
        if (result != 0) return -1;
        if (!(node.marks & MARK_DELETE_INSTANCE) && apply_list(store, node.children, path) != 0) return -1;
    }
    return 0;
}

int fetch(vlist_list& tree, const char* request) {
    getsetup_t store{};
    if (const int opened = getsetup_open(&store, GETSETUP_MODE_READONLY); opened != 0) return opened;
    int result = GETSETUP_ERR_SERVER;
    if (cfg::send_text(store.stream, request) && store_reply_type(store.stream) == 0 &&
        vlist_parse(store.stream, VLIST_FIRST_CLASS, tree) == 0 && !tree.empty())
        result = 0;
    getsetup_close(&store);
    // A refusal or a cut tree must not pass for a device without settings.
    if (result != 0) tree = vlist_list();
    return result;
}

// Reads the store's own tree through the merge's session.
bool read_device_tree(getsetup_t& store, vlist_list& device) {
    return cfg::send_text(store.stream, "shortvlist\n") && store_reply_type(store.stream) == 0 &&
           vlist_parse(store.stream, VLIST_FIRST_CLASS, device) == 0 && !device.empty();
}

// The server's settings under a root class vlist, as the device tree has them.
vlist_list rooted(vlist_node& server) {
    vlist_list root;
    root.add("vlist").children = std::move(server.children);
    return root;
}

int failed(getsetup_t& store, vlist_node& response, const char* text) {
    answer(response, text);
    getsetup_close(&store);
    return -1;
}

// Where `word` stands in the name as a whole component: at its start or after "_", up to its end or a "_".
size_t word_position(std::string_view name, std::string_view word) {
    for (size_t at = name.find(word); at != std::string_view::npos; at = name.find(word, at + 1)) {
        const size_t end = at + word.size();
        if ((at == 0 || name[at - 1] == '_') && (end == name.size() || name[end] == '_')) return at;
    }
    return std::string_view::npos;
}

bool is_crypt_name(std::string_view name) { return word_position(name, "crypt_password") != std::string_view::npos; }

// An old server may send a plain password without its scrambled partner; the partner is made, so that the plain
// one can be emptied.
void add_missing_crypt_partners(vlist_list& tree) {
    std::vector<std::pair<vlist_list*, std::string>> missing;
    vlist_walk(tree, [&](vlist_node& node, vlist_list& siblings) {
        const size_t at = word_position(node.name, "password");
        if (at == std::string::npos || is_crypt_name(node.name)) return;
        std::string crypt_name = node.name;
        crypt_name.insert(at, "crypt_");
        if (!siblings.find(crypt_name)) missing.emplace_back(&siblings, crypt_name);
    });
    for (auto& [siblings, name] : missing) siblings->add(name);
}

template <class Convert> void for_each_password(vlist_list& tree, const Convert& convert) {
    vlist_walk(tree, [&](vlist_node& node, vlist_list& siblings) {
        if (!is_crypt_name(node.name)) return;
        std::string partner_name = node.name;
        partner_name.replace(partner_name.find("crypt_password"), 14, "password");
        if (vlist_node* partner = siblings.find(partner_name)) convert(node, *partner);
    });
}

}  // namespace

int fetch_store_tree(vlist_list& tree) { return fetch(tree, "vlist\nexit\n"); }
int fetch_store_short_tree(vlist_list& tree) { return fetch(tree, "shortvlist\nexit\n"); }

void diff_server_settings(vlist_list& server, vlist_list& device) {
    remove_excluded(server);
    remove_excluded(device);
    vlist_number_instances(server);
    vlist_number_instances(device);
    vlist_spread_deletable(device);
    match_server_instances(server, device);
    vlist_fill_instances(device);
    vlist_spread_deletable(device);
    mark_deletions(server, device);
    compare_node_values(server, device);
}

void diff_user_settings(vlist_list& server, vlist_list& device) {
    remove_excluded(server);
    remove_excluded(device);
    vlist_number_instances(server);
    vlist_number_instances(device);
    vlist_spread_system_setting(device);
    match_server_instances(server, device);
    vlist_fill_instances(device);
    vlist_spread_system_setting(device);
    take_user_values(server, device);
}

int apply_marked_changes(getsetup_t* store, vlist_list& device) {
    if (device.empty()) return 0;
    return apply_list(store, device.begin()->children, device.begin()->name == "vlist" ? "" : device.begin()->name);
}

int merge_server_settings(vlist_node& server_class, vlist_node& response) {
    getsetup_t store{};
    if (getsetup_open(&store, GETSETUP_MODE_READWRITE) != 0) {
        xplogErrA("Unable to connect to cfgstored.\n");
        answer(response, "ERROR: Cannot connect to setup database on device.");
        return -1;
    }
    if (getsetup_transaction_start(&store) != 0)
        return failed(store, response, "ERROR: Cannot open transaction for merging setup data.");
    vlist_list device;
    if (!read_device_tree(store, device)) return failed(store, response, "ERROR: Cannot get setup data from device.");
    vlist_list server = rooted(server_class);
    diff_server_settings(server, device);
    if (apply_marked_changes(&store, device) != 0) return failed(store, response, "ERROR: Failed to update settings.");
    device = vlist_list();
    if (getsetup_transaction_commit(&store) != 0)
        return failed(store, response, "ERROR: Update transaction for setup data failed.");
    getsetup_close(&store);
    return 0;
}

int merge_user_settings(vlist_node& server_class, vlist_node& response) {
    getsetup_t store{};
    if (getsetup_open(&store, GETSETUP_MODE_READWRITE) != 0) {
        answer(response, "ERROR: Cannot connect to setup database on device.");
        return -1;
    }
    constexpr const char* kNoTransaction = "ERROR: Cannot open transaction for merging setup data.";
    if (getsetup_transaction_start(&store) != 0) return failed(store, response, kNoTransaction);
    if (getsetup_usergroupcleanup(&store) == 0) {
        getsetup_transaction_commit(&store);
    } else {
        getsetup_transaction_abort(&store);
    }
    if (getsetup_transaction_start(&store) != 0) return failed(store, response, kNoTransaction);
    vlist_list device;
    if (!read_device_tree(store, device)) return failed(store, response, "ERROR: Cannot get setup data from device.");
    vlist_list server = rooted(server_class);
    diff_user_settings(server, device);
    if (apply_marked_changes(&store, device) != 0)
        return failed(store, response, "ERROR: Failed to apply user settings.");
    if (getsetup_transaction_commit(&store) != 0)
        return failed(store, response, "ERROR: Update transaction for setup data failed.");
    getsetup_close(&store);
    return 0;
}

void crypt_to_plain_passwords(vlist_list& tree) {
    for_each_password(tree, [](vlist_node& scrambled, vlist_node& plain) {
        for (const Layer layer : kAllLayers) {
            const vlist_text& form = scrambled.text(layer);
            if (!form) continue;
            const HeapPtr<wchar_t> text(ica_decrypt(vlist_unescape(*form).c_str()));
            plain.text(layer) = vlist_escape(text ? to_utf8(text.get()) : std::string());
        }
    });
}

void plain_to_crypt_passwords(vlist_list& tree) {
    add_missing_crypt_partners(tree);
    for_each_password(tree, [](vlist_node& scrambled, vlist_node& plain) {
        for (const Layer layer : kAllLayers) {
            vlist_text& text = plain.text(layer);
            if (!text) continue;
            const HeapPtr<char> form(ica_encrypt_ansi(vlist_unescape(*text).c_str()));
            scrambled.text(layer) = vlist_escape(form ? form.get() : "");
            text = "";
        }
    });
}

void blank_free_text_ranges(vlist_list& tree) {
    vlist_walk(tree, [](vlist_node& node, vlist_list&) {
        for (vlist_attribute& attribute : node.attributes) {
            std::string range = vlist_unescape(attribute.value);
            if (attribute.name != "range" || !range.starts_with("!")) continue;
            int depth = 0;
            for (char& c : range) {
                if (c == '[') ++depth;
                if (depth == 0) c = ' ';
                if (c == ']' && depth > 0) --depth;
            }
            attribute.value = vlist_escape(range);
        }
    });
}

}  // namespace vemo::agent
