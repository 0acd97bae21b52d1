#include <algorithm>

#include "agent/common/handoff.h"
#include "agent/service/service.h"

namespace vemo::agent {

bool Workers::full() const { return running_.size() >= kMostWorkers; }

void Workers::add(Process worker) { running_.push_back(std::move(worker)); }

unsigned Workers::forget_ended() {
    unsigned too_large = 0;
    std::erase_if(running_, [&too_large](const Process& worker) {
        const std::optional<DWORD> code = worker.wait(0);
        if (code && *code == static_cast<DWORD>(kExitCommandTooLarge)) ++too_large;
        return code.has_value();
    });
    return too_large;
}

}  // namespace vemo::agent
