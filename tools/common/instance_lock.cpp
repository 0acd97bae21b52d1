#include "tools/common/instance_lock.h"

#include <QCryptographicHash>
#include <QScopeGuard>

namespace {

constexpr int kSegmentSize = 8;

[[nodiscard]] auto hold(QSystemSemaphore& semaphore) {
    semaphore.acquire();
    return qScopeGuard([&semaphore] { semaphore.release(); });
}

bool segmentExists(const QString& key) { return QSharedMemory(key).attach(); }

}  // namespace

InstanceLock::InstanceLock(const QString& key)
    : sharedMem_(makeKey(key, "_sharedmemKey")), memLock_(makeKey(key, "_memLockKey"), 1) {
    // Where a segment outlives a crashed holder, the last detach removes it.
    const auto held = hold(memLock_);
    segmentExists(sharedMem_.key());
}

InstanceLock::~InstanceLock() { release(); }

bool InstanceLock::isAnotherRunning() {
    if (sharedMem_.isAttached()) return false;
    const auto held = hold(memLock_);
    return segmentExists(sharedMem_.key());
}

bool InstanceLock::claim() {
    if (isAnotherRunning()) return false;
    const auto held = hold(memLock_);
    return sharedMem_.isAttached() || sharedMem_.create(kSegmentSize);
}

void InstanceLock::release() {
    const auto held = hold(memLock_);
    if (sharedMem_.isAttached()) sharedMem_.detach();
}

QString InstanceLock::makeKey(const QString& key, const QString& suffix) {
    return QCryptographicHash::hash((key + suffix).toUtf8(), QCryptographicHash::Sha1).toHex();
}
