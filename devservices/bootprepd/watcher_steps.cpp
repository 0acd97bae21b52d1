#include "devservices/bootprepd/watcher_steps.h"

namespace bootprep {

bool after_address_change(WatcherWorld& world) {
    // Only look for a running client: another program started it and waits for its result.
    for (int poll = 0; poll < kClientPolls && world.client_runs(); ++poll) {
        if (!world.pause(kWatcherPauseMs)) return false;
    }
    if (!world.agent_runs() || world.client_runs()) return true;

    for (int run = 0; run < kWriteRuns && world.settings_wait(); ++run) {
        world.run_client("write_rmsettings");
        if (!world.pause(kWatcherPauseMs)) return false;
    }
    world.run_client("get_rmsettings");
    return true;
}

}  // namespace bootprep
