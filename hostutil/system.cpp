#include "hostutil/system.h"

#include <cpuid.h>
#include <winioctl.h>
#include <zlib.h>

#include <cstring>

#include "base/boundary.h"
#include "hostutil/internal.h"
#include "hostutil/variables.h"

using namespace vemo;
using namespace vemo::hostutil;

namespace {

// By XP_CPU_ value.
constexpr std::string_view kVendors[] = {"GenuineIntel", "AuthenticAMD", "CentaurHauls"};
constexpr LONGLONG kTicksPerSecond = 10'000'000;

int wait_failed(const wchar_t* call) {
    log_error(L"%s failed (%d)\n", call, GetLastError());
    return 1;
}

int write_compressed(std::string_view content, const wchar_t* path) {
    const gzFile file = gzopen_w(path, "wb9");
    if (!file) return Z_ERRNO;
    const bool written = gzfwrite(content.data(), 1, content.size(), file) == content.size();
    const int closed = gzclose(file);
    return closed == Z_OK && !written ? Z_ERRNO : closed;
}

}  // namespace

wchar_t hostname[512];
unsigned MaxEAX;
char VendorSign[13];
wchar_t serviceName[256];

const wchar_t* xpGetHostname() {
    DWORD size = std::size(hostname);
    if (!GetComputerNameExW(ComputerNamePhysicalDnsHostname, hostname, &size)) hostname[0] = 0;
    return hostname;
}

ULONGLONG xpGetDiskSize() {
    const UniqueHandle disk(
        CreateFileW(L"\\\\.\\PhysicalDrive0", 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    DISK_GEOMETRY shape;
    DWORD size = 0;
    if (!disk ||
        !DeviceIoControl(disk.get(), IOCTL_DISK_GET_DRIVE_GEOMETRY, nullptr, 0, &shape, sizeof shape, &size, nullptr))
        return 0;
    return static_cast<ULONGLONG>(shape.Cylinders.QuadPart) * shape.TracksPerCylinder * shape.SectorsPerTrack *
           shape.BytesPerSector;
}

DWORD xpGetMemorySize() {
    MEMORYSTATUS memory;
    GlobalMemoryStatus(&memory);
    return static_cast<DWORD>(std::min<ULONGLONG>(memory.dwTotalPhys, MAXDWORD));
}

int xpGetCPUType() {
    unsigned vendor[3] = {};
    __get_cpuid(0, &MaxEAX, &vendor[0], &vendor[2], &vendor[1]);
    std::memcpy(VendorSign, vendor, sizeof vendor);
    const auto* const known = std::ranges::find(kVendors, VendorSign);
    return known == std::end(kVendors) ? XP_CPU_OTHER : static_cast<int>(known - kVendors);
}

int xpwait(int seconds) {
    const UniqueHandle timer(CreateWaitableTimerW(nullptr, TRUE, nullptr));
    if (!timer) return wait_failed(L"CreateWaitableTimer");
    const LARGE_INTEGER from_now{.QuadPart = -std::max(seconds, 0) * kTicksPerSecond};
    if (!SetWaitableTimer(timer.get(), &from_now, 0, nullptr, nullptr, FALSE)) return wait_failed(L"SetWaitableTimer");
    return is_signalled(timer.get(), INFINITE) ? 0 : wait_failed(L"WaitForSingleObject");
}

int gzipfile(const wchar_t* source, const wchar_t* destination) {
    if (!source || !destination) return Z_ERRNO;
    return guarded(Z_MEM_ERROR, [&] {
        const auto content = read_file(source);
        if (!content) log_error(L"Could not read %s", source);
        return content ? write_compressed(*content, destination) : Z_ERRNO;
    });
}
