#include "base/files.h"

#include <algorithm>
#include <atomic>

#include "base/thread.h"

namespace vemo {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr size_t kChunk = 64 * 1024;
constexpr size_t kFlushStep = 32 << 20;  // bytes written between two flushes behind the writes
constexpr wchar_t kSlashes[] = L"\\/";

// Readers and virus scanners hold a file for moments only, so a refusal is worth a few more tries.
bool despite_other_users(auto attempt) {
    constexpr int kTries = 10;
    constexpr DWORD kPauseMs = 20;
    for (int tried = 1; !attempt(); ++tried) {
        const DWORD error = GetLastError();
        if (tried == kTries || (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED)) return false;
        Sleep(kPauseMs);
    }
    return true;
}

// For calls that return the length written or, when the buffer is too small, at least the buffer's size.
std::wstring growing_text(auto fill) {
    for (std::wstring text(MAX_PATH, L'\0');; text.resize(text.size() * 2)) {
        const DWORD length = fill(text.data(), static_cast<DWORD>(text.size()));
        if (length < text.size()) return text.c_str();
    }
}

}  // namespace

std::optional<std::string> read_file(const std::wstring& path) {
    const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return std::nullopt;
    return read_all(file.get());
}

std::optional<std::string> read_all(HANDLE source) {
    std::string content;
    for (;;) {
        const size_t size = content.size();
        content.resize(size + kChunk);
        DWORD read = 0;
        const bool ok = ReadFile(source, content.data() + size, kChunk, &read, nullptr);
        if (!ok && GetLastError() != ERROR_BROKEN_PIPE) return std::nullopt;
        content.resize(size + read);
        if (read == 0) return content;
    }
}

