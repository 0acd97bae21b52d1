#pragma once
// The bytes of a command that must be complete by a deadline. A peer that says nothing, or a byte now and then, for
// longer is cut off, so that no stranger keeps a worker for ever.
#include <cstdint>
#include <functional>

#include "cfgstore/tree/scanner.h"
#include "cfgstore/vlist/text.h"

namespace vemo::agent {

class DeadlineSource final : public cfgstore::ByteSource {
public:
    using Clock = std::function<std::uint64_t()>;        // now, in milliseconds
    using SetWait = std::function<void(std::uint32_t)>;  // the longest that one read may block, in milliseconds

    // Before each byte `set_wait` learns what is left of `limit`, so a read that blocks ends at the deadline.
    DeadlineSource(cfgstore::ByteSource& inner, std::uint32_t limit, Clock clock, SetWait set_wait);
    // kEnd once the deadline has passed, whatever `inner` still holds.
    int next_byte() override;

private:
    cfgstore::ByteSource& inner_;
    Clock clock_;
    SetWait set_wait_;
    std::uint64_t deadline_;
    std::uint64_t wait_ = 0;
};

// What one command of a peer may hold, far above what any server or fleet_cli sends. The trees that come back
// over the server leg are not so bound: a whole settings tree is much larger.
inline constexpr VlistLimits kCommandLimits = {.bytes = 1 << 20, .nodes = 10'000};

enum class CommandRead { read, failed, too_large };

// How a worker reads the one command of its peer: the first class of its text, whole within `limit` and within
// kCommandLimits.
CommandRead read_command_within(cfgstore::ByteSource& peer, std::uint32_t limit, const DeadlineSource::Clock& clock,
                                const DeadlineSource::SetWait& set_wait, vlist_list& command);

}  // namespace vemo::agent
