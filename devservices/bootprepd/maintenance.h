// The single-purpose steps that the start-up sequence and the flows are built from.
#pragma once

#include <optional>
#include <string>

#include <windows.h>

namespace bootprep {

// The processor power driver starts with the system on Intel processors and is disabled on the others.
void set_intelppm_start_type();

// What a stop during a wait does to the flow that waits.
enum class AtStop {
    end_flow,  // nothing is changed yet that the next boot could not do again: the flow ends and keeps its marker
    go_on,     // the flow has gone too far to be left half done: the stop waits for its restart
};

// Until the logon screen shows its message; then the marker is deleted.
void wait_for_logon_display(AtStop at_stop);

// Puts the default boot menu back when the active one differs. 0, or non-zero when that copy failed.
int check_boot_menu();

// The gzip copy of the setup definition. 0, or the failure of the compression.
int back_up_setup_definition();

// Switches every network connection off or on through netsh. 0 when every adapter key was walked, else the
// registry error that stopped the walk.
LSTATUS switch_network_adapters(bool on);

// Keeps the first backup of the Winlogon value, also its absence, and requires no Ctrl+Alt+Del.
void back_up_and_set_disable_cad();
// Puts the backed-up state back and forgets the backup.
void restore_disable_cad();
// Whether a backup waits to be restored.
bool disable_cad_backed_up();

// Deletes what the folder holds, up to the first entry that cannot be deleted.
void empty_folder(const std::wstring& folder);

// Copies a file with the library's copy, which overwrites. The Windows error of a failure stays in the last error.
bool copy_over(const std::wstring& source, const std::wstring& target);

// The first line of a text file, without its line end; nothing when the file cannot be read.
std::optional<std::string> first_line(const std::wstring& path);

}  // namespace bootprep
