#include "devservices/mixerctl/volume_tool.h"

#include <gmock/gmock.h>

namespace devservices {
namespace {

constexpr Result kNotFound = static_cast<Result>(0x80070490);

// Core Audio as a list of what was done to it.
class FakeEndpoint : public Endpoint {
public:
    Result device_result = kOk;
    bool device_found = true;
    Result mute_result = kOk;
    std::vector<std::string> calls;

    Result initialize() override { return calls.empty() ? kOk : kAlready; }
    Result open_enumerator(bool& found) override { return found = true, kOk; }
    Result open_default_device(bool& found) override { return found = device_found, device_result; }
    Result open_volume(bool& found) override { return found = true, kOk; }
    Result set_level(float scalar) override {
        calls.push_back("level " + std::to_string(static_cast<int>(scalar * 100 + 0.5f)));
        return kOk;
    }
    Result set_mute(bool mute) override {
        calls.push_back(mute ? "mute" : "unmute");
        return mute_result;
    }
    void close() override {}
};

struct Outcome {
    int exit_code;
    std::vector<std::string> calls;
    std::string output;
    int keys = 0;
};

// The trace names the lines of its checks, which move with the code.
std::string without_line_numbers(std::string text) {
    for (size_t at = text.find("line: "); at != text.npos; at = text.find("line: ", at + 1)) {
        const size_t end = text.find('\'', at);
        text.replace(at + 6, end - at - 6, "#");
    }
    return text;
}

Outcome run(std::vector<std::string> arguments, FakeEndpoint endpoint = {}) {
    Outcome result;
    arguments.insert(arguments.begin(), "mixerctl.exe");
    VolumeTool tool(endpoint, {[&](std::string_view text) { result.output += text; }, [&] { ++result.keys; }});
    result.exit_code = tool.run(arguments);
    result.calls = endpoint.calls;
    result.output = without_line_numbers(result.output);
    return result;
}

TEST(VolumeTool, CarriesOutTheArgumentsInOrderAndSetsItsBits) {
    struct Case {
        std::vector<std::string> arguments;
        int exit_code;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {{}, 0, {}},
        {{"v=50"}, 0, {"level 50"}},
        {{"XV=30", "muteoff"}, 0, {"level 30", "unmute"}},
        {{"V==0", "v=100"}, 0, {"level 0", "level 100"}},
        {{"V=101", "MUTEON"}, kOutOfRange, {"mute"}},
        {{"v=-1"}, kOutOfRange, {}},
        {{"v=65536"}, 0, {}},
        {{"v=050"}, kBadArgument, {}},
        {{"v=+5"}, kBadArgument, {}},
        {{"v=-0"}, kBadArgument, {}},
        {{"v="}, kBadArgument, {}},
        {{"v=abc"}, kBadArgument, {}},
        {{"v=5x"}, kBadArgument, {}},
        {{"v=2147483648"}, kBadArgument, {}},
        {{"muteon", "xyz", "v=101"}, kBadArgument | kOutOfRange, {"mute"}},
    };
    for (const Case& c : cases) {
        const Outcome result = run(c.arguments);
        const std::string shown = testing::PrintToString(c.arguments);
        EXPECT_EQ(result.exit_code, c.exit_code) << shown;
        EXPECT_EQ(result.calls, c.calls) << shown;
        EXPECT_EQ(result.output, "") << shown;
    }
}

TEST(VolumeTool, AnAudioFailureEndsTheRunButAMissingObjectDoesNot) {
    FakeEndpoint no_device;
    no_device.device_result = kNotFound;
    EXPECT_EQ(run({"muteon", "v=30"}, no_device).exit_code, kAudioFailed);
    EXPECT_THAT(run({"xyz", "muteon", "v=30"}, no_device).calls, testing::IsEmpty());
    EXPECT_EQ(run({"xyz", "muteon", "v=30"}, no_device).exit_code, kAudioFailed | kBadArgument);

    FakeEndpoint empty;
    empty.device_found = false;
    EXPECT_EQ(run({"muteon", "v=30", "d"}, empty).output,
              "|parameter 1: MUTEON\n|-> mute the system volume\n|setMute (1)\n||setMasterVolumeEx (65536, 1)\n"
              "|||ERR: defaultDevice == NULL(volume_tool.cpp line: #')\n||returncode HRESULT=0\n"
              "|parameter 2: V=30\n|-> set system volume to: 30\n|setMasterVolume (30)\n"
              "||setMasterVolumeEx (30, 0)\n|||ERR: defaultDevice == NULL(volume_tool.cpp line: #')\n"
              "||returncode HRESULT=0\n|parameter 3: D\n|-> debugoutput with printf\nfinished main (..) with "
              "returncode 0\n\n");

    FakeEndpoint muted;
    muted.mute_result = kAlready;
    EXPECT_EQ(run({"MUTEON"}, muted).exit_code, 0);
}

TEST(VolumeTool, TracesWithDWhereverItStandsAndFailuresShowTheirResult) {
    FakeEndpoint no_device;
    no_device.device_result = kNotFound;
    EXPECT_EQ(run({"v=101%s", "d"}, no_device).output,
              "|parameter 1: V=101%S\n|-> WARNING invalid volume setting value\n|parameter 2: D\n"
              "|-> debugoutput with printf\nfinished main (..) with returncode 2\n\n");
    EXPECT_THAT(
        run({"V=30", "D"}, no_device).output,
        testing::HasSubstr("||setMasterVolumeEx (30, 0)\n|||ERR: HRESULT=-2147023728 (volume_tool.cpp line: #')\n"
                           "||returncode HRESULT=-2147023728\n"));
    EXPECT_THAT(run({"v=101", "d"}).output,
                testing::HasSubstr("|||-> WARNING intended setting out of range (0..100)\n"
                                   "|||-> WARNING volume setting will not be changed\n||returncode HRESULT=0\n"));
}

TEST(VolumeTool, HelpIsWrittenEachTimeAndWaitsForOneKeyAtTheEnd) {
    const Outcome result = run({"h", "v=30", "/?"});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.calls, std::vector<std::string>{"level 30"});
    EXPECT_EQ(result.keys, 1);
    const std::string help = result.output.substr(0, result.output.find("\n\n\n") + 2);
    EXPECT_TRUE(
        help.starts_with("\nSet the system master volume, mute/un-mute the system volume\n\nmixerctl.exe "
                         "[(v|V)=VolumeValue] [MUTEON|muteon] [MUTEOFF|muteoff] [D|d]\n\t [[/](?|h|help]\n\n"));
    EXPECT_THAT(help, testing::HasSubstr("\t  \t   valuesetting out of range cause resultcode 4\nExamples:\n\n"
                                         "'mixerctl.exe v=50 MUTEOFF'\n"));
    EXPECT_EQ(result.output, help + help + "\n continue with any key...");
}

}  // namespace
}  // namespace devservices
