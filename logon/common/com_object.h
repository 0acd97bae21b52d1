// Reference counting for the objects of the credential plug-ins, and for the plug-ins themselves.
#pragma once

#include <atomic>
#include <utility>

#include "base/boundary.h"
#include "base/com.h"

namespace vemo::logon {

// The DLL may be unloaded while this is 0.
inline std::atomic<long> module_count;

// Counts in module_count for its lifetime.
struct ModuleUse {
    ModuleUse() { ++module_count; }
    ModuleUse(const ModuleUse&) : ModuleUse() {}
    ModuleUse& operator=(const ModuleUse&) = delete;
    ~ModuleUse() { --module_count; }
};

// AddRef and Release for an object that make_object() has made.
template <class... Interfaces> class ComObject : public Interfaces... {
public:
    STDMETHODIMP_(ULONG) AddRef() final { return ++references_; }

    STDMETHODIMP_(ULONG) Release() final {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~ComObject() = default;

private:
    std::atomic<ULONG> references_ = 1;
};

template <class Object, class... Arguments> ComPtr<Object> make_object(Arguments&&... arguments) {
    ComPtr<Object> object;
    *object.GetAddressOf() = new Object(std::forward<Arguments>(arguments)...);
    return object;
}

// QueryInterface of an object that offers these interfaces. The first stands for IUnknown too.
template <class First, class... Others, class Object>
HRESULT offer_interfaces(Object* object, REFIID asked, void** out) {
    *out = nullptr;
    if (asked == __uuidof(IUnknown) || asked == __uuidof(First)) *out = static_cast<First*>(object);
    ((asked == __uuidof(Others) ? * out = static_cast<Others*>(object) : nullptr), ...);
    if (!*out) return E_NOINTERFACE;
    object->AddRef();
    return S_OK;
}

// Asks `object` for the interface, and gives the result of `call` on it, or the refusal.
template <class Interface, class Call> HRESULT call_as(IUnknown* object, Call call) {
    ComPtr<Interface> other;
    const HRESULT result = object->QueryInterface(__uuidof(Interface), reinterpret_cast<void**>(other.GetAddressOf()));
    return FAILED(result) ? result : call(*other.Get());
}

}  // namespace vemo::logon
