// A provider DLL that serves the classes of the program that loaded it.
#include "base/com.h"

STDAPI DllGetClassObject(REFCLSID clsid, REFIID asked, void** out) {
    return vemo::find_export<LPFNGETCLASSOBJECT>(GetModuleHandleW(nullptr), "fake_class_object")(clsid, asked, out);
}

STDAPI DllCanUnloadNow() { return S_FALSE; }
