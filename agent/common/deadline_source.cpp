#include "agent/common/deadline_source.h"

#include <utility>

#include "cfgstore/vlist/text.h"

namespace vemo::agent {

DeadlineSource::DeadlineSource(cfgstore::ByteSource& inner, std::uint32_t limit, Clock clock, SetWait set_wait)
    : inner_(inner), clock_(std::move(clock)), set_wait_(std::move(set_wait)), deadline_(clock_() + limit) {}

int DeadlineSource::next_byte() {
    const std::uint64_t now = clock_();
    if (now >= deadline_) return kEnd;
    const std::uint64_t left = deadline_ - now;
    // Each new time-out costs a call; one a second is close enough to the deadline.
    if (wait_ == 0 || left + 1000 <= wait_) {
        wait_ = left;
        set_wait_(static_cast<std::uint32_t>(left));
    }
    return inner_.next_byte();
}

CommandRead read_command_within(cfgstore::ByteSource& peer, std::uint32_t limit, const DeadlineSource::Clock& clock,
                                const DeadlineSource::SetWait& set_wait, vlist_list& command) {
    DeadlineSource source(peer, limit, clock, set_wait);
    // No server sends a byte that begins no token. A stranger who sends a flood of them is not worth reporting
    // each one, which would keep the worker busy long after the stranger has gone.
    const int parsed = vlist_parse(source, VLIST_FIRST_CLASS | VLIST_STOP_AT_ERROR, command, kCommandLimits);
    if (parsed == kVlistTooLarge) return CommandRead::too_large;
    return parsed == 0 && !command.empty() ? CommandRead::read : CommandRead::failed;
}

}  // namespace vemo::agent
