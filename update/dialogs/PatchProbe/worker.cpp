#include "update/dialogs/PatchProbe/worker.h"

#include "update/dialogs/PatchProbe/check.h"

namespace vemo::update {

void PatchProbeWorker::run() {
    emit onWaitState();
    switch (check_for_updates()) {
        case CheckResult::updates:
            emit onPUFoundState();
            break;
        case CheckResult::none:
            emit onPUNotFoundState();
            break;
        case CheckResult::failed:
            emit onPUError();
            break;
    }
}

}  // namespace vemo::update
