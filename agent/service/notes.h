// What strangers may cause as often as they like is counted, and logged at most once a minute: the first time at
// once, later ones once the minute has passed, whether or not more come in the meantime.
#pragma once

#include <windows.h>

#include "hostutil/logging.h"

namespace vemo::agent {

class OccasionalNote {
public:
    // `format` takes the count, an unsigned number.
    explicit OccasionalNote(const char* format) : format_(format) {}

    void count(unsigned times = 1) {
        counted_ += times;
        tick();
    }

    // Logs what was counted when the last note is a minute old; the service calls it at every pass of its loop.
    void tick() {
        constexpr ULONGLONG kInterval = 60'000;
        const ULONGLONG now = GetTickCount64();
        if (counted_ == 0 || (noted_ && now - noted_at_ < kInterval)) return;
        xplogErrA(format_, counted_);
        counted_ = 0;
        noted_ = true;
        noted_at_ = now;
    }

private:
    const char* format_;
    unsigned counted_ = 0;
    bool noted_ = false;
    ULONGLONG noted_at_ = 0;
};

}  // namespace vemo::agent
