#include "update/fetch/fs_operations.h"

#include "base/encoding.h"
#include "base/files.h"
#include "hostutil/logging.h"

namespace vemo::update {
namespace {

constexpr int kAttempts = 50;
constexpr DWORD kPause = 1000;
constexpr size_t kPathLimit = 3999;

bool is_lock(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

int delete_at_next_boot(const std::wstring& path, bool& pending) {
    pending = true;
    return MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_WRITE_THROUGH) ? 0 : -1;
}

}  // namespace

int fs_delete_file(const std::string& path, bool& pending) {
    const std::wstring file = from_ansi(path);
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (DeleteFileW(file.c_str())) {
            // The deletion is done only when the last handle of another process has gone too.
            for (int round = 0; round < kAttempts; ++round) {
                GetFileAttributesW(file.c_str());
                const DWORD state = GetLastError();
                xplogErrA("GetFileAttributes LastError: 0x%08x", static_cast<unsigned>(state));
                Sleep(kPause);
                if (state == ERROR_FILE_NOT_FOUND) break;
            }
            SetLastError(ERROR_SUCCESS);
            return 0;
        }
        error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) break;
        xplogErrA("DeleteFile %s failed! LastError: 0x%08x try: %i", path.c_str(), static_cast<unsigned>(error),
                  attempt);
        Sleep(kPause);
    }
    SetLastError(error);
    if (!is_lock(error)) return -1;
    return delete_at_next_boot(file, pending);
}

int fs_remove_tree(const std::string& folder, bool& pending) {
    const std::wstring wide = from_ansi(folder);
    const std::optional<std::vector<FolderEntry>> entries = list_folder(wide);
    if (!entries) return -1;
    bool below_pending = false;
    for (const FolderEntry& entry : *entries) {
        const std::string child = folder + "\\" + to_ansi(entry.name);
        if (child.size() > kPathLimit) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return -1;
        }
        int result = 0;
        if (entry.is_folder() && entry.is_link()) {
            // A junction goes, and what it points to stays.
            result = RemoveDirectoryW(from_ansi(child).c_str()) ? 0 : -1;
        } else if (entry.is_folder()) {
            result = fs_remove_tree(child, below_pending);
        } else {
            result = fs_delete_file(child, below_pending);
        }
        if (result != 0) return result;
    }
    if (below_pending) return delete_at_next_boot(wide, pending);
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    return RemoveDirectoryW(wide.c_str()) ? 0 : -1;
}

int fs_remove_path(const std::string& path, bool& pending) {
    const DWORD attributes = GetFileAttributesW(from_ansi(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return -1;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return RemoveDirectoryW(from_ansi(path).c_str()) ? 0 : -1;
        return fs_remove_tree(path, pending);
    }
    return fs_delete_file(path, pending);
}

int fs_move_path(const std::string& source, const std::string& destination, bool& pending) {
    const std::wstring from = from_ansi(source), to = from_ansi(destination);
    if (GetFileAttributesW(from.c_str()) == INVALID_FILE_ATTRIBUTES) return -1;
    DWORD flags = MOVEFILE_WRITE_THROUGH;
    const DWORD existing = GetFileAttributesW(to.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES) {
        if (existing & FILE_ATTRIBUTE_DIRECTORY) {
            if (fs_remove_tree(destination, pending) != 0) return -1;
        } else {
            flags |= MOVEFILE_REPLACE_EXISTING;
            SetFileAttributesW(to.c_str(), existing & ~FILE_ATTRIBUTE_READONLY);
        }
    }
    if (MoveFileExW(from.c_str(), to.c_str(), flags)) return 0;
    if (!is_lock(GetLastError())) return -1;
    if (!MoveFileExW(from.c_str(), to.c_str(), flags | MOVEFILE_DELAY_UNTIL_REBOOT)) return -1;
    pending = true;
    return 0;
}

DWORD fs_make_dirs(const std::string& folder) {
    if (create_folders(from_ansi(folder))) return ERROR_SUCCESS;
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return ERROR_SUCCESS;
    return error ? error : ERROR_PATH_NOT_FOUND;
}

}  // namespace vemo::update
