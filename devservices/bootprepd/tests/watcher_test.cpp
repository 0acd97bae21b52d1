#include "devservices/bootprepd/watcher_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bootprep {
namespace {

// A device whose client runs for a number of polls and whose settings wait for a number of write runs.
struct FakeDevice : WatcherWorld {
    bool agent = true;
    int client_polls = 0;   // polls for which a client still runs
    int writes_needed = 0;  // -1: the writes never succeed
    bool stopping = false;
    std::vector<std::string> runs;
    int pauses = 0;

    bool client_runs() override { return client_polls > 0; }
    bool agent_runs() override { return agent; }
    bool settings_wait() override { return writes_needed != 0; }
    void run_client(const char* subcommand) override {
        runs.emplace_back(subcommand);
        if (runs.back() == "write_rmsettings" && writes_needed > 0) --writes_needed;
    }
    bool pause(unsigned milliseconds) override {
        EXPECT_EQ(milliseconds, kWatcherPauseMs);
        ++pauses;
        if (client_polls > 0) --client_polls;
        return !stopping;
    }
};

using Runs = std::vector<std::string>;

TEST(AddressWatcher, WritesWhatWaitsThenFetches) {
    FakeDevice device;
    device.writes_needed = 2;
    EXPECT_TRUE(after_address_change(device));
    EXPECT_EQ(device.runs, (Runs{"write_rmsettings", "write_rmsettings", "get_rmsettings"}));

    FakeDevice nothing_waits;
    EXPECT_TRUE(after_address_change(nothing_waits));
    EXPECT_EQ(nothing_waits.runs, Runs{"get_rmsettings"});
}

TEST(AddressWatcher, WritesThatNeverSucceedAreTriedTenTimes) {
    FakeDevice device;
    device.writes_needed = -1;
    EXPECT_TRUE(after_address_change(device));
    Runs expected(kWriteRuns, "write_rmsettings");
    expected.push_back("get_rmsettings");
    EXPECT_EQ(device.runs, expected);
}

TEST(AddressWatcher, StartsNothingWithoutAgentOrBesideARunningClient) {
    FakeDevice no_agent;
    no_agent.agent = false;
    no_agent.writes_needed = 1;
    EXPECT_TRUE(after_address_change(no_agent));
    EXPECT_TRUE(no_agent.runs.empty());

    FakeDevice busy;
    busy.client_polls = 100;
    EXPECT_TRUE(after_address_change(busy));
    EXPECT_TRUE(busy.runs.empty());
    EXPECT_EQ(busy.pauses, kClientPolls);

    FakeDevice finishes;
    finishes.client_polls = 3;
    EXPECT_TRUE(after_address_change(finishes));
    EXPECT_EQ(finishes.runs, Runs{"get_rmsettings"});
    EXPECT_EQ(finishes.pauses, 3);
}

TEST(AddressWatcher, AStopEndsTheWaits) {
    FakeDevice device;
    device.client_polls = 100;
    device.stopping = true;
    EXPECT_FALSE(after_address_change(device));
    EXPECT_EQ(device.pauses, 1);
    EXPECT_TRUE(device.runs.empty());
}

}  // namespace
}  // namespace bootprep
