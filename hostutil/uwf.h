// The client of the Unified Write Filter's management service. A request with a null text, with a tab in a text or of
// more than 779 characters is not sent, and answered as if the service were not reached.
#pragma once

extern "C" {

// 1 while the service runs, else 0.
int isVemoUwfConfigurationServiceAvailable();
// The same after waiting for it, in steps of 300 ms. A limit of -1 waits for ever.
int waitUntilVemoUwfConfigurationServiceIsAvailable(int limit_ms);

// Orders: the service's result code; 1 when the service is not reached, -1 for an empty reply.
int libUwfFilterEnable();
int libUwfFilterDisable();
int libUwfFilterResetSettings();
int libUwfOverlaySetWarningThreshold(unsigned size);
int libUwfOverlaySetCriticalThreshold(unsigned size);
int libUwfOverlayConfigSetType(unsigned type);
int libUwfOverlayConfigSetMaximumSize(unsigned size);
int libUwfRegistryFilterAddExclusion(const wchar_t* key);
int libUwfRegistryFilterRemoveExclusion(const wchar_t* key);
int libUwfRegistryFilterRemoveAllExclusions();
int libUwfVolumeProtect(const wchar_t* volume);
int libUwfVolumeUnprotect(const wchar_t* volume);
int libUwfVolumeSetBindByDriveLetter(const wchar_t* volume, int bind);
int libUwfVolumeAddExclusion(const wchar_t* volume, const wchar_t* path);
int libUwfVolumeRemoveExclusion(const wchar_t* volume, const wchar_t* path);
int libUwfVolumeRemoveAllExclusions(const wchar_t* volume);

// Questions: the service's flag, count or binding; -1 when the service is not reached or the reply is empty.
int libUwfFilterCurrentEnabled();
int libUwfFilterNextEnabled();
int libUwfRegistryFilterGetPersistDomainSecretKeyNextSession();
int libUwfRegistryFilterGetPersistTscalNextSession();
int libUwfRegistryFilterGetPersistDomainSecretKeyCurrentSession();
int libUwfRegistryFilterGetPersistTscalCurrentSession();
int libUwfRegistryFilterCountExclusionsCurrentSession();
int libUwfRegistryFilterCountExclusionsNextSession();
int libUwfVolumeCountExclusionsCurrentSession(const wchar_t* volume);
int libUwfVolumeCountExclusionsNextSession(const wchar_t* volume);
int libUwfVolumeGetBindingCurrentSession(const wchar_t* volume);
int libUwfVolumeGetBindingNextSession(const wchar_t* volume);
int libUwfVolumeIsProtectedCurrentSession(const wchar_t* volume);
int libUwfVolumeIsProtectedNextSession(const wchar_t* volume);

// Readings: results as for the orders. With any reply but an empty one the value is stored, -1 if it is missing.
int libUwfOverlayConfigGetTypeCurrentSession(int* type);
int libUwfOverlayConfigGetTypeNextSession(int* type);
int libUwfOverlayConfigGetMaximumSizeCurrentSession(int* size);
int libUwfOverlayConfigGetMaximumSizeNextSession(int* size);

// Searches: the service's answer; 0 when the service is not reached or the reply is empty.
int libUwfRegistryFilterFindExclusionCurrentSession(const wchar_t* key);
int libUwfRegistryFilterFindExclusionNextSession(const wchar_t* key);
int libUwfVolumeFindExclusionCurrentSession(const wchar_t* volume, const wchar_t* path);
int libUwfVolumeFindExclusionNextSession(const wchar_t* volume, const wchar_t* path);
int libUwfVolumeIsConfiguredCurrentSession(const wchar_t* volume);
int libUwfVolumeIsConfiguredNextSession(const wchar_t* volume);
}
