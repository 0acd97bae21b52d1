// WMI without one of its classes, for tests/harness/wmi.py: the locator of Wine's own WMI, whose services refuse
// every query that names the class in C:\test\scripts\wmi.absent, as they refuse a class that they do not know.
// Everything else goes to Wine's WMI as it is.
#include <windows.h>
#include <wbemidl.h>

#include <atomic>

#include "base/com.h"
#include "tests/doubles/calls.h"

using namespace vemo;

namespace {

std::atomic<long> objects = 0;

bool names_absent_class(const BSTR query) {
    const std::wstring absent = from_utf8(script(L"wmi.absent").value_or(""));
    return !absent.empty() && query && std::wstring_view(query).find(absent) != std::wstring_view::npos;
}

template <class Interface> class Wrapper : public Interface {
public:
    explicit Wrapper(ComPtr<Interface> inner) : inner_(std::move(inner)) { ++objects; }
    virtual ~Wrapper() { --objects; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid != IID_IUnknown && iid != __uuidof(Interface)) return inner_->QueryInterface(iid, object);
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

protected:
    ComPtr<Interface> inner_;

private:
    std::atomic<ULONG> references_ = 1;
};

class Services final : public Wrapper<IWbemServices> {
public:
    using Wrapper::Wrapper;
    HRESULT STDMETHODCALLTYPE ExecQuery(BSTR language, BSTR query, long flags, IWbemContext* context,
                                        IEnumWbemClassObject** objects) override {
        if (names_absent_class(query)) return WBEM_E_INVALID_CLASS;
        return inner_->ExecQuery(language, query, flags, context, objects);
    }

