// The record by which the service hands a listening socket to the worker that it started.
#pragma once

#include <winsock2.h>

#include <cstdint>

namespace vemo::agent {

inline constexpr const char* kWorkerPipe = "\\\\.\\pipe\\krt_worker_comm";
inline constexpr DWORD kWorkerPipeBuffer = 5496;
inline constexpr DWORD kHandoffTextLimit = 4095;

// Each worker is a process of its own, so no more than this many run at once; a further connection waits in the
// listener's backlog until one of them has ended.
inline constexpr size_t kMostWorkers = 16;
// A worker ends with this code when its peer sent more than one command may hold, so that the service, not every
// worker, says so in the log. Any other session ends with 0.
inline constexpr int kExitCommandTooLarge = 2;

// The record has fixed fields, so both builds write the same bytes.
static_assert(sizeof(WSAPROTOCOL_INFOA) == 372);
static_assert(sizeof(std::uint32_t) == 4);

}  // namespace vemo::agent
