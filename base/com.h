// Owning types for COM.
#pragma once

#include <objbase.h>
#include <oleauto.h>
#include <wrl/client.h>

#include "base/handles.h"
#include "base/system_library.h"

namespace vemo {

// COM's start and its object factory, bound at their first call: a program that needs COM for one late task does
// not load it, and the window libraries with it, before its first line.
namespace late {
inline constinit const SystemFunction<decltype(&::CoInitializeEx)> CoInitializeEx{L"ole32.dll", "CoInitializeEx",
                                                                                  kLastErrorAsHresult};
inline constinit const SystemFunction<decltype(&::CoUninitialize)> CoUninitialize{L"ole32.dll", "CoUninitialize"};
inline constinit const SystemFunction<decltype(&::CoCreateInstance)> CoCreateInstance{L"ole32.dll", "CoCreateInstance",
                                                                                      kLastErrorAsHresult};
}  // namespace late

using Microsoft::WRL::ComPtr;

template <class T> using ComMemory = std::unique_ptr<T, Deleter<CoTaskMemFree>>;
using UniqueBstr = Unique<BSTR, SysFreeString>;

// Keeps COM initialised on this thread for its lifetime.
class ComApartment {
public:
    explicit ComApartment(DWORD model = COINIT_APARTMENTTHREADED) : result_(late::CoInitializeEx(nullptr, model)) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() {
        const KeepLastError keep;
        if (SUCCEEDED(result_)) late::CoUninitialize();
    }

    // A thread that is already in an apartment of the other kind can use COM too.
    explicit operator bool() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }
    HRESULT result() const { return result_; }

private:
    HRESULT result_;
};

}  // namespace vemo
