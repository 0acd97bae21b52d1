#include "base/system_library.h"

#include <new>

#include "base/files.h"

namespace vemo {

HMODULE load_system_library(const wchar_t* name) {
    try {
        return LoadLibraryW(system_file(name).c_str());
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

}  // namespace vemo
