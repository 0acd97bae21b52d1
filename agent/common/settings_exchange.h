// The device's settings to and from the management server: fetching the store's tree, the diff, and both merges.
#pragma once

#include "cfgstore/client/getsetup.h"
#include "cfgstore/vlist/node.h"

namespace vemo::agent {

enum : std::uint16_t {
    MARK_NEW_INSTANCE = 0x002,
    MARK_SET_VALUE = 0x004,
    MARK_DELETE_INSTANCE = 0x008,
    MARK_RESET_VALUE = 0x010,
    MARK_SET_GROUP = 0x020,
    MARK_SET_USER = 0x040,
    MARK_SET_USERGROUP = 0x080,
    MARK_RESET_GROUP = 0x100,
};

// 0, or the store client's error. A refusal or a cut tree is GETSETUP_ERR_SERVER and leaves the tree empty, so that
// it never passes for a device without settings. They read what the store has committed.
int fetch_store_tree(vlist_list& tree);
int fetch_store_short_tree(vlist_list& tree);

// `server` is the vlist class of the server's reply, whose children the merge takes. 0, or -1 with an "ERROR:" text.
int merge_server_settings(vlist_node& server, vlist_node& response);
int merge_user_settings(vlist_node& server, vlist_node& response);

// Both trees hold the root class vlist.
void diff_server_settings(vlist_list& server, vlist_list& device);
void diff_user_settings(vlist_list& server, vlist_list& device);
// 0, or -1 at the first failed request.
int apply_marked_changes(getsetup_t* store, vlist_list& device);

// For servers of protocol version 2 or lower.
void plain_to_crypt_passwords(vlist_list& tree);
void crypt_to_plain_passwords(vlist_list& tree);
void blank_free_text_ranges(vlist_list& tree);

}  // namespace vemo::agent
