#include "agent/common/deadline_source.h"

#include <utility>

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

}  // namespace vemo::agent
