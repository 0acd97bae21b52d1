// The record by which the service hands a listening socket to the worker that it started.
#pragma once

#include <winsock2.h>

#include <cstdint>

namespace vemo::agent {

inline constexpr const char* kWorkerPipe = "\\\\.\\pipe\\krt_worker_comm";
inline constexpr DWORD kWorkerPipeBuffer = 5496;
inline constexpr DWORD kHandoffTextLimit = 4095;

// The record has fixed fields, so both builds write the same bytes.
static_assert(sizeof(WSAPROTOCOL_INFOA) == 372);
static_assert(sizeof(std::uint32_t) == 4);

}  // namespace vemo::agent
