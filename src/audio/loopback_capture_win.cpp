#include <windows.h>

#include "audio/loopback_capture_win.hpp"

#include <audioclient.h>
#include <mmdeviceapi.h>
#include <mmreg.h>
#include <objidl.h>

#include <atomic>
#include <utility>

#include "audio/capture_loop.hpp"
#include "base/com_win.hpp"
#include "base/unique_handle_win.hpp"
#include "platform/win/audio_loopback_win.hpp"
#include "platform/win/optional_api_win.hpp"

namespace vellora::audio {
namespace {

constexpr DWORD kLoopbackStreamFlags =
    AUDCLNT_STREAMFLAGS_LOOPBACK | AUDCLNT_STREAMFLAGS_EVENTCALLBACK |
    AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM | AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY;
static_assert(kLoopbackStreamFlags == 0x88060000);

// KSDATAFORMAT_SUBTYPE_PCM.
constexpr GUID kSubtypePcm = {
    0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

WAVEFORMATEXTENSIBLE capture_format() noexcept {
    WAVEFORMATEXTENSIBLE f{};
    f.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    f.Format.nChannels = 2;
    f.Format.nSamplesPerSec = 44100;
    f.Format.nAvgBytesPerSec = 176400;
    f.Format.nBlockAlign = 4;
    f.Format.wBitsPerSample = 16;
    f.Format.cbSize = 22;
    f.Samples.wValidBitsPerSample = 16;
    f.dwChannelMask = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
    f.SubFormat = kSubtypePcm;
    return f;
}

// The completion handler of the asynchronous activation. It must be agile: the system calls it
// on a thread of its own choosing.
class ActivationHandler final : public IActivateAudioInterfaceCompletionHandler,
                                public IAgileObject {
  public:
    explicit ActivationHandler(HANDLE done) noexcept : done_(done) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) noexcept override {
        if (out == nullptr) {
            return E_POINTER;
        }
        if (IsEqualIID(iid, IID_IUnknown) ||
            IsEqualIID(iid, __uuidof(IActivateAudioInterfaceCompletionHandler))) {
            *out = static_cast<IActivateAudioInterfaceCompletionHandler*>(this);
        } else if (IsEqualIID(iid, __uuidof(IAgileObject))) {
            *out = static_cast<IAgileObject*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() noexcept override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() noexcept override {
        const ULONG left = --refs_;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    HRESULT STDMETHODCALLTYPE
    ActivateCompleted(IActivateAudioInterfaceAsyncOperation*) noexcept override {
        SetEvent(done_.get());
        return S_OK;
    }

  private:
    ~ActivationHandler() = default;
    std::atomic<ULONG> refs_{1};
    UniqueKernelHandle done_;
};

class LoopbackStream final : public CaptureStream {
  public:
    LoopbackStream(IAudioCaptureClient* client, HANDLE event) noexcept
        : client_(client), event_(event) {}

    bool wait_for_packets(std::chrono::milliseconds timeout) override {
        return WaitForSingleObject(event_, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
    }
    Result<std::uint32_t> next_packet_size() override {
        UINT32 frames = 0;
        const HRESULT hr = client_->GetNextPacketSize(&frames);
        if (FAILED(hr)) {
            return Error(static_cast<HResult>(hr));
        }
        return static_cast<std::uint32_t>(frames);
    }
    Result<CapturePacket> get_buffer() override {
        BYTE* data = nullptr;
        UINT32 frames = 0;
        DWORD flags = 0;
        UINT64 device_position = 0;
        UINT64 counter_position = 0;
        const HRESULT hr =
            client_->GetBuffer(&data, &frames, &flags, &device_position, &counter_position);
        if (FAILED(hr)) {
            return Error(static_cast<HResult>(hr));
        }
        return CapturePacket{data, frames, flags};
    }
    Result<void> release_buffer(std::uint32_t frames) override {
        const HRESULT hr = client_->ReleaseBuffer(frames);
        if (FAILED(hr)) {
            return Error(static_cast<HResult>(hr));
        }
        return {};
    }

  private:
    IAudioCaptureClient* client_;
    HANDLE event_;
};

std::int32_t status_of(HRESULT hr) noexcept {
    return capture_status_code(Error(static_cast<HResult>(hr)));
}

// The activated audio client, none when the owner stopped the capture before activation
// completed, or the failing HRESULT.
struct Activation {
    ComPtr<IAudioClient> client;
    CaptureEnd failure;
};

Activation activate_loopback_client(std::uint32_t process_id, const CaptureState& state) {
    // Its library stays loaded for the life of the process: an activation given up on (or the
    // system's own worker threads) may still run code of the library after this returns.
    auto* const activate = platform::activate_audio_interface_async();
    if (activate == nullptr) {
        return {nullptr, hresult_from_win32(ERROR_PROC_NOT_FOUND)};
    }
    platform::AudioClientActivationParams params{};
    params.ActivationType = platform::kAudioClientActivationTypeProcessLoopback;
    params.ProcessLoopbackParams.TargetProcessId = process_id;
    params.ProcessLoopbackParams.ProcessLoopbackMode =
        platform::kProcessLoopbackModeIncludeTargetProcessTree;
    PROPVARIANT activation{};
    activation.vt = VT_BLOB;
    activation.blob.cbSize = sizeof(params);
    activation.blob.pBlobData = reinterpret_cast<BYTE*>(&params);

    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (done == nullptr) {
        return {nullptr, hresult_from_win32(GetLastError())};
    }
    ComPtr<ActivationHandler> handler =
        ComPtr<ActivationHandler>::attach(new ActivationHandler(done));
    ComPtr<IActivateAudioInterfaceAsyncOperation> operation;
    const HRESULT started =
        activate(platform::kVirtualAudioDeviceProcessLoopback, __uuidof(IAudioClient), &activation,
                 handler.get(), operation.put());
    if (FAILED(started)) {
        return {nullptr, status_of(started)};
    }
    // The activation has no time limit of its own; looking at the stop flag between slices lets
    // an owner that has moved on end a capture whose activation never completes.
    while (WaitForSingleObject(done, static_cast<DWORD>(kPacketWait.count())) != WAIT_OBJECT_0) {
        if (state.stop.load(std::memory_order_acquire)) {
            return {nullptr, std::nullopt};
        }
    }
    if (!operation) {
        return {nullptr, status_of(E_POINTER)};
    }
    HRESULT activated = E_FAIL;
    ComPtr<IUnknown> object;
    const HRESULT hr = operation->GetActivateResult(&activated, object.put());
    if (FAILED(hr)) {
        return {nullptr, status_of(hr)};
    }
    if (FAILED(activated)) {
        return {nullptr, status_of(activated)};
    }
    auto client = object.query<IAudioClient>(__uuidof(IAudioClient));
    if (!client) {
        return {nullptr, capture_status_code(client.error())};
    }
    return {std::move(client.value()), std::nullopt};
}

CaptureEnd run_opened_capture(std::uint32_t process_id, CaptureState& state) {
    Activation activation = activate_loopback_client(process_id, state);
    if (!activation.client) {
        return activation.failure;
    }
    IAudioClient* client = activation.client.get();
    WAVEFORMATEXTENSIBLE format = capture_format();
    HRESULT hr = client->Initialize(AUDCLNT_SHAREMODE_SHARED, kLoopbackStreamFlags, 0, 0,
                                    reinterpret_cast<WAVEFORMATEX*>(&format), nullptr);
    if (FAILED(hr)) {
        return status_of(hr);
    }
    UniqueKernelHandle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!event.get()) {
        return capture_status_code(Error(hresult_from_win32(GetLastError())));
    }
    hr = client->SetEventHandle(event.get());
    if (FAILED(hr)) {
        return status_of(hr);
    }
    ComPtr<IAudioCaptureClient> capture;
    hr = client->GetService(__uuidof(IAudioCaptureClient), capture.put_void());
    if (FAILED(hr)) {
        return status_of(hr);
    }
    if (!capture) {
        return capture_status_code(Error(kFailureHresult));
    }
    hr = client->Start();
    if (FAILED(hr)) {
        return status_of(hr);
    }
    LoopbackStream stream(capture.get(), event.get());
    const CaptureEnd end = run_spectrum_capture(stream, state);
    (void)client->Stop();
    // Released in reverse order of acquisition: capture client, event, audio client.
    capture.reset();
    return end;
}

}  // namespace

CaptureEnd run_loopback_capture(std::uint32_t process_id, CaptureState& state) {
    CoInitScope com(COINIT_MULTITHREADED);
    if (!com.ok()) {
        return status_of(com.hresult());
    }
    return run_opened_capture(process_id, state);
}

std::shared_ptr<CaptureState> start_capture(std::uint32_t process_id) {
    return start_capture(process_id, run_loopback_capture);
}

void set_capture_process(CaptureOwner& owner, std::uint32_t process_id) {
    set_capture_process(owner, process_id, [](std::uint32_t pid) { return start_capture(pid); });
}

}  // namespace vellora::audio
