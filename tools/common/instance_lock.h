// Keeps a second copy of a program from running. A shared memory segment means "running" by its existence, and a
// system semaphore lets one process at a time look for it and create it.
#pragma once

#include <QSharedMemory>
#include <QString>
#include <QSystemSemaphore>

class InstanceLock {
public:
    // Claims nothing yet. Locks with the same key exclude each other.
    explicit InstanceLock(const QString& key);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // False for the holder itself.
    bool isAnotherRunning();
    // False when another holds the lock, or when the segment cannot be created.
    [[nodiscard]] bool claim();
    void release();

    // The SHA-1 of both texts, in hexadecimal.
    static QString makeKey(const QString& key, const QString& suffix);

private:
    QSharedMemory sharedMem_;
    QSystemSemaphore memLock_;
};
