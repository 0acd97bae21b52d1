// Whole-file reading and writing, folders and paths. A failure leaves its reason in the last error.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/handles.h"

namespace vemo {

std::optional<std::string> read_file(const std::wstring& path);

// Everything up to the end of a file or pipe.
std::optional<std::string> read_all(HANDLE source);
[[nodiscard]] bool write_all(HANDLE target, std::string_view bytes);

// Appends in one write, so that the bytes of several processes never interleave. Creates the file.
[[nodiscard]] bool append_file(const std::wstring& path, std::string_view bytes);

// After a crash the file is wholly old or wholly new. `security`, when given, is the new file's access list.
[[nodiscard]] bool replace_file(const std::wstring& path, std::string_view content,
                                SECURITY_ATTRIBUTES* security = nullptr);

// replace_file for content that comes in pieces: they go to a sibling, which commit() flushes and renames.
// Without a commit the target stays as it was and the sibling is removed. Large content is flushed on a thread of
// its own while it is being written, so that the commit's flush finds little left to write.
class FileReplacement {
public:
    explicit FileReplacement(std::wstring target, SECURITY_ATTRIBUTES* security = nullptr);
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    explicit operator bool() const { return static_cast<bool>(file_); }
    HANDLE handle() const { return file_.get(); }

    [[nodiscard]] bool write(std::string_view bytes);

    // Fails when any write has failed.
    [[nodiscard]] bool commit();

private:
    class FlushBehind;

    void flush_behind(size_t written);

    std::wstring target_;
    std::wstring sibling_;
    UniqueHandle file_;
    bool owns_sibling_ = false;
    DWORD error_ = ERROR_SUCCESS;
    size_t unflushed_ = 0;
    std::unique_ptr<FlushBehind> behind_;
};

bool is_file(const std::wstring& path);
bool is_folder(const std::wstring& path);

// Whether the last error says that a file, or a folder on the way to it, is not there.
bool last_error_is_absence();

// True also when the file was not there.
bool remove_file(const std::wstring& path);

// Creates the folder and its missing parents. True also when it was there.
bool create_folders(const std::wstring& path);

// Removes a file, or a folder with all that it holds, read-only or not. A junction is removed, never entered.
// Goes on after a failure; true when nothing is left. Refuses an empty path.
bool remove_tree(const std::wstring& path);

struct FolderEntry {
    std::wstring name;
    DWORD attributes;
    ULONGLONG size;

    bool is_folder() const { return attributes & FILE_ATTRIBUTE_DIRECTORY; }
    bool is_link() const { return attributes & FILE_ATTRIBUTE_REPARSE_POINT; }
};

// The entries that match, without "." and ".."; nothing when the folder cannot be read.
std::optional<std::vector<FolderEntry>> list_folder(const std::wstring& folder, std::wstring_view pattern = L"*");

// Joins with exactly one backslash.
std::wstring join_path(std::wstring_view folder, std::wstring_view name);

// What stands before and after the last slash or backslash. Without one the folder is empty.
std::wstring folder_of(std::wstring_view path);
std::wstring file_name_of(std::wstring_view path);

// The file of a loaded module; by default that of the program.
std::wstring module_path(HMODULE module = nullptr);

// Whether both paths lead to one file, whatever their letter case, folder names or links. False when either is not
// there.
bool is_same_file(const std::wstring& a, const std::wstring& b);

// A file in the system folder. Named so, a program or library is not searched for in other places.
std::wstring system_file(std::wstring_view name);

std::wstring expand_environment(const std::wstring& text);
std::optional<std::wstring> environment_variable(const wchar_t* name);

}  // namespace vemo
