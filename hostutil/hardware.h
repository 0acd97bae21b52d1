// Which device this is, and what is built into it.
#pragma once

extern "C" {

// 1 when the system information file at `path` names the model, else 0.
int isArvelo(const wchar_t* path);
int isBrisane(const wchar_t* path);
int isQuellan(const wchar_t* path);
int isSorvik(const wchar_t* path);
int isTolmera(const wchar_t* path);
int isVandrel(const wchar_t* path);
int isPellisk(const wchar_t* path);
int isOrmadin(const wchar_t* path);
int isKaldrin(const wchar_t* path);
int isMirovet(const wchar_t* path);
int isNesvarin(const wchar_t* path);
int isUlvaro(const wchar_t* path);
int isZentrav(const wchar_t* path);
int isYorvane(const wchar_t* path);

// An item ("bus") of a device's location ("PCI bus 2, device 0"). 0; the registry's error; or -1 when the item is
// missing or does not fit. Only the last item of a location is cut to fit.
int getHwLocationParam(const wchar_t* device_id, const wchar_t* item, wchar_t* value, int characters);

// As the system information file states it; 0 when it does not.
int getGfxMemorySize();

// The seven bytes of the boot sector's signature, and a zero. 1 or 0.
int getVemoSignature(char signature[8]);

// Static build only.
int getHwLocationParamA(const char* device_id, const char* item, char* value, int size);
}