    HRESULT STDMETHODCALLTYPE OpenNamespace(BSTR name, long flags, IWbemContext* context, IWbemServices** services,
                                            IWbemCallResult** result) override {
        return inner_->OpenNamespace(name, flags, context, services, result);
    }
    HRESULT STDMETHODCALLTYPE CancelAsyncCall(IWbemObjectSink* sink) override { return inner_->CancelAsyncCall(sink); }
    HRESULT STDMETHODCALLTYPE QueryObjectSink(long flags, IWbemObjectSink** sink) override {
        return inner_->QueryObjectSink(flags, sink);
    }
    HRESULT STDMETHODCALLTYPE GetObject(BSTR path, long flags, IWbemContext* context, IWbemClassObject** object,
                                        IWbemCallResult** result) override {
        return inner_->GetObject(path, flags, context, object, result);
    }
    HRESULT STDMETHODCALLTYPE GetObjectAsync(BSTR path, long flags, IWbemContext* context,
                                             IWbemObjectSink* sink) override {
        return inner_->GetObjectAsync(path, flags, context, sink);
    }
    HRESULT STDMETHODCALLTYPE PutClass(IWbemClassObject* object, long flags, IWbemContext* context,
                                       IWbemCallResult** result) override {
        return inner_->PutClass(object, flags, context, result);
    }
    HRESULT STDMETHODCALLTYPE PutClassAsync(IWbemClassObject* object, long flags, IWbemContext* context,
                                            IWbemObjectSink* sink) override {
        return inner_->PutClassAsync(object, flags, context, sink);
    }
    HRESULT STDMETHODCALLTYPE DeleteClass(BSTR name, long flags, IWbemContext* context,
                                          IWbemCallResult** result) override {
        return inner_->DeleteClass(name, flags, context, result);
    }
    HRESULT STDMETHODCALLTYPE DeleteClassAsync(BSTR name, long flags, IWbemContext* context,
                                               IWbemObjectSink* sink) override {
        return inner_->DeleteClassAsync(name, flags, context, sink);
    }
    HRESULT STDMETHODCALLTYPE CreateClassEnum(BSTR superclass, long flags, IWbemContext* context,
                                              IEnumWbemClassObject** classes) override {
        return inner_->CreateClassEnum(superclass, flags, context, classes);
    }
    HRESULT STDMETHODCALLTYPE CreateClassEnumAsync(BSTR superclass, long flags, IWbemContext* context,
                                                   IWbemObjectSink* sink) override {
        return inner_->CreateClassEnumAsync(superclass, flags, context, sink);
    }
    HRESULT STDMETHODCALLTYPE PutInstance(IWbemClassObject* object, long flags, IWbemContext* context,
                                          IWbemCallResult** result) override {
        return inner_->PutInstance(object, flags, context, result);
    }
    HRESULT STDMETHODCALLTYPE PutInstanceAsync(IWbemClassObject* object, long flags, IWbemContext* context,
                                               IWbemObjectSink* sink) override {
        return inner_->PutInstanceAsync(object, flags, context, sink);
    }
    HRESULT STDMETHODCALLTYPE DeleteInstance(BSTR path, long flags, IWbemContext* context,
                                             IWbemCallResult** result) override {
        return inner_->DeleteInstance(path, flags, context, result);
    }
    HRESULT STDMETHODCALLTYPE DeleteInstanceAsync(BSTR path, long flags, IWbemContext* context,
                                                  IWbemObjectSink* sink) override {
        return inner_->DeleteInstanceAsync(path, flags, context, sink);
    }
    HRESULT STDMETHODCALLTYPE CreateInstanceEnum(BSTR name, long flags, IWbemContext* context,
                                                 IEnumWbemClassObject** instances) override {
        return inner_->CreateInstanceEnum(name, flags, context, instances);
    }
    HRESULT STDMETHODCALLTYPE CreateInstanceEnumAsync(BSTR name, long flags, IWbemContext* context,
                                                      IWbemObjectSink* sink) override {
        return inner_->CreateInstanceEnumAsync(name, flags, context, sink);
    }
    HRESULT STDMETHODCALLTYPE ExecQueryAsync(BSTR language, BSTR query, long flags, IWbemContext* context,
                                             IWbemObjectSink* sink) override {
        if (names_absent_class(query)) return WBEM_E_INVALID_CLASS;
        return inner_->ExecQueryAsync(language, query, flags, context, sink);
    }
    HRESULT STDMETHODCALLTYPE ExecNotificationQuery(BSTR language, BSTR query, long flags, IWbemContext* context,
                                                    IEnumWbemClassObject** events) override {
        return inner_->ExecNotificationQuery(language, query, flags, context, events);
    }
    HRESULT STDMETHODCALLTYPE ExecNotificationQueryAsync(BSTR language, BSTR query, long flags, IWbemContext* context,
                                                         IWbemObjectSink* sink) override {
        return inner_->ExecNotificationQueryAsync(language, query, flags, context, sink);
    }
    HRESULT STDMETHODCALLTYPE ExecMethod(BSTR path, BSTR method, long flags, IWbemContext* context,
                                         IWbemClassObject* in, IWbemClassObject** out,
                                         IWbemCallResult** result) override {
        return inner_->ExecMethod(path, method, flags, context, in, out, result);
    }
    HRESULT STDMETHODCALLTYPE ExecMethodAsync(BSTR path, BSTR method, long flags, IWbemContext* context,
                                              IWbemClassObject* in, IWbemObjectSink* sink) override {
        return inner_->ExecMethodAsync(path, method, flags, context, in, sink);
    }
};

class Locator final : public Wrapper<IWbemLocator> {
public:
    using Wrapper::Wrapper;
    HRESULT STDMETHODCALLTYPE ConnectServer(BSTR name, BSTR user, BSTR password, BSTR locale, long flags,
                                            BSTR authority, IWbemContext* context, IWbemServices** services) override {
        ComPtr<IWbemServices> inner;
        const HRESULT result = inner_->ConnectServer(name, user, password, locale, flags, authority, context, &inner);
        *services = SUCCEEDED(result) ? new Services(std::move(inner)) : nullptr;
        return result;
    }
};

using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);

// Wine's own locator, straight from its library: the class id now leads here.
HRESULT create_inner(ComPtr<IWbemLocator>& locator) {
    const HMODULE library = LoadLibraryW(L"wbemprox.dll");
    if (!library) return CLASS_E_CLASSNOTAVAILABLE;
    const auto get_class_object =
        reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(library, "DllGetClassObject")));
    if (!get_class_object) return CLASS_E_CLASSNOTAVAILABLE;
    ComPtr<IClassFactory> factory;
    const HRESULT result = get_class_object(CLSID_WbemLocator, IID_PPV_ARGS(&factory));
    return FAILED(result) ? result : factory->CreateInstance(nullptr, IID_PPV_ARGS(&locator));
}

class Factory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (iid != IID_IUnknown && iid != IID_IClassFactory) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = this;
        return S_OK;
    }
    // One factory lives as long as the library.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        ComPtr<IWbemLocator> inner;
        if (const HRESULT result = create_inner(inner); FAILED(result)) return result;
        auto* const locator = new Locator(std::move(inner));
        const HRESULT result = locator->QueryInterface(iid, object);
        locator->Release();
        return result;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

Factory factory;

}  // namespace

extern "C" {
__declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID, REFIID iid, void** object) {
    return factory.QueryInterface(iid, object);
}
__declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() { return objects == 0 ? S_OK : S_FALSE; }
}
