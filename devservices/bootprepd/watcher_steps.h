// What the address watcher does after each change of the IP addresses, over the few things of the outside world that
// it needs. Needs no Windows.
#pragma once

namespace bootprep {

class WatcherWorld {
public:
    virtual ~WatcherWorld() = default;
    virtual bool client_runs() = 0;                       // a process of the agent's command-line client exists
    virtual bool agent_runs() = 0;                        // the agent's running marker exists
    virtual bool settings_wait() = 0;                     // local settings wait to be sent to the management server
    virtual void run_client(const char* subcommand) = 0;  // and wait for it
    virtual bool pause(unsigned milliseconds) = 0;        // false when the service stops
};

inline constexpr int kClientPolls = 10;
inline constexpr int kWriteRuns = 10;
inline constexpr unsigned kWatcherPauseMs = 500;

// Hands the management settings to the agent. Returns false when the service stops meanwhile.
bool after_address_change(WatcherWorld& world);

}  // namespace bootprep
