// The command table: one handler for each action word.
#pragma once

#include "agent/common/session.h"
#include "cfgstore/vlist/node.h"

namespace vemo::agent {

enum : std::uint32_t {
    POSTACTION_SHUTDOWN = 0x01,
    POSTACTION_REBOOT = 0x02,
    POSTACTION_FIRMWARE_UPDATE = 0x04,
    POSTACTION_CONFIG_CHANGE = 0x08,
    POSTACTION_PARTIAL_UPDATE = 0x10,
    POSTACTION_SUSPEND = 0x20,
    POSTACTION_FACTORY_RESET = 0x40,
};

// Fills `reply` with commandreply.response and whatever the command returns. The handler's result, or -1 when the
// command was refused.
int dispatch_agent_command(vlist_list& command, agent_session& session, vlist_list& reply);

}  // namespace vemo::agent
