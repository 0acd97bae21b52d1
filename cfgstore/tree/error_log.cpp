#include "cfgstore/tree/error_log.h"

namespace vemo::cfgstore {
namespace {

ErrorLog error_log = nullptr;

}  // namespace

void set_error_log(ErrorLog log) { error_log = log; }

void log_error(const char* message) {
    if (error_log) error_log(message);
}

}  // namespace vemo::cfgstore
