#include <windows.h>
#include <winternl.h>

#include "base/boundary.h"
#include "base/command_line.h"
#include "base/text.h"
#include "hostutil/files.h"
#include "hostutil/internal.h"
#include "hostutil/process.h"

using namespace vemo;
using namespace vemo::hostutil;

// The toolchain's headers lack these two.
extern "C" {
NTSTATUS NTAPI NtReadFile(HANDLE, HANDLE, void*, void*, IO_STATUS_BLOCK*, void*, ULONG, LARGE_INTEGER*, ULONG*);
NTSTATUS NTAPI NtWriteFile(HANDLE, HANDLE, void*, void*, IO_STATUS_BLOCK*, void*, ULONG, LARGE_INTEGER*, ULONG*);
}

namespace {

constexpr wchar_t kXcopy[] = L"C:\\WINDOWS\\system32\\xcopy.exe";
constexpr auto kEndOfFile = static_cast<NTSTATUS>(0xC0000011);
constexpr ULONG kPieceSize = 1 << 20;

bool succeeded(NTSTATUS status, const wchar_t* failure) {
    if (!NT_SUCCESS(status)) log_error(failure, status);
    return NT_SUCCESS(status);
}

NTSTATUS open_native(const wchar_t* path, ACCESS_MASK access, ULONG disposition, UniqueHandle& file) {
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, path);
    OBJECT_ATTRIBUTES object{.Length = sizeof object, .ObjectName = &name, .Attributes = OBJ_CASE_INSENSITIVE};
    IO_STATUS_BLOCK outcome;
    return NtCreateFile(file.put(), access | SYNCHRONIZE, &object, &outcome, nullptr, FILE_ATTRIBUTE_NORMAL, 0,
                        disposition, FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
}

bool copy_native(HANDLE source, HANDLE destination) {
    const HeapPtr<BYTE> piece(heap_new<BYTE>(kPieceSize));
    if (!piece) {
        log_error(L"HeapAlloc failed status %i", ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    for (IO_STATUS_BLOCK outcome{};;) {
        NTSTATUS status =
            NtReadFile(source, nullptr, nullptr, nullptr, &outcome, piece.get(), kPieceSize, nullptr, nullptr);
        if (status == kEndOfFile) return true;
        if (!succeeded(status, L"ZwReadFile failed status = 0x%0x\n")) return false;
        const auto size = static_cast<ULONG>(outcome.Information);
        status = NtWriteFile(destination, nullptr, nullptr, nullptr, &outcome, piece.get(), size, nullptr, nullptr);
        if (!succeeded(status, L"ZwWriteFile failed status = 0x%0x")) return false;
    }
}

bool is_native_path(const wchar_t* path) { return path && std::wcslen(path) < MAX_PATH; }

// A caller may have quoted the path already.
std::wstring unquoted(const wchar_t* path) { return std::wstring(trim(path, L"\"")); }

}  // namespace

int xpFileCopy(const wchar_t* source, const wchar_t* destination) {
    return source && destination && CopyFileW(source, destination, FALSE);
}

int xpFileCopyEx(const wchar_t* source, const wchar_t* destination) {
    UniqueHandle from;
    UniqueHandle to;
    return is_native_path(source) && is_native_path(destination) &&
           succeeded(open_native(source, GENERIC_READ, FILE_OPEN, from), L"ZwCreateFile (SRC) failed status = 0x%0x") &&
           succeeded(open_native(destination, GENERIC_ALL, FILE_OVERWRITE_IF, to),
                     L"ZwCreateFile (DST) failed status = 0x%0x") &&
           copy_native(from.get(), to.get());
}

int xpSecureCopy(const wchar_t* source, const wchar_t* destination, int tries, DWORD pause_ms) {
    if (!source || !destination) return 0;
    return guarded(0, [&] {
        const std::wstring command =
            command_line(kXcopy, {unquoted(source), unquoted(destination), L"/C", L"/Y", L"/H", L"/I"});
        for (int tried = 0; tried < std::max(tries, 1); ++tried) {
            const int exit_code = xp_sysexec_block(command.c_str(), XP_WAIT);
            if (exit_code == 0) return 1;
            xplogErr(L"XPLOGNAMEBOOTPREPD", L"Failed to copy %s to %s! try#: %i ret: %i", source, destination, tried,
                     exit_code);
            Sleep(pause_ms);
        }
        return 0;
    });
}
