#include "devservices/bootprepd/graphics.h"

#include <string>
#include <vector>

#include "base/command_line.h"
#include "devservices/bootprepd/log.h"
#include "devservices/bootprepd/stopping.h"
#include "devservices/bootprepd/tools.h"
#include "hostutil/hardware.h"

namespace bootprep {
namespace {

using ModelTest = int (*)(const wchar_t* facts);

constexpr int kRuns = 50;
constexpr DWORD kRetryPauseMs = 1000;
// Command 1's exit codes: 0 done, 1 done once the system restarts.
constexpr DWORD kUpdated = 0, kUpdatedAfterRestart = 1;
// Command 2's exit code while the device is missing or its driver does not run.
constexpr DWORD kNotRunning = 0;

struct Installation {
    std::vector<ModelTest> models;
    const wchar_t* detected;
    std::vector<const wchar_t*> devices;  // waited for, in this order
    const wchar_t* folder_key;
    const wchar_t* inf;
    std::vector<const wchar_t*> hardware_ids;  // one installation each; none means one without
};

const Installation kInstallations[] = {
    {{isVandrel, isKaldrin, isZentrav},
     L"Vandrel, Kaldrin or Zentrav detected!",
     {L"PCI\\VEN_1106&DEV_7122"},
     L"INSTALL_DRIVER_Vandrel",
     L"dc07W7i.inf",
     {}},
    {{isMirovet},
     L"Mirovet detected!",
     {L"PCI\\VEN_1106&DEV_7122&SUBSYS_62CC6D86"},
     L"INSTALL_DRIVER_Mirovet",
     L"dc07W7i.inf",
     {}},
    {{isOrmadin}, L"Ormadin detected!", {L"PCI\\VEN_1106&DEV_5122"}, L"INSTALL_DRIVER_Ormadin", L"dc06w7i.inf", {}},
    {{isNesvarin}, L"Nesvarin detected!", {L"PCI\\VEN_8086&DEV_0106"}, L"INSTALL_DRIVER_Nesvarin", L"igdlh.inf", {}},
    {{isUlvaro}, L"Ulvaro detected!", {L"PCI\\VEN_8086&DEV_0F31"}, L"INSTALL_DRIVER_Ulvaro", L"igdlh.inf", {}},
    {{isQuellan},
     L"Quellan detected!",
     {L"PCI\\VEN_8086&DEV_27A6", L"PCI\\VEN_8086&DEV_27AE"},
     L"INSTALL_DRIVER_Quellan",
     L"igdlh.inf",
     {L"PCI\\VEN_8086&DEV_27A6", L"PCI\\VEN_8086&DEV_27AE"}},
    {{isYorvane},
     L"Yorvane detected!",
     {L"PCI\\VEN_1002&DEV_9854"},
     L"INSTALL_DRIVER_Yorvane",
     L"CW185779.inf",
     {L"PCI\\VEN_1002&DEV_9854"}},
    {{isSorvik}, L"Sorvik detected!", {L"PCI\\VEN_8086&DEV_0F31"}, L"INSTALL_DRIVER_Ulvaro", L"igdlh.inf", {}},
};

struct DevctlRun {
    const wchar_t* command;  // 6 removes, 4 disables
    const wchar_t* hardware_id;
};

struct Removal {
    std::vector<ModelTest> models;
    const wchar_t* detected;
    std::vector<DevctlRun> runs;
};

const Removal kRemovals[] = {
    {{isKaldrin, isZentrav, isVandrel}, L"Vandrel, Kaldrin or Zentrav detected!", {{L"6", L"PCI\\VEN_1106&DEV_7122"}}},
    {{isMirovet}, L"Mirovet detected!", {{L"6", L"PCI\\VEN_1106&DEV_7122&SUBSYS_62CC6D86"}}},
    {{isOrmadin}, L"Ormadin detected!", {{L"6", L"PCI\\VEN_1106&DEV_5122"}}},
    {{isQuellan}, L"Quellan detected!", {{L"4", L"PCI\\VEN_8086&DEV_27A6"}, {L"6", L"PCI\\VEN_8086&DEV_27AE"}}},
    {{isSorvik}, L"Sorvik detected!", {{L"6", L"PCI\\VEN_8086&DEV_0F31"}}},
    {{isNesvarin}, L"Nesvarin detected!", {{L"6", L"PCI\\VEN_8086&DEV_0106"}}},
    {{isUlvaro}, L"Ulvaro detected!", {{L"6", L"PCI\\VEN_8086&DEV_0F31"}}},
    {{isYorvane}, L"Yorvane detected!", {{L"6", L"PCI\\VEN_1002&DEV_9854"}}},
};

// The first row that names this model; every model test reads the system information file.
template <class Row, std::size_t count> const Row* row_of_this_model(const Row (&rows)[count]) {
    const std::wstring facts = vemo::path_of(L"machinefacts_ini");
    for (const Row& row : rows) {
        for (const ModelTest test : row.models) {
            if (test(facts.c_str())) return &row;
        }
    }
    return nullptr;
}

std::wstring quoted(const wchar_t* hardware_id) { return vemo::quote_argument(hardware_id, vemo::Quotes::always); }

int run_devctl(const std::wstring& arguments) {
    const std::optional<DWORD> exit_code =
        run_command(vemo::quote_argument(vemo::path_of(L"devctl_exe")) + L" " + arguments);
    return exit_code ? static_cast<int>(*exit_code) : -1;
}

void wait_for_device(const wchar_t* hardware_id) {
    for (int run = 1; run <= kRuns; ++run) {
        if (run > 1) kLog.debug(L"Waiting for Graphic Device try: %i %s ...", run, hardware_id);
        const int status = run_devctl(L"2 " + quoted(hardware_id));
        pause(kRetryPauseMs);
        if (status != static_cast<int>(kNotRunning)) return;
    }
}

void update_driver(const Installation& row, const wchar_t* hardware_id) {
    std::wstring arguments = L"1 " + vemo::quote_argument(vemo::path_of(row.folder_key) + L"\\" + row.inf);
    if (hardware_id) arguments += L" " + quoted(hardware_id);
    int exit_code = -1;
    for (int run = 1; run <= kRuns; ++run) {
        if (run > 1)
            kLog.debug(L"Update Graphic Device try: %i %s dwRet: %i ...", run, hardware_id ? hardware_id : L"",
                       exit_code);
        exit_code = run_devctl(arguments);
        pause(kRetryPauseMs);
        if (exit_code == static_cast<int>(kUpdated) || exit_code == static_cast<int>(kUpdatedAfterRestart)) return;
    }
}

}  // namespace

void install_graphics_driver() {
    kLog.debug(L"Install gfx driver.");
    const Installation* row = row_of_this_model(kInstallations);
    if (!row) return;
    kLog.debug(row->detected);
    for (const wchar_t* device : row->devices) wait_for_device(device);
    if (row->hardware_ids.empty()) update_driver(*row, nullptr);
    for (const wchar_t* hardware_id : row->hardware_ids) update_driver(*row, hardware_id);
}

void remove_graphics_driver() {
    kLog.debug(L"Remove gfx driver.");
    const Removal* row = row_of_this_model(kRemovals);
    if (!row) return;
    kLog.debug(row->detected);
    for (const DevctlRun& run : row->runs) run_devctl(std::wstring(run.command) + L" " + quoted(run.hardware_id));
}

}  // namespace bootprep
