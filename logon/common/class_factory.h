// The class object of both credential plug-ins.
#pragma once

#include <functional>

#include "logon/common/com_object.h"

namespace vemo::logon {

// Makes a new object and asks it for the interface.
using Creator = std::function<HRESULT(REFIID asked, void** out)>;

class CClassFactory final : public ComObject<IClassFactory> {
public:
    explicit CClassFactory(Creator create) : create_(std::move(create)) {}

    STDMETHODIMP QueryInterface(REFIID asked, void** out) override;
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID asked, void** out) override;
    STDMETHODIMP LockServer(BOOL lock) override;

private:
    Creator create_;
};

}  // namespace vemo::logon
