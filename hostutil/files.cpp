#include "hostutil/files.h"

#include "base/boundary.h"
#include "base/text.h"
#include "hostutil/internal.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

// The number of entries that match.
int for_each_match(const wchar_t* pattern, auto visit) {
    WIN32_FIND_DATAW found;
    const UniqueFind search(pattern ? FindFirstFileW(pattern, &found) : nullptr);
    int count = 0;
    for (bool more = static_cast<bool>(search); more; more = FindNextFileW(search.get(), &found), ++count) visit(found);
    return count;
}

// All zero when the time cannot be converted.
SYSTEMTIME calendar_time(const FILETIME& time, bool utc) {
    SYSTEMTIME universal{};
    SYSTEMTIME local{};
    if (!FileTimeToSystemTime(&time, &universal)) {
        log_error(L"File time to system time error (Windows error code: %ld)", GetLastError());
        return {};
    }
    if (!utc && !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
        log_error(L"System time to local time error (Windows error code: %ld)", GetLastError());
    return utc ? universal : local;
}

bool flush_volume(const wchar_t* drive) {
    const UniqueHandle volume(CreateFileW(format(L"\\\\.\\%s:", drive).c_str(), GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (volume && FlushFileBuffers(volume.get())) return true;
    log_error(volume ? L"Can not flush partition %s: %u" : L"Can not flush partition %s, handle was not created: %u",
              drive, GetLastError());
    return false;
}

}  // namespace

int xpFileExists(const wchar_t* path) { return path && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

int xpGetFileSize(const wchar_t* path, ULONGLONG* size) {
    WIN32_FILE_ATTRIBUTE_DATA file;
    if (!path || !size || !GetFileAttributesExW(path, GetFileExInfoStandard, &file)) return 0;
    *size = ULONGLONG{file.nFileSizeHigh} << 32 | file.nFileSizeLow;
    return 1;
}

int xpGetFileDate(const wchar_t* path, wchar_t date[XP_DATE_SIZE], int utc) {
    if (!path || !date) {
        log_error(L"Invalid File: %s", path);
        return 0;
    }
    WIN32_FILE_ATTRIBUTE_DATA file;
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &file)) {
        log_error(L"File attributes error (Windows Error Code: %ld)", GetLastError());
        log_error(L"#### ERROR, xpfile>xpGetFileDate(): file not exists: %s", path);
        return 0;
    }
    const SYSTEMTIME time = calendar_time(file.ftCreationTime, utc);
    return guarded(0, [&] {
        copy_cut(format(L"%04d:%02d:%02d-%02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
                        time.wSecond),
                 date, XP_DATE_SIZE);
        return 1;
    });
}

int xpCountFiles(const wchar_t* pattern) {
    return for_each_match(pattern, [](const WIN32_FIND_DATAW&) {});
}

int xpDeleteFile(const wchar_t* path) {
    if (!path) return 0;
    SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW(path);
}

int xpDeleteFilesRegEx(const wchar_t* pattern) {
    const auto remove = [&](const WIN32_FIND_DATAW& found) {
        const std::wstring_view whole = pattern;
        const std::wstring folder(whole.substr(0, whole.find_last_of(L"\\/:") + 1));
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) xpDeleteFile((folder + found.cFileName).c_str());
    };
    return guarded(false, [&] { return for_each_match(pattern, remove) > 0; });
}

int xpRemoveDirectory(const wchar_t* path) {
    return path && guarded(false, [&] { return is_folder(path) && remove_tree(path); });
}

int createDirectoryExpandEnvVar(const wchar_t* path) {
    return guarded(false, [&] {
        const auto folder = expand_or_log(path);
        if (!folder) return false;
        if (CreateDirectoryW(folder->c_str(), nullptr) || is_folder(*folder)) return true;
        log_info(L"Can not create directory: %s", *folder);
        return false;
    });
}

int removeDirectoryExpandEnvVar(const wchar_t* path) {
    return guarded(0, [&] {
        const auto folder = expand_or_log(path);
        return folder ? xpRemoveDirectory(folder->c_str()) : 0;
    });
}

int FlushToDisk(const wchar_t* drive) {
    return isOsWindows7OrAbove() || (drive && guarded(false, [&] { return flush_volume(drive); }));
}

int FlushRegistry() {
    bool flushed = true;
    for (const HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_CONFIG, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS,
                            HKEY_PERFORMANCE_DATA}) {
        flushed &= RegFlushKey(root) == ERROR_SUCCESS;
        RegCloseKey(root);
    }
    return flushed;
}
