// The one transfer routine of pkg-fetch: a libcurl easy handle for the whole run, bound to the device's host name
// and to a local port drawn at random and remembered in the port file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "update/fetch/source.h"

namespace vemo::update {

// Our own error codes in update_url_t::error, beside the Windows codes of the random source.
constexpr unsigned kCurlErrorBase = 18000;       // + libcurl's result; alone: an unknown scheme
constexpr unsigned kResponseOutOfRange = 17999;  // an HTTP answer outside 200 to 299

// libcurl's write-callback contract: the bytes taken, anything else ends the transfer.
using WriteCallback = size_t (*)(char* data, size_t size, size_t count, void* context);

// 0 when the transfer worked, else -1; sets the record's response code and error.
int update_transfer(update_url_t& url, std::string_view name, WriteCallback write, void* context);

// A named file of the source into memory.
int update_url_fetch(update_url_t& url, std::string_view name, std::string& content);

// libcurl's text of an own code.
std::string transfer_error_text(unsigned code);

// Ends the run's handle; before a reboot too.
void transfer_cleanup();

// The port file; 0 when it is missing or unreadable.
unsigned short local_port_read();
bool local_port_write(unsigned short port);

// The computer's physical DNS host name; empty when it cannot be read.
std::string physical_host_name();

}  // namespace vemo::update