bool write_all(HANDLE target, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto size = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1 << 24));
        DWORD written = 0;
        if (!WriteFile(target, bytes.data(), size, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

bool append_file(const std::wstring& path, std::string_view bytes) {
    const UniqueHandle file(CreateFileW(path.c_str(), FILE_APPEND_DATA, kShareAll, nullptr, OPEN_ALWAYS, 0, nullptr));
    return file && write_all(file.get(), bytes);
}

bool replace_file(const std::wstring& path, std::string_view content, SECURITY_ATTRIBUTES* security) {
    FileReplacement file(path, security);
    return file.write(content) && file.commit();
}

// Flushes a file on a thread of its own, once for each request; requests made during a flush make one more. The
// flushes only shorten the last one, so one that fails or never runs does no harm.
class FileReplacement::FlushBehind {
public:
    explicit FlushBehind(HANDLE file) : file_(file) {
        if (wake_) thread_ = start_thread([this] { run(); });
    }
    FlushBehind(const FlushBehind&) = delete;
    FlushBehind& operator=(const FlushBehind&) = delete;
    ~FlushBehind() {
        const KeepLastError keep;
        stopping_ = true;
        SetEvent(wake_.get());
        join_thread(thread_);
    }

    void request() { SetEvent(wake_.get()); }

private:
    void run() {
        while (WaitForSingleObject(wake_.get(), INFINITE) == WAIT_OBJECT_0 && !stopping_) FlushFileBuffers(file_);
    }

    HANDLE file_;
    UniqueHandle wake_{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    std::atomic<bool> stopping_ = false;
    UniqueHandle thread_;
};

// The sibling has a fixed name, so that the next write clears away what a power cut left.
FileReplacement::FileReplacement(std::wstring target, SECURITY_ATTRIBUTES* security)
    : target_(std::move(target)), sibling_(target_ + L".new~") {
    owns_sibling_ = despite_other_users([&] {
        file_.reset(CreateFileW(sibling_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, security, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        return static_cast<bool>(file_);
    });
    if (!owns_sibling_) error_ = GetLastError();
}

FileReplacement::~FileReplacement() {
    const KeepLastError keep;
    behind_.reset();
    file_.reset();
    if (owns_sibling_) DeleteFileW(sibling_.c_str());
}

bool FileReplacement::write(std::string_view bytes) {
    if (error_ == ERROR_SUCCESS && !write_all(file_.get(), bytes))
        error_ = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
    if (error_ == ERROR_SUCCESS) flush_behind(bytes.size());
    SetLastError(error_);
    return error_ == ERROR_SUCCESS;
}

// Without this a large file may reach the commit with all of it still in the cache, and the commit's flush then
// waits for all of it to reach the disk: the system may start writing a file back only long after the writes.
void FileReplacement::flush_behind(size_t written) {
    unflushed_ += written;
    if (unflushed_ < kFlushStep) return;
    unflushed_ = 0;
    if (!behind_) behind_ = std::make_unique<FlushBehind>(file_.get());
    behind_->request();
}

bool FileReplacement::commit() {
    behind_.reset();
    SetLastError(error_);
    if (error_ != ERROR_SUCCESS || !FlushFileBuffers(file_.get())) return false;
    file_.reset();
    owns_sibling_ = !despite_other_users([&] {
        return MoveFileExW(sibling_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    });
    return !owns_sibling_;
}

bool is_file(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool is_folder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool last_error_is_absence() {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool remove_file(const std::wstring& path) { return DeleteFileW(path.c_str()) || last_error_is_absence(); }

bool create_folders(const std::wstring& path) {
    if (is_folder(path)) return true;
    const std::wstring parent = folder_of(path);
    if (!parent.empty()) create_folders(parent);
    if (CreateDirectoryW(path.c_str(), nullptr)) return true;
    const KeepLastError keep;
    return is_folder(path);
}

bool remove_tree(const std::wstring& path) {
    // Windows drops trailing blanks from a path, so blanks alone would name the current folder.
    if (path.find_first_not_of(L' ') == path.npos) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    const FolderEntry self{path, GetFileAttributesW(path.c_str()), 0};
    if (self.attributes == INVALID_FILE_ATTRIBUTES) return last_error_is_absence();
    if (self.attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!self.is_folder()) return DeleteFileW(path.c_str());
    if (!self.is_link())
        for (const FolderEntry& entry : list_folder(path).value_or(std::vector<FolderEntry>()))
            remove_tree(join_path(path, entry.name));
    return RemoveDirectoryW(path.c_str());
}

std::optional<std::vector<FolderEntry>> list_folder(const std::wstring& folder, std::wstring_view pattern) {
    std::vector<FolderEntry> entries;
    WIN32_FIND_DATAW found;
    const UniqueFind search(FindFirstFileW(join_path(folder, pattern).c_str(), &found));
    if (!search) return GetLastError() == ERROR_FILE_NOT_FOUND ? std::optional(entries) : std::nullopt;
    do {
        const std::wstring name = found.cFileName;
        const ULONGLONG size = ULONGLONG{found.nFileSizeHigh} << 32 | found.nFileSizeLow;
        if (name != L"." && name != L"..") entries.push_back({name, found.dwFileAttributes, size});
    } while (FindNextFileW(search.get(), &found));
    if (GetLastError() != ERROR_NO_MORE_FILES) return std::nullopt;
    return entries;
}

std::wstring join_path(std::wstring_view folder, std::wstring_view name) {
    if (folder.empty()) return std::wstring(name);
    folder = folder.substr(0, folder.find_last_not_of(kSlashes) + 1);
    name.remove_prefix(std::min(name.find_first_not_of(kSlashes), name.size()));
    return std::wstring(folder).append(1, L'\\').append(name);
}

std::wstring folder_of(std::wstring_view path) {
    const size_t slash = path.find_last_of(kSlashes);
    return std::wstring(path.substr(0, slash == path.npos ? 0 : slash));
}

std::wstring file_name_of(std::wstring_view path) { return std::wstring(path.substr(path.find_last_of(kSlashes) + 1)); }

std::wstring module_path(HMODULE module) {
    return growing_text([&](wchar_t* text, DWORD room) { return GetModuleFileNameW(module, text, room); });
}

bool is_same_file(const std::wstring& a, const std::wstring& b) {
    BY_HANDLE_FILE_INFORMATION information[2]{};
    for (int index = 0; index < 2; ++index) {
        const UniqueHandle file(CreateFileW((index == 0 ? a : b).c_str(), FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!file || !GetFileInformationByHandle(file.get(), &information[index])) return false;
    }
    return information[0].dwVolumeSerialNumber == information[1].dwVolumeSerialNumber &&
           information[0].nFileIndexHigh == information[1].nFileIndexHigh &&
           information[0].nFileIndexLow == information[1].nFileIndexLow;
}

std::wstring system_file(std::wstring_view name) { return join_path(growing_text(GetSystemDirectoryW), name); }

std::wstring expand_environment(const std::wstring& text) {
    return growing_text([&](wchar_t* out, DWORD room) { return ExpandEnvironmentStringsW(text.c_str(), out, room); });
}

std::optional<std::wstring> environment_variable(const wchar_t* name) {
    if (GetEnvironmentVariableW(name, nullptr, 0) == 0) return std::nullopt;
    return growing_text([&](wchar_t* text, DWORD room) { return GetEnvironmentVariableW(name, text, room); });
}

}  // namespace vemo
