// The File-Based Write Filter. Each function gives -1 when the filter's library cannot be used. On a device with the
// agent product and no filter drivers the two questions give 0 and the two orders -1.
#pragma once

extern "C" {

// 1 when the volume ("C:") is protected now, else 0; -1 also for a volume that the filter calls invalid.
int fbwf_volume_open(const wchar_t* volume);
// 1 when the filter is on after the next boot, else 0.
int fbwf_is_enabled();

// These take effect at the next boot. 0, or -1 for every failure.
int fbwf_volume_enable();
int fbwf_volume_disable();
}
