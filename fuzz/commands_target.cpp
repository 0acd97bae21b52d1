#include <cstdint>
#include <optional>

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
    [[nodiscard]] std::size_t bytes_read() const { return at_; }
    [[nodiscard]] unsigned reads_after_end() const { return reads_after_end_; }

private:
    std::string_view input_;
    std::uint64_t& clock_;
    std::size_t at_ = 0;
    unsigned reads_after_end_ = 0;
};

// How many bytes the scanner takes up to the end of the first byte that begins no token, or nothing when every
// token of the input is whole.
std::optional<std::size_t> end_of_first_stray(std::string_view input) {
    std::uint64_t clock = 0;
    ClosedPeer text(input, clock);
    for (cfgstore::Token token; cfgstore::tree_tokenizer(text, cfgstore::ScanMode::agent, token);) {
        if (token.kind == cfgstore::TokenKind::error) return text.bytes_read();
    }
    return std::nullopt;
}

}  // namespace

void commands(std::string_view input) {
    std::uint64_t clock = 0;
    ClosedPeer peer(input, clock);
    vlist_list command;
    const bool read =
        agent::read_command_within(
            peer, 180'000, [&clock] { return clock; }, [](std::uint32_t) {}, command) == agent::CommandRead::read;
    // A stray byte ends the reading there: a stranger's flood is never read to its end.
    if (const std::optional<std::size_t> stray = end_of_first_stray(input)) {
        require(peer.bytes_read() <= *stray);
        require(!read || peer.bytes_read() < *stray);
    }
    // A closed peer ends the reading at its first sight of the end.
    require(peer.reads_after_end() <= 1);
}

}  // namespace vemo::fuzz
