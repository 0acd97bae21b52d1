#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent/common/deadline_source.h"
#include "cfgstore/tree/scanner.h"
#include "cfgstore/vlist/text.h"

using namespace vemo;
using vemo::agent::DeadlineSource;

namespace {

constexpr std::uint32_t kLimit = 180'000;

// A peer that sends the text one byte at a time, `pause` milliseconds of the clock before each.
class SlowPeer final : public cfgstore::ByteSource {
public:
    SlowPeer(std::string text, std::uint64_t pause, std::uint64_t& clock)
        : text_(std::move(text)), pause_(pause), clock_(clock) {}
    int next_byte() override {
        clock_ += pause_;
        return at_ < text_.size() ? static_cast<unsigned char>(text_[at_++]) : kEnd;
    }
    std::size_t sent() const { return at_; }

private:
    std::string text_;
    std::uint64_t pause_;
    std::uint64_t& clock_;
    std::size_t at_ = 0;
};

const std::string kCommand = "<command><action>value=<reboot></action><cmdid>value=<1></cmdid></command>";

struct Read {
    int result;
    vlist_list tree;
    std::size_t sent;
    std::vector<std::uint32_t> waits;
};

Read read_command(std::uint64_t pause) {
    std::uint64_t clock = 5'000'000;
    SlowPeer peer(kCommand, pause, clock);
    Read read;
    DeadlineSource source(
        peer, kLimit, [&] { return clock; }, [&](std::uint32_t wait) { read.waits.push_back(wait); });
    read.result = vlist_parse(source, VLIST_FIRST_CLASS, read.tree);
    read.sent = peer.sent();
    return read;
}

TEST(DeadlineSource, ACommandThatIsCompleteInTimeIsRead) {
    // 74 bytes, 2 s before each: 148 s in all.
    const Read read = read_command(2'000);
    EXPECT_EQ(read.result, 0);
    EXPECT_EQ(vlist_get_text(read.tree, "command.action").value_or(""), "reboot");
    EXPECT_EQ(read.waits.front(), kLimit);
}

TEST(DeadlineSource, APeerThatTricklesIsCutOffAtTheDeadline) {
    // 10 s before each byte: the deadline passes at the eighteenth.
    const Read read = read_command(10'000);
    EXPECT_NE(read.result, 0);
    EXPECT_EQ(read.sent, 18u);
    // Each blocking read may last only as long as is left, and the last one ends at the deadline.
    ASSERT_FALSE(read.waits.empty());
    for (std::size_t i = 1; i < read.waits.size(); ++i) EXPECT_LT(read.waits[i], read.waits[i - 1]);
    EXPECT_LE(read.waits.back(), 10'000u);
}

TEST(DeadlineSource, AFewMillisecondsLeftStillBoundTheRead) {
    std::uint64_t clock = 0;
    SlowPeer peer("<a>", 0, clock);
    std::vector<std::uint32_t> waits;
    DeadlineSource source(
        peer, kLimit, [&] { return clock; }, [&](std::uint32_t wait) { waits.push_back(wait); });
    clock = kLimit - 3;
    EXPECT_EQ(source.next_byte(), '<');
    EXPECT_EQ(waits, std::vector<std::uint32_t>({3}));  // never 0, which would let the read block for ever
    clock = kLimit;
    EXPECT_EQ(source.next_byte(), cfgstore::ByteSource::kEnd);
}

}  // namespace

namespace {

std::string entries(size_t count, size_t value_length) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += "a" + std::to_string(i) + "=<" + std::string(value_length, 'v') + ">";
    return text;
}

TEST(CommandRead, IsBoundInBytesAndNodesWhereTheServerLegIsNot) {
    using agent::CommandRead;
    const size_t most = agent::kCommandLimits.nodes;
    const struct {
        std::string text;
        CommandRead read;
    } cases[] = {
        {kCommand, CommandRead::read},
        {"<command>" + entries(most - 3, 0) + "<action>value=<reboot></action></command>", CommandRead::read},
        {"<command>" + entries(most, 0) + "</command>", CommandRead::too_large},
        {"<command>" + entries(200, 8000) + "</command>", CommandRead::too_large},
        {"<command>" + std::string(2 << 20, ' '), CommandRead::too_large},
        {"<command><action>value=<reboot></command>", CommandRead::failed},
        {"", CommandRead::failed},
    };
    for (const auto& c : cases) {
        std::uint64_t clock = 0;
        cfgstore::TextSource peer(c.text);
        vlist_list command;
        EXPECT_EQ(agent::read_command_within(
                      peer, kLimit, [&] { return clock; }, [](std::uint32_t) {}, command),
                  c.read)
            << c.text.substr(0, 40) << " of " << c.text.size() << " bytes";
        // The trees that come back over the server leg may be larger.
        cfgstore::TextSource leg(c.text);
        if (c.read == CommandRead::too_large && c.text.ends_with("</command>")) {
            EXPECT_EQ(vlist_parse(leg, VLIST_FIRST_CLASS, command), 0);
        }
    }
}

}  // namespace
