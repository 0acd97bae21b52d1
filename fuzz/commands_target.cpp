#include <cstdint>

#include "agent/common/deadline_source.h"
#include "fuzz/targets.h"

namespace vemo::fuzz {
namespace {

// A peer that sends the input, a millisecond a byte, and closes: after the last byte every read finds the end at
// once, as a worker's reads do on a socket whose peer has gone.
class ClosedPeer final : public cfgstore::ByteSource {
public:
    ClosedPeer(std::string_view input, std::uint64_t& clock) : input_(input), clock_(clock) {}

    int next_byte() override {
        if (at_ < input_.size()) {
            ++clock_;
            return static_cast<unsigned char>(input_[at_++]);
        }
        ++reads_after_end_;
        return kEnd;
    }
    [[nodiscard]] unsigned reads_after_end() const { return reads_after_end_; }

private:
    std::string_view input_;
    std::uint64_t& clock_;
    std::size_t at_ = 0;
    unsigned reads_after_end_ = 0;
};

}  // namespace

void commands(std::string_view input) {
    std::uint64_t clock = 0;
    ClosedPeer peer(input, clock);
    vlist_list command;
    const bool read =
        agent::read_command_within(
            peer, 180'000, [&clock] { return clock; }, [](std::uint32_t) {}, command) == agent::CommandRead::read;
    // A closed peer ends the reading at once: no input keeps the reader asking for more.
    require(peer.reads_after_end() <= 2);
    require(!read || !command.empty());
}

}  // namespace vemo::fuzz
