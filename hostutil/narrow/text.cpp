#include "hostutil/text.h"

#include <zlib.h>

#include <cstring>
#include <string>

#include "base/boundary.h"

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

std::string last_component(std::string_view path) {
    std::string tidy;
    for (const char c : path)
        if (!is_separator(c) || !tidy.ends_with(c)) tidy += c;
    if (!tidy.empty() && is_separator(tidy.back())) tidy.pop_back();
    const size_t slash = tidy.rfind('/');
    return tidy.substr((slash != tidy.npos ? slash : tidy.rfind('\\')) + 1);
}

}  // namespace

char* xp_basename(const char* path) {
    return path ? vemo::guarded(nullptr, [&] { return _strdup(last_component(path).c_str()); }) : nullptr;
}

void crc32_init() { get_crc_table(); }

unsigned crc32_compute(const void* data, size_t size) { return crc32_z(0, static_cast<const Bytef*>(data), size); }
