#include "devservices/mixerctl/core_audio.h"

#include <windows.h>
// These need the types of windows.h.
#include <endpointvolume.h>
#include <mmdeviceapi.h>

#include "base/com.h"

namespace devservices {
namespace {

class CoreAudio : public Endpoint {
public:
    Result initialize() override { return CoInitialize(nullptr); }

    Result open_enumerator(bool& found) override {
        const HRESULT result = CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_INPROC_SERVER,
                                                IID_PPV_ARGS(enumerator_.ReleaseAndGetAddressOf()));
        found = enumerator_ != nullptr;
        return result;
    }

    Result open_default_device(bool& found) override {
        const HRESULT result =
            enumerator_->GetDefaultAudioEndpoint(eRender, eConsole, device_.ReleaseAndGetAddressOf());
        enumerator_.Reset();
        found = device_ != nullptr;
        return result;
    }

    Result open_volume(bool& found) override {
        const HRESULT result = device_->Activate(__uuidof(IAudioEndpointVolume), CLSCTX_INPROC_SERVER, nullptr,
                                                 reinterpret_cast<void**>(volume_.ReleaseAndGetAddressOf()));
        device_.Reset();
        found = volume_ != nullptr;
        return result;
    }

    Result set_level(float scalar) override { return volume_->SetMasterVolumeLevelScalar(scalar, nullptr); }

    Result set_mute(bool mute) override {
        const HRESULT result = volume_->SetMute(mute ? TRUE : FALSE, nullptr);
        return result == S_FALSE ? S_OK : result;
    }

    void close() override {
        volume_.Reset();
        device_.Reset();
        enumerator_.Reset();
    }

private:
    vemo::ComPtr<IMMDeviceEnumerator> enumerator_;
    vemo::ComPtr<IMMDevice> device_;
    vemo::ComPtr<IAudioEndpointVolume> volume_;
};

}  // namespace

std::unique_ptr<Endpoint> make_core_audio_endpoint() { return std::make_unique<CoreAudio>(); }

}  // namespace devservices
